// Script class Console: scripts reach the scene's console through the scene and execute lines
// as if typed.
#include <boost/python.hpp>
#include "core/IConsole.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

void export_Console() {
    bp::class_<IConsole, std::shared_ptr<IConsole>, boost::noncopyable> console("Console",
                                                                                bp::no_init);
    console.def("Exec", &IConsole::Exec);
    RegisterScriptClass("c_console", console.ptr(), client::CoreClass);
}

// Script class Console: scripts reach the scene's console through the scene and execute lines
// as if typed.
#include <boost/python.hpp>
#include "core/IConsole.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

void export_Console() {
    bp::class_<IConsole, std::shared_ptr<IConsole>, boost::noncopyable> console(
        "Console", "The in-game console of -developer (scene.console): it shows the log and takes commands.", bp::no_init);
    console.def("Exec", &IConsole::Exec, "Exec(line): runs a console line as if typed ('set NAME VALUE', or a command for the scene's Command).");
    RegisterScriptClass("c_console", console.ptr(), client::CoreClass);
}

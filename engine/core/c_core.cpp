// The module core: its submodules and the order in which every script-facing family
// registers. A class is registered after its bases, so this order is fixed; this file is
// the one place that lists it. A family adds its call at its place below when it lands.
#include <boost/python.hpp>
#include <functional>
#include "core/CoreModule.h"
#include "core/MemoryShortage.h"
#include "core/ScriptErrors.h"

namespace bp = boost::python;

namespace {

// Makes core.<name> a real sys.modules entry and an attribute of core, and registers its
// families with it as the current scope.
void Submodule(const char* name, const std::function<void()>& families) {
    const std::string full = std::string("core.") + name;
    bp::object module(bp::handle<>(bp::borrowed(PyImport_AddModule(full.c_str()))));
    bp::scope().attr(name) = module;
    bp::scope inside(module);
    families();
}

}  // namespace

// The body of core (init_module_core), run on its first import. The same function makes the
// library importable as the extension module core (core.so).
BOOST_PYTHON_MODULE(core) {
    bp::scope().attr("__path__") = "core";

    Submodule("geom", [] {
        export_MathLib();
    });
    Submodule("xml", [] {
        export_Xml();
    });
    Submodule("text", [] { export_Localization(); });

    // core itself
    export_Writers();
    export_File();
    export_Random();
    export_Lib();
    export_Bucket();
    export_Event();
    export_Material();
    export_Overlay();
    export_Helper();
    export_Entity();
    export_Widget();
    export_Sprite();
    export_Text();
    export_Model();
    export_StaticMesh();
    export_Primitive();
    export_Grid();
    export_Scene();
    export_Effect();
    export_Console();

    Submodule("system", [] {
        export_SysWidgets();
    });
    Submodule("mod", [] {
        export_Controllers();
    });
    Submodule("anim", [] {
        export_Animation();
    });
    Submodule("media", [] {
        export_Camera();
        export_Sound();
    });
    Submodule("pflow", [] {
        export_Emitter();
    });

    client::NameScriptErrors();
    bp::register_exception_translator<client::MemoryShortage>(
        [](const client::MemoryShortage& shortage) { PyErr_SetString(PyExc_MemoryError, shortage.what()); });
}

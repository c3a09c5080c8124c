// The module core: its submodules and the order in which every script-facing family
// registers. A class is registered after its bases, so this order is fixed; CoreFamilies is
// the one place that lists it (the registry's test reads it too). A family adds its row at
// its place when it lands.
#include <boost/python.hpp>
#include <string>
#include "core/CoreModule.h"
#include "core/ScriptCallers.h"
#include "core/ScriptEnums.h"
#include "core/ScriptErrors.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace {

// Makes core.<name> a real sys.modules entry and an attribute of core, to be the current scope
// of its families.
bp::object Submodule(const char* name) {
    const std::string full = std::string("core.") + name;
    bp::object module(bp::handle<>(bp::borrowed(PyImport_AddModule(full.c_str()))));
    bp::scope().attr(name) = module;
    return module;
}

}  // namespace

const std::vector<CoreFamily>& CoreFamilies() {
    static const std::vector<CoreFamily> families = {
        {"geom", "c_math", export_MathLib},
        {"xml", "c_xml", export_Xml},
        {"text", "c_localization", export_Localization},
        // core itself
        {nullptr, "c_writers", export_Writers},
        {nullptr, "c_file", export_File},
        {nullptr, "c_random", export_Random},
        {nullptr, "c_lib", export_Lib},
        {nullptr, "c_bucket", export_Bucket},
        {nullptr, "c_event", export_Event},
        {nullptr, "c_material", export_Material},
        {nullptr, "c_overlay", export_Overlay},
        {nullptr, "c_helper", export_Helper},
        {nullptr, "c_entity", export_Entity},
        {nullptr, "c_widget", export_Widget},
        {nullptr, "c_sprite", export_Sprite},
        {nullptr, "c_text", export_Text},
        {nullptr, "c_model", export_Model},
        {nullptr, "c_staticmesh", export_StaticMesh},
        {nullptr, "c_primitive", export_Primitive},
        {nullptr, "c_grid", export_Grid},
        {nullptr, "c_scene", export_Scene},
        {nullptr, "c_effect", export_Effect},
        {nullptr, "c_console", export_Console},
        {"system", "c_syswidgets", export_SysWidgets},
        {"mod", "c_controller", export_Controllers},
        {"anim", "c_animation", export_Animation},
        {"media", "c_camera", export_Camera},
        {"media", "c_sound", export_Sound},
        {"pflow", "c_emitter", export_Emitter},
    };
    return families;
}

namespace {

// The body of core.
void MakeCore() {
    bp::scope().attr("__path__") = "core";
    client::RegisterFilePaths();
    for (const CoreFamily& family : CoreFamilies()) {
        client::SetRegisteringFamily(family.source);
        if (!family.submodule) {
            family.exporter();
            continue;
        }
        bp::object core = bp::scope();
        bp::object module = PyObject_HasAttrString(core.ptr(), family.submodule)
                                ? core.attr(family.submodule)
                                : Submodule(family.submodule);
        bp::scope inside(module);
        family.exporter();
    }
    client::SetRegisteringFamily(nullptr);
    client::NameScriptErrors();
    client::InstallScriptCallers();
    client::GuardScriptEnums(bp::scope().ptr());
}

}  // namespace

// Makes the module core on its first import; the same function makes the library importable as
// the extension module core (core.so). The binding layer's own (BOOST_PYTHON_MODULE) hands the
// module back even when its body raised, with the error still set: the import then fails later
// on a SystemError, or goes on with half a module and the error lost (an interrupt that landed
// in the body's Python among them). A body that raised fails the import with its own error.
extern "C" BOOST_SYMBOL_EXPORT PyObject* PyInit_core() {
    static PyModuleDef_Base base = {PyObject_HEAD_INIT(nullptr) nullptr, 0, nullptr};
    static PyMethodDef methods[] = {{nullptr, nullptr, 0, nullptr}};
    static PyModuleDef definition = {base, "core", nullptr, -1, methods, nullptr, nullptr, nullptr, nullptr};
    PyObject* module = bp::detail::init_module(definition, &MakeCore);
    if (module && PyErr_Occurred()) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

// Script classes of the scene: Pauser, Desktop and Scene (its interface IScene, which carries
// Run, comes with the launcher's services).
#include <boost/python.hpp>
#include "IMaterial.h"
#include "core/Desktop.h"
#include "core/EventBinding.h"
#include "core/IConsole.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/blockfile.h"

namespace bp = boost::python;
using client::Desktop;
using client::Pauser;
using client::Scene;

namespace {

// Script-made objects: Boost.Python hands in the Python object first, which owns them.
class ScriptScene : public Scene {
public:
    explicit ScriptScene(PyObject* self) : Scene(self) {}
};

class ScriptDesktop : public Desktop {
public:
    explicit ScriptDesktop(PyObject* self) : Desktop(self) {}
};

class ScriptPauser : public Pauser {
public:
    explicit ScriptPauser(PyObject* self) : Pauser(self) {}
};

// Materials cross to scripts as the shared material objects they are.
using Material = std::shared_ptr<IMaterial>;

Material ToScript(const std::shared_ptr<const IMaterial>& m) {
    return std::const_pointer_cast<IMaterial>(m);
}

std::string GetResult(Scene& s) { return s.GetResult(); }
void SetResult(Scene& s, const std::string& text) { s.SetResult(text); }
Material GetBackground(Scene& s) { return ToScript(s.background); }
void SetBackground(Scene& s, const Material& m) { s.SetBackground(m); }
Material GetLoading(Scene& s) { return ToScript(s.loadingdisplay); }
void SetLoading(Scene& s, const Material& m) { s.loadingdisplay = m; }
Material GetOverlay(Scene& s) { return ToScript(s.background_overlay); }
void SetOverlay(Scene& s, const Material& m) { s.background_overlay = m; }
bool GetPaused(Scene& s) { return s.IsPaused(); }
math::Light& GetLight(Scene& s) { return s.GetLight(); }
void SetLight(Scene& s, const math::Light& light) { s.GetLight() = light; }
std::shared_ptr<IConsole> GetConsole(Scene& s) { return s.console; }

void AddBackgroundPiece(Scene& s, const point_t& at, const rect_t& uv, const Material& m) {
    s.AddBackgroundPiece({at.x, at.y, at.x + (uv.right - uv.left), at.y + (uv.bottom - uv.top)},
                         uv, m);
}
void AddBackgroundPieceRect(Scene& s, const rect_t& screen, const rect_t& uv, const Material& m) {
    s.AddBackgroundPiece(screen, uv, m);
}

// Builds the entity tree of a block file under the scene; a missing file raises its error.
void LoadEntities(Scene& s, const std::string& file_name) {
    shared::BlockFile file(file_name);
    s.LoadEntities(file.GetRoot(), &s);
}

}  // namespace

void export_Scene() {
    bp::class_<Pauser, std::shared_ptr<ScriptPauser>, boost::noncopyable> pauser("Pauser", bp::init<>());
    RegisterScriptClass("c_scene", pauser.ptr(), client::CoreClass);

    // Everything else of the desktop comes from its base, the script class Widget.
    bp::class_<Desktop, std::shared_ptr<ScriptDesktop>, bp::bases<client::Widget>, boost::noncopyable>
        desktop("Desktop", bp::init<>());
    RegisterScriptClass("c_scene", desktop.ptr(), client::CoreClass);
    bp::register_ptr_to_python<std::shared_ptr<Desktop>>();
    bp::implicitly_convertible<std::shared_ptr<ScriptDesktop>, std::shared_ptr<Desktop>>();

    // IScene, the interface that carries Run, is declared with the services in export_Lib.
    bp::class_<Scene, std::shared_ptr<ScriptScene>, bp::bases<client::Entity, IClientScene>,
               boost::noncopyable>
        scene("Scene", bp::init<>());
    scene.add_property("result", &GetResult, &SetResult)
        .add_property("mouse", &Scene::GetMouse)
        .add_property("camera", &Scene::GetCamera, &Scene::SetCamera)
        .def_readwrite("ui", &Scene::ui)
        .def_readwrite("time", &Scene::time)
        .add_property("paused", &GetPaused)
        .add_property("background", &GetBackground, &SetBackground)
        .add_property("console", &GetConsole)
        .add_property("background_color",
                      bp::make_getter(&Scene::background_color, bp::return_internal_reference<>()),
                      bp::make_setter(&Scene::background_color))
        .add_property("light", bp::make_function(&GetLight, bp::return_internal_reference<>()),
                      &SetLight)
        .def_readwrite("sleep", &Scene::sleep)
        .add_property("loadingdisplay", &GetLoading, &SetLoading)
        .def_readwrite("stopifnotactive", &Scene::stopifnotactive);
    client::DefEvent(scene, "SceneOpen", &Scene::SceneOpen);
    client::DefEvent(scene, "KeyDown", &Scene::KeyDown);
    client::DefEvent(scene, "Command", &Scene::Command);
    client::DefEvent(scene, "Activate", &Scene::Activate);
    scene.def_readwrite("process_mousemove", &Scene::process_mousemove)
        .add_property("background_overlay", &GetOverlay, &SetOverlay)
        .def_readwrite("hack_camera_overinterface", &Scene::hack_camera_overinterface);
    scene.def("AddToBackground", &Scene::AddToBackground)
        .def("RemoveFromBackground", &Scene::RemoveFromBackground)
        .def("NotifyLoading", &Scene::NotifyLoading)
        .def("AddBackgroundPiece", &AddBackgroundPiece,
             (bp::arg("self"), bp::arg("position"), bp::arg("uv"), bp::arg("material")))
        .def("AddBackgroundPieceRect", &AddBackgroundPieceRect,
             (bp::arg("self"), bp::arg("screen"), bp::arg("uv"), bp::arg("material")))
        .def("ClearBackgroundPieces", &Scene::ClearBackgroundPieces)
        .def("ResetBackground", &Scene::ResetBackground)
        .def("LoadEntities", &LoadEntities);
    RegisterScriptClass("c_scene", scene.ptr(), client::CoreClass);
    bp::register_ptr_to_python<std::shared_ptr<Scene>>();
    bp::implicitly_convertible<std::shared_ptr<ScriptScene>, std::shared_ptr<Scene>>();
}

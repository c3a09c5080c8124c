// Script classes of the scene: Pauser, Desktop and Scene (its interface IScene, which carries
// Run, comes with the launcher's services).
#include <boost/python.hpp>
#include "IMaterial.h"
#include "core/Desktop.h"
#include "core/EventBinding.h"
#include "core/IConsole.h"
#include "core/Scene.h"
#include "core/ScriptObject.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "foundation/blockfile.h"

namespace bp = boost::python;
using client::Desktop;
using client::Pauser;
using client::Scene;

namespace {

// Materials cross to scripts as the shared material objects they are.
using Material = std::shared_ptr<IMaterial>;

// The scene holds its materials as const. The cast hands scripts the same shared object, not a
// copy, as the non-const type the script Material class holds.
Material ToScript(const std::shared_ptr<const IMaterial>& m) {
    return std::const_pointer_cast<IMaterial>(m);
}

// These free functions turn the scene's accessors and fields into the getter and setter pairs that
// add_property binds below.
std::string GetResult(Scene& s) { return s.GetResult(); }
void SetResult(Scene& s, const std::string& text) { s.SetResult(text); }
Material GetBackground(Scene& s) { return ToScript(s.background); }
// The background goes through the scene's own setter, while the loading display and the overlay
// are swapped in with ReplaceShare.
void SetBackground(Scene& s, const Material& m) { s.SetBackground(m); }
Material GetLoading(Scene& s) { return ToScript(s.loadingdisplay); }
void SetLoading(Scene& s, const Material& m) { client::ReplaceShare(s.loadingdisplay, m); }
Material GetOverlay(Scene& s) { return ToScript(s.background_overlay); }
void SetOverlay(Scene& s, const Material& m) { client::ReplaceShare(s.background_overlay, m); }
bool GetPaused(Scene& s) { return s.IsPaused(); }
// Returns the scene's own light, not a copy. It is bound with return_internal_reference, so a
// script changing a field changes the scene's light, and the returned object keeps the scene
// alive.
math::Light& GetLight(Scene& s) { return s.GetLight(); }
// Assigning a whole light copies every field of it into the scene's light.
void SetLight(Scene& s, const math::Light& light) { s.GetLight() = light; }
// The console is bound read-only; the script receives the scene's own shared pointer.
std::shared_ptr<IConsole> GetConsole(Scene& s) { return s.console; }

// A share of a script object the scene keeps (its desktop, a camera): the new one is in place
// before the old one goes, since the old one's release may run script code that reads or sets
// the same property again.
template <class T, std::shared_ptr<T> Scene::*Member>
std::shared_ptr<T> GetShare(Scene& s) {
    // One template serves every such member; it is instantiated once for the desktop ui and once
    // for the overlay camera.
    return s.*Member;
}
template <class T, std::shared_ptr<T> Scene::*Member>
void SetShare(Scene& s, std::shared_ptr<T> value) {
    // A None from the script arrives as an empty pointer and clears the member.
    client::ReplaceShare(s.*Member, std::move(value));
}

// The screen rectangle starts at the position and takes the uv rectangle's own width and height,
// so the piece is drawn unscaled. At (100, 50) with uv (0, 0, 32, 16), it covers (100, 50, 132,
// 66).
void AddBackgroundPiece(Scene& s, const point_t& at, const rect_t& uv, const Material& m) {
    s.AddBackgroundPiece({at.x, at.y, at.x + (uv.right - uv.left), at.y + (uv.bottom - uv.top)},
                         uv, m);
}
// The screen rectangle is passed as given; when its size differs from the uv rectangle's, the
// piece is stretched to it.
void AddBackgroundPieceRect(Scene& s, const rect_t& screen, const rect_t& uv, const Material& m) {
    s.AddBackgroundPiece(screen, uv, m);
}

// Builds the entity tree of a block file under the scene; a missing file raises its error.
void LoadEntities(Scene& s, const client::FilePath& file_name) {
    // The block file is opened from the path's raw bytes.
    shared::BlockFile file(file_name.bytes);
    // The root block is passed with the scene as its parent, so the root stands for the scene and
    // its children become the scene's entities.
    s.LoadEntities(file.GetRoot(), &s);
}

}  // namespace

// Pauser, Desktop and Scene are each defined and then registered under c_scene before the next.
// Scene's bases are Entity and the IScene interface declared with the services.
void export_Scene() {
    // A Pauser has only a default constructor: it acts on whatever scene is current, not on one
    // passed in.
    client::ScriptClass<Pauser> pauser(
        "Pauser", "Pauses the current scene (Lib.scene) while a reference to it is kept; the scene runs again when the last pauser is gone. It is not attached to anything. While paused the scene's clock stands still and the controllers (timers, tweens, animators, path followers, LookAt and Follow) of its entities stop, except on an entity marked nopause, whose children do not inherit it. The rest goes on: no entity's own update stops, so a model's animation plays on, sprites' and effects' frames go on and emitters move and age their particles (an entity's noupdate holds them); widgets run their controllers and time handlers, and input reaches the handlers.", bp::init<>());
    RegisterScriptClass("c_scene", pauser.ptr(), client::CoreClass);

    // Everything else of the desktop comes from its base, the script class Widget.
    client::ScriptClass<Desktop, client::Widget> desktop("Desktop", "The root of a scene's widgets (the scene's ui): it loads the style sheet and takes the pointer before the world does.", bp::init<>());
    RegisterScriptClass("c_scene", desktop.ptr(), client::CoreClass);

    // IScene, the interface that carries Run, is declared with the services in export_Lib.
    client::ScriptClass<Scene, client::Entity, IClientScene> scene("Scene", "A scene: the root of the world's entities, with a camera, a light, a background and a desktop of widgets; Run shows it until it has a result.", bp::init<>());
    // Result, mouse and camera go through the scene's methods. ui uses the shared-member template
    // so the new desktop is in place before the old one is released. time and sleep are plain
    // fields. background_color is returned by reference, so changing a field of it changes the
    // scene's colour.
    scene.add_property("result", &GetResult, &SetResult, "The scene's result: setting a text fades the scene out, and Run returns it.")
        .add_property("mouse", &Scene::GetMouse, "The pointer (Vector2, pixels from the window's top left; read-only).")
        .add_property("camera", &Scene::GetCamera, &Scene::SetCamera, "The camera the scene is seen through (a core.media.Camera).")
        .add_property("ui", &GetShare<Desktop, &Scene::ui>, &SetShare<Desktop, &Scene::ui>, "The scene's Desktop: the widgets drawn over the world; None in a new scene until a script sets one (scene.ui = core.Desktop()).")
        .def_readwrite("time", &Scene::time, "The scene's clock in seconds.")
        .add_property("paused", &GetPaused, "Whether a Pauser holds the scene (read-only).")
        .add_property("background", &GetBackground, &SetBackground, "The material drawn first, on the whole screen, before the world (a Material or its name). It must leave the depth buffer alone (DEPTHMASK=\"FALSE\" in its material): one that writes depth hides every entity drawn after it, and only the interface shows.")
        .add_property("console", &GetConsole, "The scene's console, shown with -developer (read-only).")
        .add_property("background_color",
                      bp::make_getter(&Scene::background_color, bp::return_internal_reference<>()),
                      bp::make_setter(&Scene::background_color),
                      "The colour of the background and its pieces (a Color or colour text).")
        .add_property("light", bp::make_function(&GetLight, bp::return_internal_reference<>()),
                      &SetLight, "The scene's light (core.geom.Light): change its fields in place. A new scene's light is off (enabled False), of type 0, with every colour, vector, range, attenuation and angle 0. It reaches only a model drawn with a shader (see core.geom.Light).")
        .def_readwrite("sleep", &Scene::sleep, "Milliseconds slept after every frame.")
        .add_property("loadingdisplay", &GetLoading, &SetLoading, "The material of the loading display: a 4 by 4 grid of frames, left to right along each row, the rows from the top (see NotifyLoading).")
        .def_readwrite("stopifnotactive", &Scene::stopifnotactive, "True (the default) stops updating and drawing, and the scene's clock, while the window is inactive.");
    // Each DefEvent binds one of the scene's events by name with its docstring; their handlers
    // take different arguments, as each doc says.
    client::DefEvent(scene, "SceneOpen", &Scene::SceneOpen, "Fires when the scene's fade-in ends; handlers take no arguments.");
    client::DefEvent(scene, "KeyDown", &Scene::KeyDown, "Fires for every key pressed: handler(sender, e), e the key as a one-character text (Escape is '\\x1b'): the character of the key's place on a US keyboard, whatever the layout, never a letter beyond ASCII.");
    client::DefEvent(scene, "Command", &Scene::Command, "Fires for a console line that is not a set command: handler(sender, e), e the line.");
    client::DefEvent(scene, "Activate", &Scene::Activate, "Fires when the window becomes active or inactive: handler(sender, e), e True when active.");
    // A second chain on the same class adds the mouse-move switch, the overlay material and a
    // camera bound through the same shared-member template as ui.
    scene.def_readwrite("process_mousemove", &Scene::process_mousemove, "True lets pointer moves reach MouseMove, of entities and widgets alike (default False: no MouseMove fires, not even a widget's).")
        .add_property("background_overlay", &GetOverlay, &SetOverlay, "A material drawn over the background, or None.")
        .add_property("hack_camera_overinterface", &GetShare<ICamera, &Scene::hack_camera_overinterface>,
                      &SetShare<ICamera, &Scene::hack_camera_overinterface>, "The camera of surfaces drawn over the interface, or None.");
    // Both AddBackgroundPiece forms name their arguments, so scripts may pass position=, uv=,
    // material= or screen= as keywords.
    scene.def("AddToBackground", &Scene::AddToBackground, "AddToBackground(entity): draws the entity in the background pass, behind the world.")
        .def("RemoveFromBackground", &Scene::RemoveFromBackground, "RemoveFromBackground(entity): takes the entity out of the background pass.")
        .def("NotifyLoading", &Scene::NotifyLoading, "Draws the loading display's next frame now, alone on a black window, before the scene's first frame (for long start-ups): each call shows one frame of loadingdisplay and moves to the next, the 17th showing the first again; nothing else advances or shows them, and after the scene's first frame it draws nothing. The frame is a quarter of the material's width and height, centred across the window, its middle a sixth of the window's height below the window's.")
        .def("AddBackgroundPiece", &AddBackgroundPiece,
             (bp::arg("self"), bp::arg("position"), bp::arg("uv"), bp::arg("material")), "Adds a background piece: the rectangle uv of the material's texture (Rectangle, texture pixels) at position (Point, screen pixels), unscaled. A piece shows only in a scene with a background material, drawn after its quad and behind it in depth: a background material that writes depth (the default) hides every piece, one with DEPTHMASK=\"FALSE\" lets them show; without a background nothing of them is drawn.")
        .def("AddBackgroundPieceRect", &AddBackgroundPieceRect,
             (bp::arg("self"), bp::arg("screen"), bp::arg("uv"), bp::arg("material")), "Adds a background piece: the rectangle uv of the material's texture (Rectangle, texture pixels) stretched over screen (Rectangle, screen pixels). A piece shows only in a scene with a background material, drawn after its quad and behind it in depth: a background material that writes depth (the default) hides every piece, one with DEPTHMASK=\"FALSE\" lets them show; without a background nothing of them is drawn.")
        .def("ClearBackgroundPieces", &Scene::ClearBackgroundPieces, "Removes every background piece.")
        .def("ResetBackground", &Scene::ResetBackground, "Puts back the background material set last through background.")
        .def("LoadEntities", &LoadEntities, "LoadEntities(name): makes the entity trees of a block file under the scene: the root block stands for the scene, and each CHLD under it is an entity (NAME its class, PACK its module, CHLD its children; tools/assets/blockfile.py entity_file, or its entities command).");
    // Registered once every property, event and method is on the class.
    RegisterScriptClass("c_scene", scene.ptr(), client::CoreClass);
}

// Input dispatch: the window's mouse buttons, mouse moves, keys and activation become script
// events. Pointer events go to the desktop's hovered widget first, else to the hovered entity
// and every selected entity; the scene's own events always fire.
#include <boost/python.hpp>
#include <vector>
#include "ISoundSystem.h"
#include "IWindow.h"
#include "core/Client.h"
#include "core/Console.h"
#include "core/Desktop.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"

namespace bp = boost::python;

namespace client {

namespace {

// What a pointer step does to the hovered widget's pseudo-state "click".
enum class ClickState { Keep, Add, Remove };

// A handler's error is printed and the dispatch goes on with the next event.
void Fire(Event& event, const bp::object& sender, const bp::object& e) {
    if (!Py_IsInitialized())
        return;
    try {
        event.Invoke(sender, e);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

bp::object ScriptObject(Widget* widget) {
    PyObject* self = widget ? widget->GetPyObject() : nullptr;
    return self ? bp::object(bp::handle<>(bp::borrowed(self))) : bp::object();
}

// Characters of 0x80 and above (Up is 0x80) reach scripts as the one character of that code.
bp::object CharacterText(unsigned char ch) {
    return bp::object(bp::handle<>(PyUnicode_FromOrdinal(ch)));
}

MouseEventArgs MouseArgs(int code) {
    MouseEventArgs args;
    switch (code) {
    case input::kLeftDown: case input::kLeftUp: args.button = MouseLeft; break;
    case input::kRightDown: case input::kRightUp: args.button = MouseRight; break;
    case input::kMiddleDown: case input::kMiddleUp: args.button = MouseMiddle; break;
    default: args.button = MouseNone; break;
    }
    // The pointer is read from the window in its logical units, never from the message.
    IClientFramework* framework = GetFramework();
    if (std::shared_ptr<IWindow> window = framework ? framework->GetWindow() : nullptr) {
        const point_t mouse = window->GetMouse();
        args.x = mouse.x;
        args.y = mouse.y;
    }
    return args;
}

// The hovered entity first, then every selected entity under the scene in pre-order, each
// once.
std::vector<std::shared_ptr<Entity>> DeliveryList(Scene& scene, const std::shared_ptr<Entity>& hovered) {
    std::vector<std::shared_ptr<Entity>> list{hovered};
    for (auto it = scene.DepthBegin(); it != scene.DepthEnd(); ++it) {
        const std::shared_ptr<Entity>& e = *it;
        if (e && e != hovered && e->HasFlag(Entity::Flags::Selected))
            list.push_back(e);
    }
    return list;
}

// One pointer event, as a click, button or move step dispatches it.
void PointerStep(Scene& scene, Event Entity::*entity_event, Event Widget::*widget_event,
                 const MouseEventArgs& args, bool opening, ClickState state) {
    const bp::object e(args);
    const bool signals = !scene.HasFlag(Entity::Flags::NoSignals);

    std::shared_ptr<Widget> widget = scene.ui ? scene.ui->GetHoveredWidget() : nullptr;
    if (widget && !opening) {
        const bp::object sender = ScriptObject(widget.get());
        Fire(scene.*entity_event, sender, e);
        if (signals)
            Fire((*widget).*widget_event, sender, e);
        if (state == ClickState::Add)
            widget->AddState("click");
        else if (state == ClickState::Remove)
            widget->RemoveState("click");
        return;
    }

    std::shared_ptr<Entity> hovered = scene.GetHoveredEntity();
    const bp::object sender = Entity::ToPython(hovered.get());
    if (hovered && signals && !opening) {
        for (const std::shared_ptr<Entity>& target : DeliveryList(scene, hovered))
            if (target == hovered || target->HasFlag(Entity::Flags::Selected))
                Fire((*target).*entity_event, sender, e);
    }
    Fire(scene.*entity_event, sender, e);
}

// A key's character goes to the scene and to every selected widget of the desktop.
void CharacterStep(Scene& scene, unsigned char ch) {
    const bp::object e = Py_IsInitialized() ? CharacterText(ch) : bp::object();
    Fire(scene.KeyDown, Entity::ToPython(&scene), e);
    if (!scene.ui)
        return;
    // Collected first: a handler may change the tree the walk goes through.
    std::vector<std::shared_ptr<Widget>> selected;
    for (auto it = scene.ui->DepthBegin(); it != scene.ui->DepthEnd(); ++it)
        if (*it && (*it)->HasFlag(Widget::Flags::Selected))
            selected.push_back(*it);
    for (const std::shared_ptr<Widget>& w : selected)
        Fire(w->KeyDown, ScriptObject(w.get()), e);
}

}  // namespace

void Scene::OnInput(int code, int param) {
    if (code < input::kLeftDown || code > input::kCharacter)
        return;
    // A closing scene is on its way out: it takes no more input.
    if (fade_state == FadeState::Closing)
        return;
    const MouseEventArgs args = MouseArgs(code);
    const bool opening = fade_state == FadeState::Opening;

    switch (code) {
    case input::kLeftDown:
        PointerStep(*this, &Entity::Click, &Widget::Click, args, opening, ClickState::Keep);
        PointerStep(*this, &Entity::MouseDown, &Widget::MouseDown, args, opening, ClickState::Add);
        break;
    case input::kRightDown:
    case input::kMiddleDown:
        PointerStep(*this, &Entity::MouseDown, &Widget::MouseDown, args, opening, ClickState::Add);
        break;
    case input::kLeftUp:
    case input::kRightUp:
    case input::kMiddleUp:
        PointerStep(*this, &Entity::MouseUp, &Widget::MouseUp, args, opening, ClickState::Remove);
        break;
    case input::kMouseMove:
        if (HasFlag(Flags::NoSignals) || process_mousemove)
            PointerStep(*this, &Entity::MouseMove, &Widget::MouseMove, args, opening, ClickState::Keep);
        break;
    case input::kKeyDown:
        if (Process().developer && console && console->OnKey(param))
            break;
        CharacterStep(*this, static_cast<unsigned char>(TranslateKey(param)));
        break;
    case input::kCharacter:
        CharacterStep(*this, static_cast<unsigned char>(param & 0xFF));
        break;
    case input::kActivate: {
        active = param != 0;
        FireEvent(Activate, this, active);
        // The music falls silent while the window is inactive.
        IClientFramework* framework = GetFramework();
        std::shared_ptr<ISoundSystem> sounds = framework ? framework->GetSoundSystem() : nullptr;
        if (std::shared_ptr<ISound> music = sounds ? sounds->GetMusic() : nullptr)
            music->SetEnabled(active);
        break;
    }
    }
}

}  // namespace client

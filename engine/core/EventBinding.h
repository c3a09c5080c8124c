// For the bindings of classes that own events: each event is a read-write attribute.
// Reading gives the owner's event itself (kept alive by the owner's Python object), assigning
// copies the assigned Event into it, so `owner.Click += handler` changes the owner's event
// and assigns it back onto itself, which copies nothing.
#pragma once
#include <boost/python.hpp>
#include <memory>
#include <string>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/Controller.h"
#include "core/Event.h"
#include "foundation/framework.h"

namespace client {

template <class Class, class Owner>
void DefEvent(Class& bound, const char* name, Event Owner::*member, const char* doc = nullptr) {
    namespace bp = boost::python;
    bound.add_property(name, bp::make_getter(member, bp::return_internal_reference<>()),
                       bp::make_setter(member), doc);
}

// The events entities and widgets both have, in the order their classes show them.
template <class Node, class Class>
void DefNodeEvents(Class& bound) {
    DefEvent(bound, "Click", &Node::Click,
             "Fires when the left button goes down on this object (the one the last frame found under the pointer): handler(sender, e), e a MouseEventArgs.");
    DefEvent(bound, "DoubleClick", &Node::DoubleClick,
             "Never fires from the engine: a double click arrives as a second Click and MouseDown (e.clicks 0 each time), so time two Clicks yourself. A script may fire it, and its handlers are called as handler(sender, e), e a MouseEventArgs: obj.DoubleClick(sender=obj, e=core.MouseEventArgs()). A handler makes the object clickable, as a Click handler does (see hovered).");
    DefEvent(bound, "MouseMove", &Node::MouseMove,
             "Fires when the pointer moves over this object: handler(sender, e), e a MouseEventArgs.");
    DefEvent(bound, "MouseEnter", &Node::MouseEnter,
             "Fires when the pointer comes onto this object: handler(sender, e), e 0. An entity comes under the pointer only while it can be hovered (see hovered: a pick shape and a Click, DoubleClick, MouseDown or MouseUp handler); a MouseEnter handler alone is not enough.");
    DefEvent(bound, "MouseLeave", &Node::MouseLeave,
             "Fires when the pointer leaves this object: handler(sender, e).");
    DefEvent(bound, "MouseDown", &Node::MouseDown,
             "Fires when any button goes down on this object: handler(sender, e), e a MouseEventArgs.");
    DefEvent(bound, "MouseUp", &Node::MouseUp,
             "Fires when a button held on this object comes up: handler(sender, e), e a MouseEventArgs.");
    DefEvent(bound, "GotFocus", &Node::GotFocus, "Fires when this object takes the input focus: handler(sender, e).");
    DefEvent(bound, "LostFocus", &Node::LostFocus, "Fires when this object loses the input focus: handler(sender, e).");
    DefEvent(bound, "ParentChanged", &Node::ParentChanged,
             "Fires when this object is attached to a parent; handlers take no arguments.");
    DefEvent(bound, "VisibleChanged", &Node::VisibleChanged,
             "Fires when the object is shown or hidden: handler(sender, e), e the new visibility.");
    DefEvent(bound, "KeyDown", &Node::KeyDown,
             "A widget's fires for a key pressed while the widget is selected, after the scene's KeyDown: handler(sender, e), sender the widget, e the key as a one-character text. An entity's (core.Object and its subclasses) never fires from keys, selected or not: keys reach the scene and the selected widgets of its desktop only.");
    DefEvent(bound, "KeyUp", &Node::KeyUp,
             "Never fires: the window reports key presses only (KeyDown, repeated while a key is held); kept for handlers that name it.");
    DefEvent(bound, "Created", &Node::Created, "Fires the first time the object is attached to a parent: handler(sender, e), e True.");
    DefEvent(bound, "Disposed", &Node::Disposed, "Fires when the object is disposed of (its disposed flag set): handler(sender, e), e True.");
    DefEvent(bound, "Initializing", &Node::Initializing,
             "Fires as the object updates in the first frame of a newly made scene (one that does not update then, or comes later, gets none); handlers take no arguments. An entity updates when it has work each frame of its own (a sprite, a model, an emitter...), a pick shape (a Box), a controller, a trigger or an updating child: a plain Object with none of them gets none, give it a Timer to have one. A Scene's own never fires: the scene updates its entities and widgets, not itself.");
}

// The keywords of Attach(object, **keywords), for entities and widgets alike: show="Event" and
// hide="Event" add the object's Show or Hide to that event of the attaching node (show also
// hides the object until then); any other keyword sets the object's attribute of that name.
// Called before the object is attached, so its Created and ParentChanged handlers see them.
inline void ApplyAttachKeywords(boost::python::object self, boost::python::object object,
                                const boost::python::dict& keywords) {
    namespace bp = boost::python;
    bp::list keys = keywords.keys();
    for (bp::ssize_t i = 0, n = bp::len(keys); i < n; ++i) {
        const std::string key = bp::extract<std::string>(keys[i]);
        bp::object value = keywords[keys[i]];
        if (key == "show" || key == "hide") {
            const std::string event_name = bp::extract<std::string>(value);
            bp::object event = self.attr(event_name.c_str());
            event += object.attr(key == "show" ? "Show" : "Hide");
            self.attr(event_name.c_str()) = event;
            if (key == "show")
                object.attr("visible") = false;
        } else {
            object.attr(key.c_str()) = value;
        }
    }
}

// What Attach logs for an object it cannot take. The first line is the engine's own; a class
// given for one of its instances (Attach(TextBox) for Attach(TextBox())) is the usual cause, and
// a second line names the call and the class, since the first names neither. It does not say
// how to make one: some classes (Controller) only stand for the kinds that can be made.
inline void LogUnsupportedAttach(const boost::python::object& self, const boost::python::object& object) {
    IClientFramework* framework = GetFramework();
    if (!framework)
        return;
    framework->Log(LogLevel::Error, "Can't create an unsupported class instance");
    if (PyType_Check(object.ptr()))
        framework->Log(LogLevel::Error, "%s.Attach was given the class %s, not an object of it",
                       Py_TYPE(self.ptr())->tp_name, reinterpret_cast<PyTypeObject*>(object.ptr())->tp_name);
}

// The one object Attach(object, **keywords) attaches. The binding layer counts a keyword as an
// argument, so Attach(controller=timer) arrives without the object, and a second object would
// be dropped without a word: both are refused here, in the call's words.
inline boost::python::object AttachedObject(const boost::python::tuple& args) {
    const Py_ssize_t given = boost::python::len(args) - 1;
    if (given != 1) {
        PyErr_Format(PyExc_TypeError,
                     "%s.Attach takes one object to attach, then keywords for its attributes; got %zd objects",
                     Py_TYPE(boost::python::object(args[0]).ptr())->tp_name, given);
        boost::python::throw_error_already_set();
    }
    return args[1];
}

// Attach(object, **keywords) of a node (an entity or a widget): a node of the same kind is
// attached after its keywords are applied, so its Created and ParentChanged handlers see them;
// a controller is handed to the node's AttachController at once (a refusal is silent);
// anything else is logged and gives None.
template <class Node, bool (Node::*AttachController)(std::shared_ptr<Controller>)>
boost::python::object AttachWithKeywords(boost::python::tuple args, boost::python::dict keywords) {
    namespace bp = boost::python;
    bp::object self_object = args[0];
    Node& self = bp::extract<Node&>(self_object);
    bp::object object = AttachedObject(args);
    std::shared_ptr<Node> child;
    bp::extract<std::shared_ptr<Node>> as_node(object);
    bp::extract<std::shared_ptr<Controller>> as_controller(object);
    if (as_node.check()) {
        child = as_node();
    } else if (as_controller.check()) {
        (self.*AttachController)(as_controller());
    } else {
        LogUnsupportedAttach(self_object, object);
        return bp::object();
    }
    ApplyAttachKeywords(self_object, object, keywords);
    if (child)
        self.AddChild(child);
    return object;
}

// Show(name="") and Hide(name="") of an entity or a widget. They also take, and ignore, the
// keywords sender and e with which events call their handlers, so that Attach(..., show="Click")
// shows the node when Click fires instead of failing with a type error.
template <class Node, bool Visible>
boost::python::object ShowOrHide(boost::python::tuple args, boost::python::dict keywords) {
    namespace bp = boost::python;
    Node& self = bp::extract<Node&>(args[0]);
    std::string name;
    if (bp::len(args) > 2) {
        PyErr_SetString(PyExc_TypeError, Visible ? "Show takes at most one name" : "Hide takes at most one name");
        bp::throw_error_already_set();
    }
    if (bp::len(args) == 2) name = bp::extract<std::string>(args[1]);
    bp::list keys = keywords.keys();
    for (bp::ssize_t i = 0, n = bp::len(keys); i < n; ++i) {
        const std::string key = bp::extract<std::string>(keys[i]);
        if (key == "name") {
            name = bp::extract<std::string>(keywords[keys[i]]);
        } else if (key != "sender" && key != "e") {
            PyErr_SetString(PyExc_TypeError, ("unexpected keyword " + key).c_str());
            bp::throw_error_already_set();
        }
    }
    return bp::object(Visible ? self.Show(name) : self.Hide(name));
}

}  // namespace client

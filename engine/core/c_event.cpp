// Script classes of the events: Event, MouseButtons, MouseEventArgs.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "core/Event.h"
#include "core/ScriptEnums.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Event;

namespace {

// A script's own event (core.Event()) answers the cycle collector for its handlers; an event
// reached as its owner's attribute is the owner's to answer for.
Event* OwnEvent(PyObject* self) {
    // A Boost.Python instance keeps a linked list of holders. Only a value_holder<Event> means the
    // Python object owns its Event, and holds() then gives that Event's address.
    auto* instance = reinterpret_cast<bp::objects::instance<>*>(self);
    for (bp::instance_holder* holder = instance->objects; holder; holder = holder->next())
        if (dynamic_cast<bp::objects::value_holder<Event>*>(holder))
            return static_cast<Event*>(holder->holds(bp::type_id<Event>(), false));
    // No holder at all, as in an instance whose construction never finished, also gives nullptr.
    return nullptr;
}

// This is the cycle collector's traverse slot. The instance dictionary is visited first, and a
// nonzero result is passed back at once, as the protocol needs. The handlers of an event this
// object owns are visited next.
int TraverseEvent(PyObject* self, visitproc visit, void* arg) {
    if (const int result = client::TraverseDictionary(self, visit, arg))
        return result;
    Event* event = OwnEvent(self);
    return event ? event->Traverse(visit, arg) : 0;
}

// This is the clear slot. An owned event drops its handlers, then the dictionary is cleared,
// breaking cycles that run through either.
int ClearEvent(PyObject* self) {
    if (Event* event = OwnEvent(self))
        event->ReleaseHandlers();
    return client::ClearDictionary(self);
}

// Python assigns the result of __iadd__ back to the target, so event += h must return self.
// Anything else would replace the event attribute with that value.
bp::object AddHandler(bp::object self, bp::object handler) {
    Event& event = bp::extract<Event&>(self);
    event += handler;
    return self;
}

// As with +=, returning self keeps the name bound to this same event after -=.
bp::object RemoveHandler(bp::object self, bp::object handler) {
    Event& event = bp::extract<Event&>(self);
    event -= handler;
    return self;
}

// event(*args, **kwargs): the event is the first positional argument.
bp::object Call(bp::tuple args, bp::dict kwargs) {
    // raw_function passes every positional argument in args, self included. For ev(1, e=2), args
    // is (ev, 1), and the handlers get (1,) and {'e': 2}.
    Event& event = bp::extract<Event&>(args[0]);
    return event.Invoke(bp::tuple(args.slice(1, bp::_)), kwargs);
}

// Scripts fire events as often as the engine does. The class's call slot takes a firing of an
// Event itself straight to it; anything else (a script's subclass, an instance without its
// value) keeps the generic slot, which calls __call__ above.
ternaryfunc generic_call = nullptr;
// Both are set in export_Event before tp_call is replaced, so CallEvent always finds them set.
PyTypeObject* event_class = nullptr;

PyObject* CallEvent(PyObject* self, PyObject* args, PyObject* kwargs) {
    // The exact type test leaves out subclasses, which fall to the generic slot.
    if (Py_TYPE(self) == event_class) {
        // Only the first holder is asked. An instance whose holder is missing, or does not hold an
        // Event, goes the generic way.
        bp::instance_holder* holder = reinterpret_cast<bp::objects::instance<>*>(self)->objects;
        if (void* event = holder ? holder->holds(bp::type_id<Event>(), false) : nullptr) {
            try {
                // The arguments go straight from the interpreter to the event, skipping
                // Boost.Python's overload dispatch.
                static_cast<Event*>(event)->InvokeFromScript(args, kwargs);
            } catch (...) {
                // A C++ exception becomes the matching Python error, and nullptr tells the
                // interpreter that an error is set.
                bp::handle_exception();
                return nullptr;
            }
            // The fast path gives None whatever the handlers return, and the call slot has to hand
            // back a new reference.
            return Py_NewRef(Py_None);
        }
    }
    return generic_call(self, args, kwargs);
}

}  // namespace

void export_Event() {
    bp::class_<Event> event(
        "Event", "A list of handlers: += adds one, -= removes it, calling the event calls each with the arguments given (the engine passes the keywords sender and e).");
    event.def("__iadd__", &AddHandler, "event += handler: adds a handler (a bound method is held weakly: it goes with its object).")
        .def("__isub__", &RemoveHandler, "event -= handler: removes a handler.")
        .def("__call__", bp::raw_function(&Call, 1), "event(*args, **keywords): calls every handler with these arguments.")
        .def("Clear", &Event::Clear, "Removes every handler.")
        .def("TriggerOnce", &Event::TriggerOnce, "TriggerOnce(handler): adds a handler that is called at the next firing only, after the regular ones; one added while the event fires is called in that same firing.")
        .add_property("hitcount", &Event::GetHitCount, "How many firings ran to completion (read-only). A firing that a raising handler ends is not counted: a function, a lambda or a callable object that raises stops the firing there (the later handlers are not called); a raising bound method costs only its own call, and the firing still counts.");
    // The original call slot is kept for the cases CallEvent does not take, and only then is it
    // replaced.
    event_class = reinterpret_cast<PyTypeObject*>(event.ptr());
    generic_call = event_class->tp_call;
    event_class->tp_call = &CallEvent;
    client::InstallDictionaries();
    // With these slots, the cycle collector can see the handlers an owned event holds, so a
    // handler that refers back to its event can still be collected.
    event_class->tp_traverse = &TraverseEvent;
    event_class->tp_clear = &ClearEvent;
    RegisterScriptClass("c_event", event.ptr(), client::CoreClass);

    // "None" is reached with getattr; only the other names go into core itself.
    auto buttons = client::ScriptEnum<client::MouseButtons>("MouseButtons", "The mouse buttons, as MouseEventArgs.button gives them; core.Left, core.Right and the others are the same values.");
    // A single table feeds both loops, so the enum's values and the aliases in core stay the same:
    // core.Left is MouseButtons.Left.
    const std::pair<const char*, client::MouseButtons> values[] = {
        {"None", client::MouseNone},         {"Left", client::MouseLeft},
        {"Right", client::MouseRight},       {"Middle", client::MouseMiddle},
        {"XButton1", client::MouseXButton1}, {"XButton2", client::MouseXButton2}};
    for (const auto& value : values)
        buttons.value(value.first, value.second);
    // None is skipped because core.None would clash with the keyword; its value is reached only as
    // an enum attribute.
    for (const auto& value : values)
        if (std::string(value.first) != "None")
            bp::scope().attr(value.first) = buttons.attr(value.first);

    // Each field is bound read-only, so scripts can read it but not set it.
    bp::class_<client::MouseEventArgs> args(
        "MouseEventArgs", "The e of the pointer events: where the pointer is and which button did what (the wheel is not reported). Only the engine fills one: MouseEventArgs() takes no keywords and its members are read-only, so a script that fires a pointer event itself passes e=None or a value of its own, and a handler that reads e.x and e.y is tried through the window (a test pushes the clicks, as the guide's \"Keys and the mouse\" says).");
    args.def_readonly("button", &client::MouseEventArgs::button, "The button (MouseButtons) that went down or up; MouseButtons.None for a move.")
        .def_readonly("clicks", &client::MouseEventArgs::clicks, "Always 0 from the engine: a double click arrives as a second Click, not as a count (read-only).")
        .def_readonly("delta", &client::MouseEventArgs::delta, "Always 0: no event carries the mouse wheel (turning it fires nothing).")
        .def_readonly("x", &client::MouseEventArgs::x, "The pointer's x in pixels from the window's left.")
        .def_readonly("y", &client::MouseEventArgs::y, "The pointer's y in pixels from the window's top.");
    RegisterScriptClass("c_event", args.ptr(), client::CoreClass);
}

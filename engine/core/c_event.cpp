// Script classes of the events: Event, MouseButtons, MouseEventArgs.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "core/Event.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Event;

namespace {

bp::object AddHandler(bp::object self, bp::object handler) {
    Event& event = bp::extract<Event&>(self);
    event += handler;
    return self;
}

bp::object RemoveHandler(bp::object self, bp::object handler) {
    Event& event = bp::extract<Event&>(self);
    event -= handler;
    return self;
}

// event(*args, **kwargs): the event is the first positional argument.
bp::object Call(bp::tuple args, bp::dict kwargs) {
    Event& event = bp::extract<Event&>(args[0]);
    return event.Invoke(bp::tuple(args.slice(1, bp::_)), kwargs);
}

// Scripts fire events as often as the engine does. The class's call slot takes a firing of an
// Event itself straight to it; anything else (a script's subclass, an instance without its
// value) keeps the generic slot, which calls __call__ above.
ternaryfunc generic_call = nullptr;
PyTypeObject* event_class = nullptr;

PyObject* CallEvent(PyObject* self, PyObject* args, PyObject* kwargs) {
    if (Py_TYPE(self) == event_class) {
        bp::instance_holder* holder = reinterpret_cast<bp::objects::instance<>*>(self)->objects;
        if (void* event = holder ? holder->holds(bp::type_id<Event>(), false) : nullptr) {
            try {
                static_cast<Event*>(event)->InvokeFromScript(args, kwargs);
            } catch (...) {
                bp::handle_exception();
                return nullptr;
            }
            return Py_NewRef(Py_None);
        }
    }
    return generic_call(self, args, kwargs);
}

}  // namespace

void export_Event() {
    bp::class_<Event> event("Event");
    event.def("__iadd__", &AddHandler)
        .def("__isub__", &RemoveHandler)
        .def("__call__", bp::raw_function(&Call, 1))
        .def("Clear", &Event::Clear)
        .def("TriggerOnce", &Event::TriggerOnce)
        .add_property("hitcount", &Event::GetHitCount);
    event_class = reinterpret_cast<PyTypeObject*>(event.ptr());
    generic_call = event_class->tp_call;
    event_class->tp_call = &CallEvent;
    RegisterScriptClass("c_event", event.ptr(), client::CoreClass);

    // "None" is reached with getattr; only the other names go into core itself.
    bp::enum_<client::MouseButtons> buttons("MouseButtons");
    const std::pair<const char*, client::MouseButtons> values[] = {
        {"None", client::MouseNone},         {"Left", client::MouseLeft},
        {"Right", client::MouseRight},       {"Middle", client::MouseMiddle},
        {"XButton1", client::MouseXButton1}, {"XButton2", client::MouseXButton2}};
    for (const auto& value : values)
        buttons.value(value.first, value.second);
    for (const auto& value : values)
        if (std::string(value.first) != "None")
            bp::scope().attr(value.first) = buttons.attr(value.first);

    bp::class_<client::MouseEventArgs> args("MouseEventArgs");
    args.def_readonly("button", &client::MouseEventArgs::button)
        .def_readonly("clicks", &client::MouseEventArgs::clicks)
        .def_readonly("delta", &client::MouseEventArgs::delta)
        .def_readonly("x", &client::MouseEventArgs::x)
        .def_readonly("y", &client::MouseEventArgs::y);
    RegisterScriptClass("c_event", args.ptr(), client::CoreClass);
}

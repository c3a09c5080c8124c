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

}  // namespace

void export_Event() {
    bp::class_<Event> event("Event");
    event.def("__iadd__", &AddHandler)
        .def("__isub__", &RemoveHandler)
        .def("__call__", bp::raw_function(&Call, 1))
        .def("Clear", &Event::Clear)
        .def("TriggerOnce", &Event::TriggerOnce)
        .add_property("hitcount", &Event::GetHitCount);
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

// Script class Controller of core.mod: the base of every controller kind. Scripts get
// controllers from the kinds' own classes; the base itself can't be instantiated.
#include <boost/python.hpp>
#include "core/Controller.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;
using client::Controller;

void export_Controllers() {
    bp::class_<Controller, std::shared_ptr<Controller>, boost::noncopyable> controller("Controller",
                                                                                       bp::no_init);
    controller.def("Finalize", &Controller::Finalize)
        .def("Dispose", &Controller::Dispose)
        .def("Enable", &Controller::Enable)
        .def("Disable", &Controller::Disable)
        .def_readwrite("enabled", &Controller::enabled)
        .add_property("disposed", &Controller::IsDisposed)
        .add_property("value", &Controller::GetValue, &Controller::SetValue)
        .def_readwrite("delay", &Controller::delay)
        .def_readwrite("rate", &Controller::rate);
    RegisterScriptClass("c_controller", controller.ptr(), client::SubmoduleClass);
}

// Script module core.mod: the controller base and the controller kinds scripts create and
// hand to an entity's or a widget's Attach. Every kind is held by a shared pointer of its own
// class; events are read-write properties so that `tween.Finished += f` works.
#include <boost/python.hpp>
#include <strings.h>
#include <iostream>
#include "core/Controller.h"
#include "core/EventBinding.h"
#include "core/ScriptSystem.h"
#include "motion/Animator.h"
#include "motion/Follow.h"
#include "motion/LookAt.h"
#include "motion/PathFollower.h"
#include "motion/Timer.h"
#include "motion/Transition.h"
#include "types.h"

namespace bp = boost::python;
using client::Controller;
using client::controller::Animator;
using client::controller::Follow;
using client::controller::LookAt;
using client::controller::PathFollower;
using client::controller::Timer;
using client::controller::Transition;

namespace {

// --- Tween ---------------------------------------------------------------------------------

// Each Add method appends one worker and hands the tween back, so calls chain.
template <class T>
std::shared_ptr<Transition> AddNamed(const char* name, const std::shared_ptr<Transition>& t, const T& end) {
    t->Add<T>(name, end);
    return t;
}

template <class T>
std::shared_ptr<Transition> AddPosition(const std::shared_ptr<Transition>& t, const T& v) {
    return AddNamed("position", t, v);
}
template <class T>
std::shared_ptr<Transition> AddRotation(const std::shared_ptr<Transition>& t, const T& v) {
    return AddNamed("rotation", t, v);
}
template <class T>
std::shared_ptr<Transition> AddScale(const std::shared_ptr<Transition>& t, const T& v) {
    return AddNamed("scale", t, v);
}
std::shared_ptr<Transition> AddColor(const std::shared_ptr<Transition>& t, const math::Color& v) {
    return AddNamed("color", t, v);
}
std::shared_ptr<Transition> AddTransparency(const std::shared_ptr<Transition>& t, float v) {
    return AddNamed("transparency", t, v);
}
template <class T>
std::shared_ptr<Transition> Variable(const std::shared_ptr<Transition>& t, const std::string& name, const T& v) {
    t->Add<T>(name, v);
    return t;
}

void ExportTween() {
    bp::class_<Transition, std::shared_ptr<Transition>, bp::bases<Controller>, boost::noncopyable> tween(
        "Tween", bp::init<>());
    // Overloads are tried from the last declared back: a number is a float before an int,
    // and a tuple meets the later vector types first.
    tween.def("AddPosition", &AddPosition<math::Vector2>)
        .def("AddPosition", &AddPosition<math::Vector3>)
        .def("AddRotation", &AddRotation<float>)
        .def("AddRotation", &AddRotation<math::Quaternion>)
        .def("AddScale", &AddScale<math::Vector2>)
        .def("AddScale", &AddScale<math::Vector3>)
        .def("AddColor", &AddColor)
        .def("AddTransparency", &AddTransparency)
        .def("Variable", &Variable<int>)
        .def("Variable", &Variable<float>)
        .def("Variable", &Variable<point_t>)
        .def("Variable", &Variable<rect_t>)
        .def("Variable", &Variable<math::Quaternion>)
        .def("Variable", &Variable<math::Color>)
        .def("Variable", &Variable<math::Vector2>)
        .def("Variable", &Variable<math::Vector3>)
        .def("Variable", &Variable<math::Box2>)
        .def("Variable", &Variable<math::Box3>)
        .add_property("easer", &Transition::GetEaser, &Transition::SetEaser)
        .def_readwrite("flags", &Transition::flags)
        .def_readwrite("time", &Transition::time);
    client::DefEvent(tween, "Finished", &Transition::Finished);
    RegisterScriptClass("c_controller", tween.ptr(), client::SubmoduleClass);
}

// --- LookAt, PathFollower, Follow ----------------------------------------------------------

float LookAtTime(const LookAt& c) { return c.EstimateTime(); }
float FollowerTime(const PathFollower& c) { return c.EstimateTime(); }
float Zero(const client::Controller&) { return 0; }
void Ignore(client::Controller&, float) {}

void ExportLookAt() {
    bp::class_<LookAt, std::shared_ptr<LookAt>, bp::bases<Controller>, boost::noncopyable> lookat("LookAt",
                                                                                                 bp::init<>());
    client::DefEvent(lookat, "RotationFinished", &LookAt::RotationFinished);
    lookat.def_readwrite("speed", &LookAt::maximum)
        .def_readwrite("acceleration", &LookAt::acceleration)
        .add_property("target", bp::make_function(&LookAt::GetTarget, bp::return_value_policy<bp::copy_const_reference>()),
                      &LookAt::SetTarget)
        .def_readwrite("variable", &LookAt::variable)
        .add_property("time", &LookAtTime)
        .add_property("value", &Zero, &Ignore);
    RegisterScriptClass("c_controller", lookat.ptr(), client::SubmoduleClass);
}

void ExportPathFollower() {
    bp::class_<PathFollower, std::shared_ptr<PathFollower>, bp::bases<Controller>, boost::noncopyable> follower(
        "PathFollower", bp::init<>());
    client::DefEvent(follower, "MovementStarted", &PathFollower::MovementStarted);
    client::DefEvent(follower, "MovementFinished", &PathFollower::MovementFinished);
    client::DefEvent(follower, "MovementFailed", &PathFollower::MovementFailed);
    follower.def_readwrite("speed", &PathFollower::maximum)
        .def_readwrite("acceleration", &PathFollower::acceleration)
        .add_property("target",
                      bp::make_function(&PathFollower::GetTarget, bp::return_value_policy<bp::copy_const_reference>()),
                      &PathFollower::SetTarget)
        .def_readwrite("variable", &PathFollower::variable)
        .add_property("lookat",
                      bp::make_function(&PathFollower::GetLookPoint, bp::return_value_policy<bp::copy_const_reference>()),
                      &PathFollower::SetLookPoint)
        .add_property("time", &FollowerTime)
        .add_property("has_route", &PathFollower::HasRoute)
        .add_property("angle", &PathFollower::GetAngle)
        .def_readwrite("follow", &PathFollower::follow)
        .def_readwrite("paused", &PathFollower::paused)
        .def_readwrite("ignoreobsacles", &PathFollower::ignoreobsacles)
        .def_readonly("distance_done", &PathFollower::done)
        .def_readonly("distance_left", &PathFollower::left)
        .add_property("value", &Zero, &Ignore);
    RegisterScriptClass("c_controller", follower.ptr(), client::SubmoduleClass);
}

std::shared_ptr<client::Entity> FollowTarget(const Follow& f) { return f.target; }
void SetFollowTarget(Follow& f, const std::shared_ptr<client::Entity>& e) { f.target = e; }

void ExportFollow() {
    bp::class_<Follow, std::shared_ptr<Follow>, bp::bases<Controller>, boost::noncopyable> follow("Follow",
                                                                                                bp::init<>());
    client::DefEvent(follow, "GotSight", &Follow::GotSight);
    client::DefEvent(follow, "LostSight", &Follow::LostSight);
    follow.def_readwrite("angle", &Follow::angle)
        .add_property("target", &FollowTarget, &SetFollowTarget);
    RegisterScriptClass("c_controller", follow.ptr(), client::SubmoduleClass);
}

// --- Timer ---------------------------------------------------------------------------------

void ExportTimer() {
    bp::class_<Timer, std::shared_ptr<Timer>, bp::bases<Controller>, boost::noncopyable> timer("Timer",
                                                                                             bp::init<>());
    timer.add_property("time", &Timer::GetTime, &Timer::SetTime)
        .add_property("repeats", &Timer::GetRepeats, &Timer::SetRepeats)
        .add_property("callback", &Timer::GetCallback, &Timer::SetCallback)
        .add_property("condition", &Timer::GetCondition, &Timer::SetCondition);
    client::DefEvent(timer, "Finished", &Timer::Finished);
    RegisterScriptClass("c_controller", timer.ptr(), client::SubmoduleClass);
}

// --- Animator ------------------------------------------------------------------------------

// The text form of an animator type: wherever a Type is taken, a string is too.
struct AnimatorProxy {
    Animator::Type type = Animator::Unknown;
};

AnimatorProxy ProxyFromText(const std::string& text) {
    static const char* const names[] = {"Pulse", "Rotate", "ColorPulse", "AlphaPulse", "Shake"};
    static const Animator::Type types[] = {Animator::Pulse, Animator::Rotate, Animator::ColorPulse,
                                           Animator::AlphaPulse, Animator::Shake};
    for (int i = 0; i < 5; ++i)
        if (strcasecmp(text.c_str(), names[i]) == 0)
            return AnimatorProxy{types[i]};
    std::cerr << "Can't convert string '" << text << "' to Animator type, assuming Unknown." << std::endl;
    return AnimatorProxy{};
}

// From-python conversion through a Python-level hop (str -> proxy -> Type), as
// implicitly_convertible would chain them, written as one rvalue converter on str.
struct TypeFromText {
    TypeFromText() {
        bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<Animator::Type>());
    }
    static void* Convertible(PyObject* o) { return PyUnicode_Check(o) ? o : nullptr; }
    static void Construct(PyObject* o, bp::converter::rvalue_from_python_stage1_data* data) {
        void* storage =
            reinterpret_cast<bp::converter::rvalue_from_python_storage<Animator::Type>*>(data)->storage.bytes;
        const char* text = PyUnicode_AsUTF8(o);
        new (storage) Animator::Type(ProxyFromText(text ? text : "").type);
        data->convertible = storage;
    }
};

void ExportAnimator() {
    bp::class_<Animator, std::shared_ptr<Animator>, bp::bases<Controller>, boost::noncopyable> animator(
        "Animator", bp::init<>());
    {
        bp::scope inside(animator);
        bp::enum_<Animator::Type>("Type")
            .value("Unknown", Animator::Unknown)
            .value("Pulse", Animator::Pulse)
            .value("ColorPulse", Animator::ColorPulse)
            .value("AlphaPulse", Animator::AlphaPulse)
            .value("Rotate", Animator::Rotate)
            .value("Shake", Animator::Shake)
            .export_values();
    }
    animator.def_readwrite("type", &Animator::type)
        .def_readwrite("speed", &Animator::speed)
        .def_readwrite("amount", &Animator::amount)
        .def_readwrite("time", &Animator::time);
    client::DefEvent(animator, "CycleFinished", &Animator::CycleFinished);
    RegisterScriptClass("c_controller", animator.ptr(), client::SubmoduleClass);
}

}  // namespace

void export_Controllers() {
    bp::class_<Controller, std::shared_ptr<Controller>, boost::noncopyable> controller("Controller",
                                                                                       bp::no_init);
    controller.def("Finalize", &Controller::Finalize)
        .def("Dispose", &Controller::Dispose)
        .def("Enable", &Controller::Enable)
        .def("Disable", &Controller::Disable)
        .add_property("disposed", &Controller::IsDisposed)
        .def_readwrite("enabled", &Controller::enabled)
        .add_property("value", &Controller::GetValue, &Controller::SetValue)
        .def_readwrite("delay", &Controller::delay)
        .def_readwrite("rate", &Controller::rate);
    RegisterScriptClass("c_controller", controller.ptr(), client::SubmoduleClass);

    ExportLookAt();
    ExportPathFollower();
    ExportFollow();
    ExportTimer();
    ExportTween();
    ExportAnimator();

    static TypeFromText text_to_type;
}

// Script module core.mod: the controller base and the controller kinds scripts create and
// hand to an entity's or a widget's Attach. Every kind is held by a shared pointer of its own
// class; events are read-write properties so that `tween.Finished += f` works.
#include <boost/python.hpp>
#include <strings.h>
#include <iostream>
#include "core/Controller.h"
#include "core/EventBinding.h"
#include "core/ScriptEnums.h"
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "foundation/strings.h"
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

// --- Tween ---------------------------------------------------------------------------------------

// Each Add method appends one worker and hands the tween back, so calls chain.
template <class T>
std::shared_ptr<Transition> AddNamed(const char* name, const std::shared_ptr<Transition>& t, const T& end) {
    // The template argument, fixed by the end value's static type, picks which kind of worker Add
    // builds. AddPosition<math::Vector2> and AddPosition<math::Vector3> therefore add different
    // workers under the same name "position".
    t->Add<T>(name, end);
    return t;
}

// Each fixed-name helper only supplies the property name to AddNamed. The template parameter lets
// one helper back both the widget (2D) and the entity (3D) overloads defined in ExportTween.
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
// Not a template because the colour has one value type only. A script's colour reaches this
// overload only if it converts to math::Color.
std::shared_ptr<Transition> AddColor(const std::shared_ptr<Transition>& t, const math::Color& v) {
    return AddNamed("color", t, v);
}
// Takes a plain float, so a Python int passed as the transparency is converted to float before
// Add<float> sees it.
std::shared_ptr<Transition> AddTransparency(const std::shared_ptr<Transition>& t, float v) {
    return AddNamed("transparency", t, v);
}
// Works like AddNamed, except the attribute name comes from the script as a std::string. Nothing
// here checks that the name exists on the object; the name is handed on to Add as given.
template <class T>
std::shared_ptr<Transition> Variable(const std::shared_ptr<Transition>& t, const std::string& name, const T& v) {
    t->Add<T>(name, v);
    return t;
}

// Builds the Python Tween class on top of the already exported Controller class. It defines the
// Add and Variable overload sets, the easer, flags and time properties, and the Finished event,
// then records the class under "c_controller".
void ExportTween() {
    // Naming Controller as the base makes Tween a Python subclass of Controller. Controller's
    // class must therefore already exist, which is why export_Controllers exports it before
    // calling ExportTween.
    client::ScriptClass<Transition, Controller> tween(
        "Tween", "A tween: moves values of the object it is attached to from where they are to the ends added, over time seconds, eased by easer and flags. Of two ends that set the same value (the same Add twice, or AddColor and AddTransparency, the colour's alpha), the last added wins. A tween moves one object, the last it was attached to: attached to a second, it moves only that one, while the first still lists it and steps it too.",
        bp::init<>());
    // Overloads are tried from the last declared back: a number is a float before an int,
    // and a tuple meets the later vector types first.
    tween.def("AddPosition", &AddPosition<math::Vector2>, "Adds the position (Vector2, pixels for a widget) to reach; returns the tween, so calls chain.")
        .def("AddPosition", &AddPosition<math::Vector3>, "Adds the position (Vector3, world units for an entity) to reach; returns the tween.")
        .def("AddRotation", &AddRotation<float>, "Adds the rotation to reach, in degrees (a widget); returns the tween.")
        .def("AddRotation", &AddRotation<math::Quaternion>, "Adds the rotation to reach (Quaternion, or yaw, pitch, roll in degrees); returns the tween.")
        .def("AddScale", &AddScale<math::Vector2>, "Adds the scale to reach (Vector2); returns the tween.")
        .def("AddScale", &AddScale<math::Vector3>, "Adds the scale to reach (Vector3); returns the tween.")
        .def("AddColor", &AddColor, "Adds the colour to reach (a Color or colour text); returns the tween.")
        .def("AddTransparency", &AddTransparency, "Adds the transparency to reach, as the property reads it (0 invisible to 1 opaque: a fade-in ends at 1); returns the tween.")
        .def("Variable", &Variable<int>, "Never chosen for a number, even an integer: the float overload is tried first, so an integer attribute (Widget.width, Object.team) cannot be moved; the float written is refused with TypeError. Returns the tween.")
        .def("Variable", &Variable<float>, "Adds the float attribute of that name to move to a number (an integer too); returns the tween.")
        .def("Variable", &Variable<point_t>, "Adds the attribute of that name to move to a Point; returns the tween.")
        .def("Variable", &Variable<rect_t>, "Adds the attribute of that name to move to a Rectangle; returns the tween.")
        .def("Variable", &Variable<math::Quaternion>, "Adds the attribute of that name to move to a Quaternion; returns the tween.")
        .def("Variable", &Variable<math::Color>, "Adds the attribute of that name to move to a Color; returns the tween.")
        .def("Variable", &Variable<math::Vector2>, "Adds the attribute of that name to move to a Vector2; returns the tween.")
        .def("Variable", &Variable<math::Vector3>, "Adds the attribute of that name to move to a Vector3; returns the tween.")
        .def("Variable", &Variable<math::Box2>, "Adds the attribute of that name to move to a Box2; returns the tween.")
        .def("Variable", &Variable<math::Box3>, "Adds the attribute of that name to move to a Box3; returns the tween.")
        .add_property("easer", &Transition::GetEaser, &Transition::SetEaser, "The easing curve to set (core.geom.Interpolation, or its name such as \"Cubic\"). Reading it gives Interpolation.Linear whatever was set: keep your own note of the curve. A name that is none of Interpolation's (any case) writes \"Can't convert string 'NAME' to Interpolation type, assuming Linear.\" to the standard error, not to the log, and sets Linear.")
        .def_readwrite("flags", &Transition::flags, "Which end the curve eases (core.geom.Ease: In, Out or InOut, or its name; a new tween's is InOut). Another name writes \"Can't convert string 'NAME' to Ease type, assuming InOut.\" to the standard error, not to the log, and sets InOut.")
        .def_readwrite("time", &Transition::time, "The tween's length in seconds; starts at 0.");
    // The event is bound on the finished class object, after the chained defs, so it sits beside
    // the properties defined above.
    client::DefEvent(tween, "Finished", &Transition::Finished, "Fires when the tween has reached its ends; handlers take no arguments.");
    // Every class in this file is recorded under the same "c_controller" key as a submodule class;
    // tween.ptr() is the Python type object just built.
    RegisterScriptClass("c_controller", tween.ptr(), client::SubmoduleClass);
}

// --- LookAt, PathFollower, Follow ----------------------------------------------------------------

float LookAtTime(const LookAt& c) { return c.EstimateTime(); }
// These free functions give the read-only time properties a getter that takes the controller by
// const reference and returns EstimateTime's float.
float FollowerTime(const PathFollower& c) { return c.EstimateTime(); }
// Zero and Ignore take the Controller base, so one getter and setter pair serves both LookAt and
// PathFollower. On those two classes it shadows the base class's value property, which goes
// through GetValue and SetValue.
float Zero(const client::Controller&) { return 0; }
// Takes the written value and drops it, so assigning value raises nothing.
void Ignore(client::Controller&, float) {}

// Exports LookAt with its event, tuning fields, target point, estimated time and the fixed value
// property, then records it.
void ExportLookAt() {
    client::ScriptClass<LookAt, Controller> lookat(
        "LookAt", "Turns the object it is attached to about its z axis until it faces a point: its -y axis points at the point seen from above.", bp::init<>());
    // The event is bound before the properties; the order among these definitions does not matter
    // to Python lookups.
    client::DefEvent(lookat, "RotationFinished", &LookAt::RotationFinished, "Fires when the object faces its target; handlers take no arguments.");
    // The script name "speed" is bound to the member maximum; no member named speed is touched.
    lookat.def_readwrite("speed", &LookAt::maximum, "The greatest turning speed, in degrees per second.")
        .def_readwrite("acceleration", &LookAt::acceleration, "How fast the turning speed grows, in degrees per second squared.")
        .add_property("target", bp::make_function(&LookAt::GetTarget, bp::return_value_policy<bp::copy_const_reference>()),
                      &LookAt::SetTarget, "The point to face (Vector3, world units).")
        .def_readwrite("variable", &LookAt::variable, "The name of the turning weight the controller writes into the object's vars.movement while it turns (default 'turning').")
        .add_property("time", &LookAtTime, "The estimated seconds left until the object faces its target (read-only).")
        .add_property("value", &Zero, &Ignore, "Always 0 for this controller; setting it changes nothing.");
    // Recorded under the same key as the base class and the other kinds.
    RegisterScriptClass("c_controller", lookat.ptr(), client::SubmoduleClass);
}

// Exports PathFollower: three events, tuning fields, target and look point, read-only route state,
// and the shadowing value property.
void ExportPathFollower() {
    client::ScriptClass<PathFollower, Controller> follower(
        "PathFollower", "Walks the object it is attached to along a route to a target, on the navigation of the current scene (Lib.scene) when the target is set: a target set while Lib.scene is another scene gets no route.", bp::init<>());
    // Each of the three events is bound separately; together MovementFinished and MovementFailed
    // cover the two ways a walk ends.
    client::DefEvent(follower, "MovementStarted", &PathFollower::MovementStarted, "Fires when the object sets off along its route; handlers take no arguments.");
    client::DefEvent(follower, "MovementFinished", &PathFollower::MovementFinished, "Fires when the object arrives, or at its first step when that step would take it backward (a negative speed), leaving it where it stands; handlers take no arguments.");
    client::DefEvent(follower, "MovementFailed", &PathFollower::MovementFailed, "Fires at the first step when the follower has no route: no target was set, the current scene (Lib.scene) had no navigation when it was set, or the target was set before the follower was attached; handlers take no arguments. A target off the grid or out of reach is no failure: the follower walks straight to it.");
    // As in LookAt, "speed" maps to the member maximum.
    follower.def_readwrite("speed", &PathFollower::maximum, "The greatest speed, in world units per second (starts at 0: the object stands still until a script sets speed and acceleration).")
        .def_readwrite("acceleration", &PathFollower::acceleration, "How fast the speed grows, in world units per second squared (starts at 0).")
        .add_property("target",
                      bp::make_function(&PathFollower::GetTarget, bp::return_value_policy<bp::copy_const_reference>()),
                      &PathFollower::SetTarget, "The point to go to (Vector3, world units); setting it looks for a route on the navigation of the current scene (Lib.scene), from where the object stands and round the obstacles as they stand then: one added or moved later is not seen until target is set again.")
        .def_readwrite("variable", &PathFollower::variable, "The name of the running weight the follower writes into the object's vars.movement as it walks, its speed over its top speed (default 'running'); vars.movement.starting and vars.movement.stopping go with it.")
        .add_property("lookat",
                      bp::make_function(&PathFollower::GetLookPoint, bp::return_value_policy<bp::copy_const_reference>()),
                      &PathFollower::SetLookPoint, "The point to face on arrival (Vector3, world units).")
        .add_property("time", &FollowerTime, "The estimated seconds left until arrival (read-only).")
        .add_property("has_route", &PathFollower::HasRoute, "Whether the follower has a route to walk: one found on the grid, or the straight line to a target no route reaches (read-only).")
        .add_property("angle", &PathFollower::GetAngle, "The angle the object has still to turn to face the way it goes, in degrees, 0 once it does (read-only).")
        .def_readwrite("follow", &PathFollower::follow, "Whether the object turns to face the way it goes.")
        .def_readwrite("paused", &PathFollower::paused, "True holds the object where it is.")
        .def_readwrite("ignoreobsacles", &PathFollower::ignoreobsacles, "Stored only (True on a new follower): no route depends on it, and the follower walks round obstacles whatever it holds.")
        .def_readonly("distance_done", &PathFollower::done, "The distance gone along the route, in world units.")
        .def_readonly("distance_left", &PathFollower::left, "The distance left along the route, in world units.")
        .add_property("value", &Zero, &Ignore, "Always 0 for this controller; setting it changes nothing.");
    // Recorded like the other controller kinds.
    RegisterScriptClass("c_controller", follower.ptr(), client::SubmoduleClass);
}

// Returns the shared pointer by value, so Python shares ownership of the entity; an empty pointer
// reaches Python as None.
std::shared_ptr<client::Entity> FollowTarget(const Follow& f) { return f.target; }
// In place before the old target goes: its release may run script code that sets it again.
void SetFollowTarget(Follow& f, const std::shared_ptr<client::Entity>& e) { client::ReplaceShare(f.target, e); }

// Exports Follow, whose target is an entity held through the FollowTarget and SetFollowTarget pair
// rather than a plain field.
void ExportFollow() {
    client::ScriptClass<Follow, Controller> follow(
        "Follow", "Keeps the object it is attached to turned about its z axis toward another entity (its -y axis at it, seen from above) while the target is inside its cone, and says when that changes. The cone is about the object's z axis as it was when the follower was attached, and the target is inside it while the z axis of the rotation that faces the target leans from that axis by less than angle: an object upright when attached, under an upright parent, always has its target inside (wherever the target is, it turns to it and neither GotSight nor LostSight fires). Only an object tilted when attached (or whose parent tilts) can lose sight.", bp::init<>());
    client::DefEvent(follow, "GotSight", &Follow::GotSight, "Fires at the step where the target comes back inside the cone after LostSight (say a tilted object's angle was widened); handlers take no arguments.");
    client::DefEvent(follow, "LostSight", &Follow::LostSight, "Fires at the first step where the target is outside the cone (a new follower counts it as inside, so an object tilted beyond angle when attached fires it at once), and the object stops turning; handlers take no arguments.");
    // The field angle is exposed under its own name; its default comes from Follow's constructor.
    follow.def_readwrite("angle", &Follow::angle, "Half the angle of the cone, in degrees (default 90): how far the z axis of the rotation that faces the target may lean from the object's z axis at attachment.")
        .add_property("target", &FollowTarget, &SetFollowTarget, "The entity followed.");
    // Recorded under "c_controller" like the rest.
    RegisterScriptClass("c_controller", follow.ptr(), client::SubmoduleClass);
}

// --- Timer ---------------------------------------------------------------------------------------

void ExportTimer() {
    // Exports Timer. Every field is reached through getters and setters rather than def_readwrite,
    // so each write goes through a Timer method.
    client::ScriptClass<Timer, Controller> timer(
        "Timer", "Calls its callback with the object it is attached to every time seconds, repeats times.", bp::init<>());
    // time, repeats, callback and condition are four independent properties; a script usually sets
    // time and callback at least.
    timer.add_property("time", &Timer::GetTime, &Timer::SetTime, "Seconds between two calls of the callback; 0 calls it once a frame. A new timer's is the largest float (about 3.4e38), so a timer whose time is never set never calls its callback: set it.")
        .add_property("repeats", &Timer::GetRepeats, &Timer::SetRepeats, "How many times the callback is called; 0 or less (-1 too) for as long as the timer lives, until it is disposed of or its condition ends it. Starts at 1.")
        .add_property("callback", &Timer::GetCallback, &Timer::SetCallback, "Called with the object the timer is attached to: callback(target). An exception in it is logged and ends the timer (Finished does not fire).")
        .add_property("condition", &Timer::GetCondition, &Timer::SetCondition, "Called as condition(target) after each call: the timer goes on while it answers true and ends on false or None (with repeats 1 it runs until then).");
    // The Finished event is bound after the properties.
    client::DefEvent(timer, "Finished", &Timer::Finished, "Fires after the last repeat; handlers take no arguments.");
    // Recorded like the other kinds.
    RegisterScriptClass("c_controller", timer.ptr(), client::SubmoduleClass);
}

// --- Animator ------------------------------------------------------------------------------------

// The text form of an animator type: wherever a Type is taken, a string is too.
struct AnimatorProxy {
    // Unknown is the result for any text that matches no name in ProxyFromText.
    Animator::Type type = Animator::Unknown;
};

// Scans the name table in order and compares case-insensitively with strcasecmp. For example,
// "pulse" and "PULSE" both give Pulse. "Unknown" is not in the table, so that text still prints
// the message and gives the default Unknown.
AnimatorProxy ProxyFromText(const std::string& text) {
    // names and types are parallel arrays: names[i] maps to types[i], so an entry added to one
    // needs its partner at the same index in the other.
    static const char* const names[] = {"Pulse", "Rotate", "ColorPulse", "AlphaPulse", "Shake"};
    static const Animator::Type types[] = {Animator::Pulse, Animator::Rotate, Animator::ColorPulse,
                                           Animator::AlphaPulse, Animator::Shake};
    // The bound 5 must equal both arrays' length; a sixth entry would need this count raised too.
    for (int i = 0; i < 5; ++i)
        if (strcasecmp(text.c_str(), names[i]) == 0)
            return AnimatorProxy{types[i]};
    // An unmatched name is reported on std::cerr and the call still succeeds, with Unknown.
    std::cerr << "Can't convert string '" << shared::ShowBytes(text) << "' to Animator type, assuming Unknown." << std::endl;
    // A value-initialised proxy carries the default Unknown.
    return AnimatorProxy{};
}

// From-python conversion through a Python-level hop (str -> proxy -> Type), as
// implicitly_convertible would chain them, written as one rvalue converter on str.
struct TypeFromText {
    // Registers Convertible and Construct as an rvalue converter to Animator::Type. The
    // constructor runs once, through the static object in export_Controllers.
    TypeFromText() {
        bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<Animator::Type>());
    }
    // Any Python str passes this test, even a name that matches nothing. Conversion from text
    // therefore always proceeds, and a bad name is settled in Construct as Unknown.
    static void* Convertible(PyObject* o) { return PyUnicode_Check(o) ? o : nullptr; }
    // Runs only after Convertible has accepted the object, so o is known to be a str.
    static void Construct(PyObject* o, bp::converter::rvalue_from_python_stage1_data* data) {
        // A text UTF-8 cannot hold (a lone surrogate) raises as any other text does: read as
        // the empty name instead, the set would return with the error still pending.
        const char* text = PyUnicode_AsUTF8(o);
        // A null return from PyUnicode_AsUTF8 means a Python error is already set;
        // throw_error_already_set turns that into a C++ exception that Boost.Python passes back to
        // the script.
        if (!text)
            bp::throw_error_already_set();
        // Boost.Python provides aligned raw storage inside the stage-one data for the converted
        // value.
        void* storage =
            reinterpret_cast<bp::converter::rvalue_from_python_storage<Animator::Type>*>(data)->storage.bytes;
        // Placement new builds the Type in that storage from the text's looked-up value.
        new (storage) Animator::Type(ProxyFromText(text).type);
        // Pointing convertible at the storage tells Boost.Python that the value is built there and
        // ready to use.
        data->convertible = storage;
    }
};

// Exports Animator, with its Type enum nested inside the class, then its fields and the
// CycleFinished event.
void ExportAnimator() {
    client::ScriptClass<Animator, Controller> animator(
        "Animator", "A repeating motion of the object it is attached to: a pulse, a colour or alpha pulse, a turn or a shake.", bp::init<>());
    {
        // While this scope object lives, new Python objects are created as attributes of the
        // Animator class, which makes the enum Animator.Type. export_values also places each value
        // directly on Animator (Animator.Pulse). The block's closing brace restores the previous
        // scope.
        bp::scope inside(animator);
        // All six values are listed, Unknown included, so the default set by ProxyFromText reads
        // back as a named value.
        client::ScriptEnum<Animator::Type>("Type", "What an animator does: Pulse (scale), ColorPulse, AlphaPulse, Rotate, Shake; a name will do too.")
            .value("Unknown", Animator::Unknown)
            .value("Pulse", Animator::Pulse)
            .value("ColorPulse", Animator::ColorPulse)
            .value("AlphaPulse", Animator::AlphaPulse)
            .value("Rotate", Animator::Rotate)
            .value("Shake", Animator::Shake)
            .export_values();
    }
    // type is a plain field, yet a str can be assigned to it through the TypeFromText converter
    // registered at the end of export_Controllers.
    animator.def_readwrite("type", &Animator::type, "What the animator does (Animator.Type, or its name; a name that is none of Type's is written to the standard error, not to the log, \"Can't convert string 'NAME' to Animator type, assuming Unknown.\", and the animator then does nothing). Rotate and Shake turn an entity about its own z axis (matrix.up), the turn applied before the rotation it had when the animator was attached, and a widget in the screen's plane (its rotation).")
        .def_readwrite("speed", &Animator::speed, "Cycles per second (for Rotate, turns per second).")
        .def_readwrite("amount", &Animator::amount, "How strong the effect is. Pulse multiplies the scale, ColorPulse the red, green and blue, and AlphaPulse the alpha the object had when the animator was attached by a factor that swings from 1 up to 1 + amount and back, never below; a channel is held at 1, so a ColorPulse on white, or an AlphaPulse on an opaque object, changes nothing. Shake turns the object amount degrees peak to peak (amount / 2 either way).")
        .def_readwrite("time", &Animator::time, "Seconds the animator runs before it finalizes; 0 or less (a new animator's -1) for as long as it lives.");
    // The event is bound after the fields.
    client::DefEvent(animator, "CycleFinished", &Animator::CycleFinished, "Fires once per whole second of elapsed time, whatever the speed (not once per cycle); handlers take no arguments.");
    // Recorded like the other kinds.
    RegisterScriptClass("c_controller", animator.ptr(), client::SubmoduleClass);
}

}  // namespace

// Exports the Controller base first, then each kind; every kind names Controller as its
// Boost.Python base, which must already exist when the kind is created. The str-to-Type converter
// is set up last.
void export_Controllers() {
    // The holder is std::shared_ptr<Controller>, the class is noncopyable, and no_init leaves it
    // without a Python constructor. Scripts therefore cannot create a plain Controller, only the
    // kinds exported below.
    bp::class_<Controller, std::shared_ptr<Controller>, boost::noncopyable> controller(
        "Controller", "The base of every controller: a thing attached to an object (Attach) that changes it over time.", bp::no_init);
    // These methods and properties are inherited by every kind. LookAt and PathFollower shadow
    // value with their own.
    controller.def("Finalize", &Controller::Finalize, "Ends the controller at once, leaving what it moves where its end would put it (an animator puts it back).")
        .def("Dispose", &Controller::Dispose, "Removes the controller from its object at the next update.")
        .def("Enable", &Controller::Enable, "Lets the controller run.")
        .def("Disable", &Controller::Disable, "Holds the controller.")
        .add_property("disposed", &Controller::IsDisposed, "Whether the controller was disposed of (read-only).")
        .def_readwrite("enabled", &Controller::enabled, "Whether the controller runs.")
        .add_property("value", &Controller::GetValue, &Controller::SetValue, "How far the controller is, from 0 at its start to 1 at its end.")
        .def_readwrite("delay", &Controller::delay, "Seconds to wait before the controller starts.")
        .def_readwrite("rate", &Controller::rate, "A factor on the controller's time (1 as given).");
    // Recorded under the same key as its kinds.
    RegisterScriptClass("c_controller", controller.ptr(), client::SubmoduleClass);

    // The kinds do not depend on one another, so their order among themselves is free; they only
    // need Controller to come first.
    ExportLookAt();
    ExportPathFollower();
    ExportFollow();
    ExportTimer();
    ExportTween();
    // ExportAnimator creates Animator.Type, the enum whose C++ type the converter below targets.
    ExportAnimator();

    // As a function-local static, this is constructed only on the first call, so the converter is
    // pushed into the registry once even if export_Controllers runs again.
    static TypeFromText text_to_type;
}

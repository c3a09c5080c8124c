// Script module core.pflow: the emitter and the entities that configure it. Scripts build an
// effect by attaching a display, a colour curve with its values, births, forces and obstacles
// to an Emitter, then add the emitter to the scene.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "core/ScriptObject.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "motion/Birth.h"
#include "motion/ColorCurve.h"
#include "motion/Emitter.h"
#include "motion/Force.h"
#include "motion/Obstacle.h"
#include "motion/ParticleDisplay.h"

namespace bp = boost::python;
using namespace client::pflow;
using client::Entity;

namespace {

// Base defaults to Entity, because most pflow classes derive from Entity directly.
template <class T, class Base = Entity>
using Class = client::ScriptClass<T, Base>;

// Every class made through Declare gets a no-argument constructor. Its fields are then set as
// properties after creation.
template <class T, class Base = Entity>
Class<T, Base> Declare(const char* name, const char* doc) {
    return Class<T, Base>(name, doc, bp::init<>());
}

// Birth is only a base: its shapes are made, never a plain birth.
bp::object RefuseConstruction(bp::tuple, bp::dict) {
    // The TypeError message is set here, and throw_error_already_set raises it into the script.
    PyErr_SetString(PyExc_TypeError, "This class cannot be instantiated from Python");
    bp::throw_error_already_set();
    // Never reached, because the throw leaves first; it exists only to satisfy the bp::object
    // return type.
    return bp::object();
}

// Each class in this file is recorded under "c_emitter" as a submodule class.
void Record(const bp::object& type) { RegisterScriptClass("c_emitter", type.ptr(), client::SubmoduleClass); }

// The sprite stores a pointer to a const material. The getter casts const away so that it returns
// a std::shared_ptr<IMaterial>.
std::shared_ptr<IMaterial> GetMaterial(Sprite& s) { return std::const_pointer_cast<IMaterial>(s.material); }
// Replaced through ReplaceShare, in place, as Follow.target is in the controller module.
void SetMaterial(Sprite& s, const std::shared_ptr<const IMaterial>& m) { client::ReplaceShare(s.material, m); }

// A box's "size" names its extents, which hides the birth's own "size", the particles': a pair
// still reaches the particles, a triple (or text) the extents.
void SetBoxSize(Box& box, const bp::object& value) {
    // A value counts as a pair if it is a Vector2 object or a tuple of exactly two items. For
    // example, (1, 0.5) sets the particles' size, while (4, 4, 2) fails both tests and goes on to
    // the extents.
    const bool pair = bp::extract<math::Vector2&>(value).check() ||
                      (PyTuple_Check(value.ptr()) && PyTuple_GET_SIZE(value.ptr()) == 2);
    if (pair) {
        // A pair goes to Birth's SetSize, the same setter that Birth.size uses, and the extents
        // are left untouched.
        box.SetSize(bp::extract<math::Vector2>(value)());
        return;
    }
    // Anything convertible to Vector3 is accepted as the extents.
    bp::extract<math::Vector3> extents(value);
    if (!extents.check()) {
        // The value's repr and its type name both go into the message, so the script sees what it
        // passed.
        const std::string shown = bp::extract<std::string>(bp::str(value.attr("__repr__")()));
        PyErr_Format(PyExc_TypeError,
                     "BirthBox.size cannot take %s (%s): it takes a Vector3 (the box's extents) or a Vector2 "
                     "(the particles' size)",
                     shown.c_str(), Py_TYPE(value.ptr())->tp_name);
        // Raises the formatted TypeError, so the extents assignment below is skipped.
        bp::throw_error_already_set();
    }
    box.extents = extents();
}

// Shared by Wind, Gravity and Motor. The unary plus turns each captureless lambda into a plain
// function pointer, which add_property takes.
template <class Force>
void DefDuration(Class<Force>& bound) {
    bound.add_property("duration", +[](Force& f) { return f.GetDuration(); },
                       +[](Force& f, const math::Vector2& d) { f.SetDuration(d); },
                       "When the force acts, in seconds of its clock: (from, to); a negative to acts for ever.");
}

}  // namespace

// Derived classes come after their bases: Sprite before Trail, and Birth before BirthBox,
// BirthSphere and BirthCylinder, since each names its base when it is created.
void export_Emitter() {
    auto emitter = Declare<Emitter>("Emitter", "A particle emitter: an entity that owns particles, configured by the children attached to it (a look, a colour curve, births, forces, obstacles); add it to the scene.");
    emitter.def("ResetEmitter", &Emitter::ResetEmitter, "Puts every particle back as it was born and restarts the forces' clocks: the effect plays again.")
        .def_readwrite("dispose_when_finished", &Emitter::dispose_when_finished, "Whether the emitter removes itself once no particle waits or lives (default True).");
    // Recorded right after its members are defined, as every class below is.
    Record(emitter);

    auto sprite = Declare<Sprite>("Sprite", "The particles' look as camera-facing squares drawn with a material.");
    // The material is set through SetMaterial, not a plain field write.
    sprite.add_property("material", &GetMaterial, &SetMaterial, "The material the particles are drawn with (a Material, or its name).");
    Record(sprite);

    // Trail takes Sprite as its base, so it inherits material.
    auto trail = Declare<Trail, Sprite>("Trail", "The particles' look as ribbons through their recent positions.");
    trail.def_readwrite("length", &Trail::length, "How long a trail is, in seconds of the particle's path.");
    Record(trail);

    // Built with bp::class_ and no_init rather than Declare, so Birth gets no constructor from
    // init<>.
    bp::class_<Birth, bp::bases<Entity>, boost::noncopyable> birth(
        "Birth", "The base of the births: attached to an emitter, a birth makes count particles there.", bp::no_init);
    // The raw __init__ refuses every call to Birth() itself. Each shape is declared with its own
    // init<>, which replaces this __init__, so shapes still construct.
    birth.def("__init__", bp::raw_function(&RefuseConstruction))
        .add_property("count", +[](Birth& b) { return b.count; }, &Birth::SetCount, "The number of particles; a birth makes its set as it joins an emitter (a count set before that is born then), and setting it on an attached birth births another set, so set it last.")
        .add_property("size", +[](Birth& b) { return b.size; }, &Birth::SetSize, "The particles' size in world units: (base, random spread).")
        .add_property("lifespan", +[](Birth& b) { return b.lifespan; }, &Birth::SetLifespan, "The particles' life in seconds: (base, random spread).")
        .add_property("duration", +[](Birth& b) { return b.duration; }, &Birth::SetDuration, "The delay before each particle's birth in seconds: (least, most).");
    Record(birth);

    // BirthBox defines its own size, which hides Birth.size on a box; SetBoxSize decides which of
    // the two the write reaches.
    auto box = Declare<Box, Birth>("BirthBox", "Births particles at random points of a box about the birth's position.");
    // Reading returns only the extents. A pair written through SetBoxSize is stored elsewhere and
    // is not read back here.
    box.add_property("size", +[](Box& b) { return b.extents; }, &SetBoxSize,
                     "Reads the box's extents along x, y and z (Vector3, world units). Writing a Vector3 (or three numbers) sets the extents; writing a Vector2 (or two numbers) sets the particles' size, (base, random spread), as Birth.size does (core.pflow.Birth.size.__get__(box) reads it back).");
    Record(box);

    auto sphere = Declare<Sphere, Birth>("BirthSphere", "Births particles at random points of a spherical shell about the birth's position.");
    // radius is a Vector2 pair, written whole through the lambda setter.
    sphere.add_property("radius", +[](Sphere& s) { return s.radius; },
                        +[](Sphere& s, const math::Vector2& v) { s.radius = v; }, "The shell's radius in world units: (least, most).");
    Record(sphere);

    auto cylinder = Declare<Cylinder, Birth>("BirthCylinder", "Births particles at random points of a cylindrical shell about the birth's vertical axis.");
    // Same radius pair as BirthSphere, plus a plain height field.
    cylinder
        .add_property("radius", +[](Cylinder& c) { return c.radius; },
                      +[](Cylinder& c, const math::Vector2& v) { c.radius = v; }, "The shell's radius in world units: (least, most).")
        .def_readwrite("height", &Cylinder::height, "Half the cylinder's height, in world units on each side.");
    Record(cylinder);

    auto wind = Declare<Wind>("Wind", "A force that pushes every particle the same way.");
    // The force vector is copied in and out by value.
    wind.add_property("force", +[](Wind& w) { return w.force; },
                      +[](Wind& w, const math::Vector3& v) { w.force = v; }, "The acceleration (Vector3, world units per second squared).");
    // Wind, Gravity and Motor all gain the same duration property from DefDuration.
    DefDuration(wind);
    Record(wind);

    auto gravity = Declare<Gravity>("Gravity", "A force that pulls particles toward the gravity entity's position.");
    gravity.def_readwrite("force", &Gravity::force, "The pull, in world units per second squared.");
    DefDuration(gravity);
    Record(gravity);

    auto motor = Declare<Motor>("Motor", "A force that swirls particles round the motor's vertical axis.");
    // Both fields are plain floats, bound directly.
    motor.def_readwrite("force", &Motor::force, "The swirl's strength, in world units per second squared.").def_readwrite("radius", &Motor::radius, "Where the swirl fades to nothing, in world units; negative reaches everywhere.");
    DefDuration(motor);
    Record(motor);

    // Explosion gets no duration; its time goes through GetTime and SetTime instead.
    auto explosion = Declare<Explosion>("Explosion", "One push away from the explosion's position, once it becomes active.");
    explosion
        .add_property("time", &Explosion::GetTime, &Explosion::SetTime, "Seconds after the emitter starts when the explosion goes off.")
        .def_readwrite("force", &Explosion::force, "The push, in world units per second.");
    Record(explosion);

    auto plane = Declare<Plane>("Plane", "An obstacle: an endless plane through its position in the emitter's space, that particles bounce on, with light spots under them.");
    plane.def_readwrite("render_light", &Plane::render_light, "Whether the plane lays light spots under the particles.")
        .add_property("normal", +[](Plane& p) { return p.normal; },
                      +[](Plane& p, const math::Vector3& v) { p.normal = v; }, "The plane's normal in the emitter's space (Vector3, default 0, 0, -1); it points into the blocked side, so the default keeps particles above the plane. The plane's own rotation does not turn it; a zero normal, without a message, holds every particle back: each step halves its speed where it stands.");
    Record(plane);

    // No members of its own beyond what Entity gives it.
    auto curve = Declare<ColorCurve>("ColorCurve", "Tints the emitter's particles along their life; its keys are the ColorCurveValue entities attached to it.");
    Record(curve);

    auto value = Declare<ColorCurveValue>("ColorCurveValue", "One key of a colour curve: a colour at a fraction of the particles' life.");
    // time is a plain field; the docstring gives its range, but nothing here enforces it.
    value.def_readwrite("time", &ColorCurveValue::time, "The key's place in the particles' life, from 0 at birth to 1 at death.")
        .add_property("color", +[](ColorCurveValue& v) { return v.colour; },
                      +[](ColorCurveValue& v, const math::Color& c) { v.colour = c; }, "The key's colour (a Color or colour text).");
    Record(value);
}

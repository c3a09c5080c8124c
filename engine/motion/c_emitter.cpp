// Script module core.pflow: the emitter and the entities that configure it. Scripts build an
// effect by attaching a display, a colour curve with its values, births, forces and obstacles
// to an Emitter, then add the emitter to the scene.
#include <boost/python.hpp>
#include <boost/python/raw_function.hpp>
#include "core/PyTree.h"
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

// The object behind a script-made particle entity: Boost.Python hands in its Python object
// first, and the engine hands that same object back wherever it returns the entity.
template <class T>
class Scripted : public T, public client::IWrapper {
public:
    explicit Scripted(PyObject* self_) : self(self_) {}
    PyObject* GetPyObject() const override { return self; }
    std::string GetClassName() const override { return Py_TYPE(self)->tp_name; }
    std::shared_ptr<Entity> SharedFromThis() override { return Entity::FromPython(self); }
    std::shared_ptr<const Entity> SharedFromThisConst() const override { return Entity::FromPython(self); }

private:
    PyObject* self;
};

template <class T, class Base = Entity>
using Class = bp::class_<T, std::shared_ptr<Scripted<T>>, bp::bases<Base>, boost::noncopyable>;

template <class T, class Base = Entity>
Class<T, Base> Declare(const char* name) {
    return Class<T, Base>(name, bp::init<>());
}

// Birth is only a base: its shapes are made, never a plain birth.
bp::object RefuseConstruction(bp::tuple, bp::dict) {
    PyErr_SetString(PyExc_TypeError, "This class cannot be instantiated from Python");
    bp::throw_error_already_set();
    return bp::object();
}

void Record(const bp::object& type) { RegisterScriptClass("c_emitter", type.ptr(), client::SubmoduleClass); }

std::shared_ptr<IMaterial> GetMaterial(Sprite& s) { return std::const_pointer_cast<IMaterial>(s.material); }
void SetMaterial(Sprite& s, const std::shared_ptr<const IMaterial>& m) { s.material = m; }

template <class Force>
void DefDuration(Class<Force>& bound) {
    bound.add_property("duration", +[](Force& f) { return f.GetDuration(); },
                       +[](Force& f, const math::Vector2& d) { f.SetDuration(d); });
}

}  // namespace

void export_Emitter() {
    auto emitter = Declare<Emitter>("Emitter");
    emitter.def("ResetEmitter", &Emitter::ResetEmitter)
        .def_readwrite("dispose_when_finished", &Emitter::dispose_when_finished);
    Record(emitter);

    auto sprite = Declare<Sprite>("Sprite");
    sprite.add_property("material", &GetMaterial, &SetMaterial);
    Record(sprite);

    auto trail = Declare<Trail, Sprite>("Trail");
    trail.def_readwrite("length", &Trail::length);
    Record(trail);

    bp::class_<Birth, bp::bases<Entity>, boost::noncopyable> birth("Birth", bp::no_init);
    birth.def("__init__", bp::raw_function(&RefuseConstruction))
        .add_property("count", +[](Birth& b) { return b.count; }, &Birth::SetCount)
        .add_property("size", +[](Birth& b) { return b.size; }, &Birth::SetSize)
        .add_property("lifespan", +[](Birth& b) { return b.lifespan; }, &Birth::SetLifespan)
        .add_property("duration", +[](Birth& b) { return b.duration; }, &Birth::SetDuration);
    Record(birth);

    auto box = Declare<Box, Birth>("BirthBox");
    box.add_property("size", +[](Box& b) { return b.extents; },
                     +[](Box& b, const math::Vector3& v) { b.extents = v; });
    Record(box);

    auto sphere = Declare<Sphere, Birth>("BirthSphere");
    sphere.add_property("radius", +[](Sphere& s) { return s.radius; },
                        +[](Sphere& s, const math::Vector2& v) { s.radius = v; });
    Record(sphere);

    auto cylinder = Declare<Cylinder, Birth>("BirthCylinder");
    cylinder
        .add_property("radius", +[](Cylinder& c) { return c.radius; },
                      +[](Cylinder& c, const math::Vector2& v) { c.radius = v; })
        .def_readwrite("height", &Cylinder::height);
    Record(cylinder);

    auto wind = Declare<Wind>("Wind");
    wind.add_property("force", +[](Wind& w) { return w.force; },
                      +[](Wind& w, const math::Vector3& v) { w.force = v; });
    DefDuration(wind);
    Record(wind);

    auto gravity = Declare<Gravity>("Gravity");
    gravity.def_readwrite("force", &Gravity::force);
    DefDuration(gravity);
    Record(gravity);

    auto motor = Declare<Motor>("Motor");
    motor.def_readwrite("force", &Motor::force).def_readwrite("radius", &Motor::radius);
    DefDuration(motor);
    Record(motor);

    auto explosion = Declare<Explosion>("Explosion");
    explosion
        .add_property("time", &Explosion::GetTime, &Explosion::SetTime)
        .def_readwrite("force", &Explosion::force);
    Record(explosion);

    auto plane = Declare<Plane>("Plane");
    plane.def_readwrite("render_light", &Plane::render_light)
        .add_property("normal", +[](Plane& p) { return p.normal; },
                      +[](Plane& p, const math::Vector3& v) { p.normal = v; });
    Record(plane);

    auto curve = Declare<ColorCurve>("ColorCurve");
    Record(curve);

    auto value = Declare<ColorCurveValue>("ColorCurveValue");
    value.def_readwrite("time", &ColorCurveValue::time)
        .add_property("color", +[](ColorCurveValue& v) { return v.colour; },
                      +[](ColorCurveValue& v, const math::Color& c) { v.colour = c; });
    Record(value);
}

// The engine object behind every core.Object a script makes (and behind the script's own
// subclasses of it). It remembers its Python object, so the engine hands back that same object,
// with the script's attributes and methods, wherever it returns or passes the entity.
#pragma once
#include <boost/python.hpp>
#include "core/Entity.h"

namespace client {

// A script argument, or the fallback when the script left it out (None).
template <class V>
V ScriptArgument(const boost::python::object& value, const V& fallback) {
    if (value.is_none())
        return fallback;
    return boost::python::extract<V>(value)();
}

class Entity_ClassWrapper : public Entity, public IWrapper {
public:
    // Boost.Python hands the new Python object in first; it owns this entity.
    Entity_ClassWrapper(PyObject* self_, const std::string& id, const boost::python::object& position,
                        const boost::python::object& rotation, const boost::python::object& scale,
                        const boost::python::object& color)
        : Entity(id, ScriptArgument(position, math::Vector3(0, 0, 0)),
                 ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
                 ScriptArgument(scale, math::Vector3(1, 1, 1)), ScriptArgument(color, math::Color())),
          self(self_) {}

    PyObject* GetPyObject() const override { return self; }
    // The script's own class name: "Object", or the name of its subclass.
    std::string GetClassName() const override { return Py_TYPE(self)->tp_name; }
    std::shared_ptr<Entity> SharedFromThis() override { return FromPython(self); }
    std::shared_ptr<const Entity> SharedFromThisConst() const override { return FromPython(self); }

private:
    PyObject* self;
};

}  // namespace client

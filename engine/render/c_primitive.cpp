// Script classes Plane and Box. Both may be subclassed by scripts: the object behind a
// script-made primitive keeps its Python object, so the engine hands that same object back.
#include <boost/python.hpp>
#include "core/CoreModule.h"
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "render/Primitive.h"

namespace bp = boost::python;
using client::Entity;
using client::ScriptArgument;
using client::primitive::Box;
using client::primitive::Plane;

namespace {

std::shared_ptr<const IMaterial> MaterialArgument(const bp::object& value) {
    if (value.is_none())
        return nullptr;
    return bp::extract<std::shared_ptr<const IMaterial>>(value)();
}

// Boost.Python hands the new Python object in first; it owns the primitive.
class Plane_ClassWrapper : public Plane {
public:
    Plane_ClassWrapper(PyObject* self_, const std::string& id, const bp::object& position,
                       const bp::object& rotation, const bp::object& scale, const bp::object& color,
                       const bp::object& size, const bp::object& uv, const bp::object& material)
        : Plane(id, ScriptArgument(position, math::Vector3(0, 0, 0)),
                ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
                ScriptArgument(scale, math::Vector3(1, 1, 1)), ScriptArgument(color, math::Color()),
                ScriptArgument(size, math::Vector2(100, 100)), ScriptArgument(uv, math::Box2(0, 0, 1, 1)),
                MaterialArgument(material)) {
        self = self_;
    }
};

class Box_ClassWrapper : public Box {
public:
    Box_ClassWrapper(PyObject* self_, const std::string& id, const bp::object& position,
                     const bp::object& rotation, const bp::object& scale, const bp::object& color,
                     const bp::object& size)
        : Box(id, ScriptArgument(position, math::Vector3(0, 0, 0)),
              ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
              ScriptArgument(scale, math::Vector3(1, 1, 1)), ScriptArgument(color, math::Color()),
              ScriptArgument(size, math::Vector3(100, 100, 100))) {
        self = self_;
    }
};

std::shared_ptr<IMaterial> GetMaterial(Plane& p) { return std::const_pointer_cast<IMaterial>(p.material); }
void SetMaterial(Plane& p, const std::shared_ptr<const IMaterial>& m) { p.material = m; }
math::Vector3 GetSize(Box& b) { return b.GetSize(); }

}  // namespace

void export_Primitive() {
    using PlaneClass = bp::class_<Plane, std::shared_ptr<Plane_ClassWrapper>, bp::bases<Entity>, boost::noncopyable>;
    PlaneClass plane("Plane", "A flat rectangle in the entity's x-y plane, drawn with a material; it hears clicks on its face.", bp::init<std::string, bp::object, bp::object, bp::object, bp::object, bp::object,
                                       bp::object, bp::object>(
                                  (bp::arg("id") = "Plane#", bp::arg("position") = bp::object(),
                                   bp::arg("rotation") = bp::object(), bp::arg("scale") = bp::object(),
                                   bp::arg("color") = bp::object(), bp::arg("size") = bp::object(),
                                   bp::arg("uv") = bp::object(), bp::arg("material") = bp::object()),
                                  "Makes a plane: position (Vector3, world units), rotation, scale, color (0xAARRGGBB), size (Vector2, world units, default 100 by 100), uv (Box2 of texture coordinates, default 0,0 to 1,1), material (a material or its name)."));
    plane.add_property("material", &GetMaterial, &SetMaterial, "The material the plane is drawn with (a Material, or its name); None draws nothing.")
        .add_property("uv", bp::make_getter(&Plane::uv, bp::return_internal_reference<>()),
                      bp::make_setter(&Plane::uv), "The texture rectangle shown (Box2 of texture coordinates, 0 to 1).")
        .add_property("size", bp::make_getter(&Plane::size, bp::return_internal_reference<>()),
                      bp::make_setter(&Plane::size), "The plane's width and height (Vector2, world units).");
    RegisterScriptClass("c_primitive", plane.ptr(), client::CoreClass);

    using BoxClass = bp::class_<Box, std::shared_ptr<Box_ClassWrapper>, bp::bases<Entity>, boost::noncopyable>;
    // The box has always taken the plane's id prefix.
    BoxClass box("Box", "An invisible box that hears clicks: a hit area for entities that draw nothing of their own.", bp::init<std::string, bp::object, bp::object, bp::object, bp::object, bp::object>(
                            (bp::arg("id") = "Plane#", bp::arg("position") = bp::object(),
                             bp::arg("rotation") = bp::object(), bp::arg("scale") = bp::object(),
                             bp::arg("color") = bp::object(), bp::arg("size") = bp::object()),
                            "Makes a box: position (Vector3, world units), rotation, scale, color, size (Vector3, world units, default 100 each way)."));
    box.add_property("size", &GetSize, &Box::SetSize, "The box's extent along x, y and z (Vector3, world units), centred on its position.");
    RegisterScriptClass("c_primitive", box.ptr(), client::CoreClass);

    bp::implicitly_convertible<std::shared_ptr<Plane_ClassWrapper>, std::shared_ptr<Entity>>();
    bp::implicitly_convertible<std::shared_ptr<Box_ClassWrapper>, std::shared_ptr<Entity>>();
}

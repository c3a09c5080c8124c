// Script classes Plane and Box. Both may be subclassed by scripts: the object behind a
// script-made primitive keeps its Python object, so the engine hands that same object back.
#include <boost/python.hpp>
#include "core/CoreModule.h"
#include "core/ScriptObject.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "render/Primitive.h"

namespace bp = boost::python;
using client::Entity;
using client::primitive::Box;
using client::primitive::Plane;

namespace {

// What the primitives' own keywords stand for when a script leaves them out.
math::Vector2 PlaneSize() { return math::Vector2(100, 100); }
// The uv default spans texture coordinates 0,0 to 1,1, so a plane made without uv shows its
// texture once, unscaled.
math::Box2 WholeTexture() { return math::Box2(0, 0, 1, 1); }
// The material default is a null pointer, so a plane made without a material draws nothing until
// one is set.
std::shared_ptr<const IMaterial> NoMaterial() { return nullptr; }
// The box default is 100 world units along each axis.
math::Vector3 BoxSize() { return math::Vector3(100, 100, 100); }
using PlaneSizeKeyword = client::Keyword<math::Vector2, &PlaneSize>;
using UvKeyword = client::Keyword<math::Box2, &WholeTexture>;
using MaterialKeyword = client::Keyword<std::shared_ptr<const IMaterial>, &NoMaterial>;
using BoxSizeKeyword = client::Keyword<math::Vector3, &BoxSize>;

// The plane keeps its material as a pointer to const. The const is cast away so the getter hands
// back the same material object the plane holds, sharing ownership with it.
std::shared_ptr<IMaterial> GetMaterial(Plane& p) { return std::const_pointer_cast<IMaterial>(p.material); }
// A script's None arrives here as a null shared_ptr and is passed to ReplaceShare like any other
// material.
void SetMaterial(Plane& p, const std::shared_ptr<const IMaterial>& m) { client::ReplaceShare(p.material, m); }
// Returns the size by value, so a script gets a fresh Vector3 and changing one of its parts leaves
// the box as it was. To resize, set the whole vector, which goes to Box::SetSize.
math::Vector3 GetSize(Box& b) { return b.GetSize(); }

}  // namespace

void export_Primitive() {
    // The init type list and the keyword list must line up one to one. EntityKeywords("Plane#")
    // stands for the first five (id, position, rotation, scale, colour), and size, uv and material
    // follow. Each of those three defaults to None, so its Keyword type supplies the value from
    // the function above.
    client::ScriptClass<Plane, Entity> plane("Plane", "A flat rectangle in the entity's x-y plane, drawn with a material; it hears clicks on its face.", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, PlaneSizeKeyword,
                                       UvKeyword, MaterialKeyword>(
                                  (client::EntityKeywords("Plane#"), bp::arg("size") = bp::object(),
                                   bp::arg("uv") = bp::object(), bp::arg("material") = bp::object()),
                                  "Makes a plane: position (Vector3, world units), rotation, scale, color (a Color or colour text), size (Vector2, world units, default 100 by 100: size.x along the plane's y axis, size.y along its x axis), uv (Box2 of texture coordinates, default 0,0 to 1,1), material (a material or its name)."));
    // uv and size use return_internal_reference, so reading plane.size gives a view into the
    // plane's own field, and plane.size.x = 5 changes the plane. Material instead goes through the
    // two wrappers above.
    plane.add_property("material", &GetMaterial, &SetMaterial, "The material the plane is drawn with (a Material, or its name); None draws nothing.")
        .add_property("uv", bp::make_getter(&Plane::uv, bp::return_internal_reference<>()),
                      bp::make_setter(&Plane::uv), "The texture rectangle shown (Box2 of texture coordinates, 0 to 1).")
        .add_property("size", bp::make_getter(&Plane::size, bp::return_internal_reference<>()),
                      bp::make_setter(&Plane::size), "The plane's size (Vector2, world units): size.x spans its y axis, size.y its x axis.");
    // Registered only after its properties are added, under the module name c_primitive.
    RegisterScriptClass("c_primitive", plane.ptr(), client::CoreClass);

    // The box has always taken the plane's id prefix.
    client::ScriptClass<Box, Entity> box("Box", "An invisible box that hears clicks: a hit area for entities that draw nothing of their own.", bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, BoxSizeKeyword>(
                            (client::EntityKeywords("Plane#"), bp::arg("size") = bp::object()),
                            "Makes a box: position (Vector3, world units), rotation, scale, color, size (Vector3, world units, default 100 each way)."));
    // The getter copies and the setter is Box::SetSize, so box.size.z = 5 has no effect; assign a
    // whole Vector3 instead.
    box.add_property("size", &GetSize, &Box::SetSize, "The box's extent along x, y and z (Vector3, world units): centred on its position along x and y, standing on z = 0 of its own space (from 0 up to size.z).");
    // The box goes under the same module name as Plane.
    RegisterScriptClass("c_primitive", box.ptr(), client::CoreClass);
}

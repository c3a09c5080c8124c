// Script class Model: the skinned model entity as scripts make and drive it, and the two
// engine functions the animation props use to make and attach prop models.
#include <boost/python.hpp>
#include "core/ScriptEnums.h"
#include "core/ScriptObject.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"
#include "render/Model.h"

namespace bp = boost::python;
using client::Entity;
using client::Model;

namespace {

using Class = client::ScriptClass<Model, Entity>;

// Default of the material keyword: an empty pointer, which the constructor receives when no
// material is given.
std::shared_ptr<const IMaterial> NoMaterial() { return nullptr; }
// Left out, a model keeps its meshes' own materials.
using MaterialKeyword = client::Keyword<std::shared_ptr<const IMaterial>, &NoMaterial, std::shared_ptr<IMaterial>>;

// Models hold const materials, while the script class is registered for the non-const pointer.
// const_pointer_cast shares the same object and count, so a script gets the model's own material,
// not a copy.
std::shared_ptr<IMaterial> Writable(const std::shared_ptr<const IMaterial>& m) {
    return std::const_pointer_cast<IMaterial>(m);
}

// Valid indices run from 0 to the surface count minus one. Every per-mesh binding below tests this
// first, so a bad index does nothing, or gives None or an empty name, rather than raising.
bool InRange(const Model& m, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < m.surfaces.size();
}

// An empty name stands for a model without a file.
client::FilePath GetSource(Model& m) { return {m.GetFile() ? m.GetFile()->GetName() : std::string()}; }
void SetShadowMesh(Model& m, const client::FilePath& source) { m.SetShadowMesh(source); }
// The bool from Model::SwitchMesh goes back to the script unchanged.
bool SwitchMesh(Model& m, const client::FilePath& source, int index, int other) {
    return m.SwitchMesh(source, index, other);
}
void ReplaceModel(Model& m, const client::FilePath& source) { m.ReplaceModel(source); }

// The material property is the first surface's: with no surfaces the getter gives None and the
// setter does nothing.
std::shared_ptr<IMaterial> GetMaterial(Model& m) {
    return m.surfaces.empty() ? nullptr : Writable(m.surfaces[0].material);
}
void SetMaterial(Model& m, const std::shared_ptr<IMaterial>& material) {
    if (!m.surfaces.empty())
        client::ReplaceShare(m.surfaces[0].material, material);
}

std::shared_ptr<IAnimation> GetAnimation(Model& m) { return m.GetAnimation(); }
void SetAnimation(Model& m, const std::shared_ptr<IAnimation>& a) { m.SetAnimation(a); }

// The box comes back by value, so changing the returned Box3 leaves the model alone; assigning
// bbox is what changes it.
math::Box3 GetBox(Model& m) { return m.GetBoundingBox(); }

// shadow_at_feet is weak and counts as on only while it points at this very model; an expired
// pointer or any other model reads False.
bool GetShadowAtFeet(Model& m) { return m.shadow_at_feet.lock().get() == &m; }
// False hands Weakly a null pointer in place of this model.
void SetShadowAtFeet(Model& m, bool on) {
    m.shadow_at_feet = Model::Weakly(on ? &m : nullptr);
}

// host is weak too: once the host model is gone, the property reads None.
bp::object GetHost(Model& m) {
    const std::shared_ptr<Model> host = m.host.lock();
    return host ? Entity::ToPython(host.get()) : bp::object();
}
// The setters take typed values (None is a null pointer): the binding layer converts them, and
// refuses a value it cannot take before the call, in the words every property's refusal has.
// An entity that is no model clears the host, as None does.
void SetHost(Model& m, Entity* host) { m.host = Model::Weakly(dynamic_cast<Model*>(host)); }

// The same const-removing hand-back as the material property; an unset shadow material reads None.
std::shared_ptr<IMaterial> GetShadowMaterial(Model& m) { return Writable(m.shadowmaterial); }
void SetShadowMaterial(Model& m, const std::shared_ptr<IMaterial>& material) {
    client::ReplaceShare(m.shadowmaterial, material);
}

void SetMeshMaterial(Model& m, int index, const std::shared_ptr<IMaterial>& material) {
    if (InRange(m, index))
        client::ReplaceShare(m.surfaces[index].material, material);
}
std::shared_ptr<IMaterial> GetMeshMaterial(Model& m, int index) {
    return InRange(m, index) ? Writable(m.surfaces[index].material) : nullptr;
}
// Flips the hidden flag, so two calls leave the mesh as it was.
void ToggleMesh(Model& m, int index) {
    if (InRange(m, index))
        m.surfaces[index].hidden = !m.surfaces[index].hidden;
}
// show True clears hidden and False sets it, whatever it was before.
void ShowMesh(Model& m, int index, bool show) {
    if (InRange(m, index))
        m.surfaces[index].hidden = !show;
}
// Out of range gives an empty string, not None as GetMeshMaterial does.
std::string GetMeshName(Model& m, int index) { return InRange(m, index) ? m.surfaces[index].mesh->name : ""; }
// The count comes back as int, the type the index arguments take.
int GetMeshCount(Model& m) { return static_cast<int>(m.surfaces.size()); }

// None becomes a null target. Any other object must convert to an entity, and boost.python raises
// a TypeError when it cannot.
void SpineLookAt(Model& m, const bp::object& target, float angle, const math::Vector3& offset) {
    m.SpineLookAt(target.is_none() ? nullptr : bp::extract<std::shared_ptr<Entity>>(target)(), angle, offset);
}
// The names object is handed on as it stands; Model::SetSpine reads the sequence itself.
void SetSpine(Model& m, const bp::object& names) { m.SetSpine(names); }

// Makes a read-write property from a pointer to member. The unary + turns each captureless lambda
// into a plain function pointer for add_property; the getter returns a copy of the field and the
// setter assigns it. For example, Define<float, &Model::hack_z> gives a hack_z property that reads
// and writes Model::hack_z.
template <class T, T Model::*field>
void Define(Class& c,
            const char* name, const char* doc) {
    c.add_property(name, +[](Model& m) { return m.*field; }, +[](Model& m, const T& v) { m.*field = v; }, doc);
}

}  // namespace


// Builds the Model script class in one pass: constructor, properties, Define fields, methods, the
// nested Flags enum, then registration.
void export_Model() {
    // After the entity keywords, the positional order is source, sequence, material and team;
    // material defaults to None and team to -1.
    Class model("Model",
                "A skinned model read from a model file (.mdl): meshes on a skeleton, posed by an animation graph (core.anim).",
                bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, client::FilePath,
                         client::FilePath, MaterialKeyword, int>(
                    (client::EntityKeywords("Model#"), bp::arg("source") = "",
                     bp::arg("sequence") = "", bp::arg("material") = bp::object(), bp::arg("team") = -1),
                    "Makes a model: position (Vector3, world units), rotation (Quaternion, or yaw, pitch, roll in degrees), scale, color (a Color or colour text), source (the .mdl file), sequence (an animation file to play), material (over the first mesh's), team (a number kept for scripts)."));
    // bbox pairs the GetBox wrapper with Model::SetBoundingBox bound directly; source has only a
    // getter, so a script cannot assign it.
    model.add_property("source", &GetSource, "The model file's name; empty without one (read-only).")
        .add_property("material", &GetMaterial, &SetMaterial, "The first mesh's material; setting it replaces that material.")
        .def_readwrite("time", &Model::time, "The model's clock in seconds.")
        .add_property("animation", &GetAnimation, &SetAnimation, "The animation graph posing the model (a core.anim object), or None.")
        .add_property("bbox", &GetBox, &Model::SetBoundingBox, "The model's box in its own space (Box3): (0,0,0)-(0,0,0) until a script sets it, whatever the model draws. Picking (Intersect, clicks) tests it first: until it is set only a line through the model's origin can hit (and then its triangles decide); a box with two distinct corners makes the box alone answer.")
        .add_property("shadowatfeet", &GetShadowAtFeet, &SetShadowAtFeet, "Whether the model draws its own shadow at its feet.")
        .def_readwrite("GotSight", &Model::GotSight, "Fires when the spine's look-at target comes into its cone (see SpineLookAt); handlers take no arguments. A target already inside when SpineLookAt is called never fires it: it fires on the way in.")
        .def_readwrite("LostSight", &Model::LostSight, "Fires when the look-at target leaves the cone; handlers take no arguments. A target outside the cone when SpineLookAt is called fires it at the next frame.")
        .def_readwrite("EmotionChanged", &Model::EmotionChanged, "Fires when the animation's emotion changes: handler(sender, e), e the emotion's name.")
        .add_property("host_model", &GetHost, &SetHost, "The model this one is a prop of, or None.")
        .add_property("shadowmaterial", &GetShadowMaterial, &SetShadowMaterial, "The material shadows are drawn with, or None.");
    // Fields that need no conversion or side effect go through Define: each is a plain copy in and
    // out of the model.
    Define<math::Color, &Model::overlay>(model, "overlay", "A colour laid over the model by its shader (a Color or colour text; default '#00FFFFFF': none; it reaches the shader as OverlayColor).");
    Define<bool, &Model::hack_every_frame>(model, "hack_every_frame", "True refills the bone palette every visible frame, even without an animation step.");
    Define<float, &Model::hack_z>(model, "hack_z", "A height added to the first animated bone at every animation step, in world units.");
    Define<bool, &Model::castshadow>(model, "castshadow", "Whether the model casts its shadow when the scene has a light.");
    Define<float, &Model::shadowoffset>(model, "shadowoffset", "The height of the shadow's plane, in world units.");
    Define<bool, &Model::hack_overinterface>(model, "hack_overinterface", "True draws the model's meshes in the interface pass, over the scene.");
    // Methods whose arguments need converting (file names, None, Python sequences, range checks)
    // go through the wrappers above; the bone overrides and FillSurfaces bind Model's members
    // directly.
    model.def("SetShadowMesh", &SetShadowMesh, "SetShadowMesh(source): adds the meshes of that model file as the shadow's meshes (once).")
        .def("SetMeshMaterial", &SetMeshMaterial, "SetMeshMaterial(index, material): replaces that mesh's material.")
        .def("GetMeshMaterial", &GetMeshMaterial, "GetMeshMaterial(index): that mesh's material, or None.")
        .def("SetSpine", &SetSpine, "SetSpine(names): the bones (a sequence of names) that turn for SpineLookAt.")
        .def("FillSurfaces", &Model::FillSurfaces, "Recomputes the bone palette now.")
        .def("OverrideBoneRotation", &Model::OverrideBoneRotation, "OverrideBoneRotation(id, rotation): holds that bone at a rotation (Quaternion) over the animation. Overrides are applied when the animation poses the model, so a model without an animation is not changed (give it a one-pose Sequence to turn its bones); an id that names no bone is accepted and does nothing. A bone is the model's descendant of that id: FindEntity(id) gives it, to read its pose (position, rotation), or None for no such bone.")
        .def("RemoveOverridenBoneRotation", &Model::RemoveOverridenBoneRotation, "RemoveOverridenBoneRotation(id): gives that bone's rotation back to the animation.")
        .def("OverrideBonePosition", &Model::OverrideBonePosition, "OverrideBonePosition(id, position): holds that bone at a position (Vector3) over the animation; like OverrideBoneRotation, only on a model with an animation, and an unknown id is accepted and does nothing.")
        .def("RemoveOverridenBonePosition", &Model::RemoveOverridenBonePosition, "RemoveOverridenBonePosition(id): gives that bone's position back to the animation.")
        .def("SwitchMesh", &SwitchMesh, "SwitchMesh(source, index, other): replaces mesh index by mesh other of the model file source; False when either is out of range.")
        .def("ToggleMesh", &ToggleMesh, "ToggleMesh(index): hides a shown mesh, shows a hidden one.")
        .def("SpineLookAt", &SpineLookAt,
             (bp::arg("target"), bp::arg("angle") = 90.0f, bp::arg("offset") = math::Vector3(0, 0, 0)), "Turns the spine toward target (an entity, or None to stop) while the target is in sight; offset (Vector3) moves the point looked at. The cone is round the first spine bone's +y axis as posed when SpineLookAt is called, and angle is half its opening in degrees: the target is in sight while its direction from that bone, seen from above, lies less than angle from the axis, and the spine then turns that +y axis toward it. For a bone at its rest rotation the axis is the model's +y, the back of a model made facing -y as the guide asks, so a target in front of such a model is 180 degrees off, outside the cone whatever the angle (LostSight fires); a first spine bone made with a half turn about z looks ahead, and angle is then how far to either side. The spine turns, and the sight events fire, only while the model has an animation.")
        .def("ReplaceModel", &ReplaceModel, "ReplaceModel(source): rebuilds the model from another model file (empty: none).")
        .def("GetMeshName", &GetMeshName, "GetMeshName(index): that mesh's name; empty when out of range.")
        .def("ShowMesh", &ShowMesh, "ShowMesh(index, show): shows or hides that mesh.")
        .def("GetMeshCount", &GetMeshCount, "The number of meshes.");
    {
        // Inside this scope the enum becomes an attribute of the Model class, Model.Flags, rather
        // than of the module.
        bp::scope inside(model);
        // "None" cannot be written as an attribute in Python 3: scripts reach it with getattr.
        client::ScriptEnum<Model::AnimationFlags>("Flags", "How an animation starts: RandomFrame at a random frame, ForceStart over one already playing.")
            .value("None", Model::AnimationFlags(0))
            .value("RandomFrame", Model::RandomFrame)
            .value("ForceStart", Model::ForceStart);
    }
    // Registered as c_model under the core classes once every member and the nested enum are in
    // place.
    RegisterScriptClass("c_model", model.ptr(), client::CoreClass);
}

// Script class Model: the skinned model entity as scripts make and drive it, and the two
// engine functions the animation props use to make and attach prop models.
#include <boost/python.hpp>
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "render/Model.h"

namespace bp = boost::python;
using client::Entity;
using client::Model;

namespace {

// The object behind a script-made model: its Python object is the model's Python self.
class Model_ClassWrapper : public Model {
public:
    Model_ClassWrapper(PyObject* self_, const std::string& id, const bp::object& position,
                       const bp::object& rotation, const bp::object& scale, const bp::object& color,
                       const std::string& source, const std::string& sequence, const bp::object& material,
                       int team)
        : Model(id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
                client::ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
                client::ScriptArgument(scale, math::Vector3(1, 1, 1)), client::ScriptArgument(color, math::Color()),
                source, sequence, client::ScriptArgument(material, std::shared_ptr<IMaterial>()), team) {
        self = self_;
    }
    std::string GetClassName() const override { return Py_TYPE(self)->tp_name; }
};

std::shared_ptr<IMaterial> Writable(const std::shared_ptr<const IMaterial>& m) {
    return std::const_pointer_cast<IMaterial>(m);
}

bool InRange(const Model& m, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < m.surfaces.size();
}

std::string GetSource(Model& m) { return m.GetFile() ? m.GetFile()->GetName() : std::string(); }

std::shared_ptr<IMaterial> GetMaterial(Model& m) {
    return m.surfaces.empty() ? nullptr : Writable(m.surfaces[0].material);
}
void SetMaterial(Model& m, const std::shared_ptr<IMaterial>& material) {
    if (!m.surfaces.empty())
        m.surfaces[0].material = material;
}

std::shared_ptr<IAnimation> GetAnimation(Model& m) { return m.GetAnimation(); }
void SetAnimation(Model& m, const std::shared_ptr<IAnimation>& a) { m.SetAnimation(a); }

math::Box3 GetBox(Model& m) { return m.GetBoundingBox(); }

bool GetShadowAtFeet(Model& m) { return m.shadow_at_feet == &m; }
void SetShadowAtFeet(Model& m, bool on) { m.shadow_at_feet = on ? &m : nullptr; }

bp::object GetHost(Model& m) { return m.host ? Entity::ToPython(m.host) : bp::object(); }
void SetHost(Model& m, const bp::object& host) {
    m.host = host.is_none() ? nullptr : dynamic_cast<Model*>(bp::extract<Entity*>(host)());
}

std::shared_ptr<IMaterial> GetShadowMaterial(Model& m) { return Writable(m.shadowmaterial); }
void SetShadowMaterial(Model& m, const bp::object& material) {
    m.shadowmaterial = client::ScriptArgument(material, std::shared_ptr<IMaterial>());
}

void SetMeshMaterial(Model& m, int index, const std::shared_ptr<IMaterial>& material) {
    if (InRange(m, index))
        m.surfaces[index].material = material;
}
std::shared_ptr<IMaterial> GetMeshMaterial(Model& m, int index) {
    return InRange(m, index) ? Writable(m.surfaces[index].material) : nullptr;
}
void ToggleMesh(Model& m, int index) {
    if (InRange(m, index))
        m.surfaces[index].hidden = !m.surfaces[index].hidden;
}
void ShowMesh(Model& m, int index, bool show) {
    if (InRange(m, index))
        m.surfaces[index].hidden = !show;
}
std::string GetMeshName(Model& m, int index) { return InRange(m, index) ? m.surfaces[index].mesh->name : ""; }
int GetMeshCount(Model& m) { return static_cast<int>(m.surfaces.size()); }

void SpineLookAt(Model& m, const bp::object& target, float angle, const math::Vector3& offset) {
    m.SpineLookAt(target.is_none() ? nullptr : bp::extract<std::shared_ptr<Entity>>(target)(), angle, offset);
}
void SetSpine(Model& m, const bp::object& names) { m.SetSpine(names); }

template <class T, T Model::*field>
void Define(bp::class_<Model, std::shared_ptr<Model_ClassWrapper>, bp::bases<Entity>, boost::noncopyable>& c,
            const char* name) {
    c.add_property(name, +[](Model& m) { return m.*field; }, +[](Model& m, const T& v) { m.*field = v; });
}

}  // namespace


void export_Model() {
    using Class = bp::class_<Model, std::shared_ptr<Model_ClassWrapper>, bp::bases<Entity>, boost::noncopyable>;
    Class model("Model",
                bp::init<std::string, bp::object, bp::object, bp::object, bp::object, std::string, std::string,
                         bp::object, int>(
                    (bp::arg("id") = "Model#", bp::arg("position") = bp::object(), bp::arg("rotation") = bp::object(),
                     bp::arg("scale") = bp::object(), bp::arg("color") = bp::object(), bp::arg("source") = "",
                     bp::arg("sequence") = "", bp::arg("material") = bp::object(), bp::arg("team") = -1)));
    model.add_property("source", &GetSource)
        .add_property("material", &GetMaterial, &SetMaterial)
        .def_readwrite("time", &Model::time)
        .add_property("animation", &GetAnimation, &SetAnimation)
        .add_property("bbox", &GetBox, &Model::SetBoundingBox)
        .add_property("shadowatfeet", &GetShadowAtFeet, &SetShadowAtFeet)
        .def_readwrite("GotSight", &Model::GotSight)
        .def_readwrite("LostSight", &Model::LostSight)
        .def_readwrite("EmotionChanged", &Model::EmotionChanged)
        .add_property("host_model", &GetHost, &SetHost)
        .add_property("shadowmaterial", &GetShadowMaterial, &SetShadowMaterial);
    Define<math::Color, &Model::overlay>(model, "overlay");
    Define<bool, &Model::hack_every_frame>(model, "hack_every_frame");
    Define<float, &Model::hack_z>(model, "hack_z");
    Define<bool, &Model::castshadow>(model, "castshadow");
    Define<float, &Model::shadowoffset>(model, "shadowoffset");
    Define<bool, &Model::hack_overinterface>(model, "hack_overinterface");
    model.def("SetShadowMesh", &Model::SetShadowMesh)
        .def("SetMeshMaterial", &SetMeshMaterial)
        .def("GetMeshMaterial", &GetMeshMaterial)
        .def("SetSpine", &SetSpine)
        .def("FillSurfaces", &Model::FillSurfaces)
        .def("OverrideBoneRotation", &Model::OverrideBoneRotation)
        .def("RemoveOverridenBoneRotation", &Model::RemoveOverridenBoneRotation)
        .def("OverrideBonePosition", &Model::OverrideBonePosition)
        .def("RemoveOverridenBonePosition", &Model::RemoveOverridenBonePosition)
        .def("SwitchMesh", &Model::SwitchMesh)
        .def("ToggleMesh", &ToggleMesh)
        .def("SpineLookAt", &SpineLookAt,
             (bp::arg("target"), bp::arg("angle") = 90.0f, bp::arg("offset") = math::Vector3(0, 0, 0)))
        .def("ReplaceModel", &Model::ReplaceModel)
        .def("GetMeshName", &GetMeshName)
        .def("ShowMesh", &ShowMesh)
        .def("GetMeshCount", &GetMeshCount);
    {
        bp::scope inside(model);
        // "None" cannot be written as an attribute in Python 3: scripts reach it with getattr.
        bp::enum_<Model::AnimationFlags>("Flags")
            .value("None", Model::AnimationFlags(0))
            .value("RandomFrame", Model::RandomFrame)
            .value("ForceStart", Model::ForceStart);
    }
    bp::implicitly_convertible<std::shared_ptr<Model>, std::shared_ptr<Entity>>();
    bp::register_ptr_to_python<std::shared_ptr<Model>>();
    RegisterScriptClass("c_model", model.ptr(), 4);
}

// Materials as scripts see them: made by name through the resource cache, and wherever a
// binding takes a material a script may pass its name instead.
#include <boost/python.hpp>
#include "core/ScriptEnums.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "render/Material.h"

namespace bp = boost::python;

namespace {

// A material's name may be a texture file's, so it is taken as a file's name is.
std::shared_ptr<IMaterial> FindMaterial(const client::FilePath& name) {
    IClientFramework* framework = GetFramework();
    if (auto resources = framework ? framework->GetResources() : nullptr)
        return resources->Get<client::Material>(name);
    return std::make_shared<client::Material>(name);
}

// A text where a material is expected: the material of that name, taken as a file's name is (a
// str as os.fsencode gives its bytes, or bytes) and whole (a NUL in it names no other material).
template <class Pointer>
struct MaterialFromText {
    MaterialFromText() {
        bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<Pointer>());
    }
    static void* Convertible(PyObject* object) {
        return PyUnicode_Check(object) || PyBytes_Check(object) ? object : nullptr;
    }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        const client::FilePath name = bp::extract<client::FilePath>(object)();
        void* storage =
            reinterpret_cast<bp::converter::rvalue_from_python_storage<Pointer>*>(data)->storage.bytes;
        new (storage) Pointer(FindMaterial(name));
        data->convertible = storage;
    }
};

}  // namespace

void export_Material() {
    bp::class_<IMaterial, std::shared_ptr<IMaterial>, boost::noncopyable> material(
        "Material", "How a surface is drawn: an element of materials/materials.xml, or the texture of its name. Wherever a material is expected, its name will do.",
        bp::no_init);
    material.def("__init__", bp::make_constructor(&FindMaterial), "The material of that name, made once and shared.")
        .add_property("width", &IMaterial::width, "The width of its first texture in pixels (read-only); 0 for a picture whose size is read when it is first drawn (a model's embedded picture, a picture file other than .tga) until then, 32 without a texture.")
        .add_property("height", &IMaterial::height, "The height of its first texture in pixels (read-only); 0 like width until such a picture is first drawn.");
    {
        bp::scope inside(material);
        client::ScriptEnum<IMaterial::Pass>("Pass", "The render passes a material can be drawn in: Solid first, then Alpha (blended), and the shadow and stencil passes. A material's pass is set by RENDERPASS in materials/materials.xml (SOLID, ALPHA, PLANARSHADOWS and the others the guide's materials table lists); no script member takes or gives one, so the enum only names them. Its values print under the enum's own name and the module core (Pass and a value's name), not the way a script reaches them: scripts write core.Material.Pass.Alpha and the like.")
            .value("Solid", IMaterial::Solid)
            .value("Alpha", IMaterial::Alpha)
            .value("PlanarShadow", IMaterial::PlanarShadow)
            .value("VolumeShadow", IMaterial::VolumeShadow)
            .value("ShadowMap", IMaterial::ShadowMap)
            .value("Texture", IMaterial::Texture)
            .value("Stencil1", IMaterial::Stencil1)
            .value("Stencil2", IMaterial::Stencil2);
    }
    bp::implicitly_convertible<std::shared_ptr<IMaterial>, std::shared_ptr<const IMaterial>>();
    static MaterialFromText<std::shared_ptr<IMaterial>> text_to_material;
    static MaterialFromText<std::shared_ptr<const IMaterial>> text_to_const_material;
    RegisterScriptClass("c_material", material.ptr(), client::CoreClass);
}

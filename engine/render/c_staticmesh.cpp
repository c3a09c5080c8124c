// Script class StaticMesh.
#include <boost/python.hpp>
#include "core/EntityWrapper.h"
#include "core/ScriptSystem.h"
#include "render/StaticMesh.h"

namespace bp = boost::python;
using client::StaticMesh;

namespace {

// Static meshes have no script self of their own: the engine hands them out as new wrappers.
std::shared_ptr<StaticMesh> Make(const std::string& id, const bp::object& position, const bp::object& rotation,
                                 const bp::object& scale, const bp::object& color, const std::string& source) {
    return std::make_shared<StaticMesh>(id, client::ScriptArgument(position, math::Vector3(0, 0, 0)),
                                        client::ScriptArgument(rotation, math::Quaternion(0, 0, 0, 1)),
                                        client::ScriptArgument(scale, math::Vector3(1, 1, 1)),
                                        client::ScriptArgument(color, math::Color()), source);
}

}  // namespace

void export_StaticMesh() {
    bp::class_<StaticMesh, std::shared_ptr<StaticMesh>, bp::bases<client::Entity>, boost::noncopyable> mesh(
        "StaticMesh", "A mesh read from a static mesh file (.stm, tools/assets/staticmesh.py), drawn with its embedded materials.",
        bp::no_init);
    mesh.def("__init__", bp::make_constructor(&Make, bp::default_call_policies(),
                                              (bp::arg("id") = "StaticMesh#", bp::arg("position") = bp::object(),
                                               bp::arg("rotation") = bp::object(), bp::arg("scale") = bp::object(),
                                               bp::arg("color") = bp::object(), bp::arg("source") = "none")),
             "Makes a static mesh: position (Vector3, world units), rotation, scale, color, source (the .stm file name).")
        .add_property("source", &StaticMesh::GetSource, &StaticMesh::SetSource, "The static mesh file (.stm) shown; setting it loads that file.");
    RegisterScriptClass("c_staticmesh", mesh.ptr(), client::CoreClass);
}

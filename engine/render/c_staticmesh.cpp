// Script class StaticMesh.
#include <boost/python.hpp>
#include "core/ScriptObject.h"
#include "core/ScriptSystem.h"
#include "render/StaticMesh.h"

namespace bp = boost::python;
using client::StaticMesh;

namespace {
// Wraps the mesh's source name in FilePath, the same type the constructor and the setter take.
client::FilePath GetSource(StaticMesh& mesh) { return {mesh.GetSource()}; }
// Passes the name to SetSource, so assigning source from a script loads that file rather than only
// storing the name.
void SetSource(StaticMesh& mesh, const client::FilePath& source) { mesh.SetSource(source); }
}  // namespace

void export_StaticMesh() {
    // EntityKeywords supplies the id default "StaticMesh#" ahead of source, whose default "none"
    // loads no file.
    client::ScriptClass<StaticMesh, client::Entity> mesh(
        "StaticMesh", "A mesh read from a static mesh file (.stm, tools/assets/staticmesh.py), drawn with the materials it names (a picture embedded in the file, else the material textures/NAME) under its light maps; its colour is not drawn.",
        bp::init<std::string, client::PositionKeyword, client::RotationKeyword, client::ScaleKeyword, client::ColorKeyword, client::FilePath>(
            (client::EntityKeywords("StaticMesh#"), bp::arg("source") = "none"),
            "Makes a static mesh: position (Vector3, world units), rotation, scale, color (not drawn; an alpha of 0 still hides it), source (the .stm file name; the default 'none' loads no file, and source then reads '')."));
    mesh.add_property("source", &GetSource, &SetSource, "The static mesh file (.stm) shown; setting it loads that file.");
    // Registered under c_staticmesh after its source property is added.
    RegisterScriptClass("c_staticmesh", mesh.ptr(), client::CoreClass);
}

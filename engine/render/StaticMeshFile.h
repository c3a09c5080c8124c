// Static mesh files (STMS): light-mapped, unskinned geometry. Geometries group meshes; each
// mesh has its vertices, triangles, material, light map and one or more placement matrices.
// LMAP and TXTR blocks append to the lists that later meshes index, so a mesh can only name
// what was read before it. Read once per name into the resource cache, read-only afterwards.
//
// Watch: every index the format leaves open is checked while reading (a light map or material
// index outside the lists read so far names none, a triangle past the vertices is dropped),
// and the first such fault is logged once per file.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "foundation/blockformat.h"
#include "foundation/math/Box.h"
#include "foundation/math/Matrix.h"
#include "vertex.h"

namespace client {
namespace io {

class StaticMeshFile : public shared::FormatFile {
public:
    static const shared::BlockFormat kFormat;

    static constexpr std::size_t kVertexRecord = 44;

    struct Triangle {
        std::uint16_t index[3] = {0, 0, 0};
    };
    static_assert(sizeof(Triangle) == 6, "triangles are handed to the renderer as plain indices");

    struct Mesh {
        std::shared_ptr<IMaterial> material;
        std::shared_ptr<ITexture> lightmap;
        std::vector<vertex_t> vertices;
        std::vector<Triangle> triangles;
        std::vector<math::Matrix> matrices{math::Matrix()};
        std::string name;
        math::Box3 bounds;
    };

    struct Geometry {
        std::list<Mesh> meshes;
        math::Box3 bounds;
    };

    // A missing file throws "File not found " + name; a damaged block structure the block
    // file's error; another root than STMS logs "%s is not a static mesh file".
    explicit StaticMeshFile(const std::string& name);

    std::vector<Geometry> geometries;
    std::vector<std::shared_ptr<ITexture>> lightmaps;
    std::vector<std::shared_ptr<IMaterial>> materials;
    math::Box3 bounds;

private:
    Geometry ReadGeometry(const Block& block);
    Mesh ReadMesh(const Block& block);
    static void ReadMatrices(const Block& block, std::vector<math::Matrix>& matrices);
};

// Find-or-create in the resource cache. A name cached as another kind of resource counts as no
// file: it logs "%s is not a static mesh file" and gives an empty pointer.
std::shared_ptr<StaticMeshFile> LoadStaticMeshFile(const std::string& name);

}  // namespace io
}  // namespace client

/*
 * Parses a static mesh file's block tree. Light maps, materials and geometries are read as root
 * children in file order; each geometry holds meshes with vertices, triangles, instance matrices
 * and indices into the light maps and materials. Bounds grow upward: a mesh from its vertices or
 * instance translations, a geometry from its meshes, the file from its geometries. Recoverable
 * problems are recorded with Fault and reported once by LogFaults at the end of the constructor.
 * LoadStaticMeshFile goes through the shared block-file loader.
 */
#include "render/StaticMeshFile.h"
#include <limits>
#include "IRendererObjectManager.h"
#include "Manager.h"
#include "foundation/framework.h"
#include "foundation/records.h"
#include "foundation/strings.h"
#include "render/BlockMaterial.h"

namespace client {
namespace io {

namespace {

using shared::BlockTag;
using namespace shared::records;

// A mesh still holding EmptyBox adds both of its corners at ±max. The enclosing geometry and file
// bounds then reach the ends of the float range, which the renderer treats as unbounded.
void Grow(math::Box3& box, const math::Box3& inner) {
    box.add(inner.min);
    box.add(inner.max);
}

// min lies above max on every axis, so growth starts from the first point added.
math::Box3 EmptyBox() {
    const float big = std::numeric_limits<float>::max();
    return math::Box3(big, big, big, -big, -big, -big);
}

}  // namespace

const shared::BlockFormat StaticMeshFile::kFormat = {BlockTag("STMS"), "%s is not a static mesh file",
                                                     "Static mesh file %s has invalid data, left out: %s",
                                                     shared::BlockFormat::FirstFault};

StaticMeshFile::StaticMeshFile(const std::string& name) : shared::FormatFile(name, kFormat) {
    // An invalid file returns with this default box as its bounds.
    bounds = math::Box3();
    if (!IsOfFormat())
        return;
    IClientFramework* framework = GetFramework();
    const Block& root = GetRoot();
    std::shared_ptr<IRendererObjectManager> objects = framework ? framework->GetRendererObjectManager() : nullptr;
    const std::string base = shared::StripExtension(name);
    for (const Block& child : root.children) {
        const std::uint32_t tag = child.GetTag();
        if (tag == BlockTag("LMAP")) {
            std::shared_ptr<ITexture> map;
            // A missing manager or an empty payload still pushes a null map, so light map indices
            // keep matching block order.
            if (objects && child.IsLeaf() && !child.data.empty())
                map = objects->CreateTextureFromMemory(child.data.data(), static_cast<int>(child.data.size()));
            lightmaps.push_back(map);
        } else if (tag == BlockTag("TXTR")) {
            materials.push_back(LoadBlockMaterial(base, child, true));
        } else if (tag == BlockTag("GEOM")) {
            // LMID and TXID index only the light maps and materials read before this geometry, so
            // a GEOM that comes before its LMAP or TXTR faults.
            geometries.push_back(ReadGeometry(child));
        }
    }
    for (const Geometry& geometry : geometries)
        Grow(bounds, geometry.bounds);

    LogFaults();
}

StaticMeshFile::Geometry StaticMeshFile::ReadGeometry(const Block& block) {
    Geometry geometry;
    for (const Block& child : block.children)
        if (child.GetTag() == BlockTag("MESH"))
            geometry.meshes.push_back(ReadMesh(child));
    for (const Mesh& mesh : geometry.meshes)
        Grow(geometry.bounds, mesh.bounds);
    return geometry;
}

StaticMeshFile::Mesh StaticMeshFile::ReadMesh(const Block& block) {
    Mesh mesh;
    mesh.bounds = EmptyBox();
    for (const Block& child : block.children) {
        const std::uint32_t tag = child.GetTag();
        const std::size_t have = child.IsLeaf() ? child.data.size() : 0;
        const unsigned char* p = child.data.data();
        if (tag == BlockTag("LMID") || tag == BlockTag("TXID")) {
            const bool lightmap = tag == BlockTag("LMID");
            // A payload under 4 bytes gives -1, which faults and leaves the light map or material
            // null.
            const std::int64_t index = have >= 4 ? ReadI32(p) : -1;
            const std::size_t count = lightmap ? lightmaps.size() : materials.size();
            const bool inside = index >= 0 && static_cast<std::size_t>(index) < count;
            if (!inside)
                Fault(lightmap ? "a light map index outside the light maps read so far"
                               : "a material index outside the materials read so far");
            if (lightmap)
                mesh.lightmap = inside ? lightmaps[static_cast<std::size_t>(index)] : nullptr;
            else
                mesh.material = inside ? materials[static_cast<std::size_t>(index)] : nullptr;
        } else if (tag == BlockTag("FACE")) {
            // Each triangle is 6 bytes of three 16-bit indices. A 20-byte payload gives 3
            // triangles and drops 2 bytes, and under 6 bytes keeps any earlier triangles.
            const std::size_t n = have / 6;
            if (n > 0) {
                mesh.triangles.resize(n);
                for (std::size_t i = 0; i < n; ++i)
                    for (int k = 0; k < 3; ++k)
                        mesh.triangles[i].index[k] = ReadU16(p + 6 * i + 2 * k);
            }
        } else if (tag == BlockTag("NAME")) {
            child.ReadString(mesh.name);
        } else if (tag == BlockTag("MATR")) {
            ReadMatrices(child, mesh.matrices);
        } else if (tag == BlockTag("VRTX")) {
            // A later VRTX replaces the earlier vertices. Each record's fields span its first 44
            // bytes: position, normal, colour, then two texture coordinate pairs.
            const std::size_t n = have / kVertexRecord;
            mesh.vertices.assign(n, vertex_t());
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char* r = p + kVertexRecord * i;
                vertex_t& v = mesh.vertices[i];
                v.position = {ReadF32(r), ReadF32(r + 4), ReadF32(r + 8)};
                v.normal = {ReadF32(r + 12), ReadF32(r + 16), ReadF32(r + 20)};
                v.colour = ReadU32(r + 24);
                v.uv0 = {ReadF32(r + 28), ReadF32(r + 32)};
                v.uv1 = {ReadF32(r + 36), ReadF32(r + 40)};
            }
        }
    }

    // Triangles naming vertices the mesh doesn't have are left out, the others kept in order.
    std::size_t kept = 0;
    // Compacts in place; kept never passes the read position, so each write lands on a triangle
    // already read.
    for (const Triangle& t : mesh.triangles) {
        if (t.index[0] < mesh.vertices.size() && t.index[1] < mesh.vertices.size() &&
            t.index[2] < mesh.vertices.size())
            mesh.triangles[kept++] = t;
    }
    if (kept != mesh.triangles.size()) {
        Fault("a triangle naming a vertex the mesh doesn't have");
        mesh.triangles.resize(kept);
    }

    // Without a material, or with NO_BBOX, the bounds stay EmptyBox. One matrix adds the
    // untransformed vertex positions, while several add only each instance's translation.
    if (mesh.material && !(mesh.material->flags & IMaterial::NO_BBOX)) {
        if (mesh.matrices.size() == 1) {
            for (const vertex_t& v : mesh.vertices)
                mesh.bounds.add(math::Vector3(v.position.x, v.position.y, v.position.z));
        } else {
            for (const math::Matrix& m : mesh.matrices)
                mesh.bounds.add(m.GetTranslation());
        }
    }
    return mesh;
}

void StaticMeshFile::ReadMatrices(const Block& block, std::vector<math::Matrix>& matrices) {
    const std::size_t have = block.IsLeaf() ? block.data.size() : 0;
    // Each matrix is 64 bytes of 16 floats in stored order. Under 64 bytes keeps any earlier
    // matrices, and leftover bytes are ignored.
    const std::size_t n = have / 64;
    if (n == 0)
        return;
    matrices.assign(n, math::Matrix());
    for (std::size_t i = 0; i < n; ++i)
        for (int k = 0; k < 16; ++k)
            matrices[i].m[k] = ReadF32(block.data.data() + 64 * i + 4 * k);
}

std::shared_ptr<StaticMeshFile> LoadStaticMeshFile(const std::string& name) {
    return shared::LoadBlockFile<StaticMeshFile>(name);
}

}  // namespace io
}  // namespace client

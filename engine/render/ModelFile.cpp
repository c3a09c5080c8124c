/*
 * Reads a MODL block file into bones, meshes and materials, then prepares each mesh for drawing.
 * The constructor walks the root's children in file order: BONE records fill bones, each MESH
 * under a GEOM block goes through ReadMesh, and each TXTR block appends one material, so a mesh's
 * TXID can only name materials from TXTR blocks placed before its GEOM. ComputeBindMatrices has to
 * run before Bake, because Bake reads bind to move every weighted position into the bind pose and
 * to turn every normal. Bake then hands the finished vertices and indices to the framework's
 * renderer object manager as buffers, and faults gathered along the way are logged after all
 * meshes are done.
 */
#include "render/ModelFile.h"
#include <cmath>
#include <cstring>
#include "IRenderer.h"
#include "IRendererObjectManager.h"
#include "Manager.h"
#include "core/Client.h"
#include "foundation/framework.h"
#include "foundation/records.h"
#include "foundation/strings.h"
#include "render/BlockMaterial.h"
#include "vertex.h"

namespace client {
namespace io {

namespace {

using shared::BlockTag;
using namespace shared::records;

// Decodes one 16-byte VRTX record; the offsets add up to skin_vertex_t::kRecordSize.
void ReadVertex(const unsigned char* p, skin_vertex_t& v) {
    v.u = ReadF32(p);
    v.v = ReadF32(p + 4);
    v.first = ReadI32(p + 8);
    v.count = ReadI32(p + 12);
}

// Decodes one 32-byte WGHT record: position, normal, bone index, weight.
void ReadWeight(const unsigned char* p, skin_weight_t& w) {
    w.position = math::Vector3(ReadF32(p), ReadF32(p + 4), ReadF32(p + 8));
    w.normal = math::Vector3(ReadF32(p + 12), ReadF32(p + 16), ReadF32(p + 20));
    w.bone = ReadI32(p + 24);
    w.weight = ReadF32(p + 28);
}

void ReadFace(const unsigned char* p, face_t& f) {
    f.index[0] = ReadU16(p);
    f.index[1] = ReadU16(p + 2);
    f.index[2] = ReadU16(p + 4);
}

// The multiplier applied to every bone index a baked vertex stores; 1 when there is no renderer or
// it reports no info.
int BoneIndexScale() {
    IRenderer* renderer = Process().renderer;
    const RendererInfo* info = renderer ? renderer->GetInfo() : nullptr;
    return info ? info->bone_index_scale : 1;
}

IClientFramework* Framework() { return GetFramework(); }

}  // namespace

const shared::BlockFormat ModelFile::kFormat = {BlockTag("MODL"), "%s is not a model file",
                                                "Model file %s has invalid data, left out: %s",
                                                shared::BlockFormat::FirstFault};

ModelFile::ModelFile(const std::string& name) : shared::FormatFile(name, kFormat) {
    // A root other than MODL leaves bones, meshes and matrices empty and creates no buffers.
    if (!IsOfFormat())
        return;
    const Block& root = GetRoot();
    // The name without its extension is passed to every material load.
    const std::string base = shared::StripExtension(name);
    for (const Block& child : root.children) {
        const std::uint32_t tag = child.GetTag();
        if (tag == BlockTag("BONE")) {
            ReadArray(child, bone_t::kRecordSize, bones, &bone_t::Read);
        } else if (tag == BlockTag("GEOM")) {
            for (const Block& mesh : child.children)
                if (mesh.GetTag() == BlockTag("MESH"))
                    ReadMesh(mesh);
        } else if (tag == BlockTag("TXTR")) {
            materials.push_back(LoadBlockMaterial(base, child, false));
        }
    }

    // Runs only after every BONE block is read, whatever order the blocks came in; the scale is
    // fetched once for all meshes.
    ComputeBindMatrices();
    const int scale = BoneIndexScale();
    for (Mesh& mesh : meshes)
        Bake(mesh, scale);

    LogFaults();
}

void ModelFile::ReadMesh(const Block& block) {
    Mesh mesh;
    for (const Block& child : block.children) {
        const std::uint32_t tag = child.GetTag();
        // Only a leaf of at least 4 bytes is read as a word: a shorter TXID counts as index -1 and
        // faults, a shorter FLAG leaves flags at 0.
        const bool word = child.IsLeaf() && child.data.size() >= 4;
        if (tag == BlockTag("TXID")) {
            // An index the materials read so far don't cover names no material.
            const std::int32_t index = word ? ReadI32(child.data.data()) : -1;
            if (index >= 0 && static_cast<std::size_t>(index) < materials.size()) {
                mesh.material = materials[index];
            } else {
                mesh.material.reset();
                Fault("a material index outside the materials read so far");
            }
        } else if (tag == BlockTag("FACE")) {
            ReadArray(child, face_t::kRecordSize, mesh.triangles, &ReadFace);
        } else if (tag == BlockTag("NAME")) {
            child.ReadString(mesh.name);
        } else if (tag == BlockTag("FLAG")) {
            if (word)
                mesh.flags = ReadI32(child.data.data());
        } else if (tag == BlockTag("VCLR")) {
            ReadArray(child, 4, mesh.colours,
                      [](const unsigned char* p, std::uint32_t& c) { c = ReadU32(p); });
        } else if (tag == BlockTag("WGHT")) {
            ReadArray(child, skin_weight_t::kRecordSize, mesh.weights, &ReadWeight);
        } else if (tag == BlockTag("VRTX")) {
            ReadArray(child, skin_vertex_t::kRecordSize, mesh.vertices, &ReadVertex);
        }
    }

    // Indices are 16-bit, so 65536 vertices is the limit; a larger mesh keeps its weights and
    // material but loses vertices and triangles and draws nothing.
    if (mesh.vertices.size() > static_cast<std::size_t>(kMaxVertices)) {
        Fault("a mesh of more vertices than 16-bit indices reach");
        mesh.vertices.clear();
        mesh.triangles.clear();
    }
    // One triangle out of range drops every triangle of the mesh; the vertices stay, so a vertex
    // buffer is still made.
    for (const face_t& face : mesh.triangles) {
        if (face.index[0] >= mesh.vertices.size() || face.index[1] >= mesh.vertices.size() ||
            face.index[2] >= mesh.vertices.size()) {
            Fault("a triangle naming a vertex the mesh doesn't have");
            mesh.triangles.clear();
            break;
        }
    }
    // Every MESH block yields a mesh, even an emptied one.
    meshes.push_back(std::move(mesh));
}

void ModelFile::ComputeBindMatrices() {
    const std::size_t count = bones.size();
    // Both arrays are rebuilt to exactly one matrix per bone.
    bind.assign(count, math::Matrix());
    inverse_bind.assign(count, math::Matrix());
    for (std::size_t i = 0; i < count; ++i) {
        const bone_t& bone = bones[i];
        const math::Matrix local = math::Compose(math::Transform{bone.position, bone.rotation, bone.scale});
        // A parent has to come before its children; any other index makes the bone a root.
        const std::int32_t parent = bone.parent;
        // Example: parents -1, 0, 1 form a chain, so bind[2] = bind[1] * local2 and bind[1] is
        // already final; a parent of 5 on bone 2, or a bone naming itself, faults and makes it a
        // root.
        if (parent >= 0 && static_cast<std::size_t>(parent) < i) {
            bind[i] = bind[parent] * local;  // the local transform first, then the parent's
        } else {
            if (parent != -1)
                Fault("a bone whose parent is not an earlier bone");
            bind[i] = local;
        }
        math::Matrix::Invert(inverse_bind[i], bind[i]);
    }
}

void ModelFile::Bake(Mesh& mesh, int bone_index_scale) {
    // Normals turn with the bones' rotations alone: a quaternion read from a scaled matrix
    // would be no rotation at all, so the scale comes out of the rows first.
    std::vector<math::Matrix> rotations(bind.size());
    // Each row of the upper 3x3 is scaled to unit length, so a row (2, 0, 0) becomes (1, 0, 0); a
    // zero row is left as it is.
    for (std::size_t i = 0; i < bind.size(); ++i) {
        math::Matrix unscaled = bind[i];
        for (int row = 0; row < 3; ++row) {
            const float length = std::sqrt(unscaled(row, 0) * unscaled(row, 0) + unscaled(row, 1) * unscaled(row, 1) +
                                           unscaled(row, 2) * unscaled(row, 2));
            if (length > 0)
                for (int column = 0; column < 3; ++column)
                    unscaled(row, column) /= length;
        }
        math::Quaternion q = unscaled.GetRotation();
        q.normalize();
        rotations[i] = math::Matrix(q);
    }

    std::vector<vertex_t> baked(mesh.vertices.size());
    for (std::size_t n = 0; n < mesh.vertices.size(); ++n) {
        const skin_vertex_t& source = mesh.vertices[n];
        vertex_t& v = baked[n];
        // Every byte zero first: the bone bytes a vertex doesn't use read as bone 0.
        std::memset(static_cast<void*>(&v), 0, sizeof v);
        // All bits set, whatever the mesh's VCLR colours are.
        v.colour = 0xFFFFFFFF;
        v.uv0 = {source.u, source.v};

        math::Vector3 position, normal;
        float* weights[4] = {&v.weights.x, &v.weights.y, &v.weights.z, &v.weights.w};
        // A count above 4 is cut to 4; a zero or negative count gives a vertex at the origin with
        // a zero normal.
        const std::int32_t used = source.count < 4 ? source.count : 4;
        for (std::int32_t k = 0; k < used; ++k) {
            // Widened to 64 bits so that first + k can't overflow before the range check.
            const std::int64_t at = static_cast<std::int64_t>(source.first) + k;
            if (at < 0 || at >= static_cast<std::int64_t>(mesh.weights.size())) {
                Fault("a weight outside the mesh's weights");
                continue;
            }
            const skin_weight_t& w = mesh.weights[static_cast<std::size_t>(at)];
            // A bone at or past kMaxBones is skipped, so its slot keeps weight 0 and bone 0.
            if (w.bone < 0 || static_cast<std::size_t>(w.bone) >= bones.size() || w.bone >= kMaxBones) {
                Fault("a weight on a bone the file doesn't have or the palette can't hold");
                continue;
            }
            const math::Matrix& m = bind[w.bone];
            position += (w.position * m) * w.weight;
            normal += (w.normal * rotations[w.bone]) * w.weight;
            *weights[k] = w.weight;
            // Example: with a scale of 3, bone 5 is stored as 15; the result is masked to one
            // byte.
            v.bones[k] = static_cast<std::uint8_t>((bone_index_scale * w.bone) & 0xFF);
        }
        v.position = {position.x, position.y, position.z};
        v.normal = {normal.x, normal.y, normal.z};
    }

    IClientFramework* framework = Framework();
    std::shared_ptr<IRendererObjectManager> objects =
        framework ? framework->GetRendererObjectManager() : nullptr;
    // Without a framework or object manager, the mesh keeps its data but gets no buffers.
    if (!objects)
        return;
    if (!baked.empty())
        mesh.vertex_buffer = objects->CreateBuffer(IRendererBuffer::Vertices, baked.data(),
                                                   static_cast<int>(baked.size() * sizeof(vertex_t)));
    // Three indices per face, in face order; a mesh whose triangles were cleared gets no index
    // buffer.
    if (!mesh.triangles.empty()) {
        std::vector<std::uint16_t> indices;
        indices.reserve(mesh.triangles.size() * 3);
        for (const face_t& f : mesh.triangles)
            indices.insert(indices.end(), f.index, f.index + 3);
        mesh.index_buffer = objects->CreateBuffer(IRendererBuffer::Indices, indices.data(),
                                                  static_cast<int>(indices.size() * sizeof(std::uint16_t)));
    }
}

// The surface points at the file's mesh and shares its material, so the file has to outlive it.
ModelFile::MeshBuffer::MeshBuffer(const Mesh& mesh_) : material(mesh_.material), mesh(&mesh_) {
    fill_mode = 3;
    primitive = TriangleList;
}

void ModelFile::MeshBuffer::AddConstant(int kind, const std::string& name, const void* values, int count) {
    shader_constant_t constant{};
    constant.kind = kind;
    // The constant is zeroed first and at most size - 1 bytes are copied, so the name always ends
    // in a zero byte; a longer name is cut short.
    std::strncpy(constant.name, name.c_str(), sizeof constant.name - 1);
    // Only the pointer is stored; the caller's values have to stay valid while the surface uses
    // them.
    constant.values = values;
    constant.count = count;
    constants.push_back(constant);
}

std::shared_ptr<ModelFile> LoadModelFile(const std::string& name) {
    // Goes through the shared block-file loader, which constructs a ModelFile for the name.
    return shared::LoadBlockFile<ModelFile>(name);
}

}  // namespace io
}  // namespace client

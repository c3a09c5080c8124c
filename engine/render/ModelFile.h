// Model files (MODL): a skeleton of bones, meshes bound to the bones by weights, and the
// materials of their TXTR blocks. Read once per name into the resource cache; while reading,
// the file computes each bone's bind matrix and its inverse, bakes the vertices into the bind
// pose and gives every mesh a vertex and an index buffer. Read-only afterwards.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "foundation/blockformat.h"
#include "foundation/math/Matrix.h"
#include "render/Skeleton.h"

namespace client {
namespace io {

// 16 bytes: texture coordinates and the vertex's run of weight records.
struct skin_vertex_t {
    static constexpr std::size_t kRecordSize = 16;
    float u = 0, v = 0;
    std::int32_t first = 0;  // index of the first weight record in the mesh's WGHT array
    std::int32_t count = 0;  // records in the run; only the first four are used
};

// 32 bytes: the vertex as one bone sees it in its bind space.
struct skin_weight_t {
    static constexpr std::size_t kRecordSize = 32;
    math::Vector3 position;
    math::Vector3 normal;
    std::int32_t bone = 0;
    float weight = 0;
};

// 6 bytes: three indices into the mesh's vertices.
struct face_t {
    static constexpr std::size_t kRecordSize = 6;
    std::uint16_t index[3] = {0, 0, 0};
};

class ModelFile : public shared::FormatFile {
public:
    static const shared::BlockFormat kFormat;

    // The skinning palette holds this many matrices: bones past it are never skinned.
    static const int kMaxBones = 64;
    // 16-bit indices reach no further.
    static const int kMaxVertices = 65536;

    struct Mesh {
        std::shared_ptr<IMaterial> material;  // empty without a (valid) TXID
        std::string name;
        std::vector<skin_vertex_t> vertices;
        std::vector<face_t> triangles;
        std::vector<skin_weight_t> weights;
        std::vector<std::uint32_t> colours;   // VCLR, kept but not drawn
        std::int32_t flags = 0;               // bit 0: a shadow mesh
        std::shared_ptr<IRendererBuffer> vertex_buffer;
        std::shared_ptr<IRendererBuffer> index_buffer;
    };

    // A model's surface over one mesh of its file: the vertices and indices stay in the
    // file's buffers, so a surface has no arrays of its own. The mesh is the file's; whoever
    // holds a surface keeps the file alive.
    class MeshBuffer : public ISurface {
    public:
        explicit MeshBuffer(const Mesh& mesh);

        int GetShaderConstantCount() const override { return static_cast<int>(constants.size()); }
        const shader_constant_t* GetShaderConstants() const override {
            return constants.empty() ? nullptr : constants.data();
        }
        vertex_t* GetVertices() const override { return nullptr; }
        const std::uint16_t* GetIndices() const override { return nullptr; }
        IRendererBuffer* GetVertexBuffer() const override { return mesh->vertex_buffer.get(); }
        IRendererBuffer* GetIndexBuffer() const override { return mesh->index_buffer.get(); }
        int GetVertexCount() const override { return static_cast<int>(mesh->vertices.size()); }
        int GetIndexCount() const override { return 3 * static_cast<int>(mesh->triangles.size()); }
        const IMaterial* GetMaterial() const override { return material.get(); }
        ITexture* GetLightmap() const override { return nullptr; }
        const math::Matrix* GetWorldMatrix() const override { return &world; }

        // One named constant; the values are not copied (the scene copies them when queued).
        void AddConstant(int kind, const std::string& name, const void* values, int count);

        std::shared_ptr<const IMaterial> material;
        bool hidden = false;
        const Mesh* mesh;
        std::vector<shader_constant_t> constants;
        math::Matrix world;
    };

    // Opens and reads the file. A missing file throws "File not found " + name, a damaged
    // block structure "Corrupt block file ..."; another root than MODL logs
    // "%s is not a model file" and leaves the file empty.
    explicit ModelFile(const std::string& name);

    std::vector<Mesh> meshes;
    std::vector<bone_t> bones;
    std::vector<std::shared_ptr<IMaterial>> materials;
    std::vector<math::Matrix> bind;
    std::vector<math::Matrix> inverse_bind;

private:
    void ReadMesh(const Block& block);
    void ComputeBindMatrices();
    void Bake(Mesh& mesh, int bone_index_scale);
};

// Find-or-create in the resource cache. A name cached as another kind of resource logs
// "%s is not a model file" and gives an empty pointer.
std::shared_ptr<ModelFile> LoadModelFile(const std::string& name);

}  // namespace io
}  // namespace client

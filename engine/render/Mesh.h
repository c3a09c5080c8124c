// A surface that owns its vertices and 16-bit indices: the batches of the overlays.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "IMaterial.h"
#include "ISurface.h"
#include "foundation/math/Math.h"

namespace client {
namespace surface {

class Mesh : public ISurface {
public:
    vertex_t* GetVertices() const override {
        return vertices.empty() ? nullptr : const_cast<vertex_t*>(vertices.data());
    }
    const std::uint16_t* GetIndices() const override {
        return indices.empty() ? nullptr : indices.data();
    }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return static_cast<int>(vertices.size()); }
    int GetIndexCount() const override { return static_cast<int>(indices.size()); }
    const IMaterial* GetMaterial() const override { return material.get(); }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override {
        if (!use_world)
            return nullptr;
        return world ? world.get() : &kIdentity;
    }

    // Four vertices (upper left, upper right, lower right, lower left) and two triangles.
    void AddQuad(const math::Box2& rect, const math::Box2& uv, const math::Color& color);
    // The indexed twin of Surface::MakeQuad; c must be the zero vector.
    void AddPlaneQuad(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c);
    void SetColor(const math::Color& color);
    // The matrix the mesh is drawn with while use_world is set: the identity until set. It is
    // held apart, made when first set, as most meshes lie in overlay space and take none (a
    // widget holds several).
    void SetWorld(const math::Matrix& matrix);

    // Back to a new mesh, keeping the arrays' memory for the next batch.
    void Reset();

    std::shared_ptr<IMaterial> material;
    bool use_world = true;
    std::vector<vertex_t> vertices;
    std::vector<std::uint16_t> indices;

private:
    static const math::Matrix kIdentity;
    std::unique_ptr<math::Matrix> world;
};

}  // namespace surface
}  // namespace client

// The plain surface: a batch over vertex and index arrays that belong to whoever made it,
// with the quad builders that fill such arrays.
#pragma once
#include <cstdint>
#include <memory>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "foundation/math/Math.h"

namespace client {

// The engine's math types and the shared plain records have the same layouts.
inline float3_t ToFloat3(const math::Vector3& v) { return {v.x, v.y, v.z}; }
inline math::Vector3 FromFloat3(const float3_t& v) { return {v.x, v.y, v.z}; }

class Surface : public ISurface {
public:
    Surface() = default;

    vertex_t* GetVertices() const override { return vertices; }
    const std::uint16_t* GetIndices() const override { return indices; }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return vertex_count; }
    int GetIndexCount() const override { return index_count; }
    const IMaterial* GetMaterial() const override { return material.get(); }
    ITexture* GetLightmap() const override { return lightmap.get(); }
    const math::Matrix* GetWorldMatrix() const override { return world; }

    // Colours the first vertex-count vertices.
    void SetColor(const math::Color& colour);

    // A flat quad centred on the origin with half extents a and b, over six caller vertices;
    // c must be the zero vector (otherwise the surface is left without vertices).
    static Surface MakeQuad(vertex_t* vertices, const math::Vector3& a, const math::Vector3& b,
                            const math::Vector3& c);
    // An axis-aligned rectangle in the plane z = 0 over six caller vertices.
    static Surface MakeRect(vertex_t* vertices, const math::Box2& rect, const math::Box2& uv);

    std::shared_ptr<const IMaterial> material;
    std::shared_ptr<ITexture> lightmap;
    const std::uint16_t* indices = nullptr;
    vertex_t* vertices = nullptr;
    const math::Matrix* world = nullptr;
    int vertex_count = 0;
    int index_count = 0;
};

}  // namespace client

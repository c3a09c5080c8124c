// A batch of vertices (and optionally 16-bit indices) with a material, light map, light and
// world matrix: the unit the renderer draws. The renderer reads the data members directly, so
// their order is part of the interface.
#pragma once
#include "IObject.h"
#include "types.h"
#include "vertex.h"

namespace math {
class Matrix;
struct Light;
}  // namespace math

struct IMaterial;
struct ITexture;
struct IRendererBuffer;

struct ISurface : IObject {
    enum Primitive { TriangleList = 0, LineList = 1, PointList = 2 };

    int fill_mode = 3;             // Direct3D fill: 1 points, 2 wireframe, 3 solid
    int primitive = TriangleList;
    float time = 0.0f;             // seconds; picks the animation frame of layer textures
    const math::Light* light = nullptr;  // null or disabled: unlit (laid out as light_t)
    uint32 colour = 0xFFFFFFFF;    // material colour; alpha below 255 forces blending
    float alpha_scale = 1.0f;      // multiplies the material's alpha-test reference
    int flags = 0;                 // the submitting entity's flag word
    float depth = 0.0f;            // sort depth; 0 = computed from the centre
    float3_t centre{0, 0, 0};      // sort centre in the surface's own space
    bool overlay = false;          // drawn over the interface

    virtual int GetShaderConstantCount() const { return 0; }
    virtual const shader_constant_t* GetShaderConstants() const { return nullptr; }
    virtual vertex_t* GetVertices() const = 0;
    virtual const std::uint16_t* GetIndices() const = 0;
    virtual IRendererBuffer* GetVertexBuffer() const = 0;
    virtual IRendererBuffer* GetIndexBuffer() const = 0;
    virtual int GetVertexCount() const = 0;
    virtual int GetIndexCount() const = 0;
    virtual const IMaterial* GetMaterial() const = 0;
    virtual ITexture* GetLightmap() const = 0;
    // 16 floats, row-major with row vectors; null for the identity.
    virtual const math::Matrix* GetWorldMatrix() const = 0;
};

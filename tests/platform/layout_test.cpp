// The records both deliverables copy bytewise: the 64-byte vertex and the surface defaults.
#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "light.h"

// These offsets pin each field of the 64-byte vertex. The default bytes are zero everywhere except
// bones at 28..31 and colour at 44..47, which are 0xFF.
TEST(Layout, VertexOffsetsAndDefaultBytes) {
    EXPECT_EQ(offsetof(vertex_t, position), 0u);
    EXPECT_EQ(offsetof(vertex_t, weights), 12u);
    EXPECT_EQ(offsetof(vertex_t, bones), 28u);
    EXPECT_EQ(offsetof(vertex_t, normal), 32u);
    EXPECT_EQ(offsetof(vertex_t, colour), 44u);
    EXPECT_EQ(offsetof(vertex_t, uv0), 48u);
    EXPECT_EQ(offsetof(vertex_t, uv1), 56u);
    // Copying all 64 bytes checks every byte the constructor leaves behind, so each byte must be
    // set.
    const vertex_t v;
    unsigned char bytes[64];
    std::memcpy(bytes, &v, 64);
    for (int i = 0; i < 64; ++i) {
        // For example, byte 30 lies in bones and must be 0xFF, while byte 48, the first of uv0,
        // must be 0.
        const bool ones = (i >= 28 && i < 32) || (i >= 44 && i < 48);
        EXPECT_EQ(bytes[i], ones ? 0xFF : 0x00) << "byte " << i;
    }
}

TEST(Layout, ShaderConstantFieldsInOrder) {
    EXPECT_EQ(offsetof(shader_constant_t, kind), 0u);
    EXPECT_EQ(offsetof(shader_constant_t, name), 4u);
    // Only the first two offsets are fixed. Values and count only have to follow name in this
    // order.
    EXPECT_LT(offsetof(shader_constant_t, name), offsetof(shader_constant_t, values));
    EXPECT_LT(offsetof(shader_constant_t, values), offsetof(shader_constant_t, count));
}

namespace {
// This stub overrides the required methods to do nothing, so the field defaults declared on
// ISurface itself can be inspected.
struct Surface : ISurface {
    vertex_t* GetVertices() const override { return nullptr; }
    const std::uint16_t* GetIndices() const override { return nullptr; }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return 0; }
    int GetIndexCount() const override { return 0; }
    const IMaterial* GetMaterial() const override { return nullptr; }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override { return nullptr; }
};
}  // namespace

TEST(Layout, SurfaceDefaults) {
    // The stub sets none of these fields, so every value checked below is the ISurface initial
    // value.
    const Surface s;
    EXPECT_EQ(s.fill_mode, 3);
    EXPECT_EQ(s.primitive, 0);
    EXPECT_EQ(s.time, 0.0f);
    EXPECT_EQ(s.light, nullptr);
    EXPECT_EQ(s.colour, 0xFFFFFFFFu);
    EXPECT_EQ(s.alpha_scale, 1.0f);
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.depth, 0.0f);
    EXPECT_FALSE(s.overlay);
    EXPECT_EQ(s.GetShaderConstantCount(), 0);
    EXPECT_EQ(s.GetShaderConstants(), nullptr);
    // The light the surface points to is read as light_t: the flag is last.
    EXPECT_GT(offsetof(light_t, enabled), offsetof(light_t, angle));
}

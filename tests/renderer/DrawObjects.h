// Engine-side objects as the renderer reads them: a surface over arrays, materials, layers,
// textures, shaders and buffers with plain members, for the renderer's tests.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "light.h"

// Create returns false and does nothing, so a texture counts as created only once other code sets
// render_info.
struct TestTexture : ITexture {
    bool Create(IRenderer*) override { return false; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return render_info != nullptr; }
};

// IsCreated looks at vertex_shader alone, so a shader holding only a pixel shader reports not
// created.
struct TestShader : IShader {
    bool Create(IRenderer*) override { return false; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return vertex_shader != nullptr; }
};

// The renderer reads the contents through GetData and GetSize. An empty bytes vector gives null
// data and size 0, and the size is cut to int.
struct TestBuffer : IRendererBuffer {
    std::vector<unsigned char> bytes;
    bool Create(IRenderer*) override { return false; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return render_info != nullptr; }
    const void* GetData() const override { return bytes.empty() ? nullptr : bytes.data(); }
    int GetSize() const override { return int(bytes.size()); }
};

struct TestLayer : ILayer {
    std::vector<ITexture*> textures;
    // Frames wrap over the texture list: with three textures, frame 4 gives index 1. An empty list
    // gives null.
    ITexture* GetTexture(int frame) const override {
        return textures.empty() ? nullptr : textures[size_t(frame) % textures.size()];
    }
    int GetTextureCount() const override { return int(textures.size()); }
    // Without textures the layer reports 32 by 32. Otherwise it reports the first texture's size,
    // whatever the frame.
    int GetWidth() const override { return textures.empty() ? 32 : textures[0]->width; }
    int GetHeight() const override { return textures.empty() ? 32 : textures[0]->height; }
};

// Layers are held by unique_ptr, so the reference AddLayer returns stays valid when later layers
// grow the vector.
struct TestMaterial : IMaterial {
    std::vector<std::unique_ptr<TestLayer>> layers;
    IShader* shader = nullptr;
    TestMaterial() { depth_func = 0; }  // most tests draw flat, without a depth test
    // A null texture adds a layer with no textures, which then hands out a null texture and
    // reports 32 by 32.
    TestLayer& AddLayer(ITexture* texture = nullptr) {
        layers.push_back(std::make_unique<TestLayer>());
        if (texture) layers.back()->textures.push_back(texture);
        return *layers.back();
    }
    IShader* GetShader() const override { return shader; }
    ILayer* GetLayer(int i) const override {
        return i >= 0 && size_t(i) < layers.size() ? layers[size_t(i)].get() : nullptr;
    }
    int GetLayerCount() const override { return int(layers.size()); }
    // A material without layers reports 1 by 1; otherwise it takes the first layer's size.
    int width() const override { return layers.empty() ? 1 : layers[0]->GetWidth(); }
    int height() const override { return layers.empty() ? 1 : layers[0]->GetHeight(); }
};

struct TestSurface : ISurface {
    std::vector<vertex_t> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<shader_constant_t> constants;
    const IMaterial* material = nullptr;
    ITexture* lightmap = nullptr;
    IRendererBuffer* vertex_buffer = nullptr;
    IRendererBuffer* index_buffer = nullptr;
    const float* world = nullptr;
    int vertex_count = -1;  // -1: the size of vertices
    // A non-negative count is returned as it stands, even past the size of indices, which lets a
    // surface claim counts its data does not back.
    int index_count = -1;

    int GetShaderConstantCount() const override { return int(constants.size()); }
    const shader_constant_t* GetShaderConstants() const override {
        return constants.empty() ? nullptr : constants.data();
    }
    // The interface hands out writable vertices from a const method, hence the const_cast.
    vertex_t* GetVertices() const override {
        return vertices.empty() ? nullptr : const_cast<vertex_t*>(vertices.data());
    }
    const std::uint16_t* GetIndices() const override { return indices.empty() ? nullptr : indices.data(); }
    IRendererBuffer* GetVertexBuffer() const override { return vertex_buffer; }
    IRendererBuffer* GetIndexBuffer() const override { return index_buffer; }
    int GetVertexCount() const override { return vertex_count >= 0 ? vertex_count : int(vertices.size()); }
    int GetIndexCount() const override { return index_count >= 0 ? index_count : int(indices.size()); }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return lightmap; }
    // When set, world must point at 16 floats in the matrix's layout; a null world passes through
    // as null.
    const math::Matrix* GetWorldMatrix() const override {
        return reinterpret_cast<const math::Matrix*>(world);
    }

    // Two clockwise triangles covering pixels [x0, x1) x [y0, y1) in screen coordinates (the
    // engine's half-pixel correction applied), uv 0..1 in both sets.
    void AddRect(float x0, float y0, float x1, float y1, uint32 colour, float z = 0.5f) {
        // For AddRect(10, 10, 30, 20) the corners become l 9.5, t 9.5, r 29.5 and b 19.5.
        const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
        // Each row is x, y, u, v: the triangles (l,t)(r,t)(r,b) and (r,b)(l,b)(l,t) wind clockwise
        // with y growing downward.
        const float xy[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {r, b, 1, 1}, {l, b, 0, 1}, {l, t, 0, 0}};
        for (const auto& p : xy) {
            vertex_t v;
            v.position = {p[0], p[1], z};
            v.normal = {0, 0, -1};
            v.colour = colour;
            // Both coordinate sets get the same corners, so a light map stage samples the
            // rectangle just as the base stage does.
            v.uv0 = v.uv1 = {p[2], p[3]};
            vertices.push_back(v);
        }
    }
    // Only the pointer to values is kept, so the caller's array must outlive every draw of the
    // surface.
    void AddConstant(int kind, const char* name, const void* values, int count) {
        shader_constant_t c = {};
        c.kind = kind;
        // c = {} zeroed the name, and copying at most size - 1 bytes leaves the last byte zero, so
        // a long name is cut but stays terminated.
        std::strncpy(c.name, name, sizeof c.name - 1);
        c.values = values;
        c.count = count;
        constants.push_back(c);
    }
};

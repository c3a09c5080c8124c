// A texture whose texels its user writes through the renderer (CreateTexture, LockTexture),
// and a material of one square layer over it with no shader: what a test or a benchmark draws
// pixels of its own with.
#pragma once
#include "IMaterial.h"
#include "IRendererObjects.h"

struct FilledTexture : ITexture {
    bool Create(IRenderer*) override { return false; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return render_info != nullptr; }
};

struct OneTextureLayer : ILayer {
    ITexture* texture = nullptr;
    int size = 0;
    ITexture* GetTexture(int) const override { return texture; }
    int GetTextureCount() const override { return 1; }
    int GetWidth() const override { return size; }
    int GetHeight() const override { return size; }
};

// `size` by `size` pixels, the layer's and the material's.
struct OneTextureMaterial : IMaterial {
    OneTextureLayer layer;
    explicit OneTextureMaterial(int size) { layer.size = size; }
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int i) const override {
        return i == 0 ? const_cast<OneTextureLayer*>(&layer) : nullptr;
    }
    int GetLayerCount() const override { return 1; }
    int width() const override { return layer.size; }
    int height() const override { return layer.size; }
};

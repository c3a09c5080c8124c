// A started renderer on a small offscreen window, with a screen projection (pixels, y down),
// and helpers to make textures and shaders through the renderer as the engine does.
#pragma once
#include <cstring>
#include <memory>
#include <vector>
#include "DrawObjects.h"
#include "support/ColourNear.h"
#include "support/RendererFixture.h"

using test::ColourNear;

class DrawTest : public RendererTest {
protected:
    static constexpr int kSize = 128;

    void TearDown() override {
        if (renderer) {
            for (auto& t : textures) renderer->ReleaseTexture(t.get());
            for (auto& s : shaders) renderer->ReleaseShader(s.get());
        }
        RendererTest::TearDown();
    }

    // Starts the device (settings as LM_D3D_CAPS words) and begins a frame on black.
    void Begin(const std::string& settings = "") {
        UseSettings(settings);
        ASSERT_TRUE(Start(false, {kSize, kSize}));
        float projection[16] = {2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        renderer->SetTransform(0, projection);
        renderer->SetTransform(1, identity);
        renderer->BeginFrame();
    }

    void Clear(uint32 colour) { renderer->Clear(7, colour, 1.0f, 0); }

    std::uint32_t Pixel(int x, int y) {
        if (pixels.empty() || dirty) {
            pixels = BackBuffer();
            dirty = false;
        }
        return pixels.at(size_t(y) * kSize + size_t(x));
    }
    void Draw(ISurface& surface) {
        renderer->Draw(&surface);
        dirty = true;
    }

    TestTexture* MakeTexture(int format, int w, int h, const void* bytes, size_t size, int levels = 1) {
        auto texture = std::make_unique<TestTexture>();
        texture->width = w;
        texture->height = h;
        texture->miplevels = levels;
        texture->format = format;
        EXPECT_TRUE(renderer->CreateTexture(texture.get()));
        if (void* texels = renderer->LockTexture(texture.get())) {
            std::memcpy(texels, bytes, size);
            renderer->UnlockTexture(texture.get());
        }
        textures.push_back(std::move(texture));
        return textures.back().get();
    }
    TestTexture* Solid(std::uint32_t argb) { return MakeTexture(D3DFMT_A8R8G8B8, 1, 1, &argb, 4); }

    // Both stages from one source, as the engine's shader object does; null when the vertex
    // stage failed.
    TestShader* MakeShader(const std::string& source) {
        auto shader = std::make_unique<TestShader>();
        const bool made = renderer->CreateVertexShader(shader.get(), source.data(), int(source.size()));
        renderer->CreatePixelShader(shader.get(), source.data(), int(source.size()));
        shaders.push_back(std::move(shader));
        return made ? shaders.back().get() : nullptr;
    }

    int Draws() { return renderer->GetInfo()->draw_count; }
    int Triangles() { return renderer->GetInfo()->triangle_count; }

    std::vector<std::unique_ptr<TestTexture>> textures;
    std::vector<std::unique_ptr<TestShader>> shaders;
    std::vector<std::uint32_t> pixels;
    bool dirty = true;
};

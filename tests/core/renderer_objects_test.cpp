// The renderer-object manager: lazy creation once per pass, release of unused objects.
#include <gtest/gtest.h>
#include <cstring>
#include "support/ClientHost.h"
#include "foundation/framework.h"
#include "render/RendererObjectManager.h"
#include "render/RendererObjects.h"

namespace {

// Counts the renderer's object calls and keeps the bytes written into locked textures.
struct CountingRenderer : test::Renderer {
    int textures_made = 0, textures_released = 0, decoded = 0, buffers_made = 0;
    int buffers_released = 0, shaders_checked = 0, shaders_released = 0;
    bool buffer_result = true;
    std::vector<unsigned char> locked;
    std::vector<std::string> shader_sources;

    bool CreateTexture(ITexture*) override { return ++textures_made, true; }
    bool ReleaseTexture(ITexture*) override { return ++textures_released, true; }
    bool CreateTextureFromMemory(ITexture*, const void*, int) override { return ++decoded, true; }
    // LockTexture fills 64 bytes with 0xEE before handing them out, so every byte the manager does
    // not copy stays 0xEE. A 32-byte texture therefore leaves locked[32] at 0xEE, and the test can
    // see that nothing was written past the texture's own size.
    void* LockTexture(ITexture*) override {
        locked.assign(64, 0xEE);
        return locked.data();
    }
    // CreateBuffer counts every attempt but returns buffer_result. Setting buffer_result to false
    // makes the renderer refuse the buffer, which lets the test check that the manager tries again
    // on a later pass.
    bool CreateBuffer(IRendererBuffer*) override { return ++buffers_made, buffer_result; }
    void ReleaseBuffer(IRendererBuffer*) override { ++buffers_released; }
    bool CreateVertexShader(IShader*, const char* source, int size) override {
        shader_sources.emplace_back(source, size);
        return true;
    }
    bool CreatePixelShader(IShader*, const char* source, int size) override {
        shader_sources.emplace_back(source, size);
        return true;
    }
    bool CheckShader(IShader*) override { return ++shaders_checked, true; }
    bool ReleaseShader(IShader*) override { return ++shaders_released, true; }
};

// Counts opens of the loose files.
struct CountingFiles : test::FileSystem {
    int opens = 0;
    std::shared_ptr<IFile> Open(const std::string& name, bool raw) override {
        ++opens;
        return FileSystem::Open(name, raw);
    }
};

class RendererObjects : public ::testing::Test {
protected:
    // The counting file system is installed and the host's framework made current before any
    // manager call, so every texture and shader file is opened through CountingFiles. Both shader
    // extensions are ".hlsl", so GetShader("water") reads water.hlsl once for each stage.
    RendererObjects() {
        host.framework.file_system = files;
        SetFramework(&host.framework);
        info.name = "direct3d9";
        info.vertex_shader_extension = info.pixel_shader_extension = ".hlsl";
        renderer.info = info;
    }
    test::Host host;
    std::shared_ptr<CountingFiles> files = std::make_shared<CountingFiles>();
    RendererInfo info{};
    CountingRenderer renderer;
    client::RendererObjectManager manager;
};

// A missing file is opened once and then remembered. The second request returns null without
// opening the file again, and neither Update nor ReleaseAll sends that texture to the renderer.
TEST_F(RendererObjects, MissingTextureFileIsRememberedEmpty) {
    EXPECT_EQ(manager.GetTexture("missing.tga"), nullptr);
    EXPECT_EQ(manager.GetTexture("missing.tga"), nullptr);
    EXPECT_EQ(files->opens, 1);
    manager.Update(&renderer);
    manager.ReleaseAll(&renderer);
    EXPECT_EQ(renderer.decoded + renderer.textures_released, 0);
}

TEST_F(RendererObjects, TgaHeaderGivesTheSize) {
    std::string header(18, '\0');
    // Header bytes 12–15 hold the width and then the height, each low byte first. So 0x00,0x01
    // gives 256 and 0x80,0x00 gives 128. The same bytes in a .png leave both sizes at 0, and the
    // upper-case ".TGA" is still read as TGA.
    header[12] = 0x00, header[13] = 0x01, header[14] = static_cast<char>(0x80), header[15] = 0x00;
    host.Write("image.TGA", header);
    host.Write("image.png", header);
    auto tga = manager.GetTexture("image.TGA");
    auto png = manager.GetTexture("image.png");
    ASSERT_TRUE(tga && png);
    EXPECT_EQ(tga->width, 256);
    EXPECT_EQ(tga->height, 128);
    EXPECT_EQ(png->width, 0);
    EXPECT_EQ(png->height, 0);
}

TEST_F(RendererObjects, RawTexturesCopyTheirPixelsAfterCreation) {
    unsigned char pixels[64];
    for (int i = 0; i < 64; ++i)
        pixels[i] = static_cast<unsigned char>(i);
    // Format 21 has 32 bits per pixel (see BitsPerPixel below), so a 4×2 texture takes 4·2·4 = 32
    // bytes. Format 0 has no entry in that table, so its size is 0.
    auto texture = manager.CreateTexture(4, 2, 21, 1, 0, pixels);
    auto no_format = manager.CreateTexture(4, 2, 0, 1, 0, pixels);
    EXPECT_EQ(std::static_pointer_cast<client::Texture>(texture)->GetSize(), 32);
    EXPECT_EQ(std::static_pointer_cast<client::Texture>(no_format)->GetSize(), 0);
    // Only the manager still holds no_format, so it is dropped rather than created. As a result,
    // textures_made counts only the format-21 texture.
    no_format.reset();
    manager.Update(&renderer);
    EXPECT_EQ(renderer.textures_made, 1);
    EXPECT_EQ(0, std::memcmp(renderer.locked.data(), pixels, 32));
    EXPECT_EQ(renderer.locked[32], 0xEE);  // nothing beyond the texture's bytes

    auto dynamic = manager.CreateDynamicTexture(8, 8);
    EXPECT_EQ(dynamic->pool, 0);
    EXPECT_EQ(dynamic->usage, 512);
    manager.Update(&renderer);
    EXPECT_EQ(dynamic->format, 22);  // the display format, taken at creation
}

TEST_F(RendererObjects, DroppedObjectsAreReleasedAndDestroyedAtTheNextPass) {
    auto kept = manager.CreateTextureFromMemory("abc", 3);
    // The weak_ptr leaves the manager as the only owner. Update destroys that texture instead of
    // decoding it, so decoded stays at 1.
    std::weak_ptr<ITexture> dropped = manager.CreateTextureFromMemory("xyz", 3);
    manager.Update(&renderer);
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(renderer.decoded, 1);  // the dropped one never reached the renderer
    EXPECT_TRUE(kept->IsCreated());

    // ReleaseAll releases the renderer side but keeps the object in the manager. Because kept is
    // still held, the next Update decodes it again.
    manager.ReleaseAll(&renderer);
    EXPECT_FALSE(kept->IsCreated());
    EXPECT_EQ(renderer.textures_released, 1);
    manager.Update(&renderer);
    EXPECT_EQ(renderer.decoded, 2);  // created again: still in use

    kept.reset();
    manager.Update(&renderer);
    EXPECT_EQ(renderer.textures_released, 2);
}

TEST_F(RendererObjects, ShadersAreCachedByExactName) {
    host.Write("water.hlsl", "float4 main() : COLOR { return 1; }");
    auto shader = manager.GetShader("water");
    EXPECT_EQ(manager.GetShader("water"), shader);
    // The cache key is the exact name, so "Water" gets its own shader object even though it
    // differs from "water" only in case.
    EXPECT_NE(manager.GetShader("Water"), shader);
    manager.Update(&renderer);
    EXPECT_EQ(renderer.shader_sources.size(), 2u);  // both stages from one file
    EXPECT_EQ(renderer.shader_sources[0], "float4 main() : COLOR { return 1; }");
    EXPECT_TRUE(shader->IsCreated());
}

TEST_F(RendererObjects, RefusedBuffersAreTriedAgain) {
    renderer.buffer_result = false;
    const unsigned short indices[3] = {0, 1, 2};
    // Three unsigned shorts give a 6-byte buffer. Each refused Update calls CreateBuffer again, so
    // two passes make two calls. The zero-size buffer is never passed to the renderer.
    auto buffer = manager.CreateBuffer(2, indices, sizeof indices);
    auto empty = manager.CreateBuffer(1, nullptr, 0);
    manager.Update(&renderer);
    manager.Update(&renderer);
    EXPECT_EQ(renderer.buffers_made, 2);  // the empty buffer is never sent
    EXPECT_EQ(buffer->GetSize(), 6);
    renderer.buffer_result = true;
    manager.Update(&renderer);
    EXPECT_TRUE(buffer->IsCreated());
    // Clear releases only buffers that were actually created. That is the single accepted one, so
    // buffers_released is 1.
    manager.Clear(&renderer);
    EXPECT_EQ(renderer.buffers_released, 1);
}

TEST(RendererObjectFormats, BitsPerPixel) {
    EXPECT_EQ(client::FormatBits(21), 32);
    EXPECT_EQ(client::FormatBits(23), 16);
    EXPECT_EQ(client::FormatBits(20), 24);
    EXPECT_EQ(client::FormatBits(116), 128);
    EXPECT_EQ(client::FormatBits(0x31545844), 4);   // 'DXT1'
    EXPECT_EQ(client::FormatBits(0x35545844), 8);   // 'DXT5'
    // A code missing from the table gives 0 bits, just like format 0.
    EXPECT_EQ(client::FormatBits(32), 0);           // A8B8G8R8 is not in the table
    EXPECT_EQ(client::FormatBits(0), 0);
}

}  // namespace

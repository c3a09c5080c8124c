// Textures, shaders and buffers on the renderer, and the video memory they account.
#include "DrawFixture.h"

namespace {

// A 24-bit uncompressed TGA of w x h, top row first.
std::vector<unsigned char> Tga(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // Builds the 18-byte TGA header. Byte 2 is the image type (2, uncompressed true colour), bytes
    // 12 to 15 hold width and height low byte first, byte 16 the bits per pixel, and byte 17 the
    // descriptor, whose 0x20 bit puts the origin at the top left. E.g. w = 300 writes 0x2C at byte
    // 12 and 0x01 at byte 13. Sizes above 65535 lose their high bits.
    std::vector<unsigned char> file(18, 0);
    file[2] = 2;
    file[12] = (unsigned char)(w & 0xFF);
    file[13] = (unsigned char)(w >> 8);
    file[14] = (unsigned char)(h & 0xFF);
    file[15] = (unsigned char)(h >> 8);
    file[16] = 24;
    file[17] = 0x20;
    // TGA stores each texel as blue, green, red, so every one of the w * h texels repeats the same
    // three bytes in that order.
    for (int i = 0; i < w * h; ++i) {
        file.push_back(b);
        file.push_back(g);
        file.push_back(r);
    }
    return file;
}


// A 24-bit BMP of 2 x 2 texels given top row first (the file stores the bottom row first).
std::vector<unsigned char> Bmp2x2(const std::uint32_t rgb[4]) {
    // The 54 bytes are the 14-byte file header plus the 40-byte info header; the header bytes left
    // at zero mean no compression.
    std::vector<unsigned char> file(54, 0);
    // A row is 2 texels of 3 bytes, 6 bytes padded to the 4-byte multiple 8, so the file is 54 +
    // 16 = 70 bytes. Only the low byte of size is written, which is enough because 70 is under
    // 256.
    const int stride = 8, size = 54 + 2 * stride;
    file[0] = 'B';
    file[1] = 'M';
    file[2] = (unsigned char)size;
    file[10] = 54;
    file[14] = 40;
    file[18] = 2;  // width
    file[22] = 2;  // height, positive: bottom-up
    file[26] = 1;
    file[28] = 24;
    // Rows go bottom first: row 1 (texels 2 and 3), then row 0 (texels 0 and 1). Each texel is
    // blue, green, red, taken from the low three bytes of c, and each row ends with two padding
    // bytes.
    for (int row = 1; row >= 0; --row) {
        for (int x = 0; x < 2; ++x) {
            const std::uint32_t c = rgb[row * 2 + x];
            file.push_back((unsigned char)c);
            file.push_back((unsigned char)(c >> 8));
            file.push_back((unsigned char)(c >> 16));
        }
        file.push_back(0);
        file.push_back(0);
    }
    return file;
}

// A TGA of 2 x 2 texels given top row first: 32-bit with alpha stored bottom-up, or 8-bit grey
// stored top-down.
std::vector<unsigned char> Tga2x2(const std::uint32_t argb[4], bool grey) {
    std::vector<unsigned char> file(18, 0);
    // Type 3 is uncompressed greyscale and type 2 true colour. The descriptor 0x20 marks top-down
    // rows for grey; 0x08 gives the colour image 8 alpha bits and leaves its origin at the bottom
    // left.
    file[2] = grey ? 3 : 2;
    file[12] = 2;
    file[14] = 2;
    file[16] = grey ? 8 : 32;
    file[17] = grey ? 0x20 : 0x08;
    // For the colour image, the index map i < 2 ? i + 2 : i - 2 writes texels 2, 3, 0, 1, the
    // bottom row first. Grey keeps the given order because its rows run top-down.
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t c = argb[grey ? i : (i < 2 ? i + 2 : i - 2)];
        // A grey texel is the low byte of c, e.g. 0xFF404040 stores 0x40. A colour texel is
        // written low byte first (blue, green, red, alpha), the order 32-bit TGA uses.
        if (grey) {
            file.push_back((unsigned char)c);
        } else {
            for (int shift = 0; shift < 32; shift += 8) file.push_back((unsigned char)(c >> shift));
        }
    }
    return file;
}

}  // namespace

TEST_F(DrawTest, TextureAccounting) {
    Begin();
    // Expected bytes are width * height * bytes per texel, summed over the levels, with both sides
    // halved at each level. A8R8G8B8 256 x 256 x 4 = 262144, A8 is 16 x 8 then 8 x 4 = 128 + 32,
    // and R5G6B5 10 x 10 x 2 = 200. The DXT1 sum is half a byte per texel from 256 x 256 (32768)
    // down to 2 x 2 (2), and the 1 x 1 level adds 0.
    struct Case { int format, width, height, levels, bytes; } cases[] = {
        {D3DFMT_A8R8G8B8, 256, 256, 1, 262144},
        {D3DFMT_DXT1, 256, 256, 9, 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 2 + 0},
        {D3DFMT_A8B8G8R8, 64, 64, 1, 0},  // a format the table does not know
        {D3DFMT_A8, 16, 8, 2, 128 + 32},
        {D3DFMT_R5G6B5, 10, 10, 1, 200},
    };
    // Each case is made, counted, released back to zero and released once more, so the count must
    // return exactly to 0 and the second release must report false.
    for (const Case& c : cases) {
        TestTexture texture;
        texture.width = c.width;
        texture.height = c.height;
        texture.miplevels = c.levels;
        texture.format = c.format;
        ASSERT_TRUE(renderer->CreateTexture(&texture)) << c.format;
        EXPECT_NE(texture.render_info, nullptr);
        EXPECT_EQ(renderer->GetInfo()->vram_bytes, c.bytes) << c.format;
        EXPECT_TRUE(renderer->ReleaseTexture(&texture));
        EXPECT_EQ(texture.render_info, nullptr);
        EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
        EXPECT_FALSE(renderer->ReleaseTexture(&texture));
    }
    // A full chain (0 levels) is made but not counted.
    TestTexture chain;
    chain.width = chain.height = 64;
    chain.format = D3DFMT_A8R8G8B8;
    ASSERT_TRUE(renderer->CreateTexture(&chain));
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
    renderer->ReleaseTexture(&chain);
    // A format the device cannot make fails, is logged and counts nothing.
    TestTexture bad;
    bad.width = bad.height = 8;
    bad.miplevels = 1;
    bad.format = D3DFMT_P8;
    EXPECT_FALSE(renderer->CreateTexture(&bad));
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
    // The failed create must leave a level-2 line naming the device's error code.
    ASSERT_FALSE(LinesAt(2).empty());
    EXPECT_NE(LinesAt(2).back().find("D3DERR_INVALIDCALL"), std::string::npos) << LinesAt(2).back();
}

TEST_F(DrawTest, LockingATextureGivesItsTexels) {
    Begin();
    TestTexture texture;
    texture.width = 4;
    texture.height = 2;
    texture.miplevels = 1;
    texture.format = D3DFMT_A8R8G8B8;
    // Locking a texture that was never created returns null, and the unlock that follows must be
    // tolerated.
    EXPECT_EQ(renderer->LockTexture(&texture), nullptr);  // not created
    renderer->UnlockTexture(&texture);
    ASSERT_TRUE(renderer->CreateTexture(&texture));
    std::uint32_t* texels = static_cast<std::uint32_t*>(renderer->LockTexture(&texture));
    ASSERT_NE(texels, nullptr);
    // The 4 x 2 texture holds 8 texels of 4 bytes. Each gets opaque alpha and a different value,
    // so the writes cover the whole locked area.
    for (int i = 0; i < 8; ++i) texels[i] = 0xFF000000u | std::uint32_t(i * 0x200000);
    renderer->UnlockTexture(&texture);
    // Locked twice: the second lock fails and is logged.
    ASSERT_NE(renderer->LockTexture(&texture), nullptr);
    // This second lock is taken while the first is still held.
    EXPECT_EQ(renderer->LockTexture(&texture), nullptr);
    EXPECT_FALSE(LinesAt(2).empty());
    renderer->UnlockTexture(&texture);
    renderer->ReleaseTexture(&texture);
}

TEST_F(DrawTest, TextureFromMemoryWritesTheImagesDescriptionBack) {
    Begin();
    const std::vector<unsigned char> file = Tga(100, 50, 0x10, 0x80, 0xF0);
    TestTexture texture;
    // The file overrides these requested sizes and levels: width, height, format and level count
    // are written back from the image.
    texture.width = texture.height = 64;
    texture.miplevels = 4;
    ASSERT_TRUE(renderer->CreateTextureFromMemory(&texture, file.data(), int(file.size())));
    EXPECT_EQ(texture.width, 100);
    EXPECT_EQ(texture.height, 50);
    EXPECT_EQ(texture.format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(texture.miplevels, 1);
    // One level of 100 x 50 texels at 4 bytes each gives 20000 bytes.
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 100 * 50 * 4);
    // It draws with the image's colours.
    TestMaterial material;
    material.AddLayer(&texture);
    TestSurface surface;
    surface.material = &material;
    surface.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    Draw(surface);
    // The TGA held red 0x10, green 0x80 and blue 0xF0, and the X8 format reads as opaque, hence
    // 0xFF1080F0 at the centre of the 8 x 8 rectangle.
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF1080F0));
    renderer->ReleaseTexture(&texture);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);

    // Bytes that are no image: logged, nothing made, nothing counted.
    const char junk[] = "not an image at all";
    TestTexture broken;
    EXPECT_FALSE(renderer->CreateTextureFromMemory(&broken, junk, sizeof junk));
    EXPECT_EQ(broken.render_info, nullptr);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
    // Undecodable bytes leave at least two level-2 lines.
    EXPECT_GE(LinesAt(2).size(), 2u);
}

// The engine offers a texture it could not make again at every frame: the failure is logged
// the first time only, and again only for another object or other bytes.
TEST_F(DrawTest, ATextureThatKeepsFailingIsLoggedOnce) {
    Begin();
    // Counts the level-2 lines holding " returned ", the text of a logged failure. One failure may
    // write more than one such line, so later checks compare against multiples of first.
    auto failures = [&] {
        int n = 0;
        for (const std::string& line : LinesAt(2))
            n += line.find(" returned ") != std::string::npos;
        return n;
    };
    const char junk[] = "not an image at all";
    TestTexture broken;
    ASSERT_FALSE(renderer->CreateTextureFromMemory(&broken, junk, sizeof junk));
    const int first = failures();
    ASSERT_GE(first, 1);
    // Same object, same bytes: five more failures add nothing to the log.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(renderer->CreateTextureFromMemory(&broken, junk, sizeof junk));
    EXPECT_EQ(failures(), first) << "each retry is quiet";

    const char other[] = "other bytes, no image either";
    EXPECT_FALSE(renderer->CreateTextureFromMemory(&broken, other, sizeof other));
    EXPECT_EQ(failures(), 2 * first) << "the same object over other bytes is logged";
    TestTexture second;
    EXPECT_FALSE(renderer->CreateTextureFromMemory(&second, junk, sizeof junk));
    EXPECT_EQ(failures(), 3 * first) << "another object is logged";

    // Made once, the object's next failure is news again.
    const std::vector<unsigned char> file = Tga(2, 2, 0x10, 0x20, 0x30);
    // A successful load of broken clears its failure record, so its next failure, over other
    // bytes, is logged afresh as the fourth multiple.
    ASSERT_TRUE(renderer->CreateTextureFromMemory(&broken, file.data(), int(file.size())));
    renderer->ReleaseTexture(&broken);
    EXPECT_FALSE(renderer->CreateTextureFromMemory(&broken, other, sizeof other));
    EXPECT_EQ(failures(), 4 * first);

    // A raw texture the device refuses (no texels) likewise.
    TestTexture empty;
    empty.miplevels = 1;
    empty.format = D3DFMT_A8R8G8B8;
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(renderer->CreateTexture(&empty));
    EXPECT_EQ(failures(), 4 * first + 1);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
}

TEST_F(DrawTest, BuffersByKind) {
    Begin();
    TestBuffer vertices;
    vertices.type = IRendererBuffer::Vertices;
    // 640 vertex bytes plus 60 index bytes give the 700 counted below; each buffer counts its byte
    // size.
    vertices.bytes.assign(640, 1);
    ASSERT_TRUE(renderer->CreateBuffer(&vertices));
    EXPECT_NE(vertices.render_info, nullptr);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 640);
    TestBuffer indices;
    indices.type = IRendererBuffer::Indices;
    indices.bytes.assign(60, 0);
    ASSERT_TRUE(renderer->CreateBuffer(&indices));
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 700);
    TestBuffer other;
    // Type 3 is neither vertex nor index, so creation fails and render_info stays null. Creating
    // from null fails too.
    other.type = 3;
    other.bytes.assign(16, 0);
    EXPECT_FALSE(renderer->CreateBuffer(&other));
    EXPECT_EQ(other.render_info, nullptr);
    EXPECT_FALSE(renderer->CreateBuffer(nullptr));
    // Releasing a buffer that was never made, a null pointer, and an already released buffer must
    // all be harmless and leave the count alone.
    renderer->ReleaseBuffer(&other);
    renderer->ReleaseBuffer(nullptr);
    renderer->ReleaseBuffer(&vertices);
    EXPECT_EQ(vertices.render_info, nullptr);
    // Releasing the vertex buffer takes its 640 bytes off, leaving the index buffer's 60.
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 60);
    renderer->ReleaseBuffer(&vertices);  // already released
    renderer->ReleaseBuffer(&indices);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
    // Buffer creation does not log.
    EXPECT_TRUE(LinesAt(2).empty());
}

TEST_F(DrawTest, ShadersCompileBothStagesFromOneSource) {
    Begin();
    // One text serves both stages: the vertex compile sees VERTEX_SHADER and the pixel compile
    // PIXEL_SHADER, which ps_main also uses as a number. vs_skin is not declared in this text, so
    // the vertex compile succeeding shows the renderer supplies it.
    const std::string source = R"(
float4x4 WorldViewProj;
#ifdef VERTEX_SHADER
float4 vs_main(float4 p : POSITION) : POSITION { return mul(vs_skin(p, float4(1,0,0,0), float4(0,0,0,0)), WorldViewProj); }
#endif
#ifdef PIXEL_SHADER
float4 ps_main() : COLOR { return float4(PIXEL_SHADER, 0, 0, 1); }
#endif
)";
    TestShader shader;
    EXPECT_TRUE(renderer->CheckShader(&shader));
    ASSERT_TRUE(renderer->CreateVertexShader(&shader, source.data(), int(source.size())));
    ASSERT_TRUE(renderer->CreatePixelShader(&shader, source.data(), int(source.size())));
    EXPECT_NE(shader.vertex_shader, nullptr);
    EXPECT_NE(shader.vs_constants, nullptr);
    EXPECT_NE(shader.pixel_shader, nullptr);
    EXPECT_NE(shader.ps_constants, nullptr);
    // Neither compile sets reserved.
    EXPECT_EQ(shader.reserved, nullptr);
    EXPECT_TRUE(renderer->ReleaseShader(&shader));
    EXPECT_EQ(shader.vertex_shader, nullptr);
    EXPECT_EQ(shader.vs_constants, nullptr);
    EXPECT_EQ(shader.pixel_shader, nullptr);
    EXPECT_EQ(shader.ps_constants, nullptr);
}

TEST_F(DrawTest, ABrokenShaderLogsItsMessagesAndFails) {
    Begin();
    // nowhere is declared nowhere, so compiling fails, and the compiler message naming it must
    // appear on a level-2 line carrying the stage prefix.
    const std::string source = "float4 vs_main(float4 p : POSITION) : POSITION { return nowhere(p); }\n";
    TestShader shader;
    EXPECT_FALSE(renderer->CreateVertexShader(&shader, source.data(), int(source.size())));
    EXPECT_EQ(shader.vertex_shader, nullptr);
    EXPECT_EQ(shader.vs_constants, nullptr);
    bool logged = false;
    for (const std::string& line : LinesAt(2))
        logged |= line.rfind("Vertex Shader: ", 0) == 0 && line.find("nowhere") != std::string::npos;
    EXPECT_TRUE(logged);
    // The same text compiled as a pixel shader fails too, and is logged with the "Pixel Shader: "
    // prefix.
    EXPECT_FALSE(renderer->CreatePixelShader(&shader, source.data(), int(source.size())));
    logged = false;
    for (const std::string& line : LinesAt(2)) logged |= line.rfind("Pixel Shader: ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST_F(DrawTest, NoPixelShader20RefusesPixelShadersWithoutCompiling) {
    Begin("nops20");
    const std::string source = "this would not compile";
    TestShader shader;
    // The whole log at every level is counted, so any compiler output would show.
    const size_t lines = framework.lines.size();
    EXPECT_FALSE(renderer->CreatePixelShader(&shader, source.data(), int(source.size())));
    EXPECT_EQ(framework.lines.size(), lines);  // no compiler messages: nothing was compiled
    EXPECT_EQ(shader.pixel_shader, nullptr);
    // The vertex stage sees PIXEL_SHADER_SUPPORTED 0.
    const std::string probe = R"(
#if PIXEL_SHADER_SUPPORTED
#error pixel shaders claimed
#endif
float4 vs_main(float4 p : POSITION) : POSITION { return p; }
)";
    EXPECT_TRUE(renderer->CreateVertexShader(&shader, probe.data(), int(probe.size())));
    renderer->ReleaseShader(&shader);
}

// Image files of each kind the engine loads, in rows stored either way up: the description
// written back, and the texels drawn where the image has them.
TEST_F(DrawTest, ImagesFromMemoryKeepTheirFormatAndOrientation) {
    Begin();
    // Texels are listed top row first. In the alpha set, texels 0 and 3 carry partial alpha.
    const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const std::uint32_t alpha[4] = {0x80FF0000, 0xFF00FF00, 0xFF0000FF, 0x40FFFFFF};
    const std::uint32_t greys[4] = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};
    struct Case { const char* what; std::vector<unsigned char> file; int format; const std::uint32_t* texels; } cases[] = {
        {"bmp 24", Bmp2x2(colours), D3DFMT_X8R8G8B8, colours},
        {"tga 32", Tga2x2(alpha, false), D3DFMT_A8R8G8B8, alpha},
        {"tga grey", Tga2x2(greys, true), D3DFMT_L8, greys},
    };
    // Each case draws into its own 16-pixel-wide column, keeping the drawings apart.
    int x = 0;
    for (const Case& c : cases) {
        TestTexture texture;
        texture.width = texture.height = 64;
        ASSERT_TRUE(renderer->CreateTextureFromMemory(&texture, c.file.data(), int(c.file.size()))) << c.what;
        EXPECT_EQ(texture.width, 2) << c.what;
        EXPECT_EQ(texture.height, 2) << c.what;
        EXPECT_EQ(texture.format, c.format) << c.what;
        EXPECT_EQ(texture.miplevels, 1) << c.what;
        TestMaterial material;
        TestLayer& layer = material.AddLayer(&texture);
        layer.mag_filter = layer.min_filter = ILayer::POINT;
        TestSurface surface;
        surface.material = &material;
        // A 16 x 16 rectangle over 2 x 2 texels makes each texel an 8 x 8 block, and point
        // filtering keeps the blocks unblended.
        surface.AddRect(float(x), 0, float(x + 16), 16, 0xFFFFFFFF);
        Draw(surface);
        // Samples the centre of each block. Texel i sits at column i % 2 and row i / 2, e.g. texel
        // 3 is read at (x + 12, 12).
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(ColourNear(Pixel(x + 4 + 8 * (i % 2), 4 + 8 * (i / 2)), c.texels[i])) << c.what << " texel " << i;
        renderer->ReleaseTexture(&texture);
        x += 16;
    }
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
}

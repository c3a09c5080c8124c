// The drawing half of the device, rendered offscreen and read back: fixed-function programs,
// texture formats and their swizzles, Direct3D 9's pixel centres, alpha test, culling,
// lighting, compiled HLSL with constant tables, buffers, and the program cache.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "GlContext.h"
#include "platform/D3DXShader.h"
#include "platform/DrawPipeline.h"
#include "vertex.h"

namespace {

constexpr int kSize = 64;
constexpr DWORD kFVF = 0x135E;

D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1;
    return m;
}

// Pixel coordinates (y down) to clip space, as the engine's screen projection does.
D3DMATRIX ScreenProjection() {
    // In row-vector form with the translation in the fourth row, x runs 0..64 to -1..1 and y runs
    // 0..64 to 1..-1. For example, pixel (16, 48) gives x = 16·2/64 − 1 = −0.5 and y = −48·2/64 +
    // 1 = −0.5.
    D3DMATRIX m = Identity();
    m._11 = 2.0f / kSize;
    m._22 = -2.0f / kSize;
    m._41 = -1;
    m._42 = 1;
    return m;
}

class Pipeline : public ::testing::Test {
protected:
    // Each test starts on a fresh context and pipeline with lighting and culling off, the screen
    // projection and a black opaque target. An ASSERT failure here ends the test before its body
    // runs.
    void SetUp() override {
        gl = std::make_unique<GlContext>(kSize, kSize);
        ASSERT_TRUE(gl->ready);
        pipeline = std::make_unique<DrawPipeline>();
        SetDefaultRenderStates(states, true);
        states[D3DRS_LIGHTING] = FALSE;
        states[D3DRS_CULLMODE] = D3DCULL_NONE;
        world = view = Identity();
        projection = ScreenProjection();
        // The frame holds pointers to states and the matrices, so a test changes a render state or
        // matrix by writing to them directly, and the next draw sees the change.
        frame.render_states = states;
        frame.world = &world;
        frame.view = &view;
        frame.projection = &projection;
        frame.viewport_width = frame.viewport_height = kSize;
        // The buffer holds 1024 vertices of 64 bytes, which is 65536 bytes, and the stream stride
        // below is 64 to match.
        ASSERT_EQ(Direct3DVertexBuffer9::Create(1024 * 64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                kFVF, D3DPOOL_DEFAULT, &buffer),
                  D3D_OK);
        pipeline->SetFVF(kFVF);
        pipeline->SetStreamSource(0, buffer, 0, 64);
        // Vertex colour only.
        Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
        gl->Clear(0xFF000000);
    }
    void TearDown() override {
        pipeline.reset();
        if (buffer) buffer->Release();
        gl.reset();
    }

    // Sets one texture stage's colour and alpha operations and their arguments. The second
    // arguments default to D3DTA_CURRENT, the result carried in from the previous stage.
    void Stage(DWORD s, DWORD colour_op, DWORD arg1, DWORD alpha_op, DWORD alpha_arg1,
               DWORD arg2 = D3DTA_CURRENT, DWORD alpha_arg2 = D3DTA_CURRENT) {
        pipeline->SetTextureStageState(s, D3DTSS_COLOROP, colour_op);
        pipeline->SetTextureStageState(s, D3DTSS_COLORARG1, arg1);
        pipeline->SetTextureStageState(s, D3DTSS_COLORARG2, arg2);
        pipeline->SetTextureStageState(s, D3DTSS_ALPHAOP, alpha_op);
        pipeline->SetTextureStageState(s, D3DTSS_ALPHAARG1, alpha_arg1);
        pipeline->SetTextureStageState(s, D3DTSS_ALPHAARG2, alpha_arg2);
    }

    // A quad covering pixels [x0, x1) x [y0, y1): Direct3D 9 puts pixel centres on integers,
    // so the edges sit half a pixel before them.
    static void Quad(vertex_t* v, float x0, float y0, float x1, float y1, uint32 colour) {
        // For example, Quad(v, 8, 8, 24, 20) spans x 7.5..23.5 and y 7.5..19.5. That covers pixels
        // 8..23 by 8..19 and nothing beyond.
        const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
        // The two triangles run (l,t)(r,t)(r,b) and (r,b)(l,b)(l,t), clockwise with y down. Uv
        // goes from 0,0 at the top left to 1,1 at the bottom right, and z 0.5 lies inside the 0..1
        // depth range.
        const float xy[6][4] = {{l, t, 0, 0}, {r, t, 1, 0}, {r, b, 1, 1}, {r, b, 1, 1}, {l, b, 0, 1}, {l, t, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            v[i] = vertex_t();
            v[i].position = {xy[i][0], xy[i][1], 0.5f};
            v[i].uv0 = {xy[i][2], xy[i][3]};
            v[i].normal = {0, 0, -1};
            v[i].colour = colour;
        }
    }

    // Locks count vertices starting at vertex first, copies them in and unlocks. DISCARD gives up
    // the earlier contents, while NOOVERWRITE promises not to touch vertices already drawn.
    void Upload(const vertex_t* v, int count, DWORD flags = D3DLOCK_DISCARD, UINT first = 0) {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(first * 64, count * 64, &data, flags), D3D_OK);
        std::memcpy(data, v, size_t(count) * 64);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }

    HRESULT DrawQuad(float x0, float y0, float x1, float y1, uint32 colour) {
        vertex_t v[6];
        Quad(v, x0, y0, x1, y1, colour);
        Upload(v, 6);
        return pipeline->DrawPrimitive(frame, D3DPT_TRIANGLELIST, 0, 2);
    }

    // Makes a one-level managed texture and copies size bytes into level 0 as they are. The bytes
    // must already be in the format's layout, packed tightly row after row.
    Direct3DTexture9* MakeTexture(D3DFORMAT format, UINT w, UINT h, const void* bytes, size_t size) {
        Direct3DTexture9* texture = nullptr;
        EXPECT_EQ(Direct3DTexture9::Create(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
        if (!texture) return nullptr;
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, bytes, size);
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    std::unique_ptr<GlContext> gl;
    std::unique_ptr<DrawPipeline> pipeline;
    Direct3DVertexBuffer9* buffer = nullptr;
    DWORD states[D3DRS_MAX];
    D3DMATRIX world, view, projection;
    DrawFrame frame;
};

}  // namespace

TEST_F(Pipeline, VertexColourFillsExactlyThePixelsOfTheQuad) {
    ASSERT_EQ(DrawQuad(8, 8, 24, 20, 0xFFFF0000), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(8, 8), 0xFFFF0000));
    EXPECT_TRUE(ColourNear(gl->Pixel(23, 19), 0xFFFF0000));
    EXPECT_TRUE(ColourNear(gl->Pixel(7, 8), 0xFF000000));
    EXPECT_TRUE(ColourNear(gl->Pixel(8, 7), 0xFF000000));
    EXPECT_TRUE(ColourNear(gl->Pixel(24, 19), 0xFF000000));
    EXPECT_TRUE(ColourNear(gl->Pixel(23, 20), 0xFF000000));
}

TEST_F(Pipeline, PointFilteredTexelsLandOnePerPixel) {
    std::uint32_t texels[16 * 16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) texels[y * 16 + x] = 0xFF000000u | (x * 16u << 16) | (y * 16u << 8) | ((x + y) & 1 ? 0xFF : 0);
    Direct3DTexture9* texture = MakeTexture(D3DFMT_A8R8G8B8, 16, 16, texels, sizeof texels);
    pipeline->SetTexture(0, texture);
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    // The 16x16 quad over pixels 20..35 by 30..45 has uv spanning the texture exactly, which gives
    // one texel per pixel.
    ASSERT_EQ(DrawQuad(20, 30, 36, 46, 0xFFFFFFFF), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(ColourNear(gl->Pixel(20 + x, 30 + y), texels[y * 16 + x], 0)) << x << "," << y;
    texture->Release();
}

TEST_F(Pipeline, TextureModulatesTheVertexColour) {
    const std::uint32_t texel = 0xFF80FF40;
    Direct3DTexture9* texture = MakeTexture(D3DFMT_A8R8G8B8, 1, 1, &texel, 4);
    pipeline->SetTexture(0, texture);
    // MODULATE multiplies the texel by the vertex colour in each channel. Texel 80,FF,40 times
    // vertex FF,80,00 gives 80,80,00, and alpha FF × 80 gives 80, hence 0x80808000.
    Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_DIFFUSE);
    ASSERT_EQ(DrawQuad(0, 0, 16, 16, 0x80FF8000), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(4, 4), 0x80808000));
    texture->Release();
}

struct FormatCase {
    D3DFORMAT format;
    std::vector<std::uint8_t> block;  // one texel, or one 4x4 block
    std::uint32_t expected;           // as sampled, 0xAARRGGBB
};

TEST_F(Pipeline, FormatsSampleAsDirect3DSamplesThem) {
    // Bytes are in memory order, so the A8R8G8B8 bytes 33 22 11 80 read little-endian as
    // 0x80112233. Each expected value fixes how a format fills the channels it lacks, for example
    // A8 gives black and L8 gives opaque grey.
    const FormatCase cases[] = {
        {D3DFMT_A8R8G8B8, {0x33, 0x22, 0x11, 0x80}, 0x80112233},
        {D3DFMT_X8R8G8B8, {0x33, 0x22, 0x11, 0x00}, 0xFF112233},
        {D3DFMT_A8B8G8R8, {0x11, 0x22, 0x33, 0x80}, 0x80112233},
        {D3DFMT_A8, {0x80}, 0x80000000},
        {D3DFMT_L8, {0x40}, 0xFF404040},
        {D3DFMT_A8L8, {0x40, 0x80}, 0x80404040},
        {D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
        {D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
        {D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},
        {D3DFMT_A4R4G4B4, {0xF0, 0xF0}, 0xFF00FF00},
        {D3DFMT_DXT1, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
        {D3DFMT_DXT3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
        {D3DFMT_DXT5, {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0x80FF0000},
    };
    Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
    for (const FormatCase& c : cases) {
        // DXT formats are stored as 4x4 blocks, so one block fills a 4x4 texture. The other
        // formats use a 1x1 texture.
        const bool block = c.format == D3DFMT_DXT1 || c.format == D3DFMT_DXT3 || c.format == D3DFMT_DXT5;
        Direct3DTexture9* texture = MakeTexture(c.format, block ? 4 : 1, block ? 4 : 1, c.block.data(), c.block.size());
        ASSERT_NE(texture, nullptr) << c.format;
        pipeline->SetTexture(0, texture);
        gl->Clear(0x00000000);
        ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
        EXPECT_TRUE(ColourNear(gl->Pixel(3, 3), c.expected)) << "format " << c.format;
        pipeline->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST_F(Pipeline, LockingGivesATightlyPackedLevelAndKeepsItsContents) {
    Direct3DTexture9* texture = nullptr;
    ASSERT_EQ(Direct3DTexture9::Create(10, 6, 0, 0, D3DFMT_A8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);  // 10x6, 5x3, 2x1, 1x1
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A8 uses one byte per texel with no row padding, so the pitch equals the width, 10. Byte 59
    // is the last texel, at row 5, column 9.
    EXPECT_EQ(locked.Pitch, 10);
    static_cast<std::uint8_t*>(locked.pBits)[59] = 7;
    // A second lock on a locked level fails, and so does unlocking an unlocked level. The byte
    // written earlier survives the unlock and relock.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(locked.pBits)[59], 7);
    texture->UnlockRect(0);
    texture->Release();

    ASSERT_EQ(Direct3DTexture9::Create(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 16);  // a row of two 8-byte blocks
    texture->UnlockRect(0);
    texture->Release();
    EXPECT_EQ(Direct3DTexture9::Create(8, 8, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

TEST_F(Pipeline, AlphaTestComparesTheStoredByte) {
    // The test compares the fragment's alpha byte with ALPHAREF. 0x80 > 0x7F passes, but 0x80 >
    // 0x80 fails, so the second quad leaves the black clear colour in place.
    states[D3DRS_ALPHATESTENABLE] = TRUE;
    states[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    states[D3DRS_ALPHAREF] = 0x7F;
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0x80FF0000), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(3, 3), 0x80FF0000));
    states[D3DRS_ALPHAREF] = 0x80;
    ASSERT_EQ(DrawQuad(8, 0, 16, 8, 0x8000FF00), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(11, 3), 0xFF000000));
    states[D3DRS_ALPHATESTENABLE] = FALSE;
    ASSERT_EQ(DrawQuad(8, 0, 16, 8, 0x8000FF00), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(11, 3), 0x8000FF00));
}

TEST_F(Pipeline, CullModesFollowTheScreenWinding) {
    // Quad() winds its triangles clockwise on screen (y down).
    struct Case { DWORD cull; bool clockwise_drawn; } cases[] = {
        {D3DCULL_NONE, true}, {D3DCULL_CCW, true}, {D3DCULL_CW, false}};
    // D3DCULL_CCW removes counter-clockwise triangles and D3DCULL_CW removes clockwise ones. The
    // first quad disappears only under CW, and the reversed one only under CCW.
    for (const Case& c : cases) {
        gl->Clear(0xFF000000);
        states[D3DRS_CULLMODE] = c.cull;
        ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
        EXPECT_EQ(gl->Pixel(3, 3) == 0xFFFFFFFF, c.clockwise_drawn) << c.cull;
        // The same quad wound the other way.
        vertex_t v[6];
        Quad(v, 8, 0, 16, 8, 0xFFFFFFFF);
        // Swapping the second and third vertex of each triangle reverses its winding while
        // covering the same pixels.
        std::swap(v[1], v[2]);
        std::swap(v[4], v[5]);
        Upload(v, 6);
        ASSERT_EQ(pipeline->DrawPrimitive(frame, D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
        EXPECT_EQ(gl->Pixel(11, 3) == 0xFFFFFFFF, c.cull != D3DCULL_CCW) << c.cull;
    }
}

TEST_F(Pipeline, DirectionalLightShadesTheVertexColour) {
    states[D3DRS_LIGHTING] = TRUE;
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    light.Direction = {0, 0, 1};  // into the screen, onto normals that face the viewer
    pipeline->SetLight(0, &light);
    pipeline->LightEnable(0, TRUE);
    D3DMATERIAL9 material = {};
    material.Ambient = {1, 1, 1, 1};
    pipeline->SetMaterial(&material);
    states[D3DRS_AMBIENT] = 0xFF202020;
    // The white material ambient times the 0x20 ambient state, plus the vertex colour times the
    // 0.5 light diffuse at a cosine of 1, gives red 0x20 + 0x7F = 0x9F, green 0x20 + 0x40 = 0x60
    // and blue 0x20.
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFF8000), D3D_OK);
    // ambient 0x20 + vertex colour x 0.5
    EXPECT_TRUE(ColourNear(gl->Pixel(3, 3), 0xFF9F6020));
    // Lighting on without a light: the ambient term alone, alpha from the vertex.
    pipeline->LightEnable(0, FALSE);
    ASSERT_EQ(DrawQuad(8, 0, 16, 8, 0x80FF8000), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(11, 3), 0x80202020));
}

TEST_F(Pipeline, ProgramsAreBuiltOncePerState) {
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    // The count is taken after the first draw, so this state's program already exists. Changing
    // only the vertex colour selects the same program, so ten more draws build nothing.
    const int first = pipeline->GetProgramBuilds();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFF000000u + i), D3D_OK);
    EXPECT_EQ(pipeline->GetProgramBuilds(), first);
    states[D3DRS_LIGHTING] = TRUE;
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    // Turning lighting on needs another program, which is built once. Turning it off again reuses
    // the cached first program.
    EXPECT_EQ(pipeline->GetProgramBuilds(), first + 1);
    states[D3DRS_LIGHTING] = FALSE;
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    EXPECT_EQ(pipeline->GetProgramBuilds(), first + 1);
}

TEST_F(Pipeline, NoOverwriteLocksKeepEarlierVerticesAndIndexedDrawsUseTheBase) {
    vertex_t v[6];
    Quad(v, 0, 0, 8, 8, 0xFFFF0000);
    Upload(v, 6, D3DLOCK_DISCARD, 0);
    ASSERT_EQ(pipeline->DrawPrimitive(frame, D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    Quad(v, 8, 0, 16, 8, 0xFF00FF00);
    Upload(v, 6, D3DLOCK_NOOVERWRITE, 6);
    Direct3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(Direct3DIndexBuffer9::Create(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    void* data;
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const std::uint16_t list[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(data, list, sizeof list);
    ASSERT_EQ(indices->Unlock(), D3D_OK);
    pipeline->SetIndices(indices);
    // Base vertex 6 is added to each index, so indices 0..5 fetch vertices 6..11, the green quad.
    // Min index 0 and 6 vertices bound the index range, and start index 0 draws 2 triangles.
    ASSERT_EQ(pipeline->DrawIndexedPrimitive(frame, D3DPT_TRIANGLELIST, 6, 0, 6, 0, 2), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(3, 3), 0xFFFF0000));
    EXPECT_TRUE(ColourNear(gl->Pixel(11, 3), 0xFF00FF00));
    pipeline->SetIndices(nullptr);
    indices->Release();
    // The buffer is 65536 bytes long, so a lock starting at its end is refused.
    EXPECT_EQ(buffer->Lock(64 * 1024, 64, &data, 0), D3DERR_INVALIDCALL);  // past the end
}

TEST_F(Pipeline, CompiledShadersDrawWithTheirConstants) {
    const char source[] = R"(
float4x4 WorldViewProj;
float4 Tint;
#ifdef VERTEX_SHADER
void vs_main(float4 pos : POSITION, float4 col : COLOR, out float4 opos : POSITION, out float4 ocol : COLOR0) {
  opos = mul(pos, WorldViewProj);
  ocol = col;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col * Tint; }
#endif
)";
    const D3DXMACRO vm[] = {{"VERTEX_SHADER", "1"}, {nullptr, nullptr}};
    const D3DXMACRO pm[] = {{"PIXEL_SHADER", "1"}, {nullptr, nullptr}};
    D3DXBuffer *vcode = nullptr, *pcode = nullptr, *errors = nullptr;
    D3DXConstantTable *vtable = nullptr, *ptable = nullptr;
    ASSERT_EQ(D3DXCompileShader(source, sizeof source - 1, vm, nullptr, "vs_main", "vs_1_1", 0, &vcode, &errors, &vtable), D3D_OK);
    ASSERT_EQ(D3DXCompileShader(source, sizeof source - 1, pm, nullptr, "ps_main", "ps_2_0", 0, &pcode, &errors, &ptable), D3D_OK);
    Direct3DVertexShader9* vs = nullptr;
    Direct3DPixelShader9* ps = nullptr;
    ASSERT_EQ(Direct3DVertexShader9::Create(&static_cast<D3DXShaderCode*>(vcode)->GetCode(), &vs), D3D_OK);
    ASSERT_EQ(Direct3DPixelShader9::Create(&static_cast<D3DXShaderCode*>(pcode)->GetCode(), &ps), D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 44, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END()};
    Direct3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(Direct3DVertexDeclaration9::Create(elements, &declaration), D3D_OK);
    pipeline->SetVertexDeclaration(declaration);
    pipeline->SetVertexShader(vs);
    pipeline->SetPixelShader(ps);
    // The quad is placed 16 pixels right by the matrix alone.
    D3DMATRIX move = Identity();
    move._41 = 16;
    // wvp = move × projection in row-vector order, so each vertex is moved first and then
    // projected. The quad over pixels 0..7 lands on 16..23.
    D3DMATRIX wvp = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) wvp.m[r][c] += move.m[r][k] * projection.m[k][c];
    // The matrix goes into the pipeline's registers through the table, which transposes it as the
    // constant-table test shows.
    ASSERT_EQ(vtable->SetMatrixArray(pipeline.get(), "WorldViewProj", &wvp, 1), D3D_OK);
    const float tint[4] = {1, 0.5f, 0, 1};
    // Tint (1, 0.5, 0, 1) times white gives 0xFFFF8000. A name the table lacks returns
    // D3DERR_INVALIDCALL.
    ASSERT_EQ(ptable->SetVectorArray(pipeline.get(), "Tint", tint, 1), D3D_OK);
    EXPECT_EQ(ptable->SetVectorArray(pipeline.get(), "WorldViewProjX", tint, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0xFFFFFFFF), D3D_OK);
    // Pixel 3, 3 stays black because the matrix moved the quad. Pixels 16, 0 and 23, 7 are its
    // corners, and 24, 7 lies just past its right edge.
    EXPECT_TRUE(ColourNear(gl->Pixel(3, 3), 0xFF000000));
    EXPECT_TRUE(ColourNear(gl->Pixel(16, 0), 0xFFFF8000));
    EXPECT_TRUE(ColourNear(gl->Pixel(23, 7), 0xFFFF8000));
    EXPECT_TRUE(ColourNear(gl->Pixel(24, 7), 0xFF000000));
    // The alpha test follows a compiled pixel shader too.
    states[D3DRS_ALPHATESTENABLE] = TRUE;
    states[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
    states[D3DRS_ALPHAREF] = 0x80;
    // Alpha 0x40 times Tint's alpha of 1 stays 0x40, which fails GREATER 0x80 and leaves black.
    // Vertex alpha 0xC0 passes and shows the tinted colour.
    ASSERT_EQ(DrawQuad(0, 32, 8, 40, 0x40FFFFFF), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(19, 35), 0xFF000000));
    ASSERT_EQ(DrawQuad(0, 32, 8, 40, 0xC0FFFFFF), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(19, 35), 0xC0FF8000));
    states[D3DRS_ALPHATESTENABLE] = FALSE;
    // A compiled vertex shader with fixed-function stages.
    pipeline->SetPixelShader(nullptr);
    ASSERT_EQ(DrawQuad(0, 16, 8, 24, 0xFF0000FF), D3D_OK);
    EXPECT_TRUE(ColourNear(gl->Pixel(19, 19), 0xFF0000FF));

    pipeline->Unbind();
    for (Direct3DUnknown* o : std::initializer_list<Direct3DUnknown*>{vcode, pcode, vtable, ptable, vs, ps, declaration}) o->Release();
    if (errors) errors->Release();
    pipeline->SetStreamSource(0, buffer, 0, 64);
}

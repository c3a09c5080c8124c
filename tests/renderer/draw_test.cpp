// IRenderer::Draw read back from the back buffer (±2 per channel): vertex colours, layers and
// texture stages, blending, culling, depth, stencil, alpha test, light, compiled shaders with
// their constants, skinning, and the team colour without pixel shader 2.0.
//
// Sections:
//   colours, textures and blending
//   culling, depth and stencil
//   alpha test and light
//   texels, shaders and skinning
//   materials, stages and layer frames
#include <cmath>
#include <limits>
#include "DrawFixture.h"

namespace {

const char kMovedShader[] = R"(
float4x4 WorldViewProj;
float4 Tint;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 col : COLOR0) {
    VS_OUT o;
    o.pos = mul(pos, WorldViewProj);
    o.col = col;
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col * Tint; }
#endif
)";

const char kSkinShader[] = R"(
float4x4 WorldViewProj;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES,
               float4 col : COLOR0) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    o.col = col;
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col; }
#endif
)";

// The team colour reaches the vertices through "Color"; without pixel shader 2.0 the texture
// stages mix it in where the texture is transparent.
const char kTeamShader[] = R"(
float4x4 WorldViewProj;
float4 Color;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float2 uv : TEXCOORD0) {
    VS_OUT o;
    o.pos = mul(pos, WorldViewProj);
    o.col = Color;
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
sampler2D Diffuse : register(s0);
float4 TeamColor;
float4 ps_main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR {
    float4 t = tex2D(Diffuse, uv);
    return float4(lerp(TeamColor.rgb, t.rgb, t.a), 1);
}
#endif
)";

}  // namespace

// --- colours, textures and blending --------------------------------------------------------------
TEST_F(DrawTest, VertexColourOnly) {
    Begin();
    TestSurface surface;
    surface.AddRect(10, 10, 30, 20, 0xFF20C040);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(10, 10), 0xFF20C040));
    EXPECT_TRUE(ColourNear(Pixel(29, 19), 0xFF20C040));
    EXPECT_TRUE(ColourNear(Pixel(30, 19) & 0xFFFFFF, 0));
    EXPECT_TRUE(ColourNear(Pixel(29, 20) & 0xFFFFFF, 0));
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(Triangles(), 2);
}

TEST_F(DrawTest, TextureTimesVertexColourAndA8TakesOnlyAlpha) {
    Begin();
    TestMaterial material;
    material.AddLayer(Solid(0xFF80FF40));
    TestSurface surface;
    surface.material = &material;
    surface.AddRect(0, 0, 8, 8, 0xFFFF8000);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF808000));

    const std::uint8_t alpha = 0x80;
    TestMaterial glyphs;
    glyphs.AddLayer(MakeTexture(D3DFMT_A8, 1, 1, &alpha, 1));
    TestSurface text;
    text.material = &glyphs;
    text.AddRect(8, 0, 16, 8, 0xFF3060FF);
    Draw(text);
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0x803060FF));
}

TEST_F(DrawTest, SurfaceAlphaForcesBlendingAndOneZeroTurnsItOff) {
    Begin();
    Clear(0xFF0000FF);
    TestMaterial material;
    material.AddLayer(Solid(0xFFFFFFFF));  // blend (one, zero): no blending
    TestSurface translucent;
    translucent.material = &material;
    translucent.colour = 0xC8FFFFFF;  // alpha 200
    translucent.AddRect(0, 0, 8, 8, 0xC8FF0000);
    Draw(translucent);
    // 200/255 red over blue.
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0xC80037));
    TestSurface opaque;
    opaque.material = &material;
    opaque.AddRect(8, 0, 16, 8, 0xC8FF0000);
    Draw(opaque);
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0xC8FF0000));
    // A layer's own factors blend an opaque surface.
    TestMaterial additive;
    TestLayer& layer = additive.AddLayer(Solid(0xFFFFFFFF));
    layer.src_blend = ILayer::ONE;
    layer.dst_blend = ILayer::ONE;
    TestSurface added;
    added.material = &additive;
    added.AddRect(16, 0, 24, 8, 0xFF00FF00);
    Draw(added);
    EXPECT_TRUE(ColourNear(Pixel(20, 4) & 0xFFFFFF, 0x00FFFF));
}

TEST_F(DrawTest, LightmapPairIsOneDrawAndNoMultitextureTwo) {
    Begin();
    TestTexture* lightmap = Solid(0xFF808080);
    TestMaterial material;
    material.AddLayer(Solid(0xFFFF8040));
    TestLayer& second = material.AddLayer();
    second.type = ILayer::LIGHTMAP;
    second.src_blend = ILayer::ZERO;
    second.dst_blend = ILayer::SRCCOLOR;  // modulate
    TestSurface surface;
    surface.material = &material;
    surface.lightmap = lightmap;
    surface.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    Draw(surface);
    EXPECT_EQ(Draws(), 1);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0x804020));

    material.flags = IMaterial::NO_MULTITEXTURE;
    TestSurface apart = surface;
    apart.vertices.clear();
    apart.AddRect(8, 0, 16, 8, 0xFFFFFFFF);
    Draw(apart);
    EXPECT_EQ(Draws(), 3);
    // The light map multiplies what the first draw left, through blending.
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0x804020));
}

// --- culling, depth and stencil ------------------------------------------------------------------
TEST_F(DrawTest, CullModes) {
    Begin();
    struct Case { int cull; bool drawn; } cases[] = {
        {IMaterial::NONE, true}, {IMaterial::BACK, true}, {IMaterial::FRONT, false}};
    int x = 0;
    for (const Case& c : cases) {
        TestMaterial material;
        material.AddLayer();
        material.cull = c.cull;
        TestSurface surface;
        surface.material = &material;
        surface.AddRect(float(x), 0, float(x + 8), 8, 0xFFFFFFFF);  // clockwise on screen
        Draw(surface);
        EXPECT_EQ(Pixel(x + 4, 4) == 0xFFFFFFFF, c.drawn) << c.cull;
        x += 8;
    }
}

TEST_F(DrawTest, DepthFunctionZeroDrawsWithoutTheTest) {
    Begin();
    renderer->Clear(7, 0, 0.0f, 0);  // every depth test against 0 fails
    TestMaterial tested;
    tested.AddLayer();
    tested.depth_func = IMaterial::LESSEQUAL;
    TestSurface a;
    a.material = &tested;
    a.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    Draw(a);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0));
    TestMaterial untested;
    untested.AddLayer();
    untested.depth_func = 0;
    TestSurface b;
    b.material = &untested;
    b.AddRect(8, 0, 16, 8, 0xFFFFFFFF);
    Draw(b);
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0xFFFFFFFF));
}

// The device keeps whole-area depth and stencil clears until a draw tests depth or stencil;
// every clear must still reach the draws that read the buffer, whatever came in between.
TEST_F(DrawTest, DepthAndStencilClearsReachTheDrawsThatTestThem) {
    Begin();
    TestMaterial untested;
    untested.AddLayer();
    untested.depth_func = 0;
    TestMaterial depth;
    depth.AddLayer();
    depth.depth_func = IMaterial::LESSEQUAL;
    TestMaterial stencil;
    stencil.AddLayer();
    stencil.depth_func = 0;
    stencil.stencil_func = IMaterial::EQUAL;
    stencil.stencil_ref = 1;
    int column = 0;
    // Draws a white 8-pixel column with the material; true when it reached the back buffer.
    auto drawn = [&](const TestMaterial& material) {
        TestSurface s;
        s.material = &material;
        const float x = float(8 * column++);
        s.AddRect(x, 0, x + 8, 8, 0xFFFFFFFF);
        Draw(s);
        return Pixel(int(x) + 4, 4) == 0xFFFFFFFF;
    };
    Direct3DDevice9* device = renderer->GetDevice();

    renderer->Clear(7, 0, 0.0f, 0);  // colour, depth 0, stencil 0
    EXPECT_TRUE(drawn(untested));
    EXPECT_FALSE(drawn(depth)) << "the depth clear kept back reaches the first tested draw";
    renderer->Clear(2, 0, 0.0f, 0);
    renderer->Clear(2, 0, 1.0f, 0);  // the later clear of the same area wins
    EXPECT_TRUE(drawn(depth));

    renderer->Clear(2, 0, 1.0f, 0);
    const D3DRECT left = {0, 0, 8 * (column + 1), kSize};
    device->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);  // rectangles: cleared at once
    EXPECT_FALSE(drawn(depth));
    EXPECT_TRUE(drawn(depth)) << "outside the rectangle the whole-area clear holds";

    renderer->Clear(1, 0, 1.0f, 1);  // stencil 1 everywhere, kept back
    EXPECT_TRUE(drawn(untested));
    EXPECT_TRUE(drawn(stencil));
    renderer->Clear(1, 0, 1.0f, 0);
    EXPECT_FALSE(drawn(stencil));

    // A new frame clears again (depth 0 here) after a frame whose draws attached the buffer.
    renderer->EndFrame();
    renderer->BeginFrame();
    renderer->Clear(2, 0, 0.0f, 0);
    EXPECT_TRUE(drawn(untested));
    EXPECT_FALSE(drawn(depth));
}

TEST_F(DrawTest, StencilMasksTheSecondSurface) {
    Begin();
    TestMaterial mask;
    mask.AddLayer();
    mask.colour_write = false;
    mask.stencil_func = IMaterial::ALWAYS;
    mask.stencil_ref = 1;
    mask.stencil_pass = IMaterial::REPLACE;
    TestSurface a;
    a.material = &mask;
    a.AddRect(0, 0, 8, 16, 0xFFFF0000);
    Draw(a);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0));  // no colour written

    TestMaterial masked;
    masked.AddLayer();
    masked.stencil_func = IMaterial::EQUAL;
    masked.stencil_ref = 1;
    TestSurface b;
    b.material = &masked;
    b.AddRect(0, 0, 16, 16, 0xFF00FF00);
    Draw(b);
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF00FF00));
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0));

    // Two-sided: back faces (counter-clockwise) follow the back function.
    TestMaterial two;
    two.AddLayer();
    two.cull = IMaterial::NONE;
    two.stencil_func = IMaterial::NOTEQUAL;
    two.stencil_ref = 1;
    two.back_stencil_func = IMaterial::EQUAL;
    TestSurface c;
    c.material = &two;
    c.AddRect(0, 16, 16, 32, 0xFF0000FF);
    Draw(c);  // stencil 0 there: the front faces pass NOTEQUAL
    EXPECT_TRUE(ColourNear(Pixel(4, 20), 0xFF0000FF));
    TestSurface d;
    d.material = &two;
    d.AddRect(0, 0, 16, 16, 0xFFFFFF00);
    for (size_t i = 0; i < d.vertices.size(); i += 3) std::swap(d.vertices[i + 1], d.vertices[i + 2]);
    Draw(d);  // wound the other way: EQUAL 1 passes only where the mask was written
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFFFFFF00));
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0));
}

// --- alpha test and light ------------------------------------------------------------------------
TEST_F(DrawTest, AlphaTestUsesTheScaledReference) {
    Begin();
    TestMaterial material;
    material.AddLayer();
    material.alpha_func = IMaterial::GREATER;
    material.alpha_ref = 100;
    struct Case { float scale; uint32 alpha; bool drawn; } cases[] = {
        {1.0f, 110, true}, {1.5f, 140, false}, {1.5f, 160, true}, {3.0f, 254, false}, {0.0f, 1, true}};
    int x = 0;
    for (const Case& c : cases) {
        TestSurface surface;
        surface.material = &material;
        surface.alpha_scale = c.scale;
        surface.AddRect(float(x), 0, float(x + 8), 8, (c.alpha << 24) | 0xFFFFFF);
        Draw(surface);
        EXPECT_EQ((Pixel(x + 4, 4) & 0xFFFFFF) == 0xFFFFFF, c.drawn) << c.scale << " " << c.alpha;
        x += 8;
    }
}

TEST_F(DrawTest, DirectionalLightWithModulate2x) {
    Begin();
    light_t light = {};
    light.type = 3;
    light.diffuse = 0xFF404040;
    light.ambient = 0xFF000000;
    light.direction = {0, 0, 1};
    light.enabled = true;
    TestMaterial material;
    material.AddLayer(Solid(0xFFFFFFFF));
    TestSurface surface;
    surface.material = &material;
    surface.light = reinterpret_cast<const math::Light*>(&light);
    surface.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    Draw(surface);
    // 0x40 of light, doubled by the stage.
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0x808080));
    // The surface colour tints the light; a disabled light leaves the vertex colour alone.
    surface.colour = 0xFFFF0000;
    surface.vertices.clear();
    surface.AddRect(8, 0, 16, 8, 0xFFFFFFFF);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0x800000));
    light.enabled = false;
    surface.vertices.clear();
    surface.AddRect(16, 0, 24, 8, 0xFF00FF00);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(20, 4) & 0xFFFFFF, 0x00FF00));
}

// --- texels, shaders and skinning ----------------------------------------------------------------
TEST_F(DrawTest, PointFilteredTexelsLandOnePerPixel) {
    Begin();
    std::uint32_t texels[32 * 32];
    for (int i = 0; i < 32 * 32; ++i) texels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    TestMaterial material;
    TestLayer& layer = material.AddLayer(MakeTexture(D3DFMT_A8R8G8B8, 32, 32, texels, sizeof texels));
    layer.mag_filter = layer.min_filter = ILayer::POINT;
    TestSurface surface;
    surface.material = &material;
    surface.AddRect(40, 50, 72, 82, 0xFFFFFFFF);
    Draw(surface);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_TRUE(ColourNear(Pixel(40 + x, 50 + y), texels[y * 32 + x], 0)) << x << "," << y;
}

TEST_F(DrawTest, ShaderQuadMovedByWorldViewProj) {
    Begin();
    TestShader* shader = MakeShader(kMovedShader);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(shader->pixel_shader, nullptr);
    TestMaterial material;
    material.shader = shader;
    material.AddLayer(Solid(0xFFFFFFFF));
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 32, 16, 0, 1};
    const float tint[4] = {1, 0.5f, 0.25f, 1};
    TestSurface surface;
    surface.material = &material;
    surface.world = world;
    surface.AddConstant(shader_constant_t::VectorArray, "Tint", tint, 1);
    surface.AddConstant(shader_constant_t::FloatArray, "NotInTheShader", tint, 4);
    surface.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0));
    EXPECT_TRUE(ColourNear(Pixel(32, 16), 0xFFFF8040));
    EXPECT_TRUE(ColourNear(Pixel(39, 23), 0xFFFF8040));
    EXPECT_TRUE(ColourNear(Pixel(40, 23) & 0xFFFFFF, 0));
}

TEST_F(DrawTest, TwoBoneSkinLandsWhereTheCpuPutsIt) {
    Begin();
    TestShader* shader = MakeShader(kSkinShader);
    ASSERT_NE(shader, nullptr);
    TestMaterial material;
    material.AddLayer();
    material.shader = shader;
    // Bone 0 moves 40 right, bone 1 moves 20 down and scales by 2.
    const float palette[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 40, 0, 0, 1,
                               2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 20, 0, 1};
    TestSurface surface;
    surface.material = &material;
    surface.AddConstant(shader_constant_t::MatrixArray, "MatrixPalette", palette, 2);
    surface.AddRect(10, 10, 20, 20, 0xFFFFFFFF);
    float expected[6][2];
    for (size_t i = 0; i < surface.vertices.size(); ++i) {
        vertex_t& v = surface.vertices[i];
        v.weights = {0.25f, 0.75f, 0, 0};
        v.bones[0] = 0;
        v.bones[1] = 1;
        v.bones[2] = 7;  // weight 0: never read
        // The CPU reference: p x M0 x w0 + p x M1 x w1.
        const float x = v.position.x, y = v.position.y;
        expected[i][0] = 0.25f * (x + 40) + 0.75f * (2 * x);
        expected[i][1] = 0.25f * y + 0.75f * (2 * y + 20);
    }
    Draw(surface);
    // The skinned rectangle's corners (pixel edges at the half-pixel positions).
    const int left = int(std::ceil(expected[0][0])), top = int(std::ceil(expected[0][1]));
    const int right = int(std::ceil(expected[2][0])), bottom = int(std::ceil(expected[2][1]));
    ASSERT_EQ(left, 27);
    ASSERT_EQ(top, 32);
    ASSERT_EQ(right, 45);
    ASSERT_EQ(bottom, 50);
    EXPECT_EQ(Pixel(left, top), 0xFFFFFFFF);
    EXPECT_EQ(Pixel(right - 1, bottom - 1), 0xFFFFFFFF);
    EXPECT_NE(Pixel(left - 1, top) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(Pixel(right, bottom - 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(Pixel(left, bottom) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(DrawTest, TeamColourWithoutPixelShader20) {
    Begin("nops20");
    ASSERT_FALSE(renderer->HasPixelShader20());
    TestShader* shader = MakeShader(kTeamShader);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->pixel_shader, nullptr);
    // Left texel transparent black, right texel opaque white.
    const std::uint32_t texels[2] = {0x00000000, 0xFFFFFFFF};
    TestMaterial material;
    material.shader = shader;
    TestLayer& layer = material.AddLayer(MakeTexture(D3DFMT_A8R8G8B8, 2, 1, texels, sizeof texels));
    layer.mag_filter = layer.min_filter = ILayer::POINT;
    const float team[4] = {0, 0.5f, 1, 1};
    TestSurface surface;
    surface.material = &material;
    surface.AddConstant(shader_constant_t::VectorArray, "TeamColor", team, 1);
    surface.AddRect(0, 0, 16, 8, 0xFFFFFFFF);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0x0080FF));   // the team colour shows through
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0xFFFFFF));  // the texture covers it

    // An overlay colour wins over the team colour and replaces the texture.
    const float overlay[4] = {1, 0, 0, 1};
    surface.constants.clear();
    surface.AddConstant(shader_constant_t::VectorArray, "OverlayColor", overlay, 1);
    surface.AddConstant(shader_constant_t::VectorArray, "TeamColor", team, 1);
    surface.vertices.clear();
    surface.AddRect(0, 8, 16, 16, 0xFFFFFFFF);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(4, 12) & 0xFFFFFF, 0xFF0000));
    EXPECT_TRUE(ColourNear(Pixel(12, 12) & 0xFFFFFF, 0xFF0000));
}

TEST_F(DrawTest, ABrokenShaderDrawsWithFixedFunction) {
    Begin();
    auto shader = std::make_unique<TestShader>();
    const std::string broken = "this is not HLSL";
    EXPECT_FALSE(renderer->CreateVertexShader(shader.get(), broken.data(), int(broken.size())));
    TestMaterial material;
    material.AddLayer();
    material.shader = shader.get();
    TestSurface surface;
    surface.material = &material;
    surface.AddRect(0, 0, 8, 8, 0xFF00FF00);
    Draw(surface);
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF00FF00));
}

// --- materials, stages and layer frames ----------------------------------------------------------
// Lit drawing keeps Direct3D 9's defaults: the diffuse reflectance is the vertex colour (not
// the material), the ambient term is the ambient state times the material's ambient (the
// surface colour), and the light's specular adds nothing.
TEST_F(DrawTest, LitDiffuseFromTheVertexColourAmbientFromTheMaterialNoSpecular) {
    Begin();
    light_t light = {};
    light.type = 3;
    light.diffuse = 0xFF404040;
    light.specular = 0xFFFFFFFF;
    light.ambient = 0xFF202020;
    light.direction = {0, 0, 1};
    light.enabled = true;
    TestMaterial material;
    material.AddLayer(Solid(0xFFFFFFFF));
    struct Case { uint32 surface, vertex, expected; } cases[] = {
        // (0x20 ambient + 0x40 x vertex) doubled by the stage
        {0xFFFFFFFF, 0xFF00FF00, 0x40C040},
        // the surface colour tints both the light and the ambient term
        {0xFFFF0000, 0xFFFFFFFF, 0xC00000},
        // black vertices keep only the ambient term
        {0xFFFFFFFF, 0xFF000000, 0x404040},
    };
    int x = 0;
    for (const Case& c : cases) {
        TestSurface surface;
        surface.material = &material;
        surface.colour = c.surface;
        surface.light = reinterpret_cast<const math::Light*>(&light);
        surface.AddRect(float(x), 0, float(x + 8), 8, c.vertex);
        Draw(surface);
        EXPECT_TRUE(ColourNear(Pixel(x + 4, 4) & 0xFFFFFF, c.expected)) << std::hex << c.surface << " " << c.vertex;
        x += 8;
    }
}

// In a layer pair each stage samples its own coordinate set: stage 0 the first, the light map
// of stage 1 the second.
TEST_F(DrawTest, APairReadsEachStagesOwnTextureCoordinates) {
    Begin();
    const std::uint32_t base[2] = {0xFFFFFFFF, 0xFF808080};  // white | grey
    const std::uint32_t map[2] = {0xFF0000FF, 0xFFFF0000};   // blue | red
    TestMaterial material;
    TestLayer& first = material.AddLayer(MakeTexture(D3DFMT_A8R8G8B8, 2, 1, base, sizeof base));
    first.mag_filter = first.min_filter = ILayer::POINT;
    TestLayer& second = material.AddLayer();
    second.type = ILayer::LIGHTMAP;
    second.src_blend = ILayer::ZERO;
    second.dst_blend = ILayer::SRCCOLOR;
    second.mag_filter = second.min_filter = ILayer::POINT;
    TestSurface surface;
    surface.material = &material;
    surface.lightmap = MakeTexture(D3DFMT_A8R8G8B8, 2, 1, map, sizeof map);
    surface.AddRect(0, 0, 16, 8, 0xFFFFFFFF);
    for (vertex_t& v : surface.vertices) v.uv1 = {0.75f, 0.5f};  // the red texel everywhere
    Draw(surface);
    EXPECT_EQ(Draws(), 1);
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0xFF0000));   // white x red
    EXPECT_TRUE(ColourNear(Pixel(12, 4) & 0xFFFFFF, 0x800000));  // grey x red
}

namespace {

// A layer whose frame is taken modulo its texture count into 0 .. count - 1, as the engine's
// layers take it, so a negative frame shows the frame it stands for.
struct FoldingLayer : TestLayer {
    ITexture* GetTexture(int frame) const override {
        const int count = int(textures.size());
        if (count == 0) return nullptr;
        const int index = frame % count;
        return textures[size_t(index < 0 ? index + count : index)];
    }
};

}  // namespace

// The frame a layer shows is floor(speed x time) modulo its frames; a speed or time from a
// hostile material or script (not a number, infinite, or past the range of int) still picks
// one of the layer's own frames: the first when the product is not finite, else the frame
// the whole number stands for.
TEST_F(DrawTest, AnyAnimationSpeedAndTimePickAFrameOfTheLayer) {
    Begin();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    TestMaterial material;
    auto layer = std::make_unique<FoldingLayer>();
    for (std::uint32_t colour : colours) layer->textures.push_back(Solid(colour));
    FoldingLayer& frames = *layer;
    material.layers.push_back(std::move(layer));
    const struct {
        float fps, time;
        int frame;
    } cases[] = {
        {4.0f, 0.5f, 2},            // floor(2.0)
        {-1.0f, 0.5f, 2},           // floor(-0.5) = -1: the last frame
        {nan, 1.0f, 0},             // ANIMSPEED="nan"
        {inf, 1.0f, 0},             // ANIMSPEED="inf"
        {-inf, 1.0f, 0},
        {1.0f, inf, 0},
        {0.0f, inf, 0},             // 0 x inf is not a number
        {1e30f, 1.0f, 0},           // 1000000015047466219876688855040 is a multiple of 3
        {-1e30f, 1.0f, 0},          // ANIMSPEED="-1e30"
        {3000000512.0f, 1.0f, 2},   // past INT_MAX: 3000000512 mod 3
        {-3000000256.0f, 1.0f, 2},  // past INT_MIN: -3000000256 mod 3, folded
    };
    int x = 0;
    for (const auto& c : cases) {
        frames.fps = c.fps;
        TestSurface surface;
        surface.material = &material;
        surface.time = c.time;
        surface.AddRect(float(x), 0, float(x + 8), 8, 0xFFFFFFFF);
        Draw(surface);
        EXPECT_TRUE(ColourNear(Pixel(x + 4, 4), colours[c.frame])) << c.fps << " x " << c.time;
        x += 8;
    }
}

// The alpha reference is scaled by the surface's alpha scale; a scale that gives no number
// leaves the material's reference as it is.
TEST_F(DrawTest, AnAlphaScaleThatIsNotANumberKeepsTheMaterialsReference) {
    Begin();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TestMaterial hundred;
    hundred.AddLayer();
    hundred.alpha_func = IMaterial::GREATER;
    hundred.alpha_ref = 100;
    TestMaterial zero;
    zero.AddLayer();
    zero.alpha_func = IMaterial::GREATER;
    zero.alpha_ref = 0;
    const struct {
        const TestMaterial* material;
        float scale;
        uint32 alpha;
        bool drawn;
    } cases[] = {
        {&hundred, nan, 50, false}, {&hundred, nan, 110, true},
        {&hundred, -nan, 90, false},
        {&zero, inf, 1, true},       // 0 x inf: the reference stays 0
        {&hundred, inf, 254, false}, // a real infinity still saturates at 255
        {&hundred, -inf, 1, true},
    };
    int x = 0;
    for (const auto& c : cases) {
        TestSurface surface;
        surface.material = c.material;
        surface.alpha_scale = c.scale;
        surface.AddRect(float(x), 0, float(x + 8), 8, (c.alpha << 24) | 0xFFFFFF);
        Draw(surface);
        EXPECT_EQ((Pixel(x + 4, 4) & 0xFFFFFF) == 0xFFFFFF, c.drawn) << c.scale << " " << c.alpha;
        x += 8;
    }
}

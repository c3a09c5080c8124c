// A gallery of what Draw does, in one picture a person can look at: eight cells of 128 x 128
// pixels, saved by the renderer's own screenshot as screenshots/d3d9_NNN.bmp in the current
// folder (the name is printed).
//   row 1: vertex colours | texture x vertex colour | A8 glyph over stripes | alpha 200 surface
//   row 2: light-map pair | directional light       | HLSL tint, moved     | two-bone skin
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>
#include "draw/DrawObjects.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

namespace {

// Side of one cell in pixels; the window is four cells by two (512 x 256), and cell (column, row)
// starts at (column * 128, row * 128).
constexpr int kCell = 128;

// One source serves both stages, and the VERTEX_SHADER and PIXEL_SHADER guards pick the entry
// point each compile sees. The pixel stage splits the distance from the texture centre into bands
// 1/6 wide and scales the inner half of each band by 0.6. For example, at distance 0.1 the
// fraction is 0.6, so that pixel keeps full colour.
const char kShader[] = R"(
float4x4 WorldViewProj;
float4 Tint;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES,
               float4 col : COLOR0, float2 uv : TEXCOORD0) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    o.col = col;
    o.uv = uv;
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR {
    float ring = frac(length(uv - 0.5) * 6);
    return col * Tint * (ring > 0.5 ? 1 : 0.6);
}
#endif
)";

// Owns every texture the gallery makes so they can all be released before the renderer is deleted;
// the raw pointers handed out stay valid as the vector grows, because each texture lives in its
// own unique_ptr.
struct Gallery {
    Renderer* renderer;
    std::vector<std::unique_ptr<TestTexture>> textures;

    // Makes a single-mip texture and copies bytes in one block to the start of its locked texels;
    // if the lock yields null the texture is kept unfilled. bytes must hold the whole image for
    // the format, e.g. 64 * 64 bytes for A8.
    TestTexture* Texture(int format, int w, int h, const std::vector<std::uint8_t>& bytes) {
        auto t = std::make_unique<TestTexture>();
        t->width = w;
        t->height = h;
        t->miplevels = 1;
        t->format = format;
        renderer->CreateTexture(t.get());
        if (void* texels = renderer->LockTexture(t.get())) {
            std::memcpy(texels, bytes.data(), bytes.size());
            renderer->UnlockTexture(t.get());
        }
        textures.push_back(std::move(t));
        return textures.back().get();
    }
    // Fills the image row by row with four bytes per texel in host byte order; texel (3, 2) of an
    // 8 x 8 pattern lands at byte (2 * 8 + 3) * 4 = 76.
    TestTexture* Pattern(int w, int h, std::uint32_t (*texel)(int, int)) {
        std::vector<std::uint8_t> bytes(size_t(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) std::memcpy(&bytes[size_t((y * w + x) * 4)], &(const std::uint32_t&)texel(x, y), 4);
        return Texture(D3DFMT_A8R8G8B8, w, h, bytes);
    }
};

// A cell's square, inset by 16 pixels.
void Cell(TestSurface& s, int column, int row, uint32 colour, int inset = 16) {
    // With inset 16, cell (1, 0) spans (144, 16) to (240, 112), a 96 x 96 square.
    const float x = float(column * kCell + inset), y = float(row * kCell + inset);
    s.AddRect(x, y, x + kCell - 2 * inset, y + kCell - 2 * inset, colour);
}

}  // namespace

int main() {
    // The 0 keeps any driver already chosen in the environment; otherwise the offscreen driver
    // lets this run without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    VideoWindow window("gallery", {4 * kCell, 2 * kCell}, false, false, false);
    Renderer* renderer = static_cast<Renderer*>(CreateRenderer(nullptr));
    if (!renderer->Init(&window)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    Gallery g{renderer, {}};
    // Turns pixels into clip space with the translation in the last row: x' = x / 256 - 1 and y' =
    // 1 - y / 128, so (0, 0) maps to (-1, 1) and (512, 256) to (1, -1), with y growing downward.
    const float projection[16] = {2.0f / (4 * kCell), 0, 0, 0, 0, -2.0f / (2 * kCell), 0, 0,
                                  0, 0, 1, 0, -1, 1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    renderer->SetTransform(0, projection);
    renderer->SetTransform(1, identity);
    renderer->GetInfo()->clear_colour = 0xFF202830;
    renderer->BeginFrame();

    TestMaterial flat;
    flat.AddLayer();

    // 1: vertex colours.
    TestSurface colours;
    colours.material = &flat;
    Cell(colours, 0, 0, 0xFFFFFFFF);
    // Colours for the two triangles' six vertices; shared corners (indices 0 and 5, 2 and 3) match
    // so the diagonal shows no seam. The loop relies on AddRect having made these six vertices.
    const uint32 corners[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFFFF00, 0xFFFF0000};
    for (int i = 0; i < 6; ++i) colours.vertices[size_t(i)].colour = corners[i];
    renderer->Draw(&colours);

    // 2: a checkerboard texture times the vertex colour, point filtered.
    TestMaterial checked;
    TestLayer& board = checked.AddLayer(g.Pattern(8, 8, [](int x, int y) -> std::uint32_t {
        return ((x + y) & 1) ? 0xFFFFFFFF : 0xFF404040;
    }));
    // Point filtering keeps each texel a hard square, 12 pixels wide on the 96-pixel quad.
    board.mag_filter = board.min_filter = ILayer::POINT;
    TestSurface textured;
    textured.material = &checked;
    Cell(textured, 1, 0, 0xFFFFC080);
    renderer->Draw(&textured);

    // 3: stripes, then an A8 disc in the vertex colour over them.
    TestSurface stripes;
    stripes.material = &flat;
    for (int i = 0; i < 6; ++i) {
        const float x = float(2 * kCell + 8 + i * 19);
        stripes.AddRect(x, 8, x + 10, kCell - 8, 0xFF5080A0);
    }
    renderer->Draw(&stripes);
    std::vector<std::uint8_t> disc(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float d = std::hypot(x - 31.5f, y - 31.5f);
            // Alpha is full inside radius 28 and falls by 85 per pixel to zero at 31; d = 29.5
            // gives 127.
            disc[size_t(y * 64 + x)] = std::uint8_t(d < 28 ? 255 : d < 31 ? (31 - d) * 85 : 0);
        }
    TestMaterial glyph;
    // An A8 texture carries only alpha, so with source-alpha blending the disc takes the vertex
    // colour and mixes over the stripes.
    TestLayer& a8 = glyph.AddLayer(g.Texture(D3DFMT_A8, 64, 64, disc));
    a8.src_blend = ILayer::SRCALPHA;
    a8.dst_blend = ILayer::INVSRCALPHA;
    TestSurface text;
    text.material = &glyph;
    Cell(text, 2, 0, 0xFFFFE040);
    renderer->Draw(&text);

    // 4: stripes, then a surface of alpha 200 whose layer says no blending.
    TestSurface stripes2 = stripes;
    for (vertex_t& v : stripes2.vertices) v.position.x += kCell;
    renderer->Draw(&stripes2);
    TestMaterial opaque;
    opaque.AddLayer(g.Pattern(1, 1, [](int, int) -> std::uint32_t { return 0xFFFFFFFF; }));
    TestSurface translucent;
    translucent.material = &opaque;
    translucent.colour = 0xC8FFFFFF;
    Cell(translucent, 3, 0, 0xC8E04040);
    renderer->Draw(&translucent);

    // 5: a texture and a light map in one draw.
    TestMaterial lit_map;
    lit_map.AddLayer(g.Pattern(8, 8, [](int x, int y) -> std::uint32_t {
        return ((x / 2 + y / 2) & 1) ? 0xFFE0C090 : 0xFF906040;
    }));
    TestLayer& map = lit_map.AddLayer();
    map.type = ILayer::LIGHTMAP;
    // ZERO and SRCCOLOR make the result the colour already drawn times the light-map texel, so
    // this layer only darkens the first.
    map.src_blend = ILayer::ZERO;
    map.dst_blend = ILayer::SRCCOLOR;
    TestSurface paired;
    paired.material = &lit_map;
    paired.lightmap = g.Pattern(16, 16, [](int x, int y) -> std::uint32_t {
        // Brightness falls 16 per texel from (4, 4), held at 40: (12, 4) is 8 away and gives 127;
        // (15, 15) gives 7, raised to 40.
        const int v = 255 - int(std::hypot(x - 4.0, y - 4.0) * 16);
        const std::uint32_t l = std::uint32_t(v < 40 ? 40 : v);
        return 0xFF000000u | (l << 16) | (l << 8) | l;
    });
    Cell(paired, 0, 1, 0xFFFFFFFF);
    renderer->Draw(&paired);

    // 6: a directional light over normals that turn across the quad.
    light_t light = {};
    light.type = 3;
    light.diffuse = 0xFF8090A0;
    light.ambient = 0xFF181818;
    light.direction = {0.6f, 0.0f, 0.8f};
    light.enabled = true;
    TestSurface shaded;
    shaded.material = &opaque;
    shaded.light = reinterpret_cast<const math::Light*>(&light);
    Cell(shaded, 1, 1, 0xFFFFFFFF);
    for (vertex_t& v : shaded.vertices) {
        const float t = (v.position.x - (kCell + 16)) / (kCell - 32);  // 0 at the left, 1 right
        // A unit normal leaning from -z by (t - 0.5) * 2.4 radians, -1.2 at the left edge to 1.2
        // at the right, so the light's angle changes across the cell.
        v.normal = {std::sin((t - 0.5f) * 2.4f), 0, -std::cos((t - 0.5f) * 2.4f)};
    }
    renderer->Draw(&shaded);

    // 7 and 8: one HLSL shader; the first quad moved into its cell by WorldViewProj, the
    // second bent by two bones.
    TestShader shader;
    const std::string source = kShader;
    renderer->CreateVertexShader(&shader, source.data(), int(source.size()));
    renderer->CreatePixelShader(&shader, source.data(), int(source.size()));
    TestMaterial shaded_material;
    shaded_material.shader = &shader;
    shaded_material.AddLayer();
    const float tint[4] = {0.4f, 0.9f, 1.0f, 1.0f};
    // Two bone matrices with translation in the last row: bone 0 is the identity, and bone 1
    // scales y by 0.6 and adds 50.
    const float palette[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                               1, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 1, 0, 0, 50, 0, 1};
    // Translates by (256, 128), so the quad built in cell (0, 0) below lands in cell (2, 1).
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2 * kCell, kCell, 0, 1};
    TestSurface hlsl;
    hlsl.material = &shaded_material;
    hlsl.world = moved;
    hlsl.AddConstant(shader_constant_t::VectorArray, "Tint", tint, 1);
    hlsl.AddConstant(shader_constant_t::MatrixArray, "MatrixPalette", palette, 2);
    Cell(hlsl, 0, 0, 0xFFFFFFFF);
    for (vertex_t& v : hlsl.vertices) {
        v.weights = {1, 0, 0, 0};
        v.bones[0] = 0;
    }
    renderer->Draw(&hlsl);
    TestSurface skin;
    skin.material = &shaded_material;
    skin.AddConstant(shader_constant_t::VectorArray, "Tint", tint, 1);
    skin.AddConstant(shader_constant_t::MatrixArray, "MatrixPalette", palette, 2);
    Cell(skin, 3, 1, 0xFFFFA060);
    for (vertex_t& v : skin.vertices) {
        const float t = (v.position.x - (3 * kCell + 16)) / (kCell - 32);
        // The right edge follows bone 1 alone: its top y = 144 becomes 144 * 0.6 + 50 = 136.4 and
        // its bottom 240 becomes 194, bending the square.
        v.weights = {1 - t, t, 0, 0};
        v.bones[0] = 0;
        v.bones[1] = 1;
    }
    renderer->Draw(&skin);

    renderer->EndFrame();
    renderer->Screenshot();
    std::string saved;
    // Counting down from 999 makes the highest-numbered existing screenshot the one reported.
    for (int n = 999; n >= 1 && saved.empty(); --n) {
        char name[64];
        std::snprintf(name, sizeof name, "screenshots/d3d9_%03d.bmp", n);
        if (std::filesystem::exists(name)) saved = name;
    }
    std::printf("%s\n", saved.empty() ? "no screenshot" : (std::filesystem::current_path() / saved).c_str());
    renderer->ReleaseShader(&shader);
    for (auto& t : g.textures) renderer->ReleaseTexture(t.get());
    delete renderer;
    return saved.empty() ? 1 : 0;
}

// A gallery of what Draw does, in one picture a person can look at: eight cells of 128 x 128
// pixels, saved by the renderer's own screenshot as screenshots/d3d9_001.bmp in the current
// folder (the name is printed).
//   row 1: vertex colours | texture x vertex colour | A8 glyph over stripes | alpha 200 surface
//   row 2: light-map pair | directional light       | HLSL tint, moved     | two-bone skin
// As a test it empties the screenshot folder first, so the picture it reads is this run's, and
// checks a few pixels of every cell against the colours the cell is made of: a gallery drawn
// wrong, not drawn, or not saved fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "DrawObjects.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

namespace {

constexpr int kCell = 128;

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

struct Gallery {
    Renderer* renderer;
    std::vector<std::unique_ptr<TestTexture>> textures;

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
    TestTexture* Pattern(int w, int h, std::uint32_t (*texel)(int, int)) {
        std::vector<std::uint8_t> bytes(size_t(w * h * 4));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) std::memcpy(&bytes[size_t((y * w + x) * 4)], &(const std::uint32_t&)texel(x, y), 4);
        return Texture(D3DFMT_A8R8G8B8, w, h, bytes);
    }
};

// The textures' texels, as functions so the checks can sample what was uploaded.
std::uint32_t Checker(int x, int y) { return ((x + y) & 1) ? 0xFFFFFFFF : 0xFF404040; }
std::uint32_t Blocks(int x, int y) { return ((x / 2 + y / 2) & 1) ? 0xFFE0C090 : 0xFF906040; }
std::uint32_t LightMap(int x, int y) {
    const int v = 255 - int(std::hypot(x - 4.0, y - 4.0) * 16);
    const std::uint32_t l = std::uint32_t(v < 40 ? 40 : v);
    return 0xFF000000u | (l << 16) | (l << 8) | l;
}
std::uint32_t White(int, int) { return 0xFFFFFFFF; }

// A cell's square, inset by 16 pixels.
void Cell(TestSurface& s, int column, int row, uint32 colour, int inset = 16) {
    const float x = float(column * kCell + inset), y = float(row * kCell + inset);
    s.AddRect(x, y, x + kCell - 2 * inset, y + kCell - 2 * inset, colour);
}

// The saved picture: an uncompressed BMP of 24 or 32 bits, rows bottom first or top first.
struct Picture {
    std::vector<unsigned char> bytes;
    int width = 0, height = 0, bits = 0, offset = 0;
    bool top_first = false;

    explicit Picture(const char* name) {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
            return;
        auto u32 = [&](size_t at) {
            return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                   std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
        };
        offset = int(u32(10));
        const int w = int(u32(18)), h = int(u32(22));
        bits = bytes[28] | bytes[29] << 8;
        const int stride = (w * (bits / 8) + 3) & ~3;
        if ((bits != 24 && bits != 32) || u32(30) != 0 || w <= 0 || h == 0 ||
            size_t(offset) + size_t(stride) * size_t(std::abs(h)) > bytes.size())
            return;
        width = w;
        height = std::abs(h);
        top_first = h < 0;
    }
    // 0xRRGGBB at (x, y), y from the top.
    std::uint32_t At(int x, int y) const {
        const int stride = (width * (bits / 8) + 3) & ~3;
        const int row = top_first ? y : height - 1 - y;
        const unsigned char* p = &bytes[size_t(offset + row * stride + x * (bits / 8))];
        return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
};

struct Rgb {
    double r, g, b;
};
Rgb Of(std::uint32_t c) { return {double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255)}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r / 255, a.g * b.g / 255, a.b * b.b / 255}; }
Rgb Clamped(Rgb a) {
    auto c = [](double v) { return v < 0 ? 0.0 : v > 255 ? 255.0 : v; };
    return {c(a.r), c(a.g), c(a.b)};
}

// A texture of w x h texels read with bilinear filtering at (u, v), wrapping.
Rgb Bilinear(std::uint32_t (*texel)(int, int), int w, int h, double u, double v) {
    const double x = u * w - 0.5, y = v * h - 0.5;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    auto at = [&](int tx, int ty) { return Of(texel(((tx % w) + w) % w, ((ty % h) + h) % h)); };
    return at(x0, y0) * ((1 - fx) * (1 - fy)) + at(x0 + 1, y0) * (fx * (1 - fy)) +
           at(x0, y0 + 1) * ((1 - fx) * fy) + at(x0 + 1, y0 + 1) * (fx * fy);
}

// Where pixel (x, y) falls on the square of cell (column, row), 0..1 across and down: its
// corners lie half a pixel up and left of the pixel grid, as Direct3D places them.
double Across(int x, int column) { return (x + 0.5 - (column * kCell + 15.5)) / (kCell - 32); }
double Down(int y, int row) { return (y + 0.5 - (row * kCell + 15.5)) / (kCell - 32); }

// The gallery's pixels against the colours each cell is made of; the number of wrong ones.
int CheckCells(const Picture& picture, int& checks) {
    int wrong = 0;
    auto expect = [&](const char* what, int x, int y, Rgb want, double tolerance = 4) {
        ++checks;
        const Rgb got = Of(picture.At(x, y));
        want = Clamped(want);
        if (std::fabs(got.r - want.r) > tolerance || std::fabs(got.g - want.g) > tolerance ||
            std::fabs(got.b - want.b) > tolerance) {
            std::fprintf(stderr, "%s at %d,%d: got %02X%02X%02X, expected %02X%02X%02X\n", what,
                         x, y, int(got.r), int(got.g), int(got.b), int(want.r + 0.5),
                         int(want.g + 0.5), int(want.b + 0.5));
            ++wrong;
        }
    };
    const Rgb background = Of(0x202830), stripe = Of(0x5080A0);
    expect("the clear colour between cells", 8, 8, background);
    expect("the clear colour between cells", 250, 250, background);

    // 1: the triangles (top left, top right, bottom right) and (bottom right, bottom left, top
    // left) mix their corners' colours.
    const Rgb red = Of(0xFF0000), green = Of(0x00FF00), blue = Of(0x0000FF), yellow = Of(0xFFFF00);
    for (const auto& p : {std::pair<int, int>{18, 18}, {109, 18}, {109, 109}, {18, 109}, {64, 64},
                          {90, 40}, {40, 90}}) {
        const double u = Across(p.first, 0), v = Down(p.second, 0);
        const Rgb want = u >= v ? red * (1 - u) + green * (u - v) + blue * v
                                : red * (1 - v) + yellow * (v - u) + blue * u;
        expect("vertex colours", p.first, p.second, want);
    }

    // 2: point-sampled checks of 12 pixels times the vertex colour.
    const Rgb peach = Of(0xFFC080);
    for (const auto& p : {std::pair<int, int>{150, 22}, {162, 22}, {150, 34}, {234, 106}}) {
        const int tx = int(Across(p.first, 1) * 8), ty = int(Down(p.second, 0) * 8);
        expect("checks x vertex colour", p.first, p.second, Of(Checker(tx, ty)) * peach);
    }

    // 3: the disc in the vertex colour, the stripes, and the clear colour between them.
    expect("the A8 disc", 320, 64, Of(0xFFE040));
    expect("the A8 disc", 300, 64, Of(0xFFE040));
    expect("a stripe outside the disc", 266, 64, stripe);
    expect("between the stripes", 280, 30, background);

    // 4: alpha 200 blends although the layer asks for none: over a stripe and over the clear
    // colour.
    const double a = 200.0 / 255;
    expect("alpha 200 over a stripe", 420, 20, Of(0xE04040) * a + stripe * (1 - a));
    expect("alpha 200 over the clear colour", 405, 64, Of(0xE04040) * a + background * (1 - a));

    // 5: the blocks times the light map, at the blocks' centres where the texture is flat.
    for (const auto& p : {std::pair<int, int>{28, 156}, {52, 156}, {28, 180}, {100, 228}}) {
        const double u = Across(p.first, 0), v = Down(p.second, 1);
        expect("blocks x light map", p.first, p.second,
               Bilinear(Blocks, 8, 8, u, v) * Bilinear(LightMap, 16, 16, u, v));
    }

    // 6: the light's diffuse colour by the cosine to the light plus the ambient colour, at the
    // corners (lighting is per vertex, mixed across the square), doubled by the lit stage.
    auto lit = [](double t) {
        const double nx = std::sin((t - 0.5) * 2.4), nz = -std::cos((t - 0.5) * 2.4);
        const double lambert = std::max(0.0, -(nx * 0.6 + nz * 0.8));
        return Clamped(Of(0x181818) + Of(0x8090A0) * lambert);
    };
    const Rgb left = lit(0), right = lit(1);
    for (int x : {150, 190, 230}) {
        const double u = Across(x, 1);
        expect("directional light", x, 192, (left * (1 - u) + right * u) * 2.0);
    }

    // 7: moved into its cell; the tint dimmed to 0.6 on the rings' inner halves.
    const Rgb tint = {0.4 * 255, 0.9 * 255, 1.0 * 255};
    expect("HLSL: the centre, dimmed", 320, 192, tint * 0.6);
    expect("HLSL: the first ring", 332, 192, tint);
    expect("HLSL: outside the moved square", 2 * kCell + 8, kCell + 64, background);

    // 8: the left edge follows bone 0, the right edge is pulled up by bone 1.
    expect("skin: the left edge, on bone 0", 402, 192, Of(0xFFA060) * tint);
    expect("skin: the right edge, raised by bone 1", 490, 140, Of(0xFFA060) * tint);
    expect("skin: below the raised right edge", 490, 230, background);
    return wrong;
}

}  // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // A picture left by an earlier run must not stand in for this run's.
    std::error_code error;
    std::filesystem::remove_all("screenshots", error);
    if (error) {
        std::fprintf(stderr, "cannot empty screenshots/: %s\n", error.message().c_str());
        return 1;
    }
    VideoWindow window("gallery", {4 * kCell, 2 * kCell}, false, false, false);
    Renderer* renderer = static_cast<Renderer*>(CreateRenderer(nullptr));
    if (!renderer->Init(&window)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    // The device draws into the window unless told to keep its back buffer offscreen (the
    // gallery runs both ways); either way the picture must be the same.
    const char* settings = std::getenv("LM_D3D_CAPS");
    const bool offscreen = settings && std::string(settings).find("offscreen") != std::string::npos;
    std::printf("back buffer: %s\n", renderer->GetDevice()->DrawsIntoWindow() ? "the window's own" : "offscreen");
    if (renderer->GetDevice()->DrawsIntoWindow() == offscreen) {
        std::fprintf(stderr, "the back buffer is not where LM_D3D_CAPS puts it\n");
        return 1;
    }
    Gallery g{renderer, {}};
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
    const uint32 corners[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFFFF00, 0xFFFF0000};
    for (int i = 0; i < 6; ++i) colours.vertices[size_t(i)].colour = corners[i];
    renderer->Draw(&colours);

    // 2: a checkerboard texture times the vertex colour, point filtered.
    TestMaterial checked;
    TestLayer& board = checked.AddLayer(g.Pattern(8, 8, Checker));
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
            disc[size_t(y * 64 + x)] = std::uint8_t(d < 28 ? 255 : d < 31 ? (31 - d) * 85 : 0);
        }
    TestMaterial glyph;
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
    opaque.AddLayer(g.Pattern(1, 1, White));
    TestSurface translucent;
    translucent.material = &opaque;
    translucent.colour = 0xC8FFFFFF;
    Cell(translucent, 3, 0, 0xC8E04040);
    renderer->Draw(&translucent);

    // 5: a texture and a light map in one draw.
    TestMaterial lit_map;
    lit_map.AddLayer(g.Pattern(8, 8, Blocks));
    TestLayer& map = lit_map.AddLayer();
    map.type = ILayer::LIGHTMAP;
    map.src_blend = ILayer::ZERO;
    map.dst_blend = ILayer::SRCCOLOR;
    TestSurface paired;
    paired.material = &lit_map;
    paired.lightmap = g.Pattern(16, 16, LightMap);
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
    const float palette[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                               1, 0, 0, 0, 0, 0.6f, 0, 0, 0, 0, 1, 0, 0, 50, 0, 1};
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
        v.weights = {1 - t, t, 0, 0};
        v.bones[0] = 0;
        v.bones[1] = 1;
    }
    renderer->Draw(&skin);

    renderer->EndFrame();
    renderer->Screenshot();
    renderer->ReleaseShader(&shader);
    for (auto& t : g.textures) renderer->ReleaseTexture(t.get());
    delete renderer;

    // The folder was empty, so this run's picture has the first number, and it is the only one.
    const char* saved = "screenshots/d3d9_001.bmp";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("screenshots", error)) {
        (void)entry;
        ++files;
    }
    if (!std::filesystem::exists(saved) || files != 1) {
        std::fprintf(stderr, "expected exactly %s from this run, found %d file(s)\n", saved, files);
        return 1;
    }
    std::printf("%s\n", (std::filesystem::current_path() / saved).c_str());
    const Picture picture(saved);
    if (picture.width != 4 * kCell || picture.height != 2 * kCell) {
        std::fprintf(stderr, "%s: %d x %d, expected %d x %d\n", saved, picture.width,
                     picture.height, 4 * kCell, 2 * kCell);
        return 1;
    }
    int checks = 0;
    const int wrong = CheckCells(picture, checks);
    std::printf("%d of %d pixel checks wrong\n", wrong, checks);
    return wrong ? 1 : 0;
}

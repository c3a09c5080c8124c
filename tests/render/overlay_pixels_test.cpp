// An overlay drawn through the real renderer on SDL's offscreen driver and read back: the
// glyphs of the demo's "system" font land where the layout put them, and an image quad
// shows its texture.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "foundation/framework.h"
#include "launcher/LauncherFramework.h"
#include "launcher/VideoWindow.h"
#include "render/Material.h"
#include "render/Overlay.h"
#include "render/RendererObjectManager.h"
#include "renderer/Renderer.h"
#include "support/FakeFramework.h"
#include "support/BackBuffer.h"
#include "support/MemoryFileSystem.h"
#include "support/PixelTesting.h"

namespace {

// The back buffer's size: the projection in Frame maps exactly this many pixels, and At uses
// kWidth as the row stride, so both must match the window made in SetUp.
const int kWidth = 640, kHeight = 480;

class OverlayPixelsTest : public ::testing::Test {
protected:
    // The offscreen driver is chosen before the window exists, so no display is needed. The four
    // game files are copied from the build tree into the in-memory file system. Both framework
    // globals point at the fake before the window and renderer are created from it.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string game = std::string(LM_BUILD_DIR) + "/game/";
        // These four build outputs are the only files the overlay and the material loader can read
        // during the test.
        for (const char* name : {"fonts/system.fnt", "fonts/system_0.tga",
                                 "materials/materials.xml", "textures/testpattern.tga"})
            files->Add(name, test::ReadFile(game + name));
        framework.file_system = files;
        framework.resources = std::make_shared<Manager<IResource>>();
        framework.renderer_objects = objects;
        SetFramework(&framework);
        SetLauncherFramework(&framework);
        framework.window = std::make_shared<VideoWindow>("overlay", dim_t{kWidth, kHeight},
                                                         false, false, false);
        renderer.reset(static_cast<Renderer*>(CreateRenderer(&framework)));
    }
    // Teardown runs in reverse order of dependence. The overlay and the resources go first. The
    // renderer objects are cleared while the renderer they take still exists. Only then are the
    // renderer, the window and the globals released.
    void TearDown() override {
        overlay.reset();
        framework.resources.reset();
        if (renderer)
            objects->Clear(renderer.get());
        renderer.reset();
        framework.window.reset();
        SetLauncherFramework(nullptr);
        SetFramework(nullptr);
    }

    // Draws one frame holding everything added to the overlay and returns the back buffer, read
    // before EndFrame closes the frame. The clear colour 0xFF000000 has zero low 24 bits, so
    // untouched pixels read 0 through At.
    std::vector<std::uint32_t> Frame() {
        renderer->BeginFrame();
        renderer->Clear(4 | 2, 0xFF000000, 1.0f, 0);
        // Overlay space: pixels, x right, y down, over the whole back buffer.
        const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0,
                                      0, 0, 1, 0, -1, 1, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Both transforms are set before the overlay renders. Under the projection, pixel x
        // becomes x·2/640 − 1 and y becomes 1 − y·2/480, so (0,0) lands at clip (−1,1) and
        // (640,480) at (1,−1).
        renderer->SetTransform(1, identity);
        renderer->SetTransform(0, projection);
        objects->Update(renderer.get());
        overlay->Render(renderer.get());
        std::vector<std::uint32_t> pixels = test::ReadBackBuffer(*renderer);
        renderer->EndFrame();
        return pixels;
    }

    // Truncates the float position to a pixel and indexes row-major, then drops the top byte so
    // the comparisons ignore alpha. For example, (416,56) reads element 56·640 + 416 = 36256.
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, float x, float y) {
        return pixels[static_cast<int>(y) * kWidth + static_cast<int>(x)] & 0xFFFFFF;
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<client::Overlay> overlay;
};

TEST_F(OverlayPixelsTest, GlyphPixelsAreWhereTheLayoutPutThem) {
    // The renderer must be initialised on the window before the overlay is made and anything is
    // drawn.
    ASSERT_TRUE(renderer->Init(framework.window.get()));
    overlay = std::make_unique<client::Overlay>();
    auto font = overlay->GetFont("system");
    ASSERT_EQ(font->size, 8) << "the demo's console face";

    // At four times its size every texel of the face covers a block of 4 by 4 pixels.
    const IOverlay::ColorPair yellow{math::Color(0xFFFFFF00u), math::Color(0xFFFFFF00u)};
    // Only the fifth figure, the size, is set: 32 is four times the font's 8. Width 0 leaves the
    // text unboxed.
    const IOverlay::TextStyle style{IOverlay::Left, IOverlay::NORMAL, 0, 0, 32, 0, 0};
    math::Matrix place;
    math::Matrix::Translation(place, 24, 40, 0);
    const std::string text = "Hi, Moor!";
    const auto* text_mesh = static_cast<const client::surface::Mesh*>(
        overlay->AddText(text, place, "system", yellow, yellow, style, nullptr));
    auto pattern = framework.resources->Get<client::Material>("textures/testpattern");
    // A 64 by 64 quad showing the whole texture. Its quadrant centres are 16 and 48 pixels in from
    // each edge, which gives the sampled points 416/448 and 56/88 below.
    overlay->AddImage(pattern, math::Box2(400, 40, 464, 104), math::Box2(0, 0, 1, 1),
                      math::Color(), nullptr);

    const std::vector<std::uint32_t> pixels = Frame();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth * kHeight));

    // The image quad: red, green / blue, white quadrants.
    EXPECT_EQ(At(pixels, 416, 56), 0xFF0000u);
    EXPECT_EQ(At(pixels, 448, 56), 0x00FF00u);
    EXPECT_EQ(At(pixels, 416, 88), 0x0000FFu);
    EXPECT_EQ(At(pixels, 448, 88), 0xFFFFFFu);

    // Every texel of every glyph quad, sampled at the centre of its block on screen.
    test::TgaPage page(test::ReadFile(std::string(LM_BUILD_DIR) + "/game/fonts/system_0.tga"));
    ASSERT_GT(page.width, 0);
    int lit = 0, dark = 0;
    // Each glyph is a quad of four vertices: v[0] upper left, v[1] upper right, v[2] lower right,
    // v[3] lower left. The texture corners are turned into texel indices by rounding to the
    // nearest, which is why 0.5 is added.
    for (int q = 0; q < text_mesh->GetVertexCount() / 4; ++q) {
        const vertex_t* v = &text_mesh->vertices[4 * q];
        const int u0 = static_cast<int>(v[0].uv0.x * page.width + 0.5f);
        const int t0 = static_cast<int>(v[0].uv0.y * page.height + 0.5f);
        const int u1 = static_cast<int>(v[2].uv0.x * page.width + 0.5f);
        const int t1 = static_cast<int>(v[2].uv0.y * page.height + 0.5f);
        if (u1 <= u0 || t1 <= t0)
            continue;  // the space
        // Screen pixels per texel in each direction, 4 at this scale. Each texel is then sampled
        // at the centre of its block: for texel 0 that is v[0] plus 2 pixels.
        const float sx = (v[1].position.x - v[0].position.x) / (u1 - u0);
        const float sy = (v[3].position.y - v[0].position.y) / (t1 - t0);
        for (int ty = t0; ty < t1; ++ty)
            for (int tx = u0; tx < u1; ++tx) {
                const float x = v[0].position.x + (tx - u0 + 0.5f) * sx;
                const float y = v[0].position.y + (ty - t0 + 0.5f) * sy;
                // A texel whose alpha exceeds 127 counts as ink and must show the yellow text
                // colour. Any other texel must show the black clear colour.
                const bool on = page.Alpha(tx, ty) > 127;
                EXPECT_EQ(At(pixels, x, y), on ? 0xFFFF00u : 0u)
                    << "glyph " << q << " ('" << text[q] << "') texel " << tx - u0 << ","
                    << ty - t0 << " at " << x << "," << y;
                (on ? lit : dark) += 1;
            }
    }
    // Both counts must be large, so the loop really checked ink and background rather than
    // skipping every quad.
    EXPECT_GT(lit, 60) << "the text has ink";
    EXPECT_GT(dark, 60);
    // Nothing outside the text block and the image.
    EXPECT_EQ(At(pixels, 10, 10), 0u);
    // x = 24 + 32·9 + 8 = 320 lies past the end of nine 32-pixel advances from 24 and left of the
    // image at 400.
    EXPECT_EQ(At(pixels, 24 + 32 * 9 + 8, 56), 0u);
}

}  // namespace

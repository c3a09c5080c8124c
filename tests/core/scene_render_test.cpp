// A scene through the real renderer on an offscreen window: its background colour and tiled
// background texture reach the screen, and the screenshot that F12 asks for shows them; a
// frame of 100 000 quads reaches the screen whole.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <utility>
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "support/PixelStage.h"
#include "support/TextureMaterial.h"
#include "support/PixelTesting.h"

namespace {

// The first Frame renders nothing, so F12 is pressed between the two frames. The second frame then
// renders and writes exactly one picture, d3d9_001.bmp.
TEST(SceneRender, BackgroundColourAndTiledTextureReachTheScreenshot) {
    test::ScreenshotClient client;
    test::PixelStage stage("lm-scene");
    scene_test::Host& host = stage.host;
    RenderPlatform& platform = stage.platform;
    ASSERT_TRUE(stage.Open(&client));
    {
        // A 64 by 64 texture, white on its left half, black on its right, tinted green by the
        // background colour and repeated across the screen.
        FilledTexture texture;
        texture.width = texture.height = 64;
        texture.miplevels = 1;
        texture.format = 21;  // A8R8G8B8
        ASSERT_TRUE(platform.renderer->CreateTexture(&texture));
        std::vector<std::uint32_t> texels(64 * 64);
        // Each texel's column is i % 64. Columns 0–31 are white and 32–63 are black; for example,
        // i = 104 lies in column 40, which is black.
        for (int i = 0; i < 64 * 64; ++i) texels[size_t(i)] = (i % 64) < 32 ? 0xFFFFFFFF : 0xFF000000;
        std::memcpy(platform.renderer->LockTexture(&texture), texels.data(), texels.size() * 4);
        platform.renderer->UnlockTexture(&texture);
        OneTextureMaterial material(64);
        material.layer.texture = &texture;
        material.layer.addressing = ILayer::REPEAT;
        material.layer.mag_filter = material.layer.min_filter = ILayer::POINT;

        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            // The deleter does nothing because the material lives on this stack frame, so the
            // scene must not delete it.
            scene->SetBackground(std::shared_ptr<const IMaterial>(&material, [](const IMaterial*) {}));
            scene->background_color = math::Color(0xFF00FF00);
            std::string result;
            scene->Frame(result);  // renders nothing
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            // The scene is dropped here, inside the block, so that it lets go of the material
            // before the material and texture go out of scope.
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_001.bmp");
        ASSERT_EQ(1024, shot.width);
        ASSERT_EQ(768, shot.height);
        struct Case {
            int x, y;
            std::uint32_t rgb;
        } cases[] = {{10, 10, 0x00FF00}, {40, 10, 0x000000}, {74, 700, 0x00FF00},
                     {1000, 380, 0x000000}, {980, 760, 0x00FF00}};
        for (const Case& c : cases)
            EXPECT_EQ(c.rgb, shot.At(c.x, c.y)) << c.x << "," << c.y;
        EXPECT_FALSE(std::filesystem::exists("screenshots/d3d9_002.bmp"));  // one request, one picture
        platform.renderer->ReleaseTexture(&texture);
    }
}

// Pixels, y down, with the renderer's own transforms, so that a quad lands where its
// coordinates say.
struct PixelCamera : FakeCamera {
    void Apply(int m, IRenderer* renderer, int) override {
        mode = m;
        // In this matrix the translation sits in the last row. Pixel x maps to x·2/1024 − 1 and
        // pixel y maps to 1 − y·2/768. So (0, 0) is the top-left corner and x = 512 lands at 0.
        const float projection[16] = {2.0f / 1024, 0, 0, 0, 0, -2.0f / 768, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        renderer->SetTransform(0, projection);
        renderer->SetTransform(1, identity);
    }
};

// 100 000 two-pixel quads, 500 a row, each of a colour that is its own number.
constexpr int kQuads = 100000, kPerRow = 500;
// All 100 000 indices fit in 24 bits, so every quad gets a different colour.
std::uint32_t QuadColour(int q) { return std::uint32_t(q) & 0xFFFFFF; }

struct CrowdEntity : client::Entity {
    FakeSurface quad;
    explicit CrowdEntity(const IMaterial* material) : quad(material) {
        // One surface serves every quad: its four vertices are rewritten before each Draw. The
        // screenshot shows every colour only if each Draw uses the vertices as they were at that
        // call.
        render_hook = [this](IClientScene* scene) {
            const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
            for (int q = 0; q < kQuads; ++q) {
                // The half-pixel shift lines quad edges up with Direct3D 9 pixel centres, so each
                // quad covers exactly two pixels in each direction. For example, q = 501 is in
                // column 1, row 1 and spans 1.5 to 3.5, which covers pixels 2 and 3.
                const float x = float(2 * (q % kPerRow)) - 0.5f, y = float(2 * (q / kPerRow)) - 0.5f;
                for (int i = 0; i < 4; ++i) {
                    quad.vertices[size_t(i)].position = {x + corners[i][0], y + corners[i][1], 0.5f};
                    // A UV of 0.5 samples the single white texel, so the vertex colour reaches the
                    // screen unchanged.
                    quad.vertices[size_t(i)].uv0 = {0.5f, 0.5f};
                    quad.vertices[size_t(i)].colour = 0xFF000000u | QuadColour(q);
                }
                scene->Draw(&quad, nullptr);
            }
        };
    }
};

TEST(SceneRender, AFrameOfAHundredThousandQuadsReachesTheScreenWhole) {
    test::ScreenshotClient client;
    test::PixelStage stage("lm-scene");
    scene_test::Host& host = stage.host;
    RenderPlatform& platform = stage.platform;
    ASSERT_TRUE(stage.Open(&client));
    {
        FilledTexture texture;  // one white texel: the vertex colour shows as it is
        texture.width = texture.height = 1;
        texture.miplevels = 1;
        texture.format = 21;  // A8R8G8B8
        ASSERT_TRUE(platform.renderer->CreateTexture(&texture));
        const std::uint32_t white = 0xFFFFFFFF;
        std::memcpy(platform.renderer->LockTexture(&texture), &white, 4);
        platform.renderer->UnlockTexture(&texture);
        OneTextureMaterial material(1);
        material.layer.texture = &texture;
        material.layer.mag_filter = material.layer.min_filter = ILayer::POINT;
        material.depth_func = 0;
        // With no face culling, the winding of the corner order does not matter.
        material.cull = IMaterial::NONE;

        int triangles = -1;
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->SetCamera(std::make_shared<PixelCamera>());
            scene->AddChild(std::make_shared<CrowdEntity>(&material));
            std::string result;
            scene->Frame(result);  // renders nothing
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            // The triangle count is read after the rendering frame and before the scene is
            // dropped. Each quad contributes two triangles.
            triangles = platform.renderer->GetInfo()->triangle_count;
            host.framework.scene.reset();
        }
        EXPECT_EQ(2 * kQuads, triangles);
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_001.bmp");
        ASSERT_EQ(1024, shot.width);
        int wrong = 0, first_wrong = -1;
        for (int q = 0; q < kQuads; ++q) {
            const int x = 2 * (q % kPerRow), y = 2 * (q / kPerRow);
            // The check samples two opposite pixels of each quad. The first wrong one is kept so
            // that a failure names the earliest missing quad.
            for (auto [dx, dy] : {std::pair{0, 0}, std::pair{1, 1}}) {
                if (shot.At(x + dx, y + dy) != QuadColour(q)) {
                    if (wrong++ == 0) first_wrong = q;
                }
            }
        }
        EXPECT_EQ(0, wrong) << "the first quad missing is " << first_wrong;
        // The quads fill x from 0 to 999 and y from 0 to 399 (200 rows of 500). So (1010, 100) and
        // (100, 420) both lie outside them.
        EXPECT_EQ(0u, shot.At(1010, 100));  // beyond the quads: the cleared screen
        EXPECT_EQ(0u, shot.At(100, 420));
        platform.renderer->ReleaseTexture(&texture);
    }
}

}  // namespace

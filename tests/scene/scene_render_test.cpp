// A scene through the real renderer on an offscreen window: its background colour and tiled
// background texture reach the screen, and the screenshot that F12 asks for shows them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "scene/RenderPlatform.h"
#include "scene/SceneHost.h"
#include "support/TextureMaterial.h"
#include "support/PixelTesting.h"

namespace {

TEST(SceneRender, BackgroundColourAndTiledTextureReachTheScreenshot) {
    const std::filesystem::path before = std::filesystem::current_path();
    char folder[] = "/tmp/lm-scene-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    std::filesystem::current_path(folder);
    {
        scene_test::Host host;
        test::ScreenshotClient client;
        RenderPlatform platform;
        ASSERT_TRUE(OpenRenderPlatform(platform, &host.framework, &client));
        host.framework.window = std::shared_ptr<IWindow>(platform.window, [](IWindow*) {});
        client::Process().renderer = platform.renderer;
        host.timer->dt = 1.0f;  // the fade-in is over after the first update

        // A 64 by 64 texture, white on its left half, black on its right, tinted green by the
        // background colour and repeated across the screen.
        FilledTexture texture;
        texture.width = texture.height = 64;
        texture.miplevels = 1;
        texture.format = 21;  // A8R8G8B8
        ASSERT_TRUE(platform.renderer->CreateTexture(&texture));
        std::vector<std::uint32_t> texels(64 * 64);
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
            scene->SetBackground(std::shared_ptr<const IMaterial>(&material, [](const IMaterial*) {}));
            scene->background_color = math::Color(0xFF00FF00);
            std::string result;
            scene->Frame(result);  // renders nothing
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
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
        client::Process().renderer = nullptr;
        CloseRenderPlatform(platform);
    }
    std::filesystem::current_path(before);
    std::filesystem::remove_all(folder);
}

}  // namespace

// A plane and the demo's pulse drawn through the real renderer on SDL's offscreen driver and
// read back: the plane's texture quadrants sit where its corner table puts them, and the pulse
// at frame 2.5 lights the ring halfway between its frames 2 and 3.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "foundation/framework.h"
#include "launcher/Registry.h"
#include "launcher/VideoWindow.h"
#include "render/Effect.h"
#include "render/Material.h"
#include "render/Primitive.h"
#include "render/RendererObjectManager.h"
#include "renderer/Renderer.h"
#include "support/FakeFramework.h"
#include "support/BackBuffer.h"
#include "support/CopyingScene.h"
#include "support/MemoryFileSystem.h"
#include "support/PixelTesting.h"

namespace {

const int kWidth = 640, kHeight = 480;
// World units to pixels: x right and y up from the middle of the back buffer.
const float kScale = 4.0f;

// A scene that hands every surface to the renderer at once, as the render pass would.
class DrawingScene : public test::RecordingScene {
public:
    IRenderer* renderer = nullptr;
    int draws = 0;
    void Draw(ISurface* surface, const IMaterial*) override {
        ++draws;
        renderer->Draw(surface);
    }
};

class EffectPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        const std::string game = std::string(LM_BUILD_DIR) + "/game/";
        for (const char* name : {"materials/materials.xml", "textures/testpattern.tga", "effects/pulse.efc"})
            files->Add(name, test::ReadFile(game + name));
        framework.file_system = files;
        framework.resources = std::make_shared<Manager<IResource>>();
        framework.renderer_objects = objects;
        SetFramework(&framework);
        SetLauncherFramework(&framework);
        framework.window = std::make_shared<VideoWindow>("effects", dim_t{kWidth, kHeight}, false, false, false);
        renderer.reset(static_cast<Renderer*>(CreateRenderer(&framework)));
        ASSERT_TRUE(renderer->Init(framework.window.get()));
        scene.renderer = renderer.get();
    }
    void TearDown() override {
        framework.resources.reset();
        if (renderer)
            objects->Clear(renderer.get());
        renderer.reset();
        framework.window.reset();
        SetLauncherFramework(nullptr);
        SetFramework(nullptr);
    }

    std::vector<std::uint32_t> Frame(client::Entity& entity) {
        renderer->BeginFrame();
        renderer->Clear(4 | 2, 0xFF000000, 1.0f, 0);
        const float projection[16] = {2 * kScale / kWidth, 0, 0, 0, 0, 2 * kScale / kHeight, 0, 0,
                                      0, 0, 0.001f, 0, 0, 0, 0.5f, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        renderer->SetTransform(1, identity);
        renderer->SetTransform(0, projection);
        objects->Update(renderer.get());
        entity.render_hook(&scene);
        std::vector<std::uint32_t> pixels = test::ReadBackBuffer(*renderer);
        renderer->EndFrame();
        return pixels;
    }

    // The pixel over a point of the world plane z = 0.
    static std::uint32_t At(const std::vector<std::uint32_t>& pixels, float x, float y) {
        const int px = static_cast<int>(kWidth / 2 + kScale * x);
        const int py = static_cast<int>(kHeight / 2 - kScale * y);
        return pixels.at(static_cast<std::size_t>(py * kWidth + px)) & 0xFFFFFF;
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    std::unique_ptr<Renderer> renderer;
    DrawingScene scene;
};

TEST_F(EffectPixelsTest, APlaneShowsItsTextureQuadrantsWhereItsCornersPutThem) {
    auto material = framework.resources->Get<client::Material>("textures/testpattern");
    client::primitive::Plane plane("Plane#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                   math::Color(), math::Vector2(200, 100), math::Box2(0, 0, 1, 1), material);
    // Halve the world so the plane's x from -50 to 50 and y from -100 to 100 fit the buffer.
    plane.SetScale(math::Vector3(0.25f, 0.25f, 1));
    const std::vector<std::uint32_t> pixels = Frame(plane);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kWidth * kHeight));
    ASSERT_EQ(scene.draws, 1);
    // Corner 0 (+x, +y) has texture coordinates (0, 0), corner 1 (+x, -y) (1, 0) and corner 2
    // (-x, -y) (1, 1): u runs along -y and v along -x. The pattern's quadrants are red and
    // green over blue and white.
    struct Quadrant {
        const char* where;
        float x, y;  // in the plane's own space
        std::uint32_t colour;
    } quadrants[] = {
        {"+x +y: u, v small", 25, 50, 0xFF0000u},
        {"+x -y: u large, v small", 25, -50, 0x00FF00u},
        {"-x +y: u small, v large", -25, 50, 0x0000FFu},
        {"-x -y: u, v large", -25, -50, 0xFFFFFFu},
    };
    for (const Quadrant& q : quadrants) {
        SCOPED_TRACE(q.where);
        EXPECT_EQ(At(pixels, q.x * 0.25f, q.y * 0.25f), q.colour);
    }
    EXPECT_EQ(At(pixels, 60 * 0.25f, 0), 0u) << "nothing beyond x = 50";
    EXPECT_EQ(At(pixels, 0, 110 * 0.25f), 0u) << "nothing beyond y = 100";
    EXPECT_NE(At(pixels, 45 * 0.25f, 95 * 0.25f), 0u) << "the plane reaches its corner";
}

TEST_F(EffectPixelsTest, ThePulseAtFrameTwoAndAHalfLightsItsInterpolatedRing) {
    client::Effect pulse("Effect#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1), math::Color(),
                         "effects/pulse.efc");
    ASSERT_TRUE(pulse.GetFile());
    ASSERT_EQ(pulse.GetFile()->frames, 12);
    pulse.frame = 2.5f;
    const std::vector<std::uint32_t> pixels = Frame(pulse);
    ASSERT_EQ(scene.draws, 1);
    for (const auto& line : framework.lines)
        EXPECT_LT(line.level, 2) << line.text;

    // The ring's inner and outer radius at frame f (as tools/assets/pulse.py writes them).
    auto radii = [](float f) {
        const float t = f / 11.0f;
        const float inner = 16.0f + 68.0f * t;
        return std::make_pair(inner, inner + 10.0f + 12.0f * t);
    };
    const auto now = radii(2.5f), before = radii(2.0f), after = radii(3.0f);
    ASSERT_LT(before.second, now.second - 1.5f);
    ASSERT_GT(after.first, now.first + 1.5f);
    // Points midway between two of the 24 corners, where the edges run nearest the centre.
    const float pi = 3.14159265f, edge = std::cos(pi / 24);
    auto lit = [&](float radius, int k) {
        const float a = 2 * pi * (k + 0.5f) / 24;
        const std::uint32_t c = At(pixels, radius * edge * std::cos(a), radius * edge * std::sin(a));
        const int red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
        return red > 24 && red >= green && green >= blue;
    };
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(lit((now.first + now.second) / 2, k)) << "the middle of the ring";
        EXPECT_TRUE(lit(now.first + 1.0f, k)) << "inside frame 2.5's ring, where frame 3 has none";
        EXPECT_TRUE(lit(now.second - 1.0f, k)) << "inside frame 2.5's ring, where frame 2 has none";
        EXPECT_FALSE(lit(now.first - 2.5f, k)) << "inside the ring";
        EXPECT_FALSE(lit(now.second + 2.5f, k)) << "outside the ring";
    }
}

}  // namespace

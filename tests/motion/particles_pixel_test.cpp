// Particles through the real renderer on an offscreen window: sprite quads tinted by a two-key
// colour curve reach the screenshot in the curve's colours at the particles' centres.
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "core/Camera.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "motion/Birth.h"
#include "motion/ColorCurve.h"
#include "motion/Emitter.h"
#include "motion/ParticleDisplay.h"
#include "support/PixelStage.h"
#include "support/PixelTesting.h"

namespace {

using namespace client::pflow;

// One layer without texture: the quads show their vertex colours.
struct Layer : ILayer {
    ITexture* GetTexture(int) const override { return nullptr; }
    int GetTextureCount() const override { return 0; }
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 1; }
};

struct FlatMaterial : IMaterial {
    Layer layer;
    FlatMaterial() { cull = NONE; }  // the quads' two triangles wind opposite ways
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int i) const override { return i == 0 ? const_cast<Layer*>(&layer) : nullptr; }
    int GetLayerCount() const override { return 1; }
    int width() const override { return 1; }
    int height() const override { return 1; }
};

Particle Waiting(const math::Vector3& at, float age) {
    Particle p;
    p.position = p.previous = at;
    p.age = age;
    p.lifespan = 4;
    p.size = 3;
    return p;
}

TEST(ParticlePixels, CurveColoursAtTheParticleCentres) {
    test::ScreenshotClient client;
    test::PixelStage stage("lm-particles");
    scene_test::Host& host = stage.host;
    ASSERT_TRUE(stage.Open(&client));  // particles age 1 s a frame
    {
        auto material = std::make_shared<FlatMaterial>();
        auto camera = std::make_shared<client::Camera>();  // at the origin, looking down -z
        // Two updates before the picture: the particles are then at life fractions 1/4, 1/2, 3/4.
        const struct {
            math::Vector3 at;
            float age;
            std::uint32_t rgb;
        } cases[] = {
            {{-20, 10, -100}, -1, 0xBF003F},
            {{0, -10, -100}, 0, 0x7F007F},
            {{20, 10, -100}, 1, 0x3F00BF},
        };
        std::vector<Particle> particles;
        for (const auto& c : cases)
            particles.push_back(Waiting(c.at, c.age));
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->SetCamera(camera);
            scene->background_color = math::Color(0xFF000000);
            auto emitter = std::make_shared<Emitter>();
            emitter->particles = emitter->initial_particles = particles;
            auto sprite = std::make_shared<Sprite>();
            sprite->material = material;
            auto curve = std::make_shared<ColorCurve>();
            curve->AddKey(0, math::Color(0xFFFF0000));
            curve->AddKey(1, math::Color(0xFF0000FF));
            emitter->AddChild(sprite);
            emitter->AddChild(curve);
            scene->AddChild(emitter);

            std::string result;
            scene->Frame(result);
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            ASSERT_EQ(emitter->CountAlive(), 3u);
            EXPECT_FLOAT_EQ(emitter->particles[0].LifeFraction(), 0.25f);
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_001.bmp");
        ASSERT_EQ(1024, shot.width);
        ASSERT_EQ(768, shot.height);
        for (const auto& c : cases) {
            const math::Vector2 centre = camera->GetScreenCoords(c.at);
            SCOPED_TRACE(::testing::Message() << "particle at " << c.at.x << "," << c.at.y << " drawn at "
                                              << centre.x << "," << centre.y);
            EXPECT_EQ(c.rgb, shot.At(int(centre.x), int(centre.y)));
            // The quad is about 2 * 3 world units wide, some 55 pixels here: 40 pixels off the
            // centre is background.
            EXPECT_EQ(0x000000u, shot.At(int(centre.x) + 40, int(centre.y)));
        }
    }
}

// A birth box a script makes gives its particles the size the script writes through the box's
// "size" as a Vector2 (its extents take a Vector3): the particle is drawn, where a box whose
// particles keep size 0 draws nothing.
TEST(ParticlePixels, ABirthBoxMadeByAScriptDrawsParticlesOfTheSizeItWasGiven) {
    namespace bp = boost::python;
    test::ScreenshotClient client;
    test::PixelStage stage("lm-particle-box");
    scene_test::Host& host = stage.host;
    ASSERT_TRUE(stage.Open(&client));
    {
        auto material = std::make_shared<FlatMaterial>();
        auto camera = std::make_shared<client::Camera>();  // at the origin, looking down -z
        const math::Vector3 sized_at(-20, 0, -100), unsized_at(20, 0, -100);
        auto birth = [](const math::Vector3& at, float size) {
            bp::object geom = bp::import("core.geom");
            bp::object box = bp::import("core.pflow").attr("BirthBox")();
            box.attr("size") = geom.attr("Vector3")(0, 0, 0);  // every particle at the box's position
            box.attr("size") = geom.attr("Vector2")(size, 0);
            box.attr("lifespan") = geom.attr("Vector2")(10, 0);
            box.attr("position") = geom.attr("Vector3")(at.x, at.y, at.z);
            box.attr("count") = 1;
            return bp::extract<std::shared_ptr<Birth>>(box)();
        };
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->SetCamera(camera);
            scene->background_color = math::Color(0xFF000000);
            auto emitter = std::make_shared<Emitter>();
            auto sprite = std::make_shared<Sprite>();
            sprite->material = material;
            emitter->AddChild(sprite);
            try {
                emitter->AddChild(birth(sized_at, 3));
                emitter->AddChild(birth(unsized_at, 0));
            } catch (const bp::error_already_set&) {
                PyErr_Print();
                FAIL() << "the script could not size the box's particles";
            }
            ASSERT_EQ(emitter->particles.size(), 2u);
            EXPECT_FLOAT_EQ(emitter->particles[0].size, 3);
            scene->AddChild(emitter);

            std::string result;
            scene->Frame(result);
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_001.bmp");
        const math::Vector2 sized = camera->GetScreenCoords(sized_at);
        const math::Vector2 unsized = camera->GetScreenCoords(unsized_at);
        EXPECT_NE(0x000000u, shot.At(int(sized.x), int(sized.y))) << "the sized particle is drawn";
        EXPECT_EQ(0x000000u, shot.At(int(unsized.x), int(unsized.y))) << "a particle of size 0 is not";
    }
}

}  // namespace

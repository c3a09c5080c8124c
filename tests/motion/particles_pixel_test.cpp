// Particles through the real renderer on an offscreen window: sprite quads tinted by a two-key
// colour curve reach the screenshot in the curve's colours at the particles' centres, and a
// particle's square and a light spot show whole under a material that culls.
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
#include "motion/Obstacle.h"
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
    // Culls back faces, as every material does unless it says otherwise: a quad must be wound
    // to show its front to the camera.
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

// Under a material that culls, a particle's square shows whole, and so does a light spot seen
// from the free side of its plane: near two opposite corners, one in each of the square's two
// triangles, the screen is lit, and past those corners it is background. Seen from the blocked
// side, the spot shows nothing.
TEST(ParticlePixels, SquaresShowWholeUnderAMaterialThatCulls) {
    test::ScreenshotClient client;
    test::PixelStage stage("lm-particle-cull");
    scene_test::Host& host = stage.host;
    ASSERT_TRUE(stage.Open(&client));
    auto material = std::make_shared<FlatMaterial>();
    ASSERT_EQ(material->cull, IMaterial::BACK);
    const math::Vector3 sprite_at(-40, 0, 0);
    Particle lone = Waiting(sprite_at, 0);
    lone.size = 6;
    // 50 units above a plane through the second emitter's origin, of normal (0, 0, -1): the
    // particle is on the free side, and its spot spans (0.5 + 0.25) * 7 sizes each way from its
    // centre below the particle.
    Particle above = Waiting(math::Vector3(40, 0, 50), 0);
    above.size = 2;
    const math::Vector3 spot_at(40, 0, 0);
    const float spot_half = 0.75f * 7 * above.size;
    const struct {
        const char* name;
        math::Vector3 eye;
        bool spot_shows;
    } views[] = {
        {"from above, the free side", {0, -150, 150}, true},
        {"from below, the blocked side", {0, -150, -150}, false},
    };
    int shots = 0;
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        auto camera = std::make_shared<client::Camera>();
        camera->LookAt(view.eye, math::Vector3(0, 0, 0), math::Vector3(0, 0, 1));
        std::shared_ptr<Sprite> sprite;
        std::shared_ptr<Plane> plane;
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->SetCamera(camera);
            scene->background_color = math::Color(0xFF000000);
            auto emitter_of = [&](const Particle& particle) {
                auto emitter = std::make_shared<Emitter>();
                emitter->particles = emitter->initial_particles = {particle};
                auto look = std::make_shared<Sprite>();
                look->material = material;
                emitter->AddChild(look);
                scene->AddChild(emitter);
                return std::make_pair(emitter, look);
            };
            sprite = emitter_of(lone).second;
            auto spotted = emitter_of(above).first;
            plane = std::make_shared<Plane>();
            spotted->AddChild(plane);

            std::string result;
            scene->Frame(result);
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            ASSERT_EQ(spotted->CountAlive(), 1u);
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_00" + std::to_string(++shots) + ".bmp");
        ASSERT_EQ(1024, shot.width);
        // A quad's corners are centre -+ v -+ u (QuadBatch::AddQuad): its first triangle holds
        // the corner -v - u, its second the corner +v + u.
        const struct {
            const char* what;
            math::Vector3 centre, u, v;
            bool shows;
        } squares[] = {
            {"the sprite's square", sprite_at, sprite->axis_u * lone.size, sprite->axis_v * lone.size, true},
            {"the light spot", spot_at, plane->tangent1 * spot_half, plane->tangent2 * spot_half, view.spot_shows},
        };
        const struct {
            const char* where;
            float along;  // of the diagonal u + v from the centre
            bool inside;
        } points[] = {
            {"near its corner -v - u, in its first triangle", -0.6f, true},
            {"near its corner +v + u, in its second triangle", 0.6f, true},
            {"past its corner -v - u", -1.4f, false},
            {"past its corner +v + u", 1.4f, false},
        };
        for (const auto& square : squares) {
            for (const auto& point : points) {
                const math::Vector2 at = camera->GetScreenCoords(square.centre + (square.u + square.v) * point.along);
                const std::uint32_t rgb = shot.At(int(at.x), int(at.y));
                const bool lit = square.shows && point.inside;
                EXPECT_EQ(lit, rgb != 0x000000u)
                    << square.what << " under a material that culls, " << point.where << " (screen " << at.x << ","
                    << at.y << "): " << (lit ? "background" : "lit") << ", colour " << std::hex << rgb;
            }
        }
    }
}

// A trail's two crossed ribbons have no front: each stretch of a ribbon is two triangles wound
// opposite ways, and a material that culls shows one of them from either side (the guide tells
// to give a trail a material that shows both faces). Seen from above, the level ribbon of a trail
// moving level covers half as many pixels under a material that culls as under one that does not.
TEST(ParticlePixels, ATrailShowsOneTriangleOfEachStretchUnderAMaterialThatCulls) {
    test::ScreenshotClient client;
    test::PixelStage stage("lm-trail-cull");
    scene_test::Host& host = stage.host;
    ASSERT_TRUE(stage.Open(&client));
    Particle moving = Waiting(math::Vector3(-40, -20, -100), 0);
    moving.lifespan = 100;
    moving.size = 4;
    moving.velocity = math::Vector3(10, 5, 0);
    int lit[2] = {};
    const int culls[2] = {IMaterial::NONE, IMaterial::BACK};
    for (int k = 0; k < 2; ++k) {
        auto material = std::make_shared<FlatMaterial>();
        material->cull = culls[k];
        {
            auto scene = std::make_shared<client::Scene>();
            host.framework.scene = scene;
            scene->SetCamera(std::make_shared<client::Camera>());  // at the origin, looking down -z
            scene->background_color = math::Color(0xFF000000);
            auto emitter = std::make_shared<Emitter>();
            emitter->particles = emitter->initial_particles = {moving};
            auto trail = std::make_shared<Trail>();
            trail->material = material;
            emitter->AddChild(trail);
            scene->AddChild(emitter);
            std::string result;
            for (int frame = 0; frame < 6; ++frame)  // a point a frame: the history's six stretches
                scene->Frame(result);
            ASSERT_TRUE(PressF12());
            scene->Frame(result);
            host.framework.scene.reset();
        }
        const Screenshot shot = Screenshot::Read("screenshots/d3d9_00" + std::to_string(k + 1) + ".bmp");
        ASSERT_EQ(1024, shot.width);
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                lit[k] += shot.At(x, y) != 0x000000u;
    }
    ASSERT_GT(lit[0], 20000) << "the trail is drawn under a material that shows both faces";
    EXPECT_NEAR(double(lit[1]) / lit[0], 0.5, 0.1)
        << "under a material that culls, a trail's level ribbon seen from above shows one triangle of each stretch: "
        << lit[1] << " pixels lit of the " << lit[0] << " lit under one that shows both faces";
}

}  // namespace

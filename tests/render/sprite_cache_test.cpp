// The values kept between sprites so that a frame of many sprites does not work them out again
// for each one: the camera's screen matrix, axes and scale, and the billboard axes of the last
// rotation. Each must be exactly what computing it again would give, whatever changed since
// it was kept: the camera, the window, the sprite's parent.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include "SpriteFixture.h"
#include "core/Camera.h"
#include "render/Sprite.h"
#include "support/NullWindow.h"

namespace {

using namespace test;
using namespace sprites_test;
using client::Sprite;

class ResizableWindow : public NullWindow {
public:
    dim_t extent{1024, 768};
    dim_t size() override { return extent; }
};

bool SameBits(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

class SpriteCaches : public SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        framework.window = window;
        files->Add("sprites/sheet.tga",
                   WithTrailer(Tga(64, 64), Node("SPRT", {Anim("spin", 10, {Frame(16, 16, 0, 0, 16, 16, 0, 0, 0.5f, 0.5f),
                                                                             Frame(17, 15, 1, 1, 16, 14, 0.5f, 0, 1, 0.5f)})})));
    }

    // A negative angle makes an orthogonal camera.
    std::shared_ptr<client::Camera> MakeCamera(float fov = 45) {
        auto c = std::make_shared<client::Camera>("c", math::Vector3(), math::Quaternion(0, 0, 0, 1), 45.0f,
                                                  ICamera::Perspective);
        c->SetFov(fov);
        c->LookAt(math::Vector3(10, 20, 300), math::Vector3(1, 2, 0), math::Vector3(0, 1, 0));
        return c;
    }

    std::shared_ptr<Sprite> MakeSprite(int flags = 0, Sprite::Align align = Sprite::Camera) {
        return std::make_shared<Sprite>("s", math::Vector3(12.3f, -4.6f, 7.9f), math::Vector3(1, 1, 1),
                                        math::Color(), math::Vector2(1, 1), "sprites/sheet.tga", flags, 0,
                                        math::Vector2(), 2.5f, align, "spin");
    }

    std::shared_ptr<ResizableWindow> window = std::make_shared<ResizableWindow>();
};

// One change of what the camera's values depend on, made to the camera (and the window).
struct Change {
    const char* name;
    std::function<void(client::Camera&, ResizableWindow&)> make;
    float fov = 45;  // the camera's angle before the change
};

const Change kChanges[] = {
    {"moved", [](client::Camera& c, ResizableWindow&) { c.SetPosition(math::Vector3(-30, 5, 250)); }},
    {"turned", [](client::Camera& c, ResizableWindow&) {
         c.LookAt(c.GetEye(), math::Vector3(40, -10, 0), math::Vector3(0.3f, 1, 0));
     }},
    {"wider angle", [](client::Camera& c, ResizableWindow&) { c.SetFov(70); }},
    {"near plane", [](client::Camera& c, ResizableWindow&) { c.SetZNear(100); }},
    {"far plane", [](client::Camera& c, ResizableWindow&) { c.SetZFar(400); }},
    {"orthogonal", [](client::Camera& c, ResizableWindow&) { c.SetFov(-40); }},
    {"orthogonal, same angle", [](client::Camera& c, ResizableWindow&) { c.SetProjection(ICamera::Orthogonal); }},
    {"orthogonal, narrower", [](client::Camera& c, ResizableWindow&) { c.SetFov(-25); }, -40},
    {"orthogonal, window resized", [](client::Camera&, ResizableWindow& w) { w.extent = dim_t{640, 640}; }, -40},
    {"window resized", [](client::Camera&, ResizableWindow& w) { w.extent = dim_t{1000, 500}; }},
};

// A camera used before the change answers afterwards exactly as a camera that never answered
// before it.
TEST_F(SpriteCaches, CameraAnswersAsIfNothingWereKept) {
    const math::Vector3 points[] = {{0, 0, 0}, {12.5f, -7.25f, 30}, {-100, 60, -40}};
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        window->extent = dim_t{1024, 768};
        auto used = MakeCamera(change.fov);
        for (const math::Vector3& p : points) {  // fills what it keeps
            used->GetScreenCoords(p);
            used->GetScaleAt(p);
        }
        used->GetDirection();
        change.make(*used, *window);
        auto fresh = MakeCamera(change.fov);
        change.make(*fresh, *window);
        for (const math::Vector3& p : points) {
            const math::Vector2 a = used->GetScreenCoords(p), b = fresh->GetScreenCoords(p);
            EXPECT_TRUE(SameBits(&a, &b, sizeof a)) << a.x << "," << a.y << " against " << b.x << "," << b.y;
            const float sa = used->GetScaleAt(p), sb = fresh->GetScaleAt(p);
            EXPECT_TRUE(SameBits(&sa, &sb, sizeof sa)) << sa << " against " << sb;
        }
        const math::Vector3 da = used->GetDirection(), db = fresh->GetDirection();
        const math::Vector3 ya = used->GetYaw(), yb = fresh->GetYaw();
        EXPECT_TRUE(SameBits(&da, &db, sizeof da));
        EXPECT_TRUE(SameBits(&ya, &yb, sizeof ya));
    }
}

// The same through sprites: a sprite drawn by a camera before it changed gets the vertices of a
// sprite seen only by a camera made after the change.
TEST_F(SpriteCaches, SpriteVerticesFollowTheCameraBetweenFrames) {
    for (const Change& change : kChanges) {
        for (const Sprite::Align align : {Sprite::Camera, Sprite::AxisY}) {
            SCOPED_TRACE(std::string(change.name) + (align == Sprite::Camera ? ", facing" : ", flat"));
            window->extent = dim_t{1024, 768};
            auto used = MakeCamera(change.fov);
            scene->camera = used;
            auto seen = MakeSprite(Sprite::LShape, align);
            auto other = MakeSprite(Sprite::LShape, align);
            seen->Update(0.05f);
            other->Update(0.05f);
            change.make(*used, *window);
            seen->Update(0.05f);

            auto fresh = MakeCamera(change.fov);
            change.make(*fresh, *window);
            scene->camera = fresh;
            other->Update(0.05f);
            EXPECT_TRUE(SameBits(seen->vertices, other->vertices, sizeof seen->vertices));
            EXPECT_EQ(seen->GetSurface().depth, other->GetSurface().depth);
        }
    }
}

// Sprites under differently rotated parents, updated in turn, each keep facing the camera: the
// axes kept for one rotation never serve another.
TEST_F(SpriteCaches, BillboardAxesFollowTheRotation) {
    auto camera_entity = MakeCamera();
    camera_entity->SetFov(-40);  // orthogonal: the screen edges are the camera's right and up
    camera_entity->LookAt(math::Vector3(0, 0, 300), math::Vector3(0, 0, 0), math::Vector3(0, 1, 0));
    scene->camera = camera_entity;
    const math::Quaternion turns[] = {{0, 0, 0, 1}, {0, 0, 0.70710678f, 0.70710678f}, {0, 0, 1, 0},
                                      {0.3f, 0.1f, 0.2f, 0.9273618f}};
    std::vector<std::shared_ptr<client::Entity>> parents;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (const math::Quaternion& q : turns) {
        parents.push_back(std::make_shared<client::Entity>("p", math::Vector3(), q, math::Vector3(1, 1, 1)));
        sprites.push_back(std::make_shared<Sprite>("s", math::Vector3(), math::Vector3(1, 1, 1), math::Color(),
                                                   math::Vector2(2, 3), "sprites/sheet.tga", Sprite::NonFixed, 0,
                                                   math::Vector2(), 0, Sprite::Camera, ""));
        parents.back()->AddChild(sprites.back());
    }
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            SCOPED_TRACE("round " + std::to_string(round) + ", rotation " + std::to_string(i));
            sprites[i]->Update(0);
            // World-space edges: 2 units along +x (the screen's right), 3 units down -y.
            const vertex_t* v = sprites[i]->vertices;
            EXPECT_NEAR(v[1].position.x - v[0].position.x, 2, 1e-3);
            EXPECT_NEAR(v[1].position.y - v[0].position.y, 0, 1e-3);
            EXPECT_NEAR(v[0].position.y - v[3].position.y, 3, 1e-3);
            EXPECT_NEAR(v[0].position.x - v[3].position.x, 0, 1e-3);
        }
    }
}

}  // namespace

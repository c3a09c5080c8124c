// The registry the sprite, text and static mesh tests run on: files in memory, a fresh
// resource cache, a recording renderer as the process's renderer, a camera double whose
// answers the test sets, and a scene double that copies every surface it is asked to draw.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "core/Client.h"
#include "foundation/math/Light.h"
#include "foundation/math/Math.h"
#include "support/BlockWriter.h"
#include "render/RenderFixture.h"
#include "support/CopyingScene.h"

namespace sprites_test {

// An orthogonal view down -z with +y up (so a sprite's right axis is +x and its downward axis
// -y), one world unit per screen unit unless told otherwise.
class FakeCamera : public ICamera {
public:
    math::Vector3 eye{0, 0, 100};
    math::Vector3 direction{0, 0, -1};
    math::Vector3 up{0, 1, 0};
    float scale = 1;
    Projection projection = Orthogonal;
    math::Vector2 screen{100, 100};  // where the entity's position lands
    std::function<bool(const math::Box3&, const math::Matrix&)> in_frustum =
        [](const math::Box3&, const math::Matrix&) { return true; };
    int frustum_tests = 0;

    void LookAt(const math::Vector3&, const math::Vector3&, const math::Vector3&) override {}
    void SetFov(float) override {}
    void Apply(int, IRenderer*, int) override {}
    int GetApplyMode() override { return World; }
    math::Vector2 GetScreenCoords(const math::Vector3&) override { return screen; }
    math::Vector3 GetEye() override { return eye; }
    math::Vector3 GetDirection() override { return direction; }
    math::Vector3 GetYaw() override { return up; }
    float GetFov() override { return 45; }
    float GetZFar() override { return 2048; }
    float GetZNear() override { return 1; }
    math::Line GetMouseRay() override { return math::Line(); }
    math::Line GetRay(point_t) override { return math::Line(); }
    int GetWidth() override { return 1024; }
    int GetHeight() override { return 768; }
    math::Quaternion GetOrientation() override { return math::Quaternion(0, 0, 0, 1); }
    bool IsInFrustum(const math::Box3& box, const math::Matrix& m) override {
        ++frustum_tests;
        return in_frustum(box, m);
    }
    float GetScaleAt(const math::Vector3&) override { return scale; }
    Projection GetProjection() override { return projection; }
    void SetProjection(Projection p) override { projection = p; }
    void CommitViewport() override {}
    float GetDistance(const math::Vector3& p) override { return (p - eye).length(); }
    const point_t& GetOffset() override { return offset; }
    const rect_t& GetViewport() override { return viewport; }

    point_t offset{0, 0};
    rect_t viewport{0, 0, 1024, 768};
};

using test::CopyingScene;
using Drawn = CopyingScene::Drawn;

class SpriteFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        scene->camera = camera;
        framework.scene = scene;
        client::Process().renderer = &renderer;
    }
    void TearDown() override {
        client::Process().renderer = nullptr;
        framework.scene.reset();
        RenderFixture::TearDown();
    }

    // An image file with a sprite description appended: the image bytes, the tree, its length
    // and "SPRT".
    static test::Bytes WithTrailer(test::Bytes image, const test::Block& tree) {
        const test::Bytes body = tree.Write();
        image.insert(image.end(), body.begin(), body.end());
        test::Pack tail;
        tail.U32(static_cast<std::uint32_t>(body.size())).Text("SPRT", 4);
        image.insert(image.end(), tail.bytes.begin(), tail.bytes.end());
        return image;
    }

    static test::Block Frame(int w, int h, int l, int t, int r, int b, float u0 = 0, float v0 = 0, float u1 = 1,
                             float v1 = 1, const std::string& name = "") {
        std::vector<test::Block> children{test::Leaf("SIZE", test::Pack().I32(w).I32(h)),
                                          test::Leaf("RECT", test::Pack().I32(l).I32(t).I32(r).I32(b)),
                                          test::Leaf("PACK", test::Pack().F4(u0, v0, u1, v1))};
        if (!name.empty())
            children.push_back(test::Text("NAME", name));
        return test::Node("FRAM", children);
    }

    static test::Block Anim(const std::string& name, int rate, std::vector<test::Block> frames) {
        std::vector<test::Block> children{test::Text("NAME", name), test::Leaf("RATE", test::Pack().I16(static_cast<std::int16_t>(rate)))};
        children.insert(children.end(), frames.begin(), frames.end());
        return test::Node("ANIM", children);
    }

    int ErrorLines() const {
        int n = 0;
        for (const auto& line : framework.lines)
            n += line.level == 2;
        return n;
    }

    std::shared_ptr<CopyingScene> scene = std::make_shared<CopyingScene>();
    std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
};

inline math::Vector3 Position(const vertex_t& v) { return math::Vector3(v.position.x, v.position.y, v.position.z); }

}  // namespace sprites_test

// A playing effect allocates nothing a frame: it interpolates into the array it keeps and the
// scene copies what it is handed (here into arrays of its own, sized once). This program
// counts every allocation of the process, so it holds only this test.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include "EffectFixture.h"
#include "render/Effect.h"
#include "render/Primitive.h"
#include "support/CountingAllocator.h"


namespace {

using namespace test;

// Keeps the last surface's vertices in an array sized once, as the scene's lists are.
class KeepingScene : public CopyingScene {
public:
    std::vector<vertex_t> kept = std::vector<vertex_t>(4096);
    int draws = 0;
    void Draw(ISurface* s, const IMaterial*) override {
        ++draws;
        std::memcpy(static_cast<void*>(kept.data()), s->GetVertices(), sizeof(vertex_t) * s->GetVertexCount());
    }
};

TEST_F(EffectFixture, APlayingEffectAndAPlaneAllocateNothingAFrame) {
    AddFile("effects/big.efc",
            Node("EFCT", {Int("SIZE", 3), Node("MESH", {Leaf("VRTX", NumberedVertices(3 * 2048)), Leaf("FACE", Faces({0, 1, 2}))}),
                          Node("MESH", {Leaf("VRTX", NumberedVertices(3 * 5))})}));
    auto effect = std::make_shared<client::Effect>("Effect#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1),
                                                   math::Color(), "effects/big.efc");
    effect->destroy_when_finished = false;
    auto plane = std::make_shared<client::primitive::Plane>("Plane#", math::Vector3(), math::Quaternion(),
                                                            math::Vector3(1, 1, 1), math::Color(), math::Vector2(1, 1),
                                                            math::Box2(0, 0, 1, 1), nullptr);
    KeepingScene scene;
    effect->Render(&scene);
    plane->Render(&scene);
    const long before = test::AllocationCount();
    for (int frame = 0; frame < 10; ++frame) {
        effect->Update(0.05f);
        effect->Render(&scene);
        plane->Render(&scene);
    }
    EXPECT_EQ(test::AllocationCount() - before, 0);
    EXPECT_EQ(scene.draws, 33);
    EXPECT_GT(effect->frame, 1.0f);
}

}  // namespace

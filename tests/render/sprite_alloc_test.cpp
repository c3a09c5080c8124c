// What a steady frame of sprites and static meshes costs in memory: a sprite's update (the
// animation step with its wraps, the quad, the slice fan, the L shape) and a static mesh's
// render allocate nothing. This program counts every allocation of the process, so it holds
// only these tests.
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>
#include "SpriteFixture.h"
#include "render/Sprite.h"
#include "render/StaticMesh.h"
#include "support/CountingAllocator.h"


namespace {

using namespace test;
using namespace sprites_test;

// Counts the surfaces it is handed, keeping nothing.
class CountingScene : public CopyingScene {
public:
    int count = 0;
    void Draw(ISurface*, const IMaterial*) override { ++count; }
};

class SteadySprites : public SpriteFixture {};

TEST_F(SteadySprites, UpdatesAndRendersAllocateNothing) {
    const Block tree = Node("SPRT", {Anim("spin", 10, {Frame(16, 16, 0, 0, 16, 16), Frame(16, 16, 0, 0, 16, 16),
                                                       Frame(16, 16, 0, 0, 16, 16)})});
    files->Add("sprites/a.tga", WithTrailer(Tga(16, 16), tree));
    files->Add("textures/stone.tga", Tga(4, 4));
    const Bytes vertex = Pack().F3(0, 0, 0).F3(0, 0, 1).U32(0xFFFFFFFF).F4(0, 0, 0, 0);
    Bytes three = vertex;
    three.insert(three.end(), vertex.begin(), vertex.end());
    three.insert(three.end(), vertex.begin(), vertex.end());
    files->Add("level/m.stm", Node("STMS", {Node("TXTR", {Text("NAME", "stone")}),
                                            Node("GEOM", {Node("MESH", {Int("TXID", 0), Leaf("VRTX", three),
                                                                        Leaf("FACE", Pack().U16(0).U16(1).U16(2))})})})
                                      .Write());
    std::vector<std::shared_ptr<client::Sprite>> sprites;
    const struct {
        int flags;
        client::Sprite::Align align;
        math::Vector2 slice;
    } kinds[] = {{0, client::Sprite::Camera, {}},
                 {client::Sprite::LShape, client::Sprite::Camera, {}},
                 {0, client::Sprite::AxisY, {}},
                 {0, client::Sprite::AxisZ, {30, 300}}};
    for (const auto& k : kinds)
        sprites.push_back(std::make_shared<client::Sprite>("s", math::Vector3(), math::Vector3(1, 1, 1),
                                                           math::Color(), math::Vector2(1, 1), "sprites/a.tga", k.flags,
                                                           0, k.slice, 0, k.align, "spin"));
    auto mesh = std::make_shared<client::StaticMesh>("m", math::Vector3(), math::Quaternion(0, 0, 0, 1),
                                                     math::Vector3(1, 1, 1), math::Color(), "level/m.stm");
    ASSERT_TRUE(mesh->GetFile());
    CountingScene counting;
    for (auto& s : sprites)
        s->Update(0.1f);
    const long before = test::AllocationCount();
    for (int frame = 0; frame < 20; ++frame) {
        for (auto& s : sprites) {
            s->Update(0.17f);  // wraps every other frame, without listeners
            s->Render(&counting);
        }
        mesh->Render(&counting);
    }
    EXPECT_EQ(test::AllocationCount() - before, 0);
    EXPECT_EQ(counting.count, 20 * 5);
}

}  // namespace

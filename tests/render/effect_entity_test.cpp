// The effect entity: how it starts, plays, disposes itself and loops, and what it draws: two
// neighbouring frames blended, wrapped at the mesh's frame count, coloured by the world colour.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <stdexcept>
#include "EffectFixture.h"
#include "render/Effect.h"

namespace {

using namespace test;
using client::Effect;

// Two effects: ten.efc has ten frames of four vertices (40 records), a texture and two triangles;
// one.efc has three records and no SIZE, so it keeps the default single frame.
class EffectTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        // Ten frames of four vertices, two triangles, at rate 30.
        AddFile("effects/ten.efc",
                Node("EFCT", {Int("SIZE", 10), Node("TXTR", {Text("NAME", "ring"), Leaf("BTMP", Tga(4, 4))}),
                              Node("MESH", {Int("TXID", 0), Leaf("FACE", Faces({0, 1, 2, 2, 3, 0})),
                                            Leaf("VRTX", NumberedVertices(40))})}));
        AddFile("effects/one.efc", Node("EFCT", {Node("MESH", {Leaf("VRTX", NumberedVertices(3))})}));
    }
    // Builds an effect at the origin with no turn and unit scale; the colour given becomes its
    // world colour.
    static std::shared_ptr<Effect> Make(const std::string& source, math::Color colour = math::Color()) {
        return std::make_shared<Effect>("Effect#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1), colour,
                                        source);
    }
    // Expects exactly one submitted surface and returns it; the reference points into scene.drawn,
    // so it holds only until the next clear.
    const CopyingScene::Drawn& DrawOnce(Effect& effect) {
        scene.drawn.clear();
        effect.Render(&scene);
        EXPECT_EQ(scene.drawn.size(), 1u);
        return scene.drawn.at(0);
    }
};

// A file of more than one frame starts playing; a one-frame file and a missing file start paused.
// Every effect starts at frame 0 with both hooks set.
TEST_F(EffectTest, ConstructionPlaysFilesOfManyFramesAndPausesTheRest) {
    struct Case {
        const char* source;
        bool has_file, paused;
    } cases[] = {{"effects/ten.efc", true, false}, {"effects/one.efc", true, true}, {"none", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto effect = Make(c.source);
        EXPECT_EQ(static_cast<bool>(effect->GetFile()), c.has_file);
        EXPECT_EQ(effect->paused, c.paused);
        EXPECT_EQ(effect->frame, 0.0f);
        EXPECT_TRUE(effect->destroy_when_finished);
        // Without a file the source reads as empty, not as the name asked for.
        EXPECT_EQ(effect->GetSource(), c.has_file ? c.source : "");
        EXPECT_TRUE(effect->update_hook && effect->render_hook);
    }
    EXPECT_TRUE(framework.lines.empty()) << "a missing source is no error";
    // Two effects of one name get the same file pointer from the resource cache.
    EXPECT_EQ(Make("effects/ten.efc")->GetFile(), Make("effects/ten.efc")->GetFile()) << "one file per name";
}

TEST_F(EffectTest, WithoutAFileNothingPlaysOrDraws) {
    auto effect = Make("none");
    effect->paused = false;
    effect->Update(1.0f);
    EXPECT_EQ(effect->frame, 0.0f);
    EXPECT_FALSE(effect->HasFlag(Effect::Flags::Disposed));
    effect->Render(&scene);
    EXPECT_TRUE(scene.drawn.empty());
}

// A resource of another type cached under the effect's name is treated as no file at all: paused,
// empty source, nothing drawn.
TEST_F(EffectTest, ANameCachedAsAnotherKindCountsAsNoFile) {
    struct Other : IResource {
        std::string name = "effects/ten.efc";
        const std::string& GetName() const override { return name; }
    };
    framework.resources->Add("effects/ten.efc", std::make_shared<Other>());
    auto effect = Make("effects/ten.efc");
    EXPECT_FALSE(effect->GetFile());
    EXPECT_TRUE(effect->paused);
    EXPECT_EQ(effect->GetSource(), "");
    effect->Render(&scene);
    EXPECT_TRUE(scene.drawn.empty());
}

// At rate 30 each 0.1 s step advances three frames. With destroy_when_finished the effect disposes
// once frame reaches F - 1 = 9; without it the frame keeps counting past the frame count, to 12.
TEST_F(EffectTest, UpdatesDisposeOnceTheLastFrameIsReachedOrKeepCounting) {
    struct Case {
        const char* what;
        bool destroy;
        int steps;            // of 0.1 s at rate 30: three frames each
        float frame;
        bool disposed;
    } cases[] = {
        {"0.2 s: frame 6", true, 2, 6, false},
        {"0.3 s: frame 9 = F - 1 disposes", true, 3, 9, true},
        {"looping past F", false, 4, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto effect = Make("effects/ten.efc");
        effect->destroy_when_finished = c.destroy;
        for (int i = 0; i < c.steps; ++i)
            effect->Update(0.1f);
        EXPECT_NEAR(effect->frame, c.frame, 1e-4);
        EXPECT_EQ(effect->HasFlag(Effect::Flags::Disposed), c.disposed);
    }
    // A paused effect keeps its frame however long the update.
    auto paused = Make("effects/ten.efc");
    paused->paused = true;
    paused->Update(1.0f);
    EXPECT_EQ(paused->frame, 0.0f);

    // A single frame effect that is unpaused goes at its first update (frame 0 >= F - 1).
    auto single = Make("effects/one.efc");
    single->paused = false;
    // Even a zero-length update disposes it, since its frame already meets F - 1.
    single->Update(0.0f);
    EXPECT_TRUE(single->HasFlag(Effect::Flags::Disposed));
    scene.drawn.clear();
    single->Render(&scene);
    EXPECT_TRUE(scene.drawn.empty()) << "a disposed effect draws nothing";
}

// Record r holds position (r, 2r, 3r), red r and uv (r, -r): a blend of records a and b with
// weight t shows as x = a + t (b - a).
TEST_F(EffectTest, DrawingBlendsTwoFramesWrappingAtTheFrameCount) {
    // The frame splits toward zero: 2.5 gives frames 2 and 3, whose vertex 0 is records 8 and 12,
    // at t 0.5. 9.5 wraps frame 10 to 0 (records 36 and 0). 13.25 wraps to frames 3 and 4. A
    // negative frame keeps a negative t: -1.5 gives frame -1, wrapped to 9, with t -0.5, so x = 36
    // - 0.5 * (0 - 36) = 54.
    struct Case {
        float frame;
        int record0, record1;  // the records vertex 0 blends
        float t;
    } cases[] = {
        {0.0f, 0, 4, 0.0f},   {2.5f, 8, 12, 0.5f},  {9.5f, 36, 0, 0.5f},  {13.25f, 12, 16, 0.25f},
        {-2.0f, 32, 36, 0.0f}, {-1.5f, 36, 0, -0.5f}, {-0.5f, 0, 4, -0.5f},
    };
    auto effect = Make("effects/ten.efc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        effect->frame = c.frame;
        const auto& d = DrawOnce(*effect);
        ASSERT_EQ(d.vertices.size(), 4u);
        const float x = c.record0 + c.t * (c.record1 - c.record0);
        const vertex_t& v = d.vertices[0];
        EXPECT_NEAR(v.position.x, x, 1e-4);
        EXPECT_NEAR(v.position.y, 2 * x, 1e-4);
        EXPECT_NEAR(v.position.z, 3 * x, 1e-4);
        EXPECT_NEAR(v.uv0.x, x, 1e-4);
        EXPECT_NEAR(v.uv0.y, -x, 1e-4);
        // Red is compared only for t >= 0; for -0.5 the blend x is -2, outside a byte. The
        // tolerance of 1 allows rounding to a byte.
        if (c.t >= 0) {
            EXPECT_NEAR(static_cast<int>((v.colour >> 16) & 0xFF), x, 1.0);
        }
        EXPECT_EQ(v.colour >> 24, 0xFFu);
        // Vertex 3 of frame k is record 4k + 3, so the same blend gives x + 3.
        EXPECT_NEAR(d.vertices[3].position.x, x + 3, 1e-4) << "vertex 3 of the same frames";
    }
}

TEST_F(EffectTest, DrawnVerticesKeepTheDefaultsAndTheSurfaceCarriesTrianglesMaterialAndMatrix) {
    // At frame 1 vertex 1 is record 5; the translation (5, 6, 7) should show in row 3 of the world
    // matrix.
    auto effect = Make("effects/ten.efc", math::Color(0x80FF8000u));
    effect->SetPosition(math::Vector3(5, 6, 7));
    effect->frame = 1.0f;
    const auto& d = DrawOnce(*effect);
    const vertex_t& v = d.vertices.at(1);  // record 5: red 5, alpha 255
    // Only position, colour and uv0 come from the file; normal, uv1, weights and bones keep the
    // vertex defaults.
    EXPECT_EQ(v.normal.x, 0);
    EXPECT_EQ(v.normal.z, 0) << "the file's normal is not drawn";
    EXPECT_EQ(v.uv1.x, 0);
    EXPECT_EQ(v.weights.x, 0);
    EXPECT_EQ(v.bones[0], 0xFF);
    // Colour times the world colour 0x80FF8000: alpha 255 * 128 / 255, red 5 * 255 / 255.
    EXPECT_EQ(v.colour, 0x80050000u);
    EXPECT_EQ(d.indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 3, 0}));
    ASSERT_NE(d.material, nullptr);
    EXPECT_EQ(d.material, effect->GetFile()->materials.at(0).get());
    ASSERT_TRUE(d.has_world);
    EXPECT_EQ(d.world(3, 0), 5);
    EXPECT_EQ(d.world(3, 2), 7);
}

TEST_F(EffectTest, DrawnColoursAreTheBlendOfTheTwoFramesTimesTheWorldColour) {
    // Two frames of two vertices; records[k][i] below is the colour of vertex i in frame k, in the
    // order written here.
    AddFile("effects/colours.efc",
            Node("EFCT", {Int("SIZE", 2), Node("MESH", {Leaf("VRTX", Pack()
                                                                     .Raw(EffectVertex(0, 0, 0, 0xFF102030u))
                                                                     .Raw(EffectVertex(0, 0, 0, 0x00FFFFFFu))
                                                                     .Raw(EffectVertex(0, 0, 0, 0x80F0E0D0u))
                                                                     .Raw(EffectVertex(0, 0, 0, 0xFF000000u)))})}));
    const math::Color world(0xC0FFE0A0u);
    auto effect = Make("effects/colours.efc", world);
    for (float frame : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 0.999f, 1.3f}) {
        SCOPED_TRACE(frame);
        effect->frame = frame;
        const auto& d = DrawOnce(*effect);
        ASSERT_EQ(d.vertices.size(), 2u);
        // The expected colour is built with the effect's own FramesAt and Color::Lerp and compared
        // exactly, so the drawn colour must come from the same blend and the same product with the
        // world colour. Frame 1.3 wraps to frames 1 and 0.
        const Effect::Blend b = Effect::FramesAt(frame, 2);
        const std::uint32_t records[2][2] = {{0xFF102030u, 0x00FFFFFFu}, {0x80F0E0D0u, 0xFF000000u}};
        for (int i = 0; i < 2; ++i) {
            math::Color expected;
            math::Color::Lerp(expected, b.t, math::Color(records[b.k0][i]), math::Color(records[b.k1][i]));
            EXPECT_EQ(d.vertices[i].colour, (expected * world).internal) << i;
        }
    }
}

// Huge, infinite and NaN frames must still draw a frame of the file: vertex 0 must equal one of
// the records 0, 4, ..., 36 exactly, with no fraction of a blend. Non-finite frames fall to frame
// 0.
TEST_F(EffectTest, AnyFrameAScriptSetsDrawsAFrameOfTheFile) {
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = {1e30f, -1e30f, 3e9f, -2147483648.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::max()};
    auto effect = Make("effects/ten.efc");
    for (float frame : cases) {
        SCOPED_TRACE(frame);
        effect->frame = frame;
        const auto& d = DrawOnce(*effect);
        ASSERT_EQ(d.vertices.size(), 4u);
        const float x = d.vertices[0].position.x;
        EXPECT_TRUE(x >= 0 && x <= 36 && std::fmod(x, 4.0f) == 0) << x;
        if (!std::isfinite(frame)) {
            EXPECT_EQ(x, 0) << "frame 0";
        }
    }
    // At 1e30 a float has no fractional part, so t is 0.
    EXPECT_EQ(Effect::FramesAt(1e30f, 10).t, 0.0f);
    // A huge negative frame still wraps into 0 to 6, and the second frame follows it, wrapping 6
    // to 0.
    const Effect::Blend b = Effect::FramesAt(-1e30f, 7);
    EXPECT_GE(b.k0, 0);
    EXPECT_LT(b.k0, 7);
    EXPECT_EQ(b.k1, (b.k0 + 1) % 7);
}

TEST_F(EffectTest, EveryMeshIsSubmittedWithItsOwnFrameCount) {
    // The first MESH comes before SIZE and so has one frame; the second has 8 records over four
    // frames, two vertices a frame; the third is empty.
    AddFile("effects/two.efc", Node("EFCT", {Node("MESH", {Leaf("VRTX", NumberedVertices(2))}), Int("SIZE", 4),
                                              Node("MESH", {Leaf("VRTX", NumberedVertices(8))}), Node("MESH", {})}));
    auto effect = Make("effects/two.efc");
    effect->frame = 2.0f;
    scene.drawn.clear();
    effect->Render(&scene);
    ASSERT_EQ(scene.drawn.size(), 3u);
    EXPECT_EQ(scene.drawn[0].vertices.size(), 2u);
    EXPECT_EQ(scene.drawn[0].vertices[0].position.x, 0) << "one frame: always frame 0";
    EXPECT_EQ(scene.drawn[1].vertices.size(), 2u);
    // Frame 2 of two vertices a frame starts at record 4.
    EXPECT_EQ(scene.drawn[1].vertices[0].position.x, 4) << "frame 2 of four";
    // The empty mesh is still submitted, with no vertices and no material.
    EXPECT_TRUE(scene.drawn[2].vertices.empty()) << "an empty mesh goes to the scene all the same";
    EXPECT_EQ(scene.drawn[2].material, nullptr);
}

TEST_F(EffectTest, TheSourceSetterSkipsTheExistenceCheck) {
    auto effect = Make("effects/ten.efc");
    effect->frame = 3.5f;
    effect->paused = true;
    // A missing file throws and leaves frame and paused as they were.
    EXPECT_THROW(effect->SetSource("effects/missing.efc"), std::runtime_error);
    EXPECT_EQ(effect->frame, 3.5f);
    EXPECT_TRUE(effect->paused);
    // Changing to an existing file replaces the file but neither rewinds the frame nor unpauses.
    effect->SetSource("effects/one.efc");
    EXPECT_EQ(effect->GetSource(), "effects/one.efc");
    EXPECT_EQ(effect->frame, 3.5f) << "frame and paused stay";
    EXPECT_TRUE(effect->paused);

    auto empty = Make("none");
    empty->SetSource("effects/ten.efc");
    empty->frame = 2.5f;
    const auto& d = DrawOnce(*empty);
    // The effect made without a file had nothing to draw into; after SetSource the draw has the
    // new file's four vertices.
    ASSERT_EQ(d.vertices.size(), 4u) << "the array grows with the file";
    // Frame 2.5: vertex 3 blends records 11 and 15 halfway, giving 13.
    EXPECT_NEAR(d.vertices[3].position.x, 13, 1e-4);
}

}  // namespace

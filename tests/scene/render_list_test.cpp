// The render lists: filing by phase and material, merging, depth keys, constants, the pools'
// limits, and that a collected frame allocates nothing.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>
#include "core/RenderList.h"
#include "scene/SceneFakes.h"
#include "support/CountingAllocator.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"


using client::RenderLists;

namespace {

// Each test starts with the pools allocated and a collection begun, so File can file straight
// away. The shared "solid" material is a fresh object for every test, so changes one test makes to
// it do not reach another.
struct RenderListTest : ::testing::Test {
    RenderLists lists;
    FakeMaterial solid{"solid"};
    FakeCamera camera;
    void SetUp() override {
        lists.Allocate();
        lists.BeginCollection();
    }
    // Returns the index of the list the surface was filed into, or -1 when it was dropped. The
    // fixture's camera goes along because the depth keys are measured from its eye.
    int File(ISurface& s, int phase = RenderLists::ScenePhase, const IMaterial* m = nullptr) {
        return lists.File(&s, m, phase, &camera);
    }
};

// A RenderLists that has not been allocated has no pools. File refuses with -1 and Count reports 0
// instead of touching storage.
TEST_F(RenderListTest, NothingIsFiledBeforeThePoolsExist) {
    RenderLists fresh;
    FakeSurface s(&solid);
    EXPECT_FALSE(fresh.IsAllocated());
    EXPECT_EQ(-1, fresh.File(&s, nullptr, RenderLists::ScenePhase, nullptr));
    EXPECT_EQ(0, fresh.Count(1));
}

// An opaque surface in the scene phase goes to list 1. A colour whose top byte is below 0xFF, or
// an alpha material, sends it to list 2, and a shadow map material to list 5. The background phase
// uses list 0 even for alpha, and the desktop phase uses list 9. Overlay goes to 10 whatever the
// phase, and phase 7 is refused.
TEST_F(RenderListTest, FilesByPhasePassAlphaAndOverlay) {
    FakeMaterial shadowmap("shadowmap", IMaterial::ShadowMap), alpha("alpha", IMaterial::Alpha);
    struct Case {
        const char* what;
        const IMaterial* material;
        int phase;
        uint32 colour;
        bool overlay;
        int list;
    } cases[] = {
        {"solid, opaque", &solid, RenderLists::ScenePhase, 0xFFFFFFFF, false, 1},
        {"solid, alpha 0x80", &solid, RenderLists::ScenePhase, 0x80FFFFFF, false, 2},
        {"alpha pass", &alpha, RenderLists::ScenePhase, 0xFFFFFFFF, false, 2},
        {"shadow map pass", &shadowmap, RenderLists::ScenePhase, 0xFFFFFFFF, false, 5},
        {"background phase", &alpha, RenderLists::BackgroundPhase, 0x80FFFFFF, false, 0},
        {"desktop phase", &solid, RenderLists::DesktopPhase, 0xFFFFFFFF, false, 9},
        {"overlay in any phase", &solid, RenderLists::DesktopPhase, 0xFFFFFFFF, true, 10},
        {"unknown phase", &solid, 7, 0xFFFFFFFF, false, -1},
    };
    // Each case starts a new collection, so an earlier case's entry cannot merge with this one and
    // change the list it reports.
    for (const Case& c : cases) {
        lists.BeginCollection();
        FakeSurface s(c.material);
        s.colour = c.colour;
        s.overlay = c.overlay;
        EXPECT_EQ(c.list, File(s, c.phase)) << c.what;
    }
}

// The third surface's material exists but has no layers. All three surfaces are refused with -1,
// before any list is chosen.
TEST_F(RenderListTest, DropsSurfacesWithoutVerticesMaterialOrLayers) {
    FakeMaterial bare("bare");
    bare.layers = 0;
    FakeSurface empty(&solid, 0), no_material(nullptr), no_layers(&bare);
    EXPECT_EQ(-1, File(empty));
    EXPECT_EQ(-1, File(no_material));
    EXPECT_EQ(-1, File(no_layers));
    // An override material stands in for the surface's own.
    EXPECT_EQ(1, File(no_material, RenderLists::ScenePhase, &solid));
}

// Filing in the desktop phase writes to the material object itself. Its depth function is 0 and
// depth writing is off, and both stay that way after File returns.
TEST_F(RenderListTest, DesktopPhaseTurnsTheMaterialsDepthTestOffForGood) {
    FakeSurface s(&solid);
    File(s, RenderLists::DesktopPhase);
    EXPECT_EQ(0, solid.depth_func);
    EXPECT_FALSE(solid.depth_write);
}

// Two quads of one material make one entry with 8 vertices and 12 indices. The second quad's
// indices 0,1,2,0,2,3 are shifted by the first quad's 4 vertices to become 4,5,6,4,6,7.
TEST_F(RenderListTest, TwoSpritesOfOneMaterialMergeWithOffsetIndices) {
    FakeSurface a(&solid), b(&solid);
    File(a);
    File(b);
    ASSERT_EQ(1, lists.CurrentCount(1));
    client::RenderSurface* e = lists.CurrentEntry(1, 0);
    EXPECT_EQ(8, e->GetVertexCount());
    ASSERT_EQ(12, e->GetIndexCount());
    const std::uint16_t expected[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(expected[i], e->GetIndices()[i]) << i;
    EXPECT_FLOAT_EQ(30.0f, e->GetVertices()[7].position.y);
}

// A merge bakes a world matrix into the vertices it belongs to. Here the second quad is moved by
// 100 in x, so its first vertex, vertex 4, lands at x 100. The merged entry has no matrix left, so
// the renderer applies nothing twice.
TEST_F(RenderListTest, MergingTransformsOnlyWhatHasAWorldMatrix) {
    math::Matrix move;
    move.SetTranslation(100, 0, 0);
    FakeSurface plain(&solid), moved(&solid);
    moved.SetWorld(move);
    File(plain);
    File(moved);
    client::RenderSurface* e = lists.CurrentEntry(1, 0);
    EXPECT_FLOAT_EQ(0.0f, e->GetVertices()[0].position.x);
    EXPECT_FLOAT_EQ(100.0f, e->GetVertices()[4].position.x);
    EXPECT_EQ(nullptr, e->GetWorldMatrix());

    // The other way round: the first entry's matrix is applied to its own vertices, then dropped.
    lists.BeginCollection();
    // Alone, the entry keeps its matrix for the renderer to apply. Only a later merge bakes it
    // into the vertices.
    File(moved);
    EXPECT_NE(nullptr, lists.CurrentEntry(1, 0)->GetWorldMatrix());
    File(plain);
    e = lists.CurrentEntry(1, 0);
    EXPECT_EQ(nullptr, e->GetWorldMatrix());
    // The first quad's vertex 3, at x 3, is moved by 100 to x 103. The plain quad's vertex 7 keeps
    // x 3.
    EXPECT_FLOAT_EQ(103.0f, e->GetVertices()[3].position.x);
    EXPECT_FLOAT_EQ(3.0f, e->GetVertices()[7].position.x);
}

// Two surfaces merge only when both are indexed or both are not, and neither has its own vertex
// buffer or shader constants. Otherwise the second surface starts a new entry in the same list.
TEST_F(RenderListTest, MergesOnlyWhatOneBatchCanDraw) {
    FakeMaterial other("other");
    FakeBuffer buffer;
    FakeSurface indexed(&solid), listed(&solid, 3, false), buffered(&solid), constants(&solid);
    buffered.vertex_buffer = &buffer;
    float value[4] = {1, 2, 3, 4};
    constants.constants.push_back({shader_constant_t::VectorArray, "TeamColor", value, 1});
    FakeSurface alpha_interleave(&other);
    struct Case {
        const char* what;
        FakeSurface* first;
        FakeSurface* second;
        int entries;
    } cases[] = {
        {"both indexed", &indexed, &indexed, 1},
        {"neither indexed", &listed, &listed, 1},
        {"indexed after not indexed", &listed, &indexed, 2},
        {"not indexed after indexed", &indexed, &listed, 2},
        {"own vertex buffer", &indexed, &buffered, 2},
        {"after an entry with a buffer", &buffered, &indexed, 2},
        {"shader constants", &constants, &constants, 2},
    };
    // Each case counts the entries in list 1 after two surfaces have been filed.
    for (const Case& c : cases) {
        lists.BeginCollection();
        File(*c.first);
        File(*c.second);
        EXPECT_EQ(c.entries, lists.CurrentCount(1)) << c.what;
    }
}

// The semi-transparent surface goes to list 2, but its vertices sit in the shared pool between a's
// and b's. So b starts a second entry in list 1, and the first entry keeps its 4 vertices.
TEST_F(RenderListTest, AnotherListsVerticesInBetweenPreventAMerge) {
    // The vertex pool is shared: merging across another list's vertices would draw them too.
    FakeSurface a(&solid), b(&solid), between(&solid);
    between.colour = 0x80FFFFFF;
    File(a);
    File(between);
    File(b);
    EXPECT_EQ(2, lists.CurrentCount(1));
    EXPECT_EQ(4, lists.CurrentEntry(1, 0)->GetVertexCount());
    EXPECT_EQ(1, lists.CurrentCount(2));
}

// The vertex cases: 8192 + 8192 = 16384 still merges, while 8193 + 8193 = 16386 does not. The
// index cases: 16384 / 6 = 2730 copies give 16380 indices each, and 32760 in total still merges.
// With 2731 copies, 16386 + 16386 = 32772 is over the limit.
TEST_F(RenderListTest, AMergedBatchStaysWithinWhatTheRendererDraws) {
    // 16 384 vertices and 32 768 indices at most: the renderer draws nothing of a larger one.
    struct Case {
        const char* what;
        int vertices;
        int index_copies;  // the six quad indices repeated
        int expected_entries;
    } cases[] = {
        {"vertices up to the limit", 8192, 1, 1},
        {"one vertex too many", 8193, 1, 2},
        {"indices up to the limit", 4, 16384 / 6, 1},
        {"indices beyond the limit", 4, 16384 / 6 + 1, 2},
    };
    for (const Case& c : cases) {
        lists.BeginCollection();
        FakeSurface s(&solid, c.vertices);
        s.indices.clear();
        // The surface's own indices are replaced by copies of one quad's six.
        for (int i = 0; i < c.index_copies; ++i) s.indices.insert(s.indices.end(), {0, 1, 2, 0, 2, 3});
        File(s);
        File(s);
        EXPECT_EQ(c.expected_entries, lists.CurrentCount(1)) << c.what;
    }
}

// Every surface has its own material, so nothing merges and each File needs a new entry. Once
// MaxEntries are used, a further surface is refused. The limit is per list, so list 9 still
// accepts.
TEST_F(RenderListTest, The1025thSurfaceOfAListIsDropped) {
    std::vector<FakeMaterial> materials(RenderLists::MaxEntries + 1);
    std::vector<FakeSurface> surfaces;
    for (auto& m : materials) surfaces.emplace_back(&m, 1, false);
    for (int i = 0; i < RenderLists::MaxEntries; ++i) ASSERT_EQ(1, File(surfaces[i]));
    EXPECT_EQ(-1, File(surfaces.back()));
    EXPECT_EQ(RenderLists::MaxEntries, lists.CurrentCount(1));
    // A surface that merges into the last entry needs no new one and still goes in.
    EXPECT_EQ(1, File(surfaces[RenderLists::MaxEntries - 1]));
    FakeSurface desktop(&solid);
    EXPECT_EQ(9, File(desktop, RenderLists::DesktopPhase));
}

// The first 40 000 vertices fit. The second 40 000 would run past the pool, so that surface is
// refused. The 4-vertex surface of the same material still fits and becomes list 1's second entry.
TEST_F(RenderListTest, AFrameBeyondThePoolsDropsSurfacesInsteadOfWritingPastThem) {
    // 65 536 vertices fill the vertex pool: two 40 000-vertex surfaces do not fit.
    FakeMaterial m2("m2");
    FakeSurface a(&solid, 40000), b(&m2, 40000), small(&m2, 4);
    EXPECT_EQ(1, File(a));
    EXPECT_EQ(-1, File(b));
    EXPECT_EQ(1, File(small));
    EXPECT_EQ(2, lists.CurrentCount(1));
    EXPECT_EQ(4, lists.CurrentEntry(1, 1)->GetVertexCount());
    // The next frame starts over.
    lists.BeginCollection();
    EXPECT_EQ(1, File(b));
}

// The four surfaces have four materials, so each gets its own entry. A depth set on the surface is
// kept, here 7. Otherwise it is the distance from the eye to the world translation (30, 40, 0):
// sqrt(900 + 1600) = 50. NoSort gives -1, and a surface without a world matrix gets 0.
TEST_F(RenderListTest, DepthKeys) {
    math::Matrix world;
    world.SetTranslation(30, 40, 0);
    camera.eye = {0, 0, 0};
    FakeSurface given(&solid), computed(&solid), nosort(&solid), plain(&solid);
    FakeMaterial m2("m2"), m3("m3"), m4("m4");
    given.depth = 7;
    given.SetWorld(world);
    computed.material = &m2;
    computed.SetWorld(world);
    nosort.material = &m3;
    nosort.flags = RenderLists::NoSort;
    nosort.SetWorld(world);
    plain.material = &m4;
    for (FakeSurface* s : {&given, &computed, &nosort, &plain}) File(*s);
    EXPECT_FLOAT_EQ(7.0f, lists.CurrentEntry(1, 0)->depth);
    EXPECT_FLOAT_EQ(50.0f, lists.CurrentEntry(1, 1)->depth);
    EXPECT_FLOAT_EQ(-1.0f, lists.CurrentEntry(1, 2)->depth);
    EXPECT_FLOAT_EQ(0.0f, lists.CurrentEntry(1, 3)->depth);
    EXPECT_EQ(nullptr, lists.CurrentEntry(1, 3)->GetWorldMatrix());
}

// Both constants keep their names, types and value counts. The two ints are checked at index 1,
// the last of the two.
TEST_F(RenderListTest, ShaderConstantsAreCopiedWithTheirValues) {
    FakeSurface s(&solid);
    float colour[4] = {0.25f, 0.5f, 0.75f, 1};
    int ints[2] = {3, 4};
    s.constants.push_back({shader_constant_t::VectorArray, "TeamColor", colour, 1});
    s.constants.push_back({shader_constant_t::IntArray, "Count", ints, 2});
    File(s);
    colour[0] = 9;  // the frame keeps its own copy
    client::RenderSurface* e = lists.CurrentEntry(1, 0);
    ASSERT_EQ(2, e->GetShaderConstantCount());
    const shader_constant_t* c = e->GetShaderConstants();
    EXPECT_STREQ("TeamColor", c[0].name);
    EXPECT_FLOAT_EQ(0.25f, static_cast<const float*>(c[0].values)[0]);
    EXPECT_EQ(4, static_cast<const int*>(c[1].values)[1]);
}

// File writes the current half, and after Swap, Count reads the half just written. BeginCollection
// clears only the half being collected into, as the second Swap shows.
TEST_F(RenderListTest, TheRenderPassReadsTheHalfTheCollectionWrote) {
    FakeSurface s(&solid);
    File(s);
    lists.Swap();
    EXPECT_EQ(1, lists.Count(1));
    lists.Swap();
    lists.BeginCollection();
    EXPECT_EQ(0, lists.CurrentCount(1));
    lists.Swap();
    EXPECT_EQ(0, lists.Count(1));
}

// Each surface is filed twice and merges with itself, giving 50 entries. The global operator new
// is counted, and no call may happen between Swap, collection and Swap. Two frames are checked so
// that both halves of the double buffer are exercised.
TEST_F(RenderListTest, ASteadyFrameAllocatesNothing) {
    std::vector<FakeMaterial> materials(50);
    std::vector<FakeSurface> surfaces;
    for (auto& m : materials) surfaces.emplace_back(&m);
    for (int frame = 0; frame < 2; ++frame) {
        const long before = test::AllocationCount();
        lists.Swap();
        lists.BeginCollection();
        for (auto& s : surfaces) {
            File(s);
            File(s);
        }
        lists.Swap();
        EXPECT_EQ(before, test::AllocationCount()) << "frame " << frame;
    }
    EXPECT_EQ(50, lists.Count(1));
}

// The mean is taken over the samples held, and it is 0 before any sample is pushed. After 64
// pushes the ring is full, so each further push drops the oldest sample.
TEST(FrameTimeRing, MeanOfTheLast64Samples) {
    client::FrameTimeRing ring;
    EXPECT_EQ(0, ring.Mean());
    for (int i = 0; i < 64; ++i) ring.Push(20);
    EXPECT_EQ(20, ring.Mean());
    ring.Push(84);  // replaces the oldest sample: (63 * 20 + 84) / 64 = 21
    EXPECT_EQ(21, ring.Mean());
}

// Swap exchanges the halves that current() and other() refer to, and the values stay with their
// halves.
TEST(DoubleBuffer, SwapsWhichHalfIsCurrent) {
    client::DoubleBuffer<int> b;
    b.current() = 1;
    b.other() = 2;
    b.Swap();
    EXPECT_EQ(2, b.current());
    EXPECT_EQ(1, b.other());
}

}  // namespace

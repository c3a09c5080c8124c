// The render lists: filing by phase and material, merging, depth keys, constants, the pools'
// limits, and that a collected frame allocates nothing.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>
#include "core/RenderList.h"
#include "foundation/framework.h"
#include "support/SceneFakes.h"
#include "support/FakeFramework.h"
#include "support/CountingAllocator.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"


using client::RenderLists;

namespace {

struct RenderListTest : ::testing::Test {
    RenderLists lists;
    FakeMaterial solid{"solid"};
    FakeCamera camera;
    void SetUp() override {
        lists.Allocate();
        lists.BeginCollection();
    }
    int File(ISurface& s, int phase = RenderLists::ScenePhase, const IMaterial* m = nullptr) {
        return lists.File(&s, m, phase, &camera);
    }
};

// Without Allocate, File turns every surface away with -1 and Count stays zero, so no pool that
// was never created is touched.
TEST_F(RenderListTest, NothingIsFiledBeforeThePoolsExist) {
    RenderLists fresh;
    FakeSurface s(&solid);
    EXPECT_FALSE(fresh.IsAllocated());
    EXPECT_EQ(-1, fresh.File(&s, nullptr, RenderLists::ScenePhase, nullptr));
    EXPECT_EQ(0, fresh.Count(1));
}

// The material's pass, the colour's alpha byte, the phase and the overlay flag together choose the
// list. For example, a solid material with colour 0x80FFFFFF goes to list 2 instead of 1. The
// background phase files even an alpha material into list 0, and an overlay goes to list 10
// whatever the phase.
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
    // Each case opens a new collection, so an entry left by an earlier case can neither take the
    // surface in a merge nor change the list it gets.
    for (const Case& c : cases) {
        lists.BeginCollection();
        FakeSurface s(c.material);
        s.colour = c.colour;
        s.overlay = c.overlay;
        EXPECT_EQ(c.list, File(s, c.phase)) << c.what;
    }
}

// A surface with zero vertices, one with no material, and one whose material has zero layers are
// each dropped with -1.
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

// Filing in the desktop phase writes to the material object itself. Its depth_func becomes 0 and
// depth writes go off, and the material still shows this after the call returns.
TEST_F(RenderListTest, DesktopPhaseTurnsTheMaterialsDepthTestOffForGood) {
    FakeSurface s(&solid);
    File(s, RenderLists::DesktopPhase);
    EXPECT_EQ(0, solid.depth_func);
    EXPECT_FALSE(solid.depth_write);
}

// Two 4-vertex quads of one material become one 8-vertex entry. The second quad's indices are
// shifted by the first quad's vertex count, so 0,1,2,0,2,3 becomes 4,5,6,4,6,7.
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
    // The vertices are copied in filing order, so vertex 7 is the second quad's fourth vertex, and
    // it keeps the fake quad's y of 30.
    EXPECT_FLOAT_EQ(30.0f, e->GetVertices()[7].position.y);
}

// A world-matrix surface is transformed as it merges, and the merged entry carries no matrix. The
// translation of 100 moves moved's first vertex to x 100, while plain's first vertex stays at 0.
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
    // Filed alone, moved keeps its matrix on the entry. Once plain merges in, moved's own vertices
    // are baked, so its vertex 3 at x 3 becomes 103. Plain's vertex 3, now merged vertex 7, stays
    // at 3.
    File(moved);
    EXPECT_NE(nullptr, lists.CurrentEntry(1, 0)->GetWorldMatrix());
    File(plain);
    e = lists.CurrentEntry(1, 0);
    EXPECT_EQ(nullptr, e->GetWorldMatrix());
    EXPECT_FLOAT_EQ(103.0f, e->GetVertices()[3].position.x);
    EXPECT_FLOAT_EQ(3.0f, e->GetVertices()[7].position.x);
}

// A merge needs both surfaces indexed or both not indexed, and neither may have its own vertex
// buffer. A surface with shader constants starts a new entry even right after an identical one.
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
    for (const Case& c : cases) {
        lists.BeginCollection();
        File(*c.first);
        File(*c.second);
        EXPECT_EQ(c.entries, lists.CurrentCount(1)) << c.what;
    }
}

// Between's alpha byte sends it to list 2, but its vertices land in the pool right after a's. So b
// cannot extend a's 4-vertex entry and opens a second entry in list 1.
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
    // Twice 8 192 vertices is exactly 16 384 and merges, while twice 8 193 is 16 386 and splits.
    // For indices, 2 730 copies give 16 380 per surface and 32 760 merged, which fits. 2 731
    // copies give 16 386 per surface and 32 772 merged, which does not.
    for (const Case& c : cases) {
        lists.BeginCollection();
        FakeSurface s(&solid, c.vertices);
        s.indices.clear();
        // The fake's own indices are cleared, so only index_copies sets of six remain.
        for (int i = 0; i < c.index_copies; ++i) s.indices.insert(s.indices.end(), {0, 1, 2, 0, 2, 3});
        File(s);
        File(s);
        EXPECT_EQ(c.expected_entries, lists.CurrentCount(1)) << c.what;
    }
}

// Each surface has its own material, one vertex and no indices, so none of them can merge and each
// fills one more entry of list 1.
TEST_F(RenderListTest, The1025thSurfaceOfAListIsDropped) {
    std::vector<FakeMaterial> materials(RenderLists::MaxEntries + 1);
    std::vector<FakeSurface> surfaces;
    for (auto& m : materials) surfaces.emplace_back(&m, 1, false);
    for (int i = 0; i < RenderLists::MaxEntries; ++i) ASSERT_EQ(1, File(surfaces[i]));
    EXPECT_EQ(-1, File(surfaces.back()));
    EXPECT_EQ(RenderLists::MaxEntries, lists.CurrentCount(1));
    // A surface that merges into the last entry needs no new one and still goes in.
    EXPECT_EQ(1, File(surfaces[RenderLists::MaxEntries - 1]));
    // The entry limit is per list: the desktop list still takes a surface after list 1 is full.
    FakeSurface desktop(&solid);
    EXPECT_EQ(9, File(desktop, RenderLists::DesktopPhase));
}

TEST_F(RenderListTest, AFrameBeyondTheFirstPoolsKeepsEverySurfaceWhole) {
    // 65 536 vertices fill the first vertex block: the second 40 000-vertex surface goes on in
    // another, and what the first block holds stays where it is.
    FakeMaterial m2("m2");
    FakeSurface a(&solid, 40000), b(&m2, 40000), small(&m2, 4);
    // With z set to 1 on all of b's vertices, the checks below can tell b's copy from a's.
    for (int i = 0; i < 40000; ++i) b.vertices[size_t(i)].position.z = 1;
    EXPECT_EQ(1, File(a));
    EXPECT_EQ(1, File(b));
    EXPECT_EQ(1, File(small));
    ASSERT_EQ(3, lists.CurrentCount(1));
    const int expected_counts[] = {40000, 40000, 4};
    const float expected_z[] = {0, 1, 0};
    for (int e = 0; e < 3; ++e) {
        const client::RenderSurface* entry = lists.CurrentEntry(1, e);
        ASSERT_EQ(expected_counts[e], entry->GetVertexCount()) << e;
        const vertex_t* v = entry->GetVertices();
        // Checks the first, second and last vertex. In the fake, x equals the vertex number, so
        // any shift or tear would show.
        for (int i : {0, 1, entry->GetVertexCount() - 1}) {
            EXPECT_FLOAT_EQ(float(i), v[i].position.x) << e << " " << i;
            EXPECT_FLOAT_EQ(expected_z[e], v[i].position.z) << e << " " << i;
        }
        // Index 5 is still 3 in every entry. Indices are offset only inside a merged batch, not
        // when a surface starts its own entry.
        EXPECT_EQ(3, entry->GetIndices()[5]) << e;
    }
    // The next frame starts over in the pools it has.
    const std::size_t grown = lists.CurrentVertexCapacity();
    // 40 000 + 40 000 + 4 = 80 004 vertices had to fit, so the vertex pool grew at least that far.
    EXPECT_GE(grown, sizeof(vertex_t) * 80004);
    lists.BeginCollection();
    EXPECT_EQ(1, File(b));
    EXPECT_EQ(1, File(a));
    // Filing b before a in this frame needs no new block, because the grown capacity is reused as
    // it is.
    EXPECT_EQ(grown, lists.CurrentVertexCapacity());
}

// One 4-vertex quad whose x is its number, so that a batch shows which quads it holds.
struct NumberedQuads {
    FakeSurface quad;
    explicit NumberedQuads(const IMaterial* material) : quad(material) {}
    // Every call rewrites and returns the same surface. Filing must therefore copy the vertices,
    // since the next call overwrites them.
    FakeSurface& operator()(int n) {
        for (vertex_t& v : quad.vertices) v.position.x = float(n);
        return quad;
    }
};

TEST_F(RenderListTest, ABatchNeverSpansTwoPoolBlocks) {
    // 1 000 vertices of another material first, so that the first block ends in the middle of
    // a batch of quads: the quad that finds no room there starts a new batch in the next block.
    FakeMaterial other("other");
    FakeSurface first(&other, 1000);
    ASSERT_EQ(1, File(first));
    NumberedQuads quads(&solid);
    const int count = 20000;
    // 20 000 quads of 4 vertices each make 80 000 vertices, more than the first 65 536-vertex
    // block holds.
    for (int q = 0; q < count; ++q) ASSERT_EQ(1, File(quads(q))) << q;
    int next = 0;  // the quad the next batch should start with
    // Entry 0 is first. Each later entry must hold whole quads, within MaxBatchVertices, with six
    // indices per quad and quad numbers continuing from the previous batch.
    for (int e = 1; e < lists.CurrentCount(1); ++e) {
        const client::RenderSurface* entry = lists.CurrentEntry(1, e);
        ASSERT_LE(entry->GetVertexCount(), RenderLists::MaxBatchVertices);
        ASSERT_EQ(0, entry->GetVertexCount() % 4);
        ASSERT_EQ(entry->GetVertexCount() / 4 * 6, entry->GetIndexCount());
        for (int v = 0; v < entry->GetVertexCount(); ++v)
            ASSERT_FLOAT_EQ(float(next + v / 4), entry->GetVertices()[v].position.x) << e << " " << v;
        for (int i = 0; i < entry->GetIndexCount(); ++i)
            ASSERT_EQ(i / 6 * 4 + quads.quad.indices[size_t(i % 6)], entry->GetIndices()[i]) << e << " " << i;
        next += entry->GetVertexCount() / 4;
    }
    EXPECT_EQ(count, next);
    // Four full batches would fit 65 536 vertices; the first block's end cut one short.
    EXPECT_EQ(1 + 5, lists.CurrentCount(1));
    // Entry 4 holds what is left of the first block after first's 1 000 vertices and the full
    // batches before it. The rest of the 80 000 vertices starts entry 5 in the next block.
    EXPECT_EQ((65536 - 1000) % RenderLists::MaxBatchVertices, lists.CurrentEntry(1, 4)->GetVertexCount());
}

TEST_F(RenderListTest, IndicesAndShaderConstantsBeyondTheFirstPoolsAreKept) {
    // 80 surfaces of 30 000 indices: 2 400 000 indices, more than one list's first block holds.
    std::vector<FakeMaterial> materials(80);
    std::vector<FakeSurface> surfaces;
    for (auto& m : materials) surfaces.emplace_back(&m);
    for (std::size_t n = 0; n < surfaces.size(); ++n) {
        FakeSurface& s = surfaces[n];
        s.indices.assign(30000, 0);
        // The first and last indices carry n mod 4 in opposite order, so each entry's copy can be
        // traced to its own surface at both ends.
        s.indices[0] = std::uint16_t(n % 4);
        s.indices.back() = std::uint16_t(3 - n % 4);
    }
    for (FakeSurface& s : surfaces) ASSERT_EQ(1, File(s));
    // Distinct materials keep all 80 surfaces apart, so 80 × 30 000 indices must all be stored.
    ASSERT_EQ(80, lists.CurrentCount(1));
    for (int e = 0; e < 80; ++e) {
        const client::RenderSurface* entry = lists.CurrentEntry(1, e);
        ASSERT_EQ(30000, entry->GetIndexCount());
        EXPECT_EQ(e % 4, entry->GetIndices()[0]) << e;
        EXPECT_EQ(3 - e % 4, entry->GetIndices()[29999]) << e;
    }

    // 100 surfaces, each with 1 000 matrices of constants (64 000 bytes): over 6 MiB.
    lists.BeginCollection();
    std::vector<std::vector<float>> values(100, std::vector<float>(16000));
    for (std::size_t n = 0; n < 100; ++n) {
        values[n].front() = float(n);
        values[n].back() = float(n) + 0.5f;
        // Surfaces are reused as n mod 80, each time with a new 16 000-float array. Constants
        // prevent merging, so 100 entries result.
        surfaces[n % 80].constants.assign(
            1, {shader_constant_t::MatrixArray, "Bones", values[n].data(), 1000});
        ASSERT_EQ(1, File(surfaces[n % 80])) << n;
    }
    ASSERT_EQ(100, lists.CurrentCount(1));
    for (int e = 0; e < 100; ++e) {
        const shader_constant_t& c = lists.CurrentEntry(1, e)->GetShaderConstants()[0];
        ASSERT_EQ(1000, c.count);
        EXPECT_STREQ("Bones", c.name);
        const float* copied = static_cast<const float*>(c.values);
        // The entry points at a copy in the pool, not at the caller's array. 1 000 matrices × 16
        // floats is 16 000 floats, the last at index 15 999.
        EXPECT_NE(values[size_t(e)].data(), copied);
        EXPECT_FLOAT_EQ(float(e), copied[0]) << e;
        EXPECT_FLOAT_EQ(float(e) + 0.5f, copied[15999]) << e;
    }
}

// A surface that claims more than it holds, as a broken or hostile one might.
struct ClaimingSurface : FakeSurface {
    // claimed_indices of -1 means the surface reports its real index count.
    int claimed_vertices = 0, claimed_indices = -1;
    using FakeSurface::FakeSurface;
    int GetVertexCount() const override { return claimed_vertices; }
    int GetIndexCount() const override { return claimed_indices < 0 ? int(indices.size()) : claimed_indices; }
};

TEST_F(RenderListTest, ASurfaceBeyondThePoolsCeilingIsDroppedAndSaidOnce) {
    FakeFramework framework;
    SetFramework(&framework);
    // Nothing of them is read: the pools refuse them by their counts.
    ClaimingSurface vertices(&solid), indices(&solid), constants(&solid);
    // One vertex more than PoolCeiling bytes of vertices can hold.
    vertices.claimed_vertices = int(RenderLists::PoolCeiling / sizeof(vertex_t)) + 1;
    indices.claimed_vertices = 4;
    // At 2 bytes per index, PoolCeiling/2 + 1 indices is just over the ceiling.
    indices.claimed_indices = int(RenderLists::PoolCeiling / 2) + 1;
    constants.claimed_vertices = 4;
    float value[16] = {};
    // The surface claims 1 << 30 matrices while the array holds one. The claim alone must be
    // enough for the surface to be refused.
    constants.constants.push_back({shader_constant_t::MatrixArray, "Bones", value, 1 << 30});
    EXPECT_EQ(-1, File(vertices));
    EXPECT_EQ(-1, File(indices));
    EXPECT_EQ(-1, File(constants));
    EXPECT_EQ(0, lists.CurrentCount(1));
    // Counting every line that mentions "outgrew" checks that the three refusals log one line
    // between them, not one each.
    int said = 0;
    for (const auto& line : framework.lines) said += line.text.find("outgrew") != std::string::npos;
    EXPECT_EQ(1, said);
    EXPECT_TRUE(framework.Logged(1, "A frame's vertices outgrew 256 MiB: the surfaces beyond are not drawn"));
    // The frame goes on with what fits.
    FakeSurface ordinary(&solid);
    // A refusal leaves the collection open, so the next surface that fits is filed as usual.
    EXPECT_EQ(1, File(ordinary));
    // Clears the framework pointer before the local fake is destroyed.
    SetFramework(nullptr);
}

// The fake camera's eye is at the origin. Distinct materials keep the four surfaces in separate
// entries, so each depth key can be read on its own.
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
    // Given's depth of 7 is used as it is, even though given also has a world matrix.
    EXPECT_FLOAT_EQ(7.0f, lists.CurrentEntry(1, 0)->depth);
    // With no given depth, the key is the distance from the eye to the translation: sqrt(30² +
    // 40²) = 50.
    EXPECT_FLOAT_EQ(50.0f, lists.CurrentEntry(1, 1)->depth);
    // NoSort gives -1 whatever the matrix. A surface with no matrix gets 0 and an entry without a
    // world matrix.
    EXPECT_FLOAT_EQ(-1.0f, lists.CurrentEntry(1, 2)->depth);
    EXPECT_FLOAT_EQ(0.0f, lists.CurrentEntry(1, 3)->depth);
    EXPECT_EQ(nullptr, lists.CurrentEntry(1, 3)->GetWorldMatrix());
}

TEST_F(RenderListTest, ShaderConstantsAreCopiedWithTheirValues) {
    FakeSurface s(&solid);
    float colour[4] = {0.25f, 0.5f, 0.75f, 1};
    int ints[2] = {3, 4};
    s.constants.push_back({shader_constant_t::VectorArray, "TeamColor", colour, 1});
    s.constants.push_back({shader_constant_t::IntArray, "Count", ints, 2});
    File(s);
    // Changing the caller's array after filing leaves the entry's value at 0.25.
    colour[0] = 9;  // the frame keeps its own copy
    client::RenderSurface* e = lists.CurrentEntry(1, 0);
    ASSERT_EQ(2, e->GetShaderConstantCount());
    const shader_constant_t* c = e->GetShaderConstants();
    EXPECT_STREQ("TeamColor", c[0].name);
    EXPECT_FLOAT_EQ(0.25f, static_cast<const float*>(c[0].values)[0]);
    EXPECT_EQ(4, static_cast<const int*>(c[1].values)[1]);
}

// File writes the collection half, and Count and Entry read the other one. After one Swap, the
// render side sees the surface.
TEST_F(RenderListTest, TheRenderPassReadsTheHalfTheCollectionWrote) {
    FakeSurface s(&solid);
    File(s);
    lists.Swap();
    EXPECT_EQ(1, lists.Count(1));
    lists.Swap();
    // Swapping back and opening a new collection empties that same half. After the next Swap, the
    // render side finds nothing.
    lists.BeginCollection();
    EXPECT_EQ(0, lists.CurrentCount(1));
    lists.Swap();
    EXPECT_EQ(0, lists.Count(1));
}

// Filing each surface twice merges each pair into one entry, giving 50 entries. Frame 0 already
// allocates nothing, so the pools made by Allocate hold this frame in both halves.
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

TEST_F(RenderListTest, AFrameAsLargeAsTheLargestBeforeAllocatesNothing) {
    // 100 000 quads: 400 000 vertices, 600 000 indices, six times the first blocks. Both halves
    // grow in their first frames; after that a frame of the same size allocates nothing.
    NumberedQuads quads(&solid);
    auto frame = [&] {
        lists.Swap();
        lists.BeginCollection();
        for (int q = 0; q < 100000; ++q) File(quads(q));
        lists.Swap();
    };
    // Swap alternates the halves, so the two warm-up frames let each half grow once to the full
    // size.
    frame();
    frame();
    const long before = test::AllocationCount();
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(before, test::AllocationCount());
    int vertices = 0;
    // 100 000 quads × 4 vertices = 400 000. A frame that allocates nothing must still keep every
    // vertex.
    for (int e = 0; e < lists.Count(1); ++e) vertices += lists.Entry(1, e)->GetVertexCount();
    EXPECT_EQ(400000, vertices);
}

// An empty ring's mean is 0, and 64 pushes fill it.
TEST(FrameTimeRing, MeanOfTheLast64Samples) {
    client::FrameTimeRing ring;
    EXPECT_EQ(0, ring.Mean());
    for (int i = 0; i < 64; ++i) ring.Push(20);
    EXPECT_EQ(20, ring.Mean());
    ring.Push(84);  // replaces the oldest sample: (63 * 20 + 84) / 64 = 21
    EXPECT_EQ(21, ring.Mean());
}

// Swap exchanges which value current() and other() return.
TEST(DoubleBuffer, SwapsWhichHalfIsCurrent) {
    client::DoubleBuffer<int> b;
    b.current() = 1;
    b.other() = 2;
    b.Swap();
    EXPECT_EQ(2, b.current());
    EXPECT_EQ(1, b.other());
}

}  // namespace

// Draw's limits, draw and triangle counters, layer loop and the dynamic vertex ring, and what
// a steady frame costs: no program built and no heap allocation.
#include <malloc.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include "DrawFixture.h"
#include "platform/DrawPipeline.h"
#include "support/CountingAllocator.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"


namespace {

TestSurface Points(int count) {
    TestSurface surface;
    surface.vertices.resize(size_t(count));
    return surface;
}

}  // namespace

TEST_F(DrawTest, VertexAndIndexLimits) {
    Begin();
    struct Case { int vertices, indices; bool drawn; } cases[] = {
        {16384, 0, true}, {16385, 0, false}, {3, 32768, true}, {3, 32769, false}, {0, 0, false}};
    for (const Case& c : cases) {
        TestSurface surface = Points(c.vertices);
        surface.indices.assign(size_t(c.indices), 0);
        const int draws = Draws(), triangles = Triangles();
        Draw(surface);
        EXPECT_EQ(Draws() - draws, c.drawn ? 1 : 0) << c.vertices << " " << c.indices;
        if (!c.drawn) {
            EXPECT_EQ(Triangles(), triangles);
        }
    }
    // Counts that the data does not back are not drawn from stale buffers.
    TestSurface missing = Points(6);
    missing.index_count = 6;
    const int draws = Draws();
    Draw(missing);
    EXPECT_EQ(Draws(), draws);
}

TEST_F(DrawTest, TrianglesAndPrimitiveKinds) {
    Begin();
    TestSurface seven = Points(7);
    Draw(seven);
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(Triangles(), 2);

    TestSurface indexed = Points(4);
    indexed.indices = {0, 1, 2, 2, 3, 0, 1};
    Draw(indexed);
    EXPECT_EQ(Triangles(), 4);

    struct Case { int kind; int triangles_added; } cases[] = {{1, 0}, {2, 0}, {3, 0}};
    for (const Case& c : cases) {
        TestSurface surface = Points(6);
        surface.primitive = c.kind;
        const int draws = Draws(), triangles = Triangles();
        Draw(surface);
        EXPECT_EQ(Draws(), draws + 1) << c.kind;
        EXPECT_EQ(Triangles(), triangles + c.triangles_added) << c.kind;
    }
    // Kind 3 draws nothing.
    Clear(0);
    TestSurface unknown;
    unknown.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    unknown.primitive = 3;
    Draw(unknown);
    EXPECT_EQ(Pixel(4, 4) & 0xFFFFFF, 0u);

    // BeginFrame starts the counters again.
    renderer->BeginFrame();
    EXPECT_EQ(Draws(), 0);
    EXPECT_EQ(Triangles(), 0);
}

TEST_F(DrawTest, LayerCountsGiveDrawCalls) {
    Begin();
    struct Case { int layers; int flags; int draws; } cases[] = {
        {3, 0, 2}, {3, IMaterial::NO_MULTITEXTURE, 3}, {2, 0, 1}, {1, 0, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        TestMaterial material;
        material.flags = c.flags;
        for (int i = 0; i < c.layers; ++i) material.AddLayer(Solid(0xFFFFFFFF));
        TestSurface surface = Points(6);
        surface.material = &material;
        const int draws = Draws(), triangles = Triangles();
        Draw(surface);
        EXPECT_EQ(Draws() - draws, c.draws) << c.layers << " " << c.flags;
        EXPECT_EQ(Triangles() - triangles, 2 * c.draws);
    }
}

TEST_F(DrawTest, TheVertexRingRestartsWithADiscard) {
    Begin();
    const int discards = renderer->GetVertexLocks(true);
    const int appends = renderer->GetVertexLocks(false);
    TestSurface surface = Points(6000);
    Draw(surface);
    Draw(surface);
    EXPECT_EQ(renderer->GetNextVertex(), 12000);
    EXPECT_EQ(renderer->GetVertexLocks(true), discards);
    EXPECT_EQ(renderer->GetVertexLocks(false), appends + 2);
    Draw(surface);
    EXPECT_EQ(renderer->GetNextVertex(), 6000);
    EXPECT_EQ(renderer->GetVertexLocks(true), discards + 1);

    // Each layer of a multi-layer material copies the geometry again.
    TestMaterial material;
    material.flags = IMaterial::NO_MULTITEXTURE;
    material.AddLayer(Solid(0xFFFFFFFF));
    material.AddLayer(Solid(0xFFFFFFFF));
    TestSurface small = Points(6);
    small.material = &material;
    Draw(small);
    EXPECT_EQ(renderer->GetNextVertex(), 6012);
}

TEST_F(DrawTest, SurfacesWithTheirOwnBuffersSkipTheRing) {
    Begin();
    TestSurface surface;
    surface.AddRect(0, 0, 8, 8, 0xFF00FFFF);
    TestBuffer vertices;
    vertices.type = IRendererBuffer::Vertices;
    vertices.bytes.resize(surface.vertices.size() * sizeof(vertex_t));
    std::memcpy(vertices.bytes.data(), surface.vertices.data(), vertices.bytes.size());
    TestBuffer indices;
    indices.type = IRendererBuffer::Indices;
    const std::uint16_t list[6] = {0, 1, 2, 3, 4, 5};
    indices.bytes.assign(reinterpret_cast<const unsigned char*>(list), reinterpret_cast<const unsigned char*>(list + 6));
    ASSERT_TRUE(renderer->CreateBuffer(&vertices));
    ASSERT_TRUE(renderer->CreateBuffer(&indices));
    TestSurface own;
    own.vertex_buffer = &vertices;
    own.index_buffer = &indices;
    own.vertex_count = 6;
    own.index_count = 6;
    Draw(own);
    EXPECT_EQ(renderer->GetNextVertex(), 0);
    EXPECT_EQ(Triangles(), 2);
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF00FFFF));
    // A streamed surface after it binds the ring again.
    TestSurface streamed;
    streamed.AddRect(8, 0, 16, 8, 0xFFFF00FF);
    Draw(streamed);
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0xFFFF00FF));
    renderer->ReleaseBuffer(&vertices);
    renderer->ReleaseBuffer(&indices);
    EXPECT_EQ(renderer->GetInfo()->vram_bytes, 0);
}

TEST_F(DrawTest, SteadyFramesBuildNoPrograms) {
    Begin();
    TestMaterial plain;
    plain.AddLayer(Solid(0xFFFFFFFF));
    TestMaterial pair;
    pair.AddLayer(Solid(0xFF808080));
    pair.AddLayer(Solid(0xFF808080)).src_blend = ILayer::ONE;
    pair.layers.back()->dst_blend = ILayer::ONE;
    TestMaterial tested;
    tested.AddLayer();
    tested.alpha_func = IMaterial::GREATER;
    light_t light = {};
    light.type = 3;
    light.direction = {0, 0, 1};
    light.enabled = true;
    std::vector<TestSurface> surfaces(4);
    const IMaterial* materials[4] = {&plain, &pair, &tested, nullptr};
    for (int i = 0; i < 4; ++i) {
        surfaces[size_t(i)].material = materials[i];
        surfaces[size_t(i)].AddRect(float(8 * i), 0, float(8 * i + 8), 8, 0xFFFFFFFF);
    }
    surfaces[0].light = reinterpret_cast<const math::Light*>(&light);
    auto frame = [&] {
        renderer->BeginFrame();
        for (TestSurface& s : surfaces) Draw(s);
        renderer->EndFrame();
    };
    frame();
    DrawPipeline& pipeline = renderer->GetDevice()->GetDrawPipeline();
    const int built = pipeline.GetProgramBuilds();
    EXPECT_GE(built, 3);  // lit and textured, a pair, vertex colour (alpha test is a uniform)
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(pipeline.GetProgramBuilds(), built);
}

// The frame the scene benchmark draws (blended sprites streamed through the ring, wrapping it)
// beside depth-tested and stencilled surfaces, which attach the depth-stencil buffer and apply
// the clear kept back for it: after the first frame nothing is built and nothing allocated.
TEST_F(DrawTest, SteadyFramesAllocateNothing) {
    Begin();
    std::uint32_t texels[4] = {0xFFFFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0xFFFFFFFF};
    TestMaterial sprite;
    sprite.AddLayer(MakeTexture(D3DFMT_A8R8G8B8, 2, 2, texels, sizeof texels));
    sprite.layers.back()->src_blend = ILayer::SRCALPHA;
    sprite.layers.back()->dst_blend = ILayer::INVSRCALPHA;
    sprite.depth_func = 0;
    TestMaterial tested;
    tested.AddLayer();
    tested.depth_func = IMaterial::LESSEQUAL;
    tested.stencil_func = IMaterial::ALWAYS;
    std::vector<TestSurface> surfaces(3);
    for (int i = 0; i < 2700; ++i)  // 16 200 vertices: the ring wraps every frame
        surfaces[0].AddRect(float(i % 120), float(i / 120 % 120), float(i % 120 + 8), float(i / 120 % 120 + 8),
                            0xFF80C0FF);
    surfaces[0].material = &sprite;
    surfaces[1].AddRect(0, 0, 64, 64, 0xFF00FF00);
    surfaces[1].material = &tested;
    surfaces[2].AddRect(64, 64, 128, 128, 0xFFFF0000);
    surfaces[2].material = &sprite;
    auto frame = [&] {
        renderer->BeginFrame();
        for (TestSurface& s : surfaces) renderer->Draw(&s);
        renderer->EndFrame();
    };
    // The rasteriser compiles code of its own for each new state over the first frames.
    for (int i = 0; i < 3; ++i) frame();
    DrawPipeline& pipeline = renderer->GetDevice()->GetDrawPipeline();
    const int built = pipeline.GetProgramBuilds();
    const long before = test::AllocationCount();
    for (int i = 0; i < 4; ++i) frame();
    EXPECT_EQ(test::AllocationCount() - before, 0);
    EXPECT_EQ(pipeline.GetProgramBuilds(), built);
}

// The software rasteriser frees and takes again a few hundred kilobytes of working memory on
// every large draw. Handed back to the kernel each time, that memory came back as freshly
// faulted, cleared pages on the next draw: some 400 page faults a frame for 10 000 sprites. Once
// a device exists, freed memory at the top of the heap stays in the process.
TEST_F(DrawTest, FreedHeapStaysWithTheProcessOnceADeviceExists) {
    Begin();
    std::vector<void*> blocks;
    for (int i = 0; i < 256; ++i) blocks.push_back(std::malloc(64 << 10));  // 16 MB, heap blocks
    for (void* b : blocks) std::memset(b, 1, 64 << 10);
    const std::size_t held = mallinfo2().arena;
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b) std::free(*b);
    EXPECT_GE(mallinfo2().arena, held);
}

TEST_F(DrawTest, FixedFunctionAfterAShaderDrawsWithTheVertexFormatAgain) {
    Begin();
    const std::string source =
        "float4x4 WorldViewProj;\n"
        "float4 vs_main(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }\n";
    TestShader* shader = MakeShader(source);
    ASSERT_NE(shader, nullptr);
    TestMaterial with_shader;
    with_shader.shader = shader;
    with_shader.AddLayer();
    TestMaterial without;
    without.AddLayer();
    DrawPipeline& pipeline = renderer->GetDevice()->GetDrawPipeline();
    DWORD fvf = 1;
    for (int i = 0; i < 2; ++i) {
        TestSurface a = Points(6);
        a.material = &with_shader;
        Draw(a);
        pipeline.GetFVF(&fvf);
        EXPECT_EQ(fvf, 0u);  // drawn with the declaration
        TestSurface b = Points(6);
        b.material = &without;
        Draw(b);
        pipeline.GetFVF(&fvf);
        EXPECT_EQ(fvf, 0x135Eu);
    }
}

TEST_F(DrawTest, DrawingGoesOnAfterADeviceReset) {
    Begin("lostonce");
    const std::string source = R"(
float4x4 WorldViewProj;
#ifdef VERTEX_SHADER
void vs_main(float4 p : POSITION, float4 c : COLOR0, out float4 o : POSITION, out float4 oc : COLOR0) {
    o = mul(p, WorldViewProj);
    oc = c;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 c : COLOR0) : COLOR { return c.bgra; }
#endif
)";
    TestShader* shader = MakeShader(source);
    ASSERT_NE(shader, nullptr);
    TestMaterial textured;
    textured.AddLayer(Solid(0xFF00FF00));
    TestMaterial swizzled;
    swizzled.shader = shader;
    swizzled.AddLayer();
    auto frame = [&] {
        TestSurface a;
        a.material = &textured;
        a.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
        Draw(a);
        TestSurface b;
        b.material = &swizzled;
        b.AddRect(8, 0, 16, 8, 0xFFFF0000);
        Draw(b);
    };
    frame();
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF00FF00));
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0xFF0000FF));
    renderer->EndFrame();  // lost, and reset: every device state back to its default
    ASSERT_EQ(renderer->GetDevice()->TestCooperativeLevel(), D3D_OK);
    float projection[16] = {2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    renderer->SetTransform(0, projection);
    renderer->BeginFrame();
    dirty = true;
    EXPECT_TRUE(ColourNear(Pixel(4, 4) & 0xFFFFFF, 0));
    frame();
    EXPECT_EQ(Draws(), 2);
    EXPECT_TRUE(ColourNear(Pixel(4, 4), 0xFF00FF00));
    EXPECT_TRUE(ColourNear(Pixel(12, 4), 0xFF0000FF));
}

TEST_F(DrawTest, WithoutFrameResourcesDrawDoesNothing) {
    Begin("lostonce,failreset");
    renderer->EndFrame();  // the reset fails: no back buffer, no dynamic buffers
    renderer->BeginFrame();
    TestSurface surface;
    surface.AddRect(0, 0, 8, 8, 0xFFFFFFFF);
    renderer->Draw(&surface);
    EXPECT_EQ(Draws(), 0);
}

// Surfaces, the quad builders and the debug-line helper.
#include <gtest/gtest.h>
#include <cstring>
#include "RenderFixture.h"
#include "render/Helper.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Surface.h"

namespace {

using client::Surface;

// Expected x, y and uv0 of one vertex. ExpectCorners also requires z 0 and a white colour.
struct Corner {
    float x, y, u, v;
};

// Compares vertices with corners in order, so both arrays must hold at least count entries.
void ExpectCorners(const vertex_t* vertices, const Corner* corners, int count) {
    for (int i = 0; i < count; ++i) {
        EXPECT_FLOAT_EQ(vertices[i].position.x, corners[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].position.y, corners[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].position.z, 0) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].uv0.x, corners[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(vertices[i].uv0.y, corners[i].v) << "vertex " << i;
        EXPECT_EQ(vertices[i].colour, 0xFFFFFFFFu) << "vertex " << i;
    }
}

// A default vertex_t is read as 64 raw bytes. Only the runs 28 to 31 and 44 to 47 are 0xFF,
// holding the white colour and the four 0xFF bone indices. The offsets of normal and uv1 pin the
// layout.
TEST(Vertex, DefaultsAreFFBoneIndicesAndWhiteAndZeroElsewhere) {
    vertex_t vertex;
    unsigned char bytes[64];
    std::memcpy(bytes, &vertex, 64);
    for (int i = 0; i < 64; ++i) {
        const bool ff = (i >= 28 && i < 32) || (i >= 44 && i < 48);
        EXPECT_EQ(bytes[i], ff ? 0xFF : 0) << "byte " << i;
    }
    EXPECT_EQ(offsetof(vertex_t, normal), 32u);
    EXPECT_EQ(offsetof(vertex_t, uv1), 56u);
}

TEST(Surface, MakeQuadBuildsTwoTrianglesAroundTheOrigin) {
    vertex_t vertices[6];
    // The axes (1, 0, 0) and (0, 1, 0) with a zero third vector give a square from -1 to 1, with
    // uv from 0 to 1. It is written into the caller's array as the triangles (-1, -1), (1, -1),
    // (1, 1) and (1, 1), (-1, 1), (-1, -1).
    Surface quad = Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    const Corner corners[6] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1},
                               {1, 1, 1, 1},   {-1, 1, 0, 1}, {-1, -1, 0, 0}};
    ASSERT_EQ(quad.GetVertexCount(), 6);
    EXPECT_EQ(quad.GetVertices(), vertices);
    ExpectCorners(vertices, corners, 6);
    EXPECT_EQ(quad.GetIndexCount(), 0);
    // The quad has no indices, no material and no world matrix, so it draws as a plain triangle
    // list in the coordinates given.
    EXPECT_FALSE(quad.GetIndices() || quad.GetMaterial() || quad.GetWorldMatrix());
    EXPECT_EQ(quad.primitive, ISurface::TriangleList);
}

TEST(Surface, MakeQuadWithANonZeroThirdVectorBuildsNothing) {
    // A third vector of z 0.001 or 1 gives an empty surface and leaves the array alone. Since
    // 0.0009 still builds, the cut lies between 0.0009 and 0.001.
    for (float c : {0.001f, 1.0f}) {
        vertex_t vertices[6];
        vertices[0].position.x = 7;
        Surface quad = Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, c});
        EXPECT_EQ(quad.GetVertexCount(), 0) << c;
        EXPECT_EQ(vertices[0].position.x, 7) << "the array is not touched";
    }
    vertex_t vertices[6];
    EXPECT_EQ(Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.0009f}).GetVertexCount(), 6);
}

TEST(Surface, MakeRectSpansTheRectangleAndItsTextureArea) {
    vertex_t vertices[6];
    // MakeRect uses MakeQuad's corner order, taking positions from the first box and uv0 from the
    // second. So (10, 20) takes (0.25, 0.5) and (110, 70) takes (0.75, 1).
    Surface rect = Surface::MakeRect(vertices, math::Box2(10, 20, 110, 70),
                                     math::Box2(0.25f, 0.5f, 0.75f, 1));
    const Corner corners[6] = {{10, 20, 0.25f, 0.5f}, {110, 20, 0.75f, 0.5f}, {110, 70, 0.75f, 1},
                               {110, 70, 0.75f, 1},   {10, 70, 0.25f, 1},     {10, 20, 0.25f, 0.5f}};
    ASSERT_EQ(rect.GetVertexCount(), 6);
    ExpectCorners(vertices, corners, 6);
}

TEST(Surface, SetColorColoursOnlyTheSurfacesVertices) {
    // There is one vertex more than the quad uses, to show that SetColor stops at the surface's
    // own six.
    vertex_t vertices[7];
    Surface quad = Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    quad.SetColor(math::Color(0x80FF0000u));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(vertices[i].colour, 0x80FF0000u);
    EXPECT_EQ(vertices[6].colour, 0xFFFFFFFFu);

    // The non-zero third vector gives an empty surface over the same array. Its SetColor leaves
    // vertex 0 at the colour set above.
    Surface empty = Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    empty.SetColor(math::Color(0u));
    EXPECT_EQ(vertices[0].colour, 0x80FF0000u) << "no vertices, nothing written";
}

class SurfaceTest : public RenderFixture {};

TEST_F(SurfaceTest, ACopyKeepsTheMaterialAliveAndDrawsTheSameArrays) {
    std::weak_ptr<client::Material> watch;
    vertex_t vertices[6];
    std::unique_ptr<Surface> copy;
    {
        Surface surface = Surface::MakeQuad(vertices, {1, 0, 0}, {0, 1, 0}, {0, 0, 0});
        auto material = std::make_shared<client::Material>("$BLANK");
        watch = material;
        surface.material = material;
        surface.colour = 0xFE00FF00;
        material.reset();
        // The copy is made after the local shared_ptr is reset, so the surface is the material's
        // only owner. The copy must share that ownership to keep the material alive once the block
        // ends.
        copy.reset(new Surface(surface));
    }
    EXPECT_FALSE(watch.expired());
    // The copy points at the same vertex array as the original instead of holding its own.
    EXPECT_EQ(copy->GetVertices(), vertices);
    EXPECT_EQ(copy->GetVertexCount(), 6);
    EXPECT_EQ(copy->colour, 0xFE00FF00u);
    copy.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(Mesh, QuadsAreIndexedFromTheVerticesBeforeThem) {
    client::surface::Mesh mesh;
    // AddQuad appends four corners from the box, with uv from the second box, and the indices 0,
    // 1, 2, 2, 3, 0. The plane quad's indices are offset by the four vertices before it, giving 4
    // to 7. The quad with a non-zero third vector adds nothing, so the count stays at 8.
    mesh.AddQuad(math::Box2(0, 0, 2, 1), math::Box2(0, 0, 1, 1), math::Color(0xFF102030u));
    mesh.AddPlaneQuad({1, 0, 0}, {0, 1, 0}, {0, 0, 0});
    mesh.AddPlaneQuad({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ASSERT_EQ(mesh.GetVertexCount(), 8);
    const std::vector<std::uint16_t> indices = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    EXPECT_EQ(mesh.indices, indices);
    const Corner rect[4] = {{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 1, 1, 1}, {0, 1, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(mesh.vertices[i].position.x, rect[i].x);
        EXPECT_FLOAT_EQ(mesh.vertices[i].position.y, rect[i].y);
        EXPECT_EQ(mesh.vertices[i].colour, 0xFF102030u);
        EXPECT_EQ(mesh.vertices[i].bones[0], 0xFF);
    }
    const Corner plane[4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    ExpectCorners(&mesh.vertices[4], plane, 4);
    EXPECT_TRUE(mesh.GetWorldMatrix()) << "a new mesh draws with its world matrix";
    mesh.SetColor(math::Color(0u));
    EXPECT_EQ(mesh.vertices[7].colour, 0u);
}

// --- debug helper --------------------------------------------------------------------------------

TEST(Helper, LinesShareTheFixedArrayUntilClear) {
    auto helper = std::make_unique<client::Helper>();
    // 2048 two-vertex lines fill the helper's shared array, so the next line finds no room.
    for (int i = 0; i < 2048; ++i)
        helper->Line({0, 0, 0}, {1, 0, 0}, math::Color(), nullptr);
    EXPECT_EQ(helper->GetUsed(), 4096);
    const vertex_t* first = helper->GetSurfaces().front().GetVertices();
    helper->Line({0, 0, 0}, {1, 0, 0}, math::Color(), nullptr);
    EXPECT_EQ(helper->GetSurfaces().size(), 2048u) << "a line without room is dropped";
    // Clear resets the count, and the next line is written again from the array's start.
    helper->Clear();
    EXPECT_EQ(helper->GetUsed(), 0);
    helper->Line({5, 6, 7}, {8, 9, 10}, math::Color(0xFF00FF00u), nullptr);
    const Surface& line = helper->GetSurfaces().front();
    EXPECT_EQ(line.GetVertices(), first) << "the same vertices again from the start";
    EXPECT_EQ(line.primitive, ISurface::LineList);
    EXPECT_EQ(line.GetVertexCount(), 2);
    EXPECT_FALSE(line.GetMaterial());
    EXPECT_FLOAT_EQ(line.GetVertices()[1].position.z, 10);
    EXPECT_EQ(line.GetVertices()[0].colour, 0xFF00FF00u);
    EXPECT_EQ(line.GetVertices()[1].colour, 0xFF00FF00u);
}

TEST(Helper, BoxesTakeTwentyFourVerticesAlongTheTwelveEdges) {
    client::Helper helper;
    // A box from (0, 0, 0) to (1, 2, 3) is drawn as 12 lines. First come the four bottom edges at
    // z 0, then the four top edges at z 3, then the four uprights from top to bottom.
    helper.Box(math::Box3(0, 0, 0, 1, 2, 3), math::Color(), nullptr);
    const vertex_t* v = helper.GetSurfaces().front().GetVertices();
    const float edges[24][3] = {
        {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 2, 0}, {0, 0, 0},
        {0, 0, 3}, {1, 0, 3}, {1, 0, 3}, {1, 2, 3}, {1, 2, 3}, {0, 2, 3}, {0, 2, 3}, {0, 0, 3},
        {0, 0, 3}, {0, 0, 0}, {0, 2, 3}, {0, 2, 0}, {1, 2, 3}, {1, 2, 0}, {1, 0, 3}, {1, 0, 0}};
    for (int i = 0; i < 24; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, edges[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].position.y, edges[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].position.z, edges[i][2]) << i;
    }
    // 169 more boxes make 170, using 4080 vertices. A 171st box needs 24 more and is refused, but
    // a 2-vertex line still fits, bringing the count to 4082.
    for (int i = 1; i < 170; ++i)
        helper.Box(math::Box3(0, 0, 0, 1, 1, 1), math::Color(), nullptr);
    EXPECT_EQ(helper.GetUsed(), 170 * 24);
    helper.Box(math::Box3(0, 0, 0, 1, 1, 1), math::Color(), nullptr);
    EXPECT_EQ(helper.GetUsed(), 170 * 24) << "the 171st box does not fit";
    helper.Line({0, 0, 0}, {1, 1, 1}, math::Color(), nullptr);
    EXPECT_EQ(helper.GetUsed(), 4082) << "a line still fits";
}

TEST(Helper, AQueuedLineKeepsItsOwnCopyOfTheMatrix) {
    client::Helper helper;
    RecordingRenderer renderer;
    math::Matrix matrix;
    math::Matrix::Translation(matrix, 1, 2, 3);
    // The helper copies the matrix when the line is queued. The later move to (9, 9, 9) does not
    // reach the draw, whose elements 12 and 14 still hold 1 and 3.
    helper.Line({0, 0, 0}, {1, 0, 0}, math::Color(), &matrix);
    helper.Line({0, 0, 0}, {1, 0, 0}, math::Color(), nullptr);
    math::Matrix::Translation(matrix, 9, 9, 9);
    helper.Render(&renderer);
    ASSERT_EQ(renderer.draws.size(), 2u);
    ASSERT_TRUE(renderer.draws[0].has_matrix);
    EXPECT_FLOAT_EQ(renderer.draws[0].matrix[12], 1);
    EXPECT_FLOAT_EQ(renderer.draws[0].matrix[14], 3);
    EXPECT_FALSE(renderer.draws[1].has_matrix) << "no matrix: world coordinates";
    EXPECT_EQ(renderer.draws[0].primitive, ISurface::LineList);
    // Clear empties the queue, so a later Render issues no draws.
    helper.Clear();
    renderer.draws.clear();
    helper.Render(&renderer);
    EXPECT_TRUE(renderer.draws.empty());
}

}  // namespace

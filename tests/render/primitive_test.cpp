// Plane and Box: the plane's quad and texture mapping, its picking on two triangles, and the
// box's bounds, picking and green outline.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "EffectFixture.h"
#include "render/IHelper.h"
#include "render/Primitive.h"

namespace {

using client::primitive::Box;
using client::primitive::Plane;

// Collects the box, colour and matrix pointer of each Box call so a test can check what DrawDebug
// outlined; lines, rendering and clearing are ignored.
class OutlineHelper : public IHelper {
public:
    struct Outline {
        math::Box3 box;
        math::Color colour;
        // Kept exactly as passed, so a test can compare it by address with the entity's own world
        // matrix.
        const math::Matrix* matrix;
    };
    std::vector<Outline> boxes;
    void Line(const math::Vector3&, const math::Vector3&, math::Color, const math::Matrix*) override {}
    void Box(const math::Box3& b, math::Color c, const math::Matrix* m) override { boxes.push_back({b, c, m}); }
    void Render(IRenderer*) override {}
    void Clear() override {}
};

// Builds a plane at the origin with identity rotation and unit scale, keeping only size, texture
// rectangle and colour open; the default rectangle (0,0)-(1,1) covers the whole texture.
std::shared_ptr<Plane> MakePlane(math::Vector2 size, math::Box2 uv = math::Box2(0, 0, 1, 1),
                                 math::Color colour = math::Color()) {
    return std::make_shared<Plane>("Plane#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1), colour, size,
                                   uv, nullptr);
}

// Corners are compared exactly, which holds because every expected bound here is an exact half or
// whole of the size.
bool SameBox(const math::Box3& a, const math::Box3& b) { return a.min == b.min && a.max == b.max; }

using PrimitiveTest = EffectFixture;

// Size (200, 50) gives x from -25 to 25 (half of size.y) and y from -100 to 100 (half of size.x).
// The six vertices are two triangles that repeat corners 0 and 5. Corner (25, 100) takes the
// rectangle's minimum (0.5, 0.25) and corner (-25, -100) its maximum (1, 0.75).
TEST_F(PrimitiveTest, ThePlaneQuadRunsSizeXAlongYAndMapsItsTextureRectangle) {
    auto plane = MakePlane(math::Vector2(200, 50), math::Box2(0.5f, 0.25f, 1.0f, 0.75f), math::Color(0x80402010u));
    // The pivot leaves the vertices in place and only sets the point the draw is sorted by,
    // checked at the draw's centre below.
    plane->pivot = math::Vector3(1, 2, 3);
    plane->Render(&scene);
    ASSERT_EQ(scene.drawn.size(), 1u);
    const auto& d = scene.drawn[0];
    ASSERT_EQ(d.vertices.size(), 6u);
    // Each vertex's expected x, y and texture s, t, in drawing order.
    struct Corner {
        float x, y, s, t;
    } corners[6] = {{25, 100, 0.5f, 0.25f}, {25, -100, 1.0f, 0.25f}, {-25, -100, 1.0f, 0.75f},
                    {-25, -100, 1.0f, 0.75f}, {-25, 100, 0.5f, 0.75f}, {25, 100, 0.5f, 0.25f}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const vertex_t& v = d.vertices[i];
        EXPECT_NEAR(v.position.x, corners[i].x, 1e-4);
        EXPECT_NEAR(v.position.y, corners[i].y, 1e-4);
        EXPECT_EQ(v.position.z, 0);
        EXPECT_NEAR(v.uv0.x, corners[i].s, 1e-6);
        EXPECT_NEAR(v.uv0.y, corners[i].t, 1e-6);
        EXPECT_EQ(v.colour, 0x80402010u) << "the world colour";
    }
    // One index per vertex, with nothing shared, so the repeated corners appear twice in the
    // vertices.
    EXPECT_EQ(d.indices, (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.centre.x, 1);
    EXPECT_EQ(d.centre.z, 3) << "sorted at the pivot";
    EXPECT_TRUE(d.has_world);
    EXPECT_EQ(d.material, nullptr);

    // Size and uv take effect at the next drawing; uv (0,0)-(2,2) leaves the addressing to the layer.
    plane->size = math::Vector2(10, 20);
    plane->uv = math::Box2(0, 0, 2, 2);
    scene.drawn.clear();
    plane->Render(&scene);
    // After the resize to (10, 20), vertex 2 sits at (-size.y/2, -size.x/2) = (-10, -5), and its s
    // is the rectangle's maximum x, 2.
    EXPECT_NEAR(scene.drawn.at(0).vertices[2].position.x, -10, 1e-4);
    EXPECT_NEAR(scene.drawn.at(0).vertices[2].position.y, -5, 1e-4);
    EXPECT_EQ(scene.drawn.at(0).vertices[2].uv0.x, 2);
}

// Each line runs straight down through z = 0, from z = 10 to z = -10. Cases near opposite corners
// check that both triangles pick, not just the one that holds the centre.
TEST_F(PrimitiveTest, APlaneIsPickedOnEitherTriangleAndMissedBeside) {
    auto plane = MakePlane(math::Vector2(200, 50));  // x from -25 to 25, y from -100 to 100
    struct Case {
        const char* what;
        float x, y;
        bool hit;
    } cases[] = {
        {"centre", 0, 0, true},
        {"in the triangle of vertices 1, 0, 2", 20, -90, true},
        {"in the triangle of vertices 4, 3, 5", -20, 90, true},
        {"beside along x", 30, 0, false},
        {"beside along y", 0, 110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set away from every expected point so a stale hit point from the previous case cannot
        // pass the checks.
        plane->hit_point = math::Vector3(-1, -1, -1);
        const bool hit = plane->Intersect(math::Line(math::Vector3(c.x, c.y, 10), math::Vector3(c.x, c.y, -10)));
        EXPECT_EQ(hit, c.hit);
        if (c.hit) {
            EXPECT_NEAR(plane->hit_point.x, c.x, 1e-3);
            EXPECT_NEAR(plane->hit_point.y, c.y, 1e-3);
            EXPECT_NEAR(plane->hit_point.z, 0, 1e-3);
        }
    }
    // Through the entity's own picking, in world space.
    plane->SetPosition(math::Vector3(100, 0, 0));
    // After the move to x = 100, the world line at x = 110 lies at local x = 10, inside the quad,
    // and the one at x = 10 lies at local x = -90, outside.
    client::Entity& entity = *plane;
    EXPECT_TRUE(entity.Intersect(math::Line(math::Vector3(110, 50, 5), math::Vector3(110, 50, -5))));
    EXPECT_FALSE(entity.Intersect(math::Line(math::Vector3(10, 50, 5), math::Vector3(10, 50, -5))));
}

// Size (2, 4, 6) gives bounds centred in x and y, with z running from 0 up to the height:
// (-1,-2,0) to (1,2,6).
TEST_F(PrimitiveTest, BoxBoundsFollowTheSize) {
    auto box = std::make_shared<Box>("Plane#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1), math::Color(),
                                     math::Vector3(2, 4, 6));
    EXPECT_TRUE(SameBox(box->GetBoundingBox(), math::Box3(-1, -2, 0, 1, 2, 6)));
    box->SetSize(math::Vector3(4, 4, 4));
    EXPECT_TRUE(SameBox(box->GetBoundingBox(), math::Box3(-2, -2, 0, 2, 2, 4)));
    EXPECT_EQ(box->GetSize(), math::Vector3(4, 4, 4));
    // rfind with position 0 only matches at the start, so this checks that the id begins with the
    // given prefix.
    EXPECT_EQ(box->GetId().rfind("Plane", 0), 0u);
    EXPECT_FALSE(box->HasFlag(Box::Flags::NoClip)) << "boxes clip";
    EXPECT_FALSE(box->render_hook) << "never drawn but in the debug drawing";

    // After the resize to 4, the line down the centre meets the top at z = 4, and x = 3 passes
    // beyond the half-width of 2.
    EXPECT_TRUE(box->Intersect(math::Line(math::Vector3(0, 0, 10), math::Vector3(0, 0, -10))));
    EXPECT_NEAR(box->hit_point.z, 4, 1e-4) << "the top face";
    EXPECT_FALSE(box->Intersect(math::Line(math::Vector3(3, 0, 10), math::Vector3(3, 0, -10))));

    OutlineHelper helper;
    // A single outline is expected, in colour 0xFF00FF00, around the current bounds, and tied to
    // the box's own world matrix by pointer.
    box->DrawDebug(&helper);
    ASSERT_EQ(helper.boxes.size(), 1u);
    EXPECT_EQ(helper.boxes[0].colour.internal, 0xFF00FF00u);
    EXPECT_TRUE(SameBox(helper.boxes[0].box, box->GetBoundingBox()));
    EXPECT_EQ(helper.boxes[0].matrix, &box->GetWorldMatrix());
}

// The box is only a child of the root, so the one outline shows that the tree walk reaches
// children.
TEST_F(PrimitiveTest, TheSceneDebugDrawingReachesABoxInTheTree) {
    auto root = std::make_shared<client::Entity>();
    auto box = std::make_shared<Box>("Plane#", math::Vector3(), math::Quaternion(), math::Vector3(1, 1, 1), math::Color(),
                                     math::Vector3(1, 1, 1));
    root->AddChild(box);
    OutlineHelper helper;
    root->DebugDrawTree(&helper);
    EXPECT_EQ(helper.boxes.size(), 1u);
}

}  // namespace

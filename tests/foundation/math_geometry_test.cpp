/*
 * Checks the geometry types: Box2 and Box3 arithmetic and strict containment, segment intersection
 * against boxes and triangles with an optional hit point, moving a Line by a Matrix, and Light's
 * defaults. Static forms such as Box2::Add, Box3::Expand and Intersects write into an output
 * argument; Box2::Add also returns it, so results can be chained. Near compares a vector with a
 * brace list, within a tolerance that can be set to 0 for exact checks.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "IClientScene.h"  // its forward declarations must agree with the definitions
#include "foundation/math/Math.h"
#include "math_testing.h"

using namespace math;
using math_testing::Near;

TEST(Box, Operations) {
    Box2 out;
    // Add grows the box to take in the point: (5, −1) lowers min y to −1 and raises max x to 5.
    EXPECT_TRUE(Near(Box2::Add(out, Box2(0, 0, 1, 1), Vector2(5, -1)).min, {0, -1}));
    EXPECT_TRUE(Near(out.max, {5, 1}));
    Box3 box(0, 0, 0, 1, 2, 3), r;
    // A vector moves min down and max up by its parts: max becomes (1+1, 2+2, 3+3).
    Box3::Expand(r, box, Vector3(1, 2, 3));
    EXPECT_TRUE(Near(r.min, {-1, -2, -3}) && Near(r.max, {2, 4, 6}));
    Box3::Expand(r, box, 0.5f);
    EXPECT_TRUE(Near(r.min, {-0.5f, -0.5f, -0.5f}) && Near(r.max, {1.5f, 2.5f, 3.5f}));
    // Divide works per component, so max becomes (1/2, 2/4, 3/0.5) = (0.5, 0.5, 6).
    Box3::Divide(r, box, Vector3(2, 4, 0.5f));
    EXPECT_TRUE(Near(r.max, {0.5f, 0.5f, 6}));
    r = box / 2;
    EXPECT_TRUE(Near(r.max, {0.5f, 1, 1.5f}));
    r = box;
    // += grows the box to include the point, as Add does, rather than translating it.
    r += Vector3(-1, 5, 1);
    EXPECT_TRUE(Near(r.min, {-1, 0, 0}) && Near(r.max, {1, 5, 3}));
    // For Box3, width, length and height are the x, y and z extents; for Box2, height is the y
    // extent, 8 − 2 = 6.
    EXPECT_FLOAT_EQ(box.width(), 1);
    EXPECT_FLOAT_EQ(box.length(), 2);
    EXPECT_FLOAT_EQ(box.height(), 3);
    EXPECT_FLOAT_EQ(Box2(1, 2, 4, 8).height(), 6);
    // add returns the box itself.
    EXPECT_EQ(&r.add(Vector3()), &r);
}

TEST(Box, ContainsIsStrict) {
    Box3 unit = Box3::Identity;
    // Points on a face count as outside.
    struct Case { Vector3 p; bool inside; } cases[] = {
        {{0.5f, 0.5f, 0.5f}, true}, {{0, 0.5f, 0.5f}, false}, {{1, 0.5f, 0.5f}, false},
        {{0.5f, 0.5f, 1.5f}, false}, {{-0.1f, 0.5f, 0.5f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(unit.contains(c.p), c.inside) << math_testing::Text(c.p);
    // A negative factor turns the box inside out; it then contains nothing.
    Box2 flipped = Box2(1, 1, 2, 2) * Vector2(-1, 1);
    EXPECT_TRUE(Near(flipped.min, {-1, 1}) && Near(flipped.max, {-2, 2}));
    EXPECT_FALSE(flipped.contains(Vector2(-1.5f, 1.5f)));
}

TEST(Intersects, SegmentAgainstBox) {
    const Box3 unit(0, 0, 0, 1, 1, 1);
    // The hit is the first box point met going from a to b, so the reversed segment hits at x 1,
    // and a segment starting inside hits at a.
    struct Case { Vector3 a, b; bool hits; Vector3 hit; } cases[] = {
        {{-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, true, {0, 0.5f, 0.5f}},
        {{2, 0.5f, 0.5f}, {-1, 0.5f, 0.5f}, true, {1, 0.5f, 0.5f}},
        {{0.5f, 0.5f, 0.5f}, {3, 3, 3}, true, {0.5f, 0.5f, 0.5f}},   // starts inside
        {{2, 2, 2}, {3, 3, 3}, false, {}},
        {{1, 0, 0}, {1, 1, 0}, true, {1, 0, 0}},                      // lies on a face
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, true, {0.5f, 0.5f, 0.5f}},  // zero length
        {{5, 5, 5}, {5, 5, 5}, false, {}},
        {{-1, -1, 0.5f}, {2, 2, 0.5f}, true, {0, 0, 0.5f}},           // diagonal, through an edge
        {{-1, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, false, {}},           // stops short
        {{-1, 2, 0.5f}, {2, 1.5f, 0.5f}, false, {}},                  // passes above
        {{0.5f, 3, 0.5f}, {0.5f, -3, 0.5f}, true, {0.5f, 1, 0.5f}},   // downwards through y
    };
    for (const auto& c : cases) {
        Vector3 hit(-9, -9, -9);
        Line line(c.a, c.b);
        EXPECT_EQ(Intersects(line, unit, &hit), c.hits) << math_testing::Text(c.a) << " " << math_testing::Text(c.b);
        if (c.hits) {
            EXPECT_TRUE(Near(hit, {c.hit.x, c.hit.y, c.hit.z}));
        } else {
            // A miss must leave the caller's point untouched, checked exactly.
            EXPECT_TRUE(Near(hit, {-9, -9, -9}, 0)) << "hit written on a miss";
        }
        // A null hit pointer is allowed.
        EXPECT_EQ(line.intersects(unit, nullptr), c.hits);
    }
}

TEST(Intersects, SegmentAgainstTriangle) {
    Triangle t(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0));
    // Corners wound counter-clockwise seen from +z give normal (0, 0, 1).
    EXPECT_TRUE(Near(t.n, {0, 0, 1}));
    // A segment hits from either side, but it needs one end strictly in front of the plane and the
    // other on or behind it.
    struct Case { Vector3 a, b; bool hits; } cases[] = {
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, true},
        {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, true},
        {{0.8f, 0.8f, 1}, {0.8f, 0.8f, -1}, false},   // beyond the hypotenuse
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, true},     // ends on the plane
        {{0.2f, 0.2f, -1}, {0.2f, 0.2f, 0}, false},   // neither end strictly in front
        {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0.5f}, false}, // stops short
        {{0.5f, 0, 1}, {0.5f, 0, -1}, true},          // on an edge
        {{-0.1f, 0.5f, 1}, {-0.1f, 0.5f, -1}, false},
    };
    for (const auto& c : cases) {
        Vector3 hit(-9, -9, -9);
        bool hits = Line(c.a, c.b).intersects(t, &hit);
        EXPECT_EQ(hits, c.hits) << math_testing::Text(c.a) << " " << math_testing::Text(c.b);
        if (c.hits) {
            // Segments here are vertical, so the hit keeps a's x and y at z 0.
            EXPECT_TRUE(Near(hit, {c.a.x, c.a.y, 0}));
        }
    }
    Vector3 hit;
    EXPECT_TRUE(Intersects(Line(Vector3(0.25f, 0.25f, 2), Vector3(0.25f, 0.25f, -2)), t, &hit));
    EXPECT_TRUE(Near(hit, {0.25f, 0.25f, 0}));
    // Reversed winding against the normal: never hit.
    Triangle reversed(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1));
    EXPECT_FALSE(Intersects(Line(Vector3(0.2f, 0.2f, 1), Vector3(0.2f, 0.2f, -1)), reversed, nullptr));
    EXPECT_FALSE(Intersects(Line(Vector3(0.2f, 0.2f, -1), Vector3(0.2f, 0.2f, 1)), reversed, nullptr));
    // Collinear corners: zero normal, never hit.
    Triangle flat(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2));
    EXPECT_TRUE(Near(flat.n, {0, 0, 0}, 0));
    EXPECT_FALSE(Intersects(Line(Vector3(1, 1, 2), Vector3(1, 1, -2)), flat, nullptr));
    // A tilted triangle: the normal is the unit normal of (b - a) x (c - a).
    Triangle tilted(Vector3(0, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 2));
    // (0,2,0) × (0,0,2) = (4,0,0), which normalizes to (1,0,0).
    EXPECT_TRUE(Near(tilted.n, {1, 0, 0}));
}

TEST(Line, TransformMovesBothEnds) {
    Matrix m;
    Matrix::Translation(m, 1, 2, 3);
    // The translation moves both ends by (1, 2, 3).
    Line l = Line(Vector3(0, 0, 0), Vector3(1, 1, 1)) * m;
    EXPECT_TRUE(Near(l.a, {1, 2, 3}) && Near(l.b, {2, 3, 4}));
    // Applying it again adds another (1, 2, 3).
    l *= m;
    EXPECT_TRUE(Near(l.a, {2, 4, 6}));
}

TEST(Light, Defaults) {
    Light light;
    // Colors default to opaque white, vectors to zero, and the light starts disabled.
    EXPECT_EQ(light.diffuse.internal, 0xFFFFFFFFu);
    EXPECT_EQ(light.specular.internal, 0xFFFFFFFFu);
    EXPECT_EQ(light.ambient.internal, 0xFFFFFFFFu);
    EXPECT_TRUE(Near(light.position, {0, 0, 0}, 0) && Near(light.direction, {0, 0, 0}, 0));
    EXPECT_TRUE(Near(light.fake_shadow_direction, {0, 0, 0}, 0));
    EXPECT_FALSE(light.enabled);
    EXPECT_EQ(light.range.cutoff, 0);
    EXPECT_EQ(light.attenuation.quadratic, 0);
    EXPECT_EQ(light.angle.outer, 0);
    // The light type constants start at 1.
    EXPECT_EQ(Light::Point, 1);
    EXPECT_EQ(Light::Spot, 2);
    EXPECT_EQ(Light::Directional, 3);
}

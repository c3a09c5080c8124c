// Segments and triangles, and the two intersection tests that picking and particle
// collisions use: segment against box, segment against triangle.
#pragma once
#include "foundation/math/Box.h"
#include "foundation/math/Vector.h"

namespace math {

class Matrix;
class Triangle;

// The segment a + t (b - a) for t from 0 (at a) to 1 (at b).
class Line {
public:
    Vector3 a, b;

    constexpr Line() = default;
    constexpr Line(const Vector3& a_, const Vector3& b_) : a(a_), b(b_) {}

    // Both ends through the point transform.
    static Line& Multiply(Line& out, const Line& line, const Matrix& m);

    Line operator*(const Matrix& m) const { Line r; return Multiply(r, *this, m); }
    Line& operator*=(const Matrix& m) { return Multiply(*this, *this, m); }

    bool intersects(const Box3& box, Vector3* hit) const;
    bool intersects(const Triangle& triangle, Vector3* hit) const;
};

// Corners a, b, c and the normal n that the segment test relies on: only a triangle whose
// corners run counter-clockwise around n can be hit.
class Triangle {
public:
    Vector3 a, b, c;
    Vector3 n{0, 0, 1};

    constexpr Triangle() = default;
    // n is the unit normal of (b - a) x (c - a), zero for collinear corners.
    Triangle(const Vector3& a_, const Vector3& b_, const Vector3& c_);
    constexpr Triangle(const Vector3& a_, const Vector3& b_, const Vector3& c_, const Vector3& n_)
        : a(a_), b(b_), c(c_), n(n_) {}
};

// Whether the segment meets the box, faces included; hit (when given) receives the entry
// point, the segment's start when it begins inside.
bool Intersects(const Line& line, const Box3& box, Vector3* hit);
// Whether the segment crosses the triangle's plane inside its edges; hit (when given)
// receives the crossing point.
bool Intersects(const Line& line, const Triangle& triangle, Vector3* hit);

inline bool Line::intersects(const Box3& box, Vector3* hit) const { return Intersects(*this, box, hit); }
inline bool Line::intersects(const Triangle& triangle, Vector3* hit) const {
    return Intersects(*this, triangle, hit);
}

}  // namespace math

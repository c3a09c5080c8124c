#include "foundation/math/Line.h"
#include "foundation/math/Matrix.h"

namespace math {

Line& Line::Multiply(Line& out, const Line& line, const Matrix& m) {
    Vector3::Multiply(out.a, line.a, m);
    Vector3::Multiply(out.b, line.b, m);
    return out;
}

Triangle::Triangle(const Vector3& a_, const Vector3& b_, const Vector3& c_) : a(a_), b(b_), c(c_) {
    Vector3::Normalize(n, Vector3::Cross(n, a - b, a - c));
}

// Clips the segment's parameter range against the three slabs; it leaves at the first axis
// that the segment misses. An axis the segment runs parallel to is settled by the range
// tests alone and keeps the whole range.
bool Intersects(const Line& line, const Box3& box, Vector3* hit) {
    float enter = 0, exit = 1;
    for (int i = 0; i < 3; ++i) {
        float a = line.a[i], b = line.b[i], lo = box.min[i], hi = box.max[i];
        float e, x;
        if (b > a) {
            if (hi < a || lo > b) return false;
            e = a < lo ? (lo - a) / (b - a) : 0;
            x = b <= hi ? 1 : (hi - a) / (b - a);
        } else {
            if (hi < b || lo > a) return false;
            e = a <= hi ? 0 : (hi - a) / (b - a);
            x = b < lo ? (lo - a) / (b - a) : 1;
        }
        if (e > enter) enter = e;
        if (x < exit) exit = x;
        if (exit < enter) return false;
    }
    if (hit) *hit = line.a + (line.b - line.a) * enter;
    return true;
}

bool Intersects(const Line& line, const Triangle& t, Vector3* hit) {
    float da = Vector3::Dot(line.a - t.a, t.n);
    float db = Vector3::Dot(line.b - t.a, t.n);
    if ((da > 0) == (db > 0)) return false;  // both ends on the same side (or on the plane)
    Vector3 p = line.a + (line.a - line.b) * (da / (db - da));
    Vector3 edge;
    if (Vector3::Dot(Vector3::Cross(edge, t.b - t.a, p - t.a), t.n) < 0) return false;
    if (Vector3::Dot(Vector3::Cross(edge, t.c - t.b, p - t.b), t.n) < 0) return false;
    if (Vector3::Dot(Vector3::Cross(edge, t.a - t.c, p - t.c), t.n) < 0) return false;
    if (hit) *hit = p;
    return true;
}

}  // namespace math

/*
 * Holds the vectors' out-of-line parts: the Zero and One constants, Length as the square root of a
 * vector's dot product with itself, and Normalize, which divides each component by that length.
 */
#include "foundation/math/Vector.h"
#include <cmath>

namespace math {

const Vector2 Vector2::Zero(0, 0);
const Vector2 Vector2::One(1, 1);
const Vector3 Vector3::Zero(0, 0, 0);
const Vector3 Vector3::One(1, 1, 1);
const Vector4 Vector4::Zero(0, 0, 0, 0);
const Vector4 Vector4::One(1, 1, 1, 1);

float Vector2::Length(const Vector2& v) { return std::sqrt(Dot(v, v)); }
float Vector3::Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }
float Vector4::Length(const Vector4& v) { return std::sqrt(Dot(v, v)); }

// A zero vector has no direction: it stays as it is rather than becoming NaN.
Vector2& Vector2::Normalize(Vector2& out, const Vector2& v) {
    float l = Length(v);
    // Example: (3, 4) has length 5 and becomes (0.6, 0.8); l is computed before any write, so out
    // may be v itself.
    if (l > 0) { out.x = v.x / l; out.y = v.y / l; }
    else out = v;
    return out;
}

Vector3& Vector3::Normalize(Vector3& out, const Vector3& v) {
    float l = Length(v);
    if (l > 0) { out.x = v.x / l; out.y = v.y / l; out.z = v.z / l; }
    else out = v;
    return out;
}

Vector4& Vector4::Normalize(Vector4& out, const Vector4& v) {
    float l = Length(v);
    if (l > 0) { out.x = v.x / l; out.y = v.y / l; out.z = v.z / l; out.w = v.w / l; }
    else out = v;
    return out;
}

}  // namespace math

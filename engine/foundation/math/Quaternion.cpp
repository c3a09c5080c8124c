#include "foundation/math/Quaternion.h"
#include <cmath>
#include <stdexcept>
#include "foundation/math/Matrix.h"
#include "foundation/math/Scalar.h"

namespace math {

const Quaternion Quaternion::Identity(0, 0, 0, 1);
const Quaternion Quaternion::Zero(0, 0, 0, 0);

Quaternion& Quaternion::Divide(Quaternion&, const Quaternion&, const Quaternion&) {
    throw std::runtime_error("Quaternion::Divide() is not implemented");
}

float Quaternion::Length(const Quaternion& q) { return std::sqrt(Dot(q, q)); }

// Very short quaternions carry no usable direction; they are left as they are.
Quaternion& Quaternion::Normalize(Quaternion& out, const Quaternion& q) {
    float l = Length(q);
    if (l >= 0.001f) { out.x = q.x / l; out.y = q.y / l; out.z = q.z / l; out.w = q.w / l; }
    else out = q;
    return out;
}

Quaternion& Quaternion::Inverse(Quaternion& out, const Quaternion& q) {
    return Normalize(out, Quaternion(-q.x, -q.y, -q.z, q.w));
}

Quaternion& Quaternion::Lerp(Quaternion& out, float t, const Quaternion& a, const Quaternion& b) {
    Quaternion from = a;
    float d = Dot(a, b);
    if (d < 0) {  // q and -q are the same rotation: take the shorter arc
        from = Quaternion(-a.x, -a.y, -a.z, -a.w);
        d = -d;
    }
    float ka = 1 - t, kb = t;
    if (1 - d > 0.001f) {  // nearly equal rotations keep the linear weights: sin w would vanish
        float angle = std::acos(d), s = std::sin(angle);
        ka = std::sin((1 - t) * angle) / s;
        kb = std::sin(t * angle) / s;
    }
    out.x = ka * from.x + kb * b.x;
    out.y = ka * from.y + kb * b.y;
    out.z = ka * from.z + kb * b.z;
    out.w = ka * from.w + kb * b.w;
    return out;
}

// The larger of trace and the biggest diagonal element keeps the square root well away
// from zero, so the division below stays accurate.
Quaternion& Quaternion::RotationMatrix(Quaternion& out, const Matrix& m) {
    Quaternion q;
    float trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        float s = std::sqrt(trace + 1);
        float k = 0.5f / s;
        q.w = s / 2;
        q.x = (m(1, 2) - m(2, 1)) * k;
        q.y = (m(2, 0) - m(0, 2)) * k;
        q.z = (m(0, 1) - m(1, 0)) * k;
    } else {
        int i = 0;
        if (m(0, 0) < m(1, 1)) i = 1;
        if (m(i, i) < m(2, 2)) i = 2;
        int j = (i + 1) % 3, k = (j + 1) % 3;
        float s = std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1);
        float h = 0.5f / s;
        q[i] = s / 2;
        q.w = (m(j, k) - m(k, j)) * h;
        q[j] = (m(i, j) + m(j, i)) * h;
        q[k] = (m(i, k) + m(k, i)) * h;
    }
    return Normalize(out, q);
}

Quaternion& Quaternion::RotationYawPitchRoll(Quaternion& out, float yaw, float pitch, float roll) {
    Matrix m;
    return RotationMatrix(out, Matrix::RotationYawPitchRoll(m, yaw, pitch, roll));
}

// The exact inverse of RotationYawPitchRoll, which turns a point by the roll (z), then the
// pitch (y), then the yaw (x): the matrix entries that isolate each angle, read from the
// quaternion. Rounding can push the pitch's sine a hair past +-1; it is clamped so the
// angle stays a number. A non-unit quaternion is read as its normalised rotation. At +-90 degrees of pitch the yaw and roll turn about the same axis;
// the whole turn is then given to the yaw and the roll reads 0.
Vector3 Quaternion::GetEuler() const {
    float n = x * x + y * y + z * z + w * w;
    float sinPitch = n > 0 ? 2 * (x * z + y * w) / n : 0;
    sinPitch = sinPitch > 1 ? 1 : (sinPitch < -1 ? -1 : sinPitch);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::fabs(sinPitch) < 0.99999f) {
        yaw = std::atan2(2 * (x * w - y * z), w * w - x * x - y * y + z * z);
        roll = std::atan2(2 * (z * w - x * y), w * w + x * x - y * y - z * z);
    } else {
        yaw = std::atan2(sinPitch * 2 * (x * y + z * w), w * w - x * x + y * y - z * z);
        roll = 0;
    }
    return Vector3(yaw * kRadiansToDegrees, pitch * kRadiansToDegrees, roll * kRadiansToDegrees);
}

void Quaternion::SetYaw(float yaw) {
    Vector3 e = GetEuler();
    RotationYawPitchRoll(*this, yaw, e.y, e.z);
}

void Quaternion::SetPitch(float pitch) {
    Vector3 e = GetEuler();
    RotationYawPitchRoll(*this, e.x, pitch, e.z);
}

void Quaternion::SetRoll(float roll) {
    Vector3 e = GetEuler();
    RotationYawPitchRoll(*this, e.x, e.y, roll);
}

// q * (v, 0) * conjugate(q), expanded. The conjugate (not the inverse) is used, so a
// non-unit q also scales the vector by its squared length.
Vector3& Vector3::Multiply(Vector3& out, const Vector3& v, const Quaternion& q) {
    float tx = q.w * v.x + q.y * v.z - q.z * v.y;
    float ty = q.w * v.y + q.z * v.x - q.x * v.z;
    float tz = q.w * v.z + q.x * v.y - q.y * v.x;
    float tw = -(q.x * v.x + q.y * v.y + q.z * v.z);
    out.x = q.w * tx - q.z * ty - q.x * tw + q.y * tz;
    out.y = q.w * ty - q.x * tz - q.y * tw + q.z * tx;
    out.z = q.w * tz - q.y * tx - q.z * tw + q.x * ty;
    return out;
}

}  // namespace math

// Rotations as quaternions (x, y, z vector part, w scalar part). The product a * b rotates by
// b first and then by a, the same order as the matrix product. Angles are in degrees.
#pragma once
#include <iosfwd>
#include <string>
#include "foundation/math/Vector.h"

namespace math {

class Matrix;

class Quaternion {
public:
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The rotation that turns a point by the roll, then the pitch, then the yaw (degrees).
    Quaternion(float yaw, float pitch, float roll) { RotationYawPitchRoll(*this, yaw, pitch, roll); }
    // The rotation of the matrix's upper 3x3 part.
    explicit Quaternion(const Matrix& m) { RotationMatrix(*this, m); }
    // "x,y,z,w" is a quaternion; when w is (nearly) zero, as in "yaw,pitch,roll", the first
    // three numbers are taken as angles in degrees.
    explicit Quaternion(const std::string& text);

    static const Quaternion Identity;
    static const Quaternion Zero;

    static Quaternion& Add(Quaternion& out, const Quaternion& a, const Quaternion& b) {
        out.x = a.x + b.x; out.y = a.y + b.y; out.z = a.z + b.z; out.w = a.w + b.w; return out;
    }
    static Quaternion& Substract(Quaternion& out, const Quaternion& a, const Quaternion& b) {
        out.x = a.x - b.x; out.y = a.y - b.y; out.z = a.z - b.z; out.w = a.w - b.w; return out;
    }
    static Quaternion& Scale(Quaternion& out, const Quaternion& q, float s) {
        out.x = q.x * s; out.y = q.y * s; out.z = q.z * s; out.w = q.w * s; return out;
    }
    // The Hamilton product a * b. Reads every input before writing, so out may be one of them.
    static Quaternion& Multiply(Quaternion& out, const Quaternion& a, const Quaternion& b) {
        float rx = a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y;
        float ry = a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x;
        float rz = a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w;
        float rw = a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z;
        out.x = rx; out.y = ry; out.z = rz; out.w = rw;
        return out;
    }
    // Quaternion division is not offered: throws std::runtime_error, leaving out untouched.
    [[noreturn]] static Quaternion& Divide(Quaternion& out, const Quaternion& a, const Quaternion& b);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Length(const Quaternion& q);
    // Divides by the length only from 0.001 up; a shorter quaternion comes back unchanged.
    static Quaternion& Normalize(Quaternion& out, const Quaternion& q);
    // The normalised conjugate: the opposite rotation.
    static Quaternion& Inverse(Quaternion& out, const Quaternion& q);
    // Spherical interpolation along the shorter arc; t is not clamped.
    static Quaternion& Lerp(Quaternion& out, float t, const Quaternion& a, const Quaternion& b);
    static Quaternion& RotationMatrix(Quaternion& out, const Matrix& m);
    static Quaternion& RotationYawPitchRoll(Quaternion& out, float yaw, float pitch, float roll);

    // Euler angles in degrees: x yaw, y pitch, z roll, such that RotationYawPitchRoll of
    // them gives this rotation back.
    Vector3 GetEuler() const;
    float GetYaw() const { return GetEuler().x; }
    float GetPitch() const { return GetEuler().y; }
    float GetRoll() const { return GetEuler().z; }
    // Each setter keeps the two other angles and rebuilds the whole rotation.
    void SetYaw(float yaw);
    void SetPitch(float pitch);
    void SetRoll(float roll);

    Quaternion& assign(float x_, float y_, float z_, float w_) {
        x = x_; y = y_; z = z_; w = w_; return *this;
    }
    Quaternion& add(const Quaternion& q) { return Add(*this, *this, q); }
    Quaternion& substract(const Quaternion& q) { return Substract(*this, *this, q); }
    Quaternion& multiply(const Quaternion& q) { return Multiply(*this, *this, q); }
    [[noreturn]] Quaternion& divide(const Quaternion& q) { Divide(*this, *this, q); }
    Quaternion& normalize() { return Normalize(*this, *this); }
    float length() const { return Length(*this); }
    float dot(const Quaternion& q) const { return Dot(*this, q); }

    // Component i (0 = x, ... 3 = w); callers keep i in range.
    float& operator[](int i) {
        static constexpr float Quaternion::*parts[] = {&Quaternion::x, &Quaternion::y,
                                                       &Quaternion::z, &Quaternion::w};
        return this->*parts[i];
    }
    float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }

    Quaternion operator+(const Quaternion& q) const { Quaternion r; return Add(r, *this, q); }
    Quaternion operator-(const Quaternion& q) const { Quaternion r; return Substract(r, *this, q); }
    Quaternion operator*(const Quaternion& q) const { Quaternion r; return Multiply(r, *this, q); }
    [[noreturn]] Quaternion operator/(const Quaternion& q) const { Quaternion r; Divide(r, *this, q); }
    Quaternion operator*(float s) const { Quaternion r; return Scale(r, *this, s); }
    Quaternion operator/(float s) const { Quaternion r; return Scale(r, *this, 1 / s); }
    // The inverse rotation, not the component-wise negation.
    Quaternion operator-() const { Quaternion r; return Inverse(r, *this); }
    Quaternion& operator+=(const Quaternion& q) { return add(q); }
    Quaternion& operator-=(const Quaternion& q) { return substract(q); }
    Quaternion& operator*=(const Quaternion& q) { return multiply(q); }
    [[noreturn]] Quaternion& operator/=(const Quaternion& q) { divide(q); }
    Quaternion& operator*=(float s) { return Scale(*this, *this, s); }
    Quaternion& operator/=(float s) { return Scale(*this, *this, 1 / s); }
    bool operator==(const Quaternion& q) const {
        return NearlyEqual(x, q.x) && NearlyEqual(y, q.y) && NearlyEqual(z, q.z) && NearlyEqual(w, q.w);
    }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

// Text form "x,y,z,w" (the reader takes four numbers; it does not apply the angle rule).
std::ostream& operator<<(std::ostream& out, const Quaternion& q);
std::istream& operator>>(std::istream& in, Quaternion& q);

}  // namespace math

// Vectors of two, three and four floats: positions, directions, sizes, texture coordinates,
// planes. Every operation is a static form writing into a caller-supplied out-parameter (so
// nothing is allocated or copied needlessly); the members and operators wrap those forms.
#pragma once
#include <iosfwd>
#include <string>

namespace math {

// Named only: the Quaternion and Matrix overloads below take these types by reference and have no
// body in this header, which an incomplete type allows.
class Quaternion;
class Matrix;

// Vectors and quaternions compare equal when every component differs by less than this.
constexpr float kEqualityTolerance = 0.001f;

// The largest finite float (0x7F7FFFFF): the start value of a running minimum.
constexpr float kFloatMax = 3.4028235e38f;

// The tolerance is absolute, not relative: 0 and 0.0005 are equal, 0 and 0.002 are not, and
// equality is not transitive (0 matches 0.0008, 0.0008 matches 0.0016, yet 0 and 0.0016 differ). A
// NaN on either side makes d NaN, so it never equals anything, itself included.
inline bool NearlyEqual(float a, float b) {
    float d = a - b;
    // Far from zero, floats lie further apart than 0.001 (0.0078 near 100000), so large values
    // compare equal only when identical.
    return (d < 0 ? -d : d) < kEqualityTolerance;
}

// Each static form writes the fields it computes and returns out, so calls chain and a
// caller-owned object is filled in place; the member forms pass *this as out.
class Vector2 {
public:
    // Members start at zero, so Vector2() is the origin and a failed text read leaves zeros.
    float x = 0, y = 0;

    constexpr Vector2() = default;
    // Both constructors are constexpr, so a Vector2 can be a compile-time constant.
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    // Reads "x,y"; a malformed text leaves the unread components zero.
    explicit Vector2(const std::string& text);

    // Defined in Vector.cpp as (0, 0) and (1, 1).
    static const Vector2 Zero;
    static const Vector2 One;

    // Component i of out reads only component i of a and b, so out may be a or b; the member forms
    // rely on this.
    static Vector2& Add(Vector2& out, const Vector2& a, const Vector2& b) {
        out.x = a.x + b.x; out.y = a.y + b.y; return out;
    }
    static Vector2& Substract(Vector2& out, const Vector2& a, const Vector2& b) {
        out.x = a.x - b.x; out.y = a.y - b.y; return out;
    }
    // Component-wise, not a dot or cross product: (2, 3) times (4, 5) gives (8, 15).
    static Vector2& Multiply(Vector2& out, const Vector2& a, const Vector2& b) {
        out.x = a.x * b.x; out.y = a.y * b.y; return out;
    }
    // No check for zero: IEEE division gives (1, 0) / (0, 0) = (inf, NaN).
    static Vector2& Divide(Vector2& out, const Vector2& a, const Vector2& b) {
        out.x = a.x / b.x; out.y = a.y / b.y; return out;
    }
    static Vector2& Scale(Vector2& out, const Vector2& v, float s) {
        out.x = v.x * s; out.y = v.y * s; return out;
    }
    static Vector2& Negate(Vector2& out, const Vector2& v) {
        out.x = -v.x; out.y = -v.y; return out;
    }
    // b is weighted by t and a by 1 - t, with t unclamped: for a = (0, 0) and b = (2, 4), t = 0.25
    // gives (0.5, 1) and t = 2 extrapolates to (4, 8). Writing b*t + a*(1-t) rather than a +
    // (b-a)*t makes t = 1 return b exactly for finite a.
    static Vector2& Lerp(Vector2& out, float t, const Vector2& a, const Vector2& b) {
        float u = 1 - t;
        out.x = b.x * t + a.x * u; out.y = b.y * t + a.y * u; return out;
    }
    // With a and b the same vector this is the squared length, which Length takes the root of.
    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Length(const Vector2& v);
    static Vector2& Normalize(Vector2& out, const Vector2& v);

    // Returns *this so a new value can be chained, as in v.assign(1, 2).normalize().
    Vector2& assign(float x_, float y_) { x = x_; y = y_; return *this; }
    // Each member form passes *this as both out and first input, changing the vector in place and
    // returning it.
    Vector2& add(const Vector2& v) { return Add(*this, *this, v); }
    Vector2& substract(const Vector2& v) { return Substract(*this, *this, v); }
    Vector2& multiply(const Vector2& v) { return Multiply(*this, *this, v); }
    Vector2& divide(const Vector2& v) { return Divide(*this, *this, v); }
    Vector2& normalize() { return Normalize(*this, *this); }
    float length() const { return Length(*this); }
    float dot(const Vector2& v) const { return Dot(*this, v); }
    // Both components go to the largest finite float; minimize sets -kFloatMax, the start of a
    // running maximum.
    Vector2& maximize() { x = y = kFloatMax; return *this; }
    Vector2& minimize() { x = y = -kFloatMax; return *this; }

    // Component i (0 = x, 1 = y, ...); callers keep i in range.
    float& operator[](int i) {
        // Member pointers pick the field, so indexing assumes nothing about how x and y lie in
        // memory; the static constexpr table is built at compile time.
        static constexpr float Vector2::*axes[] = {&Vector2::x, &Vector2::y};
        return this->*axes[i];
    }
    // The const overload reads through the non-const one and returns a copy; the const_cast is
    // used only to read.
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    // Each binary operator fills a zero-initialised local through the static form and returns it
    // by value; the compound forms below change *this instead.
    Vector2 operator+(const Vector2& v) const { Vector2 r; return Add(r, *this, v); }
    Vector2 operator-(const Vector2& v) const { Vector2 r; return Substract(r, *this, v); }
    Vector2 operator*(const Vector2& v) const { Vector2 r; return Multiply(r, *this, v); }
    Vector2 operator/(const Vector2& v) const { Vector2 r; return Divide(r, *this, v); }
    Vector2 operator*(float s) const { Vector2 r; return Scale(r, *this, s); }
    // Multiplies by the reciprocal, one division for both components, so results may differ from x
    // / s in the last bit; s = 0 turns (1, 0) into (inf, NaN).
    Vector2 operator/(float s) const { Vector2 r; return Scale(r, *this, 1 / s); }
    // Component-wise negation, whereas Quaternion's unary minus gives the inverse rotation.
    Vector2 operator-() const { Vector2 r; return Negate(r, *this); }
    Vector2& operator+=(const Vector2& v) { return add(v); }
    Vector2& operator-=(const Vector2& v) { return substract(v); }
    Vector2& operator*=(const Vector2& v) { return multiply(v); }
    Vector2& operator/=(const Vector2& v) { return divide(v); }
    Vector2& operator*=(float s) { return Scale(*this, *this, s); }
    Vector2& operator/=(float s) { return Scale(*this, *this, 1 / s); }
    // Applies NearlyEqual to each component, so it inherits the absolute tolerance and the lack of
    // transitivity; != is its exact negation.
    bool operator==(const Vector2& v) const { return NearlyEqual(x, v.x) && NearlyEqual(y, v.y); }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
};

// Follows Vector2's pattern and adds a cross product, rotation by a Quaternion and point transform
// by a Matrix.
class Vector3 {
public:
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Reads "x,y,z"; a malformed text leaves the unread components zero.
    explicit Vector3(const std::string& text);

    // Defined in Vector.cpp as (0, 0, 0) and (1, 1, 1).
    static const Vector3 Zero;
    static const Vector3 One;

    static Vector3& Add(Vector3& out, const Vector3& a, const Vector3& b) {
        out.x = a.x + b.x; out.y = a.y + b.y; out.z = a.z + b.z; return out;
    }
    static Vector3& Substract(Vector3& out, const Vector3& a, const Vector3& b) {
        out.x = a.x - b.x; out.y = a.y - b.y; out.z = a.z - b.z; return out;
    }
    static Vector3& Multiply(Vector3& out, const Vector3& a, const Vector3& b) {
        out.x = a.x * b.x; out.y = a.y * b.y; out.z = a.z * b.z; return out;
    }
    static Vector3& Divide(Vector3& out, const Vector3& a, const Vector3& b) {
        out.x = a.x / b.x; out.y = a.y / b.y; out.z = a.z / b.z; return out;
    }
    static Vector3& Scale(Vector3& out, const Vector3& v, float s) {
        out.x = v.x * s; out.y = v.y * s; out.z = v.z * s; return out;
    }
    static Vector3& Negate(Vector3& out, const Vector3& v) {
        out.x = -v.x; out.y = -v.y; out.z = -v.z; return out;
    }
    // Same weighting as Vector2::Lerp: t = 0.5 between (0, 0, 0) and (2, 4, 6) gives (1, 2, 3).
    static Vector3& Lerp(Vector3& out, float t, const Vector3& a, const Vector3& b) {
        float u = 1 - t;
        out.x = b.x * t + a.x * u; out.y = b.y * t + a.y * u; out.z = b.z * t + a.z * u;
        return out;
    }
    // Reads every input before writing, so out may be one of them.
    static Vector3& Cross(Vector3& out, const Vector3& a, const Vector3& b) {
        // The temporaries matter when out is a: cy reads a.x and cz reads a.x and a.y, which
        // writing out.x first would change. Example: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1);
        // swapping a and b flips the sign.
        float cx = a.y * b.z - a.z * b.y, cy = a.z * b.x - a.x * b.z, cz = a.x * b.y - a.y * b.x;
        out.x = cx; out.y = cy; out.z = cz; return out;
    }
    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float Length(const Vector3& v);
    static Vector3& Normalize(Vector3& out, const Vector3& v);
    // Rotation by q: the vector part of q * v * conjugate(q).
    static Vector3& Multiply(Vector3& out, const Vector3& v, const Quaternion& q);
    // Point transform: (x, y, z, 1) times m, divided by the resulting w.
    static Vector3& Multiply(Vector3& out, const Vector3& v, const Matrix& m);

    Vector3& assign(float x_, float y_, float z_) { x = x_; y = y_; z = z_; return *this; }
    Vector3& add(const Vector3& v) { return Add(*this, *this, v); }
    Vector3& substract(const Vector3& v) { return Substract(*this, *this, v); }
    // Overload resolution picks the operation: a Vector3 argument multiplies component-wise, a
    // Quaternion rotates, a Matrix transforms as a point.
    Vector3& multiply(const Vector3& v) { return Multiply(*this, *this, v); }
    Vector3& multiply(const Quaternion& q) { return Multiply(*this, *this, q); }
    Vector3& multiply(const Matrix& m) { return Multiply(*this, *this, m); }
    Vector3& divide(const Vector3& v) { return Divide(*this, *this, v); }
    // Computes this × v with *this on the left, so a.cross(b) and b.cross(a) differ in sign.
    Vector3& cross(const Vector3& v) { return Cross(*this, *this, v); }
    Vector3& normalize() { return Normalize(*this, *this); }
    float length() const { return Length(*this); }
    float dot(const Vector3& v) const { return Dot(*this, v); }
    // Same running-extreme start values as Vector2, applied to all three components.
    Vector3& maximize() { x = y = z = kFloatMax; return *this; }
    Vector3& minimize() { x = y = z = -kFloatMax; return *this; }

    // Component i (0 = x, 1 = y, ...); callers keep i in range.
    float& operator[](int i) {
        // As in Vector2, the table maps 0, 1, 2 to x, y, z.
        static constexpr float Vector3::*axes[] = {&Vector3::x, &Vector3::y, &Vector3::z};
        return this->*axes[i];
    }
    float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

    Vector3 operator+(const Vector3& v) const { Vector3 r; return Add(r, *this, v); }
    Vector3 operator-(const Vector3& v) const { Vector3 r; return Substract(r, *this, v); }
    Vector3 operator*(const Vector3& v) const { Vector3 r; return Multiply(r, *this, v); }
    Vector3 operator/(const Vector3& v) const { Vector3 r; return Divide(r, *this, v); }
    // The vector stands on the left of the quaternion or matrix, matching the row-vector products
    // declared above.
    Vector3 operator*(const Quaternion& q) const { Vector3 r; return Multiply(r, *this, q); }
    Vector3 operator*(const Matrix& m) const { Vector3 r; return Multiply(r, *this, m); }
    Vector3 operator*(float s) const { Vector3 r; return Scale(r, *this, s); }
    // Same reciprocal rule as Vector2: s = 0 gives infinities, and NaN for components that are
    // zero.
    Vector3 operator/(float s) const { Vector3 r; return Scale(r, *this, 1 / s); }
    Vector3 operator-() const { Vector3 r; return Negate(r, *this); }
    Vector3& operator+=(const Vector3& v) { return add(v); }
    Vector3& operator-=(const Vector3& v) { return substract(v); }
    Vector3& operator*=(const Vector3& v) { return multiply(v); }
    Vector3& operator*=(const Quaternion& q) { return multiply(q); }
    Vector3& operator*=(const Matrix& m) { return multiply(m); }
    Vector3& operator/=(const Vector3& v) { return divide(v); }
    Vector3& operator*=(float s) { return Scale(*this, *this, s); }
    Vector3& operator/=(float s) { return Scale(*this, *this, 1 / s); }
    bool operator==(const Vector3& v) const {
        return NearlyEqual(x, v.x) && NearlyEqual(y, v.y) && NearlyEqual(z, v.z);
    }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
};

// Four floats with the same static-form pattern; its Matrix product keeps w, where Vector3's
// divides by it.
class Vector4 {
public:
    // All four fields start at zero, w included, unlike Quaternion whose w starts at 1.
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Reads "x,y,z,w"; a malformed text leaves the unread components zero.
    explicit Vector4(const std::string& text);

    static const Vector4 Zero;
    static const Vector4 One;

    static Vector4& Add(Vector4& out, const Vector4& a, const Vector4& b) {
        out.x = a.x + b.x; out.y = a.y + b.y; out.z = a.z + b.z; out.w = a.w + b.w; return out;
    }
    static Vector4& Substract(Vector4& out, const Vector4& a, const Vector4& b) {
        out.x = a.x - b.x; out.y = a.y - b.y; out.z = a.z - b.z; out.w = a.w - b.w; return out;
    }
    static Vector4& Multiply(Vector4& out, const Vector4& a, const Vector4& b) {
        out.x = a.x * b.x; out.y = a.y * b.y; out.z = a.z * b.z; out.w = a.w * b.w; return out;
    }
    static Vector4& Divide(Vector4& out, const Vector4& a, const Vector4& b) {
        out.x = a.x / b.x; out.y = a.y / b.y; out.z = a.z / b.z; out.w = a.w / b.w; return out;
    }
    static Vector4& Scale(Vector4& out, const Vector4& v, float s) {
        out.x = v.x * s; out.y = v.y * s; out.z = v.z * s; out.w = v.w * s; return out;
    }
    static Vector4& Negate(Vector4& out, const Vector4& v) {
        out.x = -v.x; out.y = -v.y; out.z = -v.z; out.w = -v.w; return out;
    }
    // Same unclamped weighting as the other Lerps, applied to w as well.
    static Vector4& Lerp(Vector4& out, float t, const Vector4& a, const Vector4& b) {
        float u = 1 - t;
        out.x = b.x * t + a.x * u; out.y = b.y * t + a.y * u;
        out.z = b.z * t + a.z * u; out.w = b.w * t + a.w * u;
        return out;
    }
    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Length(const Vector4& v);
    static Vector4& Normalize(Vector4& out, const Vector4& v);
    // The full row-vector product (x, y, z, w) times m, without division.
    static Vector4& Multiply(Vector4& out, const Vector4& v, const Matrix& m);

    Vector4& assign(float x_, float y_, float z_, float w_) {
        x = x_; y = y_; z = z_; w = w_; return *this;
    }
    Vector4& add(const Vector4& v) { return Add(*this, *this, v); }
    Vector4& substract(const Vector4& v) { return Substract(*this, *this, v); }
    Vector4& multiply(const Vector4& v) { return Multiply(*this, *this, v); }
    // Applies the full 4x4 product in place; Vector3::multiply with a Matrix divides by w instead.
    Vector4& multiply(const Matrix& m) { return Multiply(*this, *this, m); }
    Vector4& divide(const Vector4& v) { return Divide(*this, *this, v); }
    Vector4& normalize() { return Normalize(*this, *this); }
    float length() const { return Length(*this); }
    float dot(const Vector4& v) const { return Dot(*this, v); }
    Vector4& maximize() { x = y = z = w = kFloatMax; return *this; }
    Vector4& minimize() { x = y = z = w = -kFloatMax; return *this; }

    // Component i (0 = x, 1 = y, ...); callers keep i in range.
    float& operator[](int i) {
        // Index 3 maps to w; the table covers all four fields.
        static constexpr float Vector4::*axes[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
        return this->*axes[i];
    }
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    Vector4 operator+(const Vector4& v) const { Vector4 r; return Add(r, *this, v); }
    Vector4 operator-(const Vector4& v) const { Vector4 r; return Substract(r, *this, v); }
    Vector4 operator*(const Vector4& v) const { Vector4 r; return Multiply(r, *this, v); }
    Vector4 operator/(const Vector4& v) const { Vector4 r; return Divide(r, *this, v); }
    // Row-vector times matrix, vector on the left, result returned by value.
    Vector4 operator*(const Matrix& m) const { Vector4 r; return Multiply(r, *this, m); }
    Vector4 operator*(float s) const { Vector4 r; return Scale(r, *this, s); }
    Vector4 operator/(float s) const { Vector4 r; return Scale(r, *this, 1 / s); }
    Vector4 operator-() const { Vector4 r; return Negate(r, *this); }
    Vector4& operator+=(const Vector4& v) { return add(v); }
    Vector4& operator-=(const Vector4& v) { return substract(v); }
    Vector4& operator*=(const Vector4& v) { return multiply(v); }
    Vector4& operator*=(const Matrix& m) { return multiply(m); }
    Vector4& operator/=(const Vector4& v) { return divide(v); }
    Vector4& operator*=(float s) { return Scale(*this, *this, s); }
    Vector4& operator/=(float s) { return Scale(*this, *this, 1 / s); }
    // w is compared with the same absolute tolerance as the other three components.
    bool operator==(const Vector4& v) const {
        return NearlyEqual(x, v.x) && NearlyEqual(y, v.y) && NearlyEqual(z, v.z) && NearlyEqual(w, v.w);
    }
    bool operator!=(const Vector4& v) const { return !(*this == v); }
};

// Text forms: components as comma-separated floats, "x,y[,z[,w]]".
std::ostream& operator<<(std::ostream& out, const Vector2& v);
// Writers separate the components by single commas with no blanks, as TextForms.cpp does.
std::ostream& operator<<(std::ostream& out, const Vector3& v);
std::ostream& operator<<(std::ostream& out, const Vector4& v);
// Each reader resets the vector to zero first; on a malformed text the stream fails and the
// components not yet read stay zero. Blanks may follow a comma but not precede it.
std::istream& operator>>(std::istream& in, Vector2& v);
std::istream& operator>>(std::istream& in, Vector3& v);
std::istream& operator>>(std::istream& in, Vector4& v);

}  // namespace math

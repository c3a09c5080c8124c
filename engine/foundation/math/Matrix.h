// The engine's 4x4 transform: sixteen floats, row-major, used with row vectors. A point is
// (x, y, z, 1) times the matrix and the translation is row 3. Multiply(out, a, b) stores the
// row-major product b.a, so a * b transforms by b first and then by a. Angles are degrees.
#pragma once
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

namespace math {

// A transform taken apart: bone poses and animation keys are kept in this form.
struct Transform {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;  // zero by default: compose a default transform and the rows vanish
};

class Matrix {
public:
    float m[16];

    Matrix() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    Matrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
           float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33} {}
    // Rows 0 to 2 and the translation; the fourth column becomes (0, 0, 0, 1).
    Matrix(const Vector3& front, const Vector3& right, const Vector3& up, const Vector3& translation)
        : m{front.x, front.y, front.z, 0, right.x, right.y, right.z, 0,
            up.x, up.y, up.z, 0, translation.x, translation.y, translation.z, 1} {}
    explicit Matrix(const Quaternion& q) { RotationQuaternion(*this, q); }

    static const Matrix Identity;

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }

    // Reads every input before writing, so out may be a or b.
    static Matrix& Multiply(Matrix& out, const Matrix& a, const Matrix& b) {
        const float* x = a.m;
        const float* y = b.m;
        float r[16];
        for (int i = 0; i < 4; ++i) {
            const float* yi = y + 4 * i;
            for (int j = 0; j < 4; ++j)
                r[4 * i + j] = yi[0] * x[j] + yi[1] * x[4 + j] + yi[2] * x[8 + j] + yi[3] * x[12 + j];
        }
        for (int k = 0; k < 16; ++k) out.m[k] = r[k];
        return out;
    }
    static Matrix& Transpose(Matrix& out, const Matrix& m);
    // A (nearly) singular matrix, |determinant| below 1e-14, comes back as a plain copy.
    static Matrix& Invert(Matrix& out, const Matrix& m);
    static Matrix& Translation(Matrix& out, float x, float y, float z);
    static Matrix& Translation(Matrix& out, const Vector3& v) { return Translation(out, v.x, v.y, v.z); }
    static Matrix& Scaling(Matrix& out, float x, float y, float z);
    static Matrix& Scaling(Matrix& out, const Vector3& v) { return Scaling(out, v.x, v.y, v.z); }
    // q is used as it is: a non-unit q also scales.
    static Matrix& RotationQuaternion(Matrix& out, const Quaternion& q);
    // Turns a point by the roll (about z), then the pitch (about y), then the yaw (about x).
    static Matrix& RotationYawPitchRoll(Matrix& out, float yaw, float pitch, float roll);
    // Right-handed view matrix looking from eye towards at.
    static Matrix& LookAt(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up);
    // Right-handed projection, fov vertical; maps -znear..-zfar onto depth 0..1.
    static Matrix& Perspective(Matrix& out, float fov, float aspect, float znear, float zfar);
    // Left-handed projection centred on the origin; maps znear..zfar onto depth 0..1.
    static Matrix& Ortho(Matrix& out, float width, float height, float znear, float zfar);
    // Flattens geometry onto the plane (a, b, c, d) as seen from the light.
    static Matrix& Shadow(Matrix& out, const Vector4& light, const Vector4& plane);

    Matrix& reset() { return *this = Matrix(); }
    Matrix& transpose() { Matrix t; Transpose(t, *this); return *this = t; }
    Matrix& invert() { Matrix t; Invert(t, *this); return *this = t; }
    Matrix& multiply(const Matrix& other) { return Multiply(*this, *this, other); }
    Matrix& operator*=(const Matrix& other) { return multiply(other); }
    Matrix operator*(const Matrix& other) const { Matrix r; return Multiply(r, *this, other); }

    // Rows 0, 1, 2 (the images of the x, y and z axes) and 3 (the translation), viewed in place.
    Vector3& GetFront() { return Row(0); }
    Vector3& GetRight() { return Row(1); }
    Vector3& GetUp() { return Row(2); }
    Vector3& GetTranslation() { return Row(3); }
    const Vector3& GetFront() const { return Row(0); }
    const Vector3& GetRight() const { return Row(1); }
    const Vector3& GetUp() const { return Row(2); }
    const Vector3& GetTranslation() const { return Row(3); }
    // The setters overwrite the first three elements of the row; the fourth column stays.
    void SetFront(const Vector3& v) { Row(0) = v; }
    void SetRight(const Vector3& v) { Row(1) = v; }
    void SetUp(const Vector3& v) { Row(2) = v; }
    void SetTranslation(const Vector3& v) { Row(3) = v; }
    void SetFront(float x, float y, float z) { Row(0) = Vector3(x, y, z); }
    void SetRight(float x, float y, float z) { Row(1) = Vector3(x, y, z); }
    void SetUp(float x, float y, float z) { Row(2) = Vector3(x, y, z); }
    void SetTranslation(float x, float y, float z) { Row(3) = Vector3(x, y, z); }

    // The lengths of rows 0 to 2.
    Vector3 GetScale() const;
    // Rescales rows 0 to 2 to the given lengths; a zero row gives infinities.
    void SetScale(float x, float y, float z);
    void SetScale(const Vector3& s) { SetScale(s.x, s.y, s.z); }
    // The rotation of the upper 3x3 part, scale included (not removed first).
    Quaternion GetRotation() const { return Quaternion(*this); }
    // Replaces everything but the translation by the rotation of q: the scale is lost.
    void SetRotation(const Quaternion& q);

    // Identity, translation, rotation, then scale.
    Matrix& Compose(const Transform& t);
    Transform Decompose() const;

private:
    Vector3& Row(int i) { return *reinterpret_cast<Vector3*>(m + 4 * i); }
    const Vector3& Row(int i) const { return *reinterpret_cast<const Vector3*>(m + 4 * i); }
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "matrix rows are viewed as vectors");
static_assert(sizeof(Matrix) == 16 * sizeof(float), "a matrix is sixteen floats");

// The matrix of a transform, built as Matrix::Compose does.
Matrix Compose(const Transform& t);

}  // namespace math

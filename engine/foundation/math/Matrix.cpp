/*
 * Builds and takes apart row-major 4x4 matrices through out-parameter functions, and transforms
 * points and vectors by them. Builders return their out argument so calls can nest; the ones that
 * may be handed their own input compute into a local array or matrix before storing. Compose and
 * Decompose convert between a matrix and a position, rotation and scale, and Compose needs its
 * setters in a fixed order.
 */
#include "foundation/math/Matrix.h"
#include <cmath>
#include "foundation/math/Scalar.h"

namespace math {

// Default construction fills in the identity elements.
const Matrix Matrix::Identity;

Matrix& Matrix::Transpose(Matrix& out, const Matrix& a) {
    // Built in a local array first, so Transpose(m, m) reads no element it has already
    // overwritten.
    float r[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[4 * j + i] = a.m[4 * i + j];
    for (int k = 0; k < 16; ++k) out.m[k] = r[k];
    return out;
}

// Cofactors from the 2x2 sub-determinants of the upper and lower row pairs: twelve of them
// serve both the determinant and all sixteen elements of the adjugate.
Matrix& Matrix::Invert(Matrix& out, const Matrix& a) {
    const float* e = a.m;
    float s0 = e[0] * e[5] - e[4] * e[1];
    float s1 = e[0] * e[6] - e[4] * e[2];
    float s2 = e[0] * e[7] - e[4] * e[3];
    float s3 = e[1] * e[6] - e[5] * e[2];
    float s4 = e[1] * e[7] - e[5] * e[3];
    float s5 = e[2] * e[7] - e[6] * e[3];
    float c5 = e[10] * e[15] - e[14] * e[11];
    float c4 = e[9] * e[15] - e[13] * e[11];
    float c3 = e[9] * e[14] - e[13] * e[10];
    float c2 = e[8] * e[15] - e[12] * e[11];
    float c1 = e[8] * e[14] - e[12] * e[10];
    float c0 = e[8] * e[13] - e[12] * e[9];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (std::fabs(det) < 1e-14f) {  // singular: hand the matrix back rather than infinities
        out = a;
        return out;
    }
    float k = 1 / det;
    float r[16] = {
        (e[5] * c5 - e[6] * c4 + e[7] * c3) * k,
        (-e[1] * c5 + e[2] * c4 - e[3] * c3) * k,
        (e[13] * s5 - e[14] * s4 + e[15] * s3) * k,
        (-e[9] * s5 + e[10] * s4 - e[11] * s3) * k,
        (-e[4] * c5 + e[6] * c2 - e[7] * c1) * k,
        (e[0] * c5 - e[2] * c2 + e[3] * c1) * k,
        (-e[12] * s5 + e[14] * s2 - e[15] * s1) * k,
        (e[8] * s5 - e[10] * s2 + e[11] * s1) * k,
        (e[4] * c4 - e[5] * c2 + e[7] * c0) * k,
        (-e[0] * c4 + e[1] * c2 - e[3] * c0) * k,
        (e[12] * s4 - e[13] * s2 + e[15] * s0) * k,
        (-e[8] * s4 + e[9] * s2 - e[11] * s0) * k,
        (-e[4] * c3 + e[5] * c1 - e[6] * c0) * k,
        (e[0] * c3 - e[1] * c1 + e[2] * c0) * k,
        (-e[12] * s3 + e[13] * s1 - e[14] * s0) * k,
        (e[8] * s3 - e[9] * s1 + e[10] * s0) * k,
    };
    // All sixteen results are computed into r before any store, so Invert(m, m) works.
    for (int i = 0; i < 16; ++i) out.m[i] = r[i];
    return out;
}

Matrix& Matrix::Translation(Matrix& out, float x, float y, float z) {
    out = Matrix();
    out.m[12] = x; out.m[13] = y; out.m[14] = z;
    return out;
}

Matrix& Matrix::Scaling(Matrix& out, float x, float y, float z) {
    out = Matrix();
    out.m[0] = x; out.m[5] = y; out.m[10] = z;
    return out;
}

Matrix& Matrix::RotationQuaternion(Matrix& out, const Quaternion& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    // The quaternion rotation laid out for row vectors, the transpose of the column-vector form;
    // rows 0 to 2 are the images of the x, y and z axes.
    out = Matrix(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                 2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                 2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                 0, 0, 0, 1);
    return out;
}

Matrix& Matrix::RotationYawPitchRoll(Matrix& out, float yaw, float pitch, float roll) {
    float cy = std::cos(yaw * kDegreesToRadians), sy = std::sin(yaw * kDegreesToRadians);
    float cp = std::cos(pitch * kDegreesToRadians), sp = std::sin(pitch * kDegreesToRadians);
    float cr = std::cos(roll * kDegreesToRadians), sr = std::sin(roll * kDegreesToRadians);
    Matrix aboutX, aboutY, aboutZ, t;
    aboutX(1, 1) = cy; aboutX(1, 2) = sy; aboutX(2, 1) = -sy; aboutX(2, 2) = cy;
    aboutY(0, 0) = cp; aboutY(0, 2) = -sp; aboutY(2, 0) = sp; aboutY(2, 2) = cp;
    aboutZ(0, 0) = cr; aboutZ(0, 1) = sr; aboutZ(1, 0) = -sr; aboutZ(1, 1) = cr;
    // Multiply(t, aboutX, aboutY) applies aboutY first, and the second call applies aboutZ before
    // t, giving roll, then pitch, then yaw.
    Multiply(t, aboutX, aboutY);
    return Multiply(out, t, aboutZ);
}

Matrix& Matrix::LookAt(Matrix& out, const Vector3& eye, const Vector3& at, const Vector3& up) {
    Vector3 z, x, y;
    // z points from at back to eye, so the view looks down -z; up must not be parallel to eye -
    // at, or the cross product is zero.
    Vector3::Normalize(z, eye - at);
    Vector3::Normalize(x, Vector3::Cross(x, up, z));
    Vector3::Cross(y, z, x);
    // The axes fill the columns, the transpose of the camera's rotation, and row 3 holds minus eye
    // projected onto each axis, so eye maps to the origin.
    out = Matrix(x.x, y.x, z.x, 0,
                 x.y, y.y, z.y, 0,
                 x.z, y.z, z.z, 0,
                 -Vector3::Dot(x, eye), -Vector3::Dot(y, eye), -Vector3::Dot(z, eye), 1);
    return out;
}

Matrix& Matrix::Perspective(Matrix& out, float fov, float aspect, float znear, float zfar) {
    // ys is the cotangent of half the field of view: fov = 90 gives ys = 1. A point at z = -znear
    // gets depth 0 with w = znear; at z = -zfar its depth is zfar with w = zfar, which is 1 after
    // the divide.
    float ys = 1 / std::tan(fov * kDegreesToRadians * 0.5f);
    out = Matrix(ys / aspect, 0, 0, 0,
                 0, ys, 0, 0,
                 0, 0, zfar / (znear - zfar), -1,
                 0, 0, znear * zfar / (znear - zfar), 0);
    return out;
}

Matrix& Matrix::Ortho(Matrix& out, float width, float height, float znear, float zfar) {
    // Depth is (z - znear) / (zfar - znear): z = znear gives 0 and z = zfar gives 1.
    out = Matrix(2 / width, 0, 0, 0,
                 0, 2 / height, 0, 0,
                 0, 0, 1 / (zfar - znear), 0,
                 0, 0, znear / (znear - zfar), 1);
    return out;
}

Matrix& Matrix::Shadow(Matrix& out, const Vector4& light, const Vector4& plane) {
    // Each element is d on the diagonal minus plane[i] * light[j], so a point p maps to d p - (p .
    // plane) light; points already on the plane map to d p, the same point once w is divided out.
    float d = plane.x * light.x + plane.y * light.y + plane.z * light.z + plane.w * light.w;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out(i, j) = (i == j ? d : 0) - plane[i] * light[j];
    return out;
}

Vector3 Matrix::GetScale() const {
    return Vector3(Row(0).length(), Row(1).length(), Row(2).length());
}

void Matrix::SetScale(float x, float y, float z) {
    const float scale[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        Vector3& row = Row(i);
        float length = row.length();
        // Each row keeps its direction and takes the length scale[i]: a row (2, 0, 0) with x = 3
        // becomes (3, 0, 0).
        row.x = row.x * scale[i] / length;
        row.y = row.y * scale[i] / length;
        row.z = row.z * scale[i] / length;
    }
}

void Matrix::SetRotation(const Quaternion& q) {
    Matrix r;
    RotationQuaternion(r, q);
    // The translation is read from *this before it is overwritten; the rest of r, fourth column
    // included, comes from the quaternion build.
    r.SetTranslation(GetTranslation());
    *this = r;
}

Matrix& Matrix::Compose(const Transform& t) {
    // The order matters: SetRotation replaces everything but row 3, so the translation set first
    // survives it, and SetScale must come after it or its lengths would be lost.
    reset();
    SetTranslation(t.position);
    SetRotation(t.rotation);
    SetScale(t.scale);
    return *this;
}

Transform Matrix::Decompose() const {
    Transform t;
    t.position = GetTranslation();
    t.rotation = GetRotation();
    t.scale = GetScale();
    return t;
}

Matrix Compose(const Transform& t) {
    Matrix m;
    return m.Compose(t);
}

Vector3& Vector3::Multiply(Vector3& out, const Vector3& v, const Matrix& m) {
    const float* e = m.m;
    // The point is taken with w = 1, so row 3 adds the translation.
    float x = v.x * e[0] + v.y * e[4] + v.z * e[8] + e[12];
    float y = v.x * e[1] + v.y * e[5] + v.z * e[9] + e[13];
    float z = v.x * e[2] + v.y * e[6] + v.z * e[10] + e[14];
    float w = v.x * e[3] + v.y * e[7] + v.z * e[11] + e[15];
    // An affine matrix gives w == 1 exactly, and a division by 1 changes nothing: the three
    // divisions, the slowest steps here, are left out.
    if (w == 1.0f) {
        out.x = x; out.y = y; out.z = z;
    } else {
        out.x = x / w; out.y = y / w; out.z = z / w;
    }
    return out;
}

Vector4& Vector4::Multiply(Vector4& out, const Vector4& v, const Matrix& m) {
    const float* e = m.m;
    float x = v.x * e[0] + v.y * e[4] + v.z * e[8] + v.w * e[12];
    float y = v.x * e[1] + v.y * e[5] + v.z * e[9] + v.w * e[13];
    float z = v.x * e[2] + v.y * e[6] + v.z * e[10] + v.w * e[14];
    float w = v.x * e[3] + v.y * e[7] + v.z * e[11] + v.w * e[15];
    // All four products sit in locals until they are known, so out may be v itself.
    out.x = x; out.y = y; out.z = z; out.w = w;
    return out;
}

}  // namespace math

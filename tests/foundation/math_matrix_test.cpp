/*
 * Pins the behaviour of Matrix: products, transpose and inverse, the projection and view builders,
 * Euler-angle rotations, conversion to and from Quaternion, the row accessors, the scale and
 * rotation setters, Compose and Decompose, point transforms and the shadow projection. Points are
 * row vectors on the left of a matrix, translation sits in entries 12 to 14, and in a * b the
 * right operand acts on a point first. The static builders fill a matrix passed in as their first
 * argument, and the helpers below wrap them so a test can write a transform as one expression.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "foundation/math/Math.h"
#include "math_testing.h"

using namespace math;
using math_testing::AxisAngle;
using math_testing::MatrixNear;
using math_testing::Near;

namespace {
// Each helper starts from a default Matrix, lets the static builder fill it, and returns the
// result by value.
Matrix Translated(float x, float y, float z) { Matrix m; return Matrix::Translation(m, x, y, z); }
Matrix Scaled(float x, float y, float z) { Matrix m; return Matrix::Scaling(m, x, y, z); }
Matrix YawPitchRoll(float y, float p, float r) { Matrix m; return Matrix::RotationYawPitchRoll(m, y, p, r); }
}  // namespace

// With p = (1, 0, 0), a translating by 1 and b scaling by 2, a * b scales first: 1·2 + 1 = 3. b *
// a translates first: (1 + 1)·2 = 4. The operator, *=, multiply and Multiply must all agree.
TEST(Matrix, ProductAppliesTheRightOperandFirst) {
    Matrix a = Translated(1, 0, 0), b = Scaled(2, 2, 2);
    Vector3 p(1, 0, 0);
    EXPECT_TRUE(Near(p * (a * b), {3, 0, 0}));
    EXPECT_TRUE(Near(p * (b * a), {4, 0, 0}));
    Matrix out;
    EXPECT_TRUE(Near(p * Matrix::Multiply(out, a, b), {3, 0, 0}));
    Matrix c = a;
    c *= b;
    EXPECT_TRUE(MatrixNear(c, a * b));
    c = a;
    c.multiply(b);
    EXPECT_TRUE(MatrixNear(c, a * b));
    // c already holds a * b, so this checks that both inputs are read before out is overwritten.
    Matrix::Multiply(a, a, b);  // out may be an input
    EXPECT_TRUE(MatrixNear(a, c));
}

TEST(Matrix, ProductMatchesTheRowMajorDefinition) {
    Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix b(2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, 0, 0, 2, 1);
    Matrix out;
    Matrix::Multiply(out, a, b);  // b.a
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            // Row i of b meets column j of a, so Multiply(out, a, b) is the ordinary product b·a
            // of the two grids, which is why a point meets b first.
            for (int k = 0; k < 4; ++k) sum += b(i, k) * a(k, j);
            EXPECT_FLOAT_EQ(out(i, j), sum) << i << "," << j;
        }
}

TEST(Matrix, TransposeAndInvert) {
    Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), t;
    Matrix::Transpose(t, m);
    EXPECT_TRUE(MatrixNear(t, {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    m.transpose();
    EXPECT_TRUE(MatrixNear(m, t));

    Matrix inverse;
    EXPECT_TRUE(MatrixNear(Matrix::Invert(inverse, Translated(1, 2, 3)), Translated(-1, -2, -3)));
    // Rotation, translation and a non-uniform scale are combined, then made non-affine below. The
    // inverse must therefore hold for a full 4x4 matrix, checked in both product orders.
    Matrix general = YawPitchRoll(10, 20, 30) * Translated(4, -5, 6) * Scaled(2, 3, 0.5f);
    general(0, 3) = 0.25f;  // not affine either
    Matrix::Invert(inverse, general);
    EXPECT_TRUE(MatrixNear(inverse * general, Matrix::Identity));
    EXPECT_TRUE(MatrixNear(general * inverse, Matrix::Identity));
    Matrix inPlace = general;
    inPlace.invert();
    EXPECT_TRUE(MatrixNear(inPlace, inverse));
}

TEST(Matrix, SingularInverseIsACopy) {
    Matrix flat(1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 9, 10, 11, 12), out;
    EXPECT_TRUE(MatrixNear(Matrix::Invert(out, flat), flat, 0));
    Matrix tiny = Scaled(1e-5f, 1e-5f, 1e-5f);  // determinant 1e-15
    // This matrix also comes back unchanged while the 1e-12 one below is inverted, so the cut-off
    // for singular lies between the two.
    EXPECT_TRUE(MatrixNear(Matrix::Invert(out, tiny), tiny, 0));
    Matrix small = Scaled(1e-4f, 1e-4f, 1e-4f);  // determinant 1e-12: inverted
    EXPECT_NEAR(Matrix::Invert(out, small)(0, 0), 1e4f, 1);
}

TEST(Matrix, Projections) {
    Matrix p;
    Matrix::Perspective(p, 90, 1, 1, 100);
    // The last two arguments, 1 and 100, give the depth entries 100/(1 − 100) ≈ −1.010101. The −1
    // in the third row makes w equal to −z.
    EXPECT_TRUE(MatrixNear(p, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.010101f, -1, 0, 0, -1.010101f, 0}));
    // The visible side is negative z: -znear maps to depth 0, -zfar to depth 1.
    Vector4 nearPoint, farPoint;
    Vector4::Multiply(nearPoint, Vector4(0, 0, -1, 1), p);
    Vector4::Multiply(farPoint, Vector4(0, 0, -100, 1), p);
    // Near point: z' = −1·−1.010101 − 1.010101 = 0 and w' = 1, so depth 0. Far point: z' =
    // 101.0101 − 1.010101 = 100 and w' = 100, so depth 1.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-5f);
    // A point times a matrix is divided by its w: 100 through the projection, 1 through an
    // affine matrix.
    EXPECT_TRUE(Near(Vector3(0, 0, -100) * p, {0, 0, 1}));
    EXPECT_TRUE(Near(Vector3(2, 0, -100) * p, {0.02f, 0, 1}));

    Matrix o;
    Matrix::Ortho(o, 800, 600, 0, 1);
    EXPECT_TRUE(MatrixNear(o, {0.0025f, 0, 0, 0, 0, 0.0033333f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-6f));
    Matrix::Ortho(o, 2, 2, 10, 20);
    // Unlike Perspective, Ortho maps positive z: 10 goes to depth 0 and 20 to depth 1.
    EXPECT_TRUE(Near(Vector3(0, 0, 10) * o, {0, 0, 0}));
    EXPECT_TRUE(Near(Vector3(0, 0, 20) * o, {0, 0, 1}));
}

TEST(Matrix, LookAt) {
    Matrix v;
    Matrix::LookAt(v, Vector3(0, 0, 5), Vector3(0, 0, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(MatrixNear(v, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}));
    // Right-handed: the target lies ahead along -z of the view.
    Matrix::LookAt(v, Vector3(3, 4, 5), Vector3(-1, 2, 0), Vector3(0, 1, 0));
    Vector3 target = Vector3(-1, 2, 0) * v;
    // The target is |(3, 4, 5) − (−1, 2, 0)| = |(4, 2, 5)| = √45 away, so it must land at (0, 0,
    // −√45) with the eye at the origin.
    EXPECT_TRUE(Near(target, {0, 0, -(Vector3(4, 2, 5)).length()}));
    EXPECT_TRUE(Near(Vector3(3, 4, 5) * v, {0, 0, 0}));
}

TEST(Matrix, YawPitchRollTurnsRollFirst) {
    // Yaw 90 carries y to z, roll 90 carries x to y, and pitch 90 carries z to x. In the combined
    // cases roll first carries x to y; then yaw takes y on to z, while pitch leaves y in place.
    struct Case { float yaw, pitch, roll; Vector3 v, expected; } cases[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {90, 0, 90, {1, 0, 0}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 90, 90, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        Vector3 out = c.v * YawPitchRoll(c.yaw, c.pitch, c.roll);
        EXPECT_TRUE(Near(out, {c.expected.x, c.expected.y, c.expected.z}))
            << c.yaw << " " << c.pitch << " " << c.roll;
        EXPECT_TRUE(Quaternion(c.yaw, c.pitch, c.roll) == Quaternion(YawPitchRoll(c.yaw, c.pitch, c.roll)));
    }
}

TEST(Matrix, QuaternionOfAMatrix) {
    Matrix r60 = YawPitchRoll(0, 0, 60);
    EXPECT_TRUE(Near(Quaternion(r60), {0, 0, 0.5f, 0.866025f}));
    Matrix twice = r60 * Scaled(2, 2, 2);
    // Scale left in the matrix shifts the result to about (0, 0, 0.5695, 0.822) instead of the
    // 60-degree quaternion, and the test pins that value.
    EXPECT_TRUE(Near(Quaternion(twice), {0, 0, 0.5695f, 0.822f}, 2e-4f));
    // Every branch of the conversion: rotations by 180 degrees have a negative trace.
    Quaternion qs[] = {AxisAngle(1, 0, 0, 180), AxisAngle(0, 1, 0, 180), AxisAngle(0, 0, 1, 180),
                       AxisAngle(0.267f, 0.535f, 0.802f, 170), AxisAngle(0, 0.6f, 0.8f, -150), Quaternion(15, 25, 35)};
    for (const auto& q : qs) {
        Quaternion back{Matrix(q)};
        EXPECT_TRUE(back == q || back == q * -1.0f) << math_testing::Text(q) << " -> " << math_testing::Text(back);
    }
}

TEST(Matrix, RowsAreViewsInPlace) {
    Matrix m;
    m.GetTranslation().x = 7;
    EXPECT_EQ(m.m[12], 7);
    m.SetFront(1, 2, 3);
    m.m[3] = 9;
    // SetFront writes only x, y and z of row 0, so the 9 placed in m[3] must survive both
    // overloads.
    m.SetFront(Vector3(4, 5, 6));
    EXPECT_TRUE(MatrixNear(m, {4, 5, 6, 9, 0, 1, 0, 0, 0, 0, 1, 0, 7, 0, 0, 1}));  // column 3 untouched
    EXPECT_TRUE(Near(m.GetRight(), {0, 1, 0}));
    EXPECT_TRUE(Near(m.GetUp(), {0, 0, 1}));
    Matrix rows(Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 3), Vector3(4, 5, 6));
    EXPECT_TRUE(MatrixNear(rows, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1}));
}

TEST(Matrix, ScaleAndRotationProperties) {
    Matrix m = YawPitchRoll(10, 20, 30) * Scaled(3, 3, 3);
    m.SetTranslation(4, 5, 6);
    EXPECT_TRUE(Near(m.GetScale(), {3, 3, 3}));
    // After SetRotation the translation stays, the scale reads 1 again, and entries 3 and 15 keep
    // 0 and 1.
    m.SetRotation(Quaternion(0, 0, 45));
    EXPECT_TRUE(Near(m.GetTranslation(), {4, 5, 6}));
    EXPECT_TRUE(Near(m.GetScale(), {1, 1, 1}));
    EXPECT_TRUE(m.GetRotation() == Quaternion(0, 0, 45));
    EXPECT_EQ(m.m[3], 0);
    EXPECT_EQ(m.m[15], 1);
    m.SetScale(1, 2, 0.5f);
    EXPECT_TRUE(Near(m.GetScale(), {1, 2, 0.5f}));
    // With a roll of 45 and x scale 1, row 0 is (√0.5, √0.5, 0). Adding the translation (4, 5, 6)
    // gives the expected point.
    EXPECT_TRUE(Near(Vector3(1, 0, 0) * m, {4 + std::sqrt(0.5f), 5 + std::sqrt(0.5f), 6}));
}

TEST(Matrix, ComposeAndDecompose) {
    struct Case { Transform t; } cases[] = {
        {{{1, 2, 3}, Quaternion::Identity, {1, 1, 1}}},
        {{{1, 2, 3}, Quaternion::Identity, {2, 2, 2}}},
        {{{-4, 0, 9}, Quaternion(30, -20, 60), {1, 1, 1}}},
    };
    for (const auto& c : cases) {
        Matrix m;
        m.Compose(c.t);
        Transform back = m.Decompose();
        EXPECT_TRUE(back.position == c.t.position);
        EXPECT_TRUE(back.scale == c.t.scale);
        EXPECT_TRUE(back.rotation == c.t.rotation) << math_testing::Text(back.rotation);
        EXPECT_TRUE(MatrixNear(Compose(c.t), m, 0));
    }
    // Order: scale, then rotate, then translate.
    Transform t{{10, 0, 0}, Quaternion(0, 0, 90), {2, 1, 1}};
    // Scale (2, 1, 1) takes (1, 0, 0) to (2, 0, 0), the 90-degree roll turns that to (0, 2, 0),
    // and the translation adds 10 in x.
    EXPECT_TRUE(Near(Vector3(1, 0, 0) * Compose(t), {10, 2, 0}));
    // A default transform has zero scale: the rows vanish.
    EXPECT_TRUE(MatrixNear(Compose(Transform()), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(Matrix, PointTransformDividesByW) {
    Matrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2);
    // Entry 15 is 2, so w becomes 2 and (2, 4, 6) is divided down to (1, 2, 3).
    EXPECT_TRUE(Near(Vector3(2, 4, 6) * m, {1, 2, 3}));
    Vector4 v4(2, 4, 6, 1);
    v4 *= m;
    EXPECT_TRUE(Near(v4, {2, 4, 6, 2}));
    Matrix noW(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0);
    Vector3 broken = Vector3(1, 1, 1) * noW;
    EXPECT_FALSE(std::isfinite(broken.x));
}

TEST(Matrix, Shadow) {
    Matrix s;
    // A light straight above flattens onto the ground plane y = 0 below each point.
    Matrix::Shadow(s, Vector4(0, 10, 0, 1), Vector4(0, 1, 0, 0));
    EXPECT_TRUE(Near(Vector3(0, 5, 0) * s, {0, 0, 0}));
    Vector3 off = Vector3(1, 5, 2) * s;  // along the ray from (0, 10, 0) through (1, 5, 2)
    // The ray moves by (1, −5, 2) per step and reaches y = 0 after two steps from the light, at
    // (2, 0, 4).
    EXPECT_TRUE(Near(off, {2, 0, 4}));
    // A directional light (w = 0) projects along its direction.
    Matrix::Shadow(s, Vector4(0, 1, 1, 0), Vector4(0, 1, 0, 0));
    EXPECT_TRUE(Near(Vector3(0, 3, 0) * s, {0, 0, -3}));
}

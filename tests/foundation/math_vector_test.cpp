/*
 * Pins the behaviour of the vector and quaternion types, the scalar helpers and the seeded random
 * functions. Static forms such as Vector3::Add(out, a, b) write into their first argument and
 * return it, the out argument may also be an input, and member forms change the object itself.
 * Equality on vectors and quaternions allows about 0.001 per component. Quaternion products apply
 * the right operand first, as Matrix products do, and dividing by a quaternion throws. The random
 * tests fix math::rand's sequence for a seed, and SeedDrawing searches for seeds that make a
 * chosen value come up first.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include "foundation/math/Math.h"
#include "math_testing.h"

using namespace math;
using math_testing::AxisAngle;
using math_testing::Near;

TEST(Vector, ComponentWiseOperations) {
    const Vector3 a(1, 2, 3), b(4, -5, 0.5f);
    struct Case {
        const char* name;
        // Each op gets a scratch out: static forms write into it, while operator forms ignore it
        // and return a new value.
        std::function<Vector3(Vector3&)> op;
        Vector3 expected;
    } cases[] = {
        {"Add", [&](Vector3& o) { return Vector3::Add(o, a, b); }, {5, -3, 3.5f}},
        {"Substract", [&](Vector3& o) { return Vector3::Substract(o, a, b); }, {-3, 7, 2.5f}},
        {"Multiply", [&](Vector3& o) { return Vector3::Multiply(o, a, b); }, {4, -10, 1.5f}},
        {"Divide", [&](Vector3& o) { return Vector3::Divide(o, a, b); }, {0.25f, -0.4f, 6}},
        {"Scale", [&](Vector3& o) { return Vector3::Scale(o, a, -2); }, {-2, -4, -6}},
        {"Negate", [&](Vector3& o) { return Vector3::Negate(o, a); }, {-1, -2, -3}},
        {"Lerp", [&](Vector3& o) { return Vector3::Lerp(o, 0.25f, a, b); }, {1.75f, 0.25f, 2.375f}},
        {"Cross", [&](Vector3& o) { return Vector3::Cross(o, a, b); }, {16, 11.5f, -13}},
        {"operator+", [&](Vector3&) { return a + b; }, {5, -3, 3.5f}},
        {"operator/ scalar", [&](Vector3&) { return a / 4; }, {0.25f, 0.5f, 0.75f}},
        {"unary -", [&](Vector3&) { return -a; }, {-1, -2, -3}},
        {"operator* vector", [&](Vector3&) { return a * b; }, {4, -10, 1.5f}},
    };
    // Worked values: Lerp at 0.25 is a + 0.25(b − a) = (1.75, 0.25, 2.375). Cross is (2·0.5 −
    // 3·−5, 3·4 − 1·0.5, 1·−5 − 2·4) = (16, 11.5, −13).
    for (const auto& c : cases) {
        // Filled with 9s so any component an operation leaves unwritten shows up as a mismatch.
        Vector3 out(9, 9, 9);
        Vector3 result = c.op(out);
        EXPECT_TRUE(Near(result, {c.expected.x, c.expected.y, c.expected.z})) << c.name;
    }
    EXPECT_FLOAT_EQ(Vector3::Dot(a, b), 4 - 10 + 1.5f);
    EXPECT_FLOAT_EQ(Vector4::Dot(Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1)), 10);  // w counts
    EXPECT_FLOAT_EQ(Vector2(3, 4).length(), 5);
}

TEST(Vector, StaticFormsReturnTheirOutParameter) {
    Vector2 out;
    // Static forms hand back a reference to their out argument, and member forms and *= return the
    // object itself, so calls can be chained.
    EXPECT_EQ(&Vector2::Add(out, Vector2(1, 1), Vector2(2, 2)), &out);
    Vector3 v(1, 0, 0);
    EXPECT_EQ(&v.add(Vector3(1, 1, 1)), &v);
    EXPECT_EQ(&(v *= 2.0f), &v);
}

TEST(Vector, OutParameterMayBeAnInput) {
    Vector3 a(1, 2, 3), b(4, 5, 6);
    Vector3::Cross(a, a, b);  // a x b written over a
    // (1, 2, 3) × (4, 5, 6) = (2·6 − 3·5, 3·4 − 1·6, 1·5 − 2·4) = (−3, 6, −3). All inputs must be
    // read before any part of a is written.
    EXPECT_TRUE(Near(a, {-3, 6, -3}));
    Vector3 c(1, 0, 0);
    c.cross(Vector3(0, 1, 0));
    EXPECT_TRUE(Near(c, {0, 0, 1}));
}

TEST(Vector, DivisionByZeroComponentIsNotGuarded) {
    Vector2 out;
    Vector2::Divide(out, Vector2(1, 0), Vector2(0, 0));
    // 1/0 gives infinity and 0/0 gives NaN.
    EXPECT_TRUE(std::isinf(out.x));
    EXPECT_TRUE(std::isnan(out.y));
}

TEST(Vector, Normalize) {
    Vector3 zero;
    // A zero vector normalises to zero rather than NaN.
    EXPECT_TRUE(Near(Vector3::Normalize(zero, Vector3(0, 0, 0)), {0, 0, 0}));
    Vector2 v2;
    EXPECT_TRUE(Near(Vector2::Normalize(v2, Vector2(3, 4)), {0.6f, 0.8f}));
    Vector4 v4(0, 0, 0, -2);
    // Normalize on a Vector4 counts w too: (0, 0, 0, −2) has length 2.
    EXPECT_TRUE(Near(v4.normalize(), {0, 0, 0, -1}));
    Vector3 tiny(1e-20f, 0, 0);  // its length underflows to zero: stays as it is
    EXPECT_FALSE(std::isnan(tiny.normalize().x));
}

TEST(Vector, ApproximateEquality) {
    // Differences below 0.001 per component count as equal: 1.0009 matches 1, while 1.001f, stored
    // as about 1.00100005, does not.
    struct Case { Vector3 a, b; bool equal; } cases[] = {
        {{1, 2, 3}, {1.0009f, 2, 3}, true},
        {{1, 2, 3}, {1.001f, 2, 3}, false},
        {{1, 2, 3}, {1, 2, 2.9991f}, true},
        {{1, 2, 3}, {1, 1.998f, 3}, false},
        {{0, 0, 0}, {-0.0005f, 0.0005f, 0}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << math_testing::Text(c.a) << " vs " << math_testing::Text(c.b);
        // Swapping the operands must not change the answer, and != must be the exact negation.
        EXPECT_EQ(c.b == c.a, c.equal) << "symmetric";
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.0009f, 2));
    EXPECT_FALSE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.0011f));  // 4.001f itself lies within: 4.00099993
    EXPECT_TRUE(Quaternion(0, 0, 0, 1) == Quaternion(0.0009f, 0, 0, 1));
    EXPECT_FALSE(Quaternion(0, 0, 0, 1) == Quaternion(0, 0, 0, 1.001f));
}

TEST(Vector, LerpExtrapolates) {
    Vector2 out;
    // t is not clamped: 2 and −1 reach past both ends.
    EXPECT_TRUE(Near(Vector2::Lerp(out, 2, Vector2(0, 0), Vector2(1, 1)), {2, 2}));
    EXPECT_TRUE(Near(Vector2::Lerp(out, -1, Vector2(0, 0), Vector2(1, 1)), {-1, -1}));
}

TEST(Vector, RunningMinimumAndMaximum) {
    Vector2 low, high;
    // maximize sets every component to the largest float and minimize sets it to that value's
    // negation, so the first point replaces them in the running min and max.
    low.maximize();
    high.minimize();
    EXPECT_EQ(low.x, std::numeric_limits<float>::max());
    EXPECT_EQ(high.y, -std::numeric_limits<float>::max());
    for (Vector2 p : {Vector2(1, 5), Vector2(3, 2)}) {
        low.assign(std::min(low.x, p.x), std::min(low.y, p.y));
        high.assign(std::max(high.x, p.x), std::max(high.y, p.y));
    }
    EXPECT_TRUE(Near(low, {1, 2}));
    EXPECT_TRUE(Near(high, {3, 5}));
}

TEST(Vector, IndexedAccess) {
    Vector4 v(1, 2, 3, 4);
    // Indices 0 to 3 map to x, y, z and w through both the writable and the const overload, and
    // also on Quaternion.
    v[2] = 7;
    EXPECT_EQ(v.z, 7);
    const Vector4& c = v;
    EXPECT_EQ(c[0] + c[1] + c[3], 7);
    Quaternion q(1, 2, 3, 4);
    EXPECT_EQ(q[3], 4);
}

TEST(Vector, Constants) {
    EXPECT_TRUE(Near(Vector3::One, {1, 1, 1}));
    EXPECT_TRUE(Near(Vector4::Zero, {0, 0, 0, 0}));
    EXPECT_TRUE(Near(Quaternion::Identity, {0, 0, 0, 1}));
    // A default Quaternion is the identity, not all zeros, unlike the default Vector2.
    EXPECT_TRUE(Near(Quaternion(), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(Vector2(), {0, 0}));
}

TEST(Quaternion, NormalizeThreshold) {
    Quaternion out;
    // Lengths of 0.0005 and 0 come back unchanged, without NaN, while a length of 2 is scaled to
    // 1.
    EXPECT_TRUE(Near(Quaternion::Normalize(out, Quaternion(0, 0, 0, 0.0005f)), {0, 0, 0, 0.0005f}, 0));
    EXPECT_TRUE(Near(Quaternion::Normalize(out, Quaternion(0, 0, 0, 2)), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(Quaternion::Normalize(out, Quaternion(0, 0, 0, 0)), {0, 0, 0, 0}, 0));
}

TEST(Quaternion, UnaryMinusIsTheNormalisedConjugate) {
    // Unary minus conjugates and normalises: (0, 0, 0, 2) becomes (0, 0, 0, 1), and (1, 0, 0, 0)
    // flips x.
    EXPECT_TRUE(Near(-Quaternion(0, 0, 0, 2), {0, 0, 0, 1}));
    EXPECT_TRUE(Near(-Quaternion(1, 0, 0, 0), {-1, 0, 0, 0}));
    Quaternion q = AxisAngle(0, 0, 1, 30);
    EXPECT_TRUE(q * -q == Quaternion::Identity);
}

TEST(Quaternion, DivisionThrowsFromEveryPath) {
    const Quaternion a(0.1f, 0.2f, 0.3f, 0.9f), b = AxisAngle(1, 0, 0, 30);
    std::function<void(Quaternion&)> paths[] = {
        [&](Quaternion& q) { Quaternion::Divide(q, q, b); },
        [&](Quaternion& q) { q.divide(b); },
        [&](Quaternion& q) { q /= b; },
        [&](Quaternion& q) { q = q / b; },
    };
    for (auto& path : paths) {
        Quaternion q = a;
        // Every path must throw the same runtime_error message and leave q as it was before the
        // call.
        try {
            path(q);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Quaternion::Divide() is not implemented");
        }
        EXPECT_TRUE(Near(q, {a.x, a.y, a.z, a.w}, 0)) << "operand changed";
    }
    EXPECT_TRUE(Near(Quaternion(0, 0, 0, 2) / 2, {0, 0, 0, 1}));  // by a scalar it works
}

TEST(Quaternion, ProductRotatesByTheRightOperandFirst) {
    Quaternion z90 = AxisAngle(0, 0, 1, 90), x90 = AxisAngle(1, 0, 0, 90);
    Vector3 v(0, 1, 0);
    Vector3 composed = v * (z90 * x90);
    Vector3 stepwise = (v * x90) * z90;
    // Multiplying by z90 * x90 must equal turning by x90 first and then by z90.
    EXPECT_TRUE(Near(composed, {stepwise.x, stepwise.y, stepwise.z}));
    EXPECT_TRUE(Near(composed, {0, 0, 1}));  // x turns y onto z; z leaves z alone
    Quaternion q = z90;
    q.multiply(x90);
    EXPECT_TRUE(q == z90 * x90);
    Quaternion same = z90;
    Quaternion::Multiply(same, same, x90);  // out may be an input
    EXPECT_TRUE(same == z90 * x90);
}

TEST(Quaternion, RotatesVectorsActivelyAndRightHanded) {
    struct Case { Vector3 axis; float degrees; Vector3 v, expected; } cases[] = {
        {{0, 0, 1}, 90, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, 30, {1, 0, 0}, {std::cos(0.5235988f), std::sin(0.5235988f), 0}},
        {{1, 0, 0}, 90, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, 90, {0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, 180, {1, 2, 3}, {-1, 2, -3}},
    };
    for (const auto& c : cases) {
        Vector3 out;
        // Active and right-handed: a positive turn about z carries x towards y.
        Vector3::Multiply(out, c.v, AxisAngle(c.axis.x, c.axis.y, c.axis.z, c.degrees));
        EXPECT_TRUE(Near(out, {c.expected.x, c.expected.y, c.expected.z})) << c.degrees;
    }
    // The conjugate, not the inverse: a quaternion of length 2 also scales by 4.
    Vector3 scaled = Vector3(1, 0, 0) * Quaternion(0, 0, 0, 2);
    // Length 2 means a squared length of 4, which is the factor applied to x.
    EXPECT_TRUE(Near(scaled, {4, 0, 0}));
}

TEST(Quaternion, AgreesWithItsRotationMatrix) {
    Quaternion qs[] = {AxisAngle(0, 0, 1, 90), AxisAngle(0.6f, 0.8f, 0, 33), Quaternion(10, 20, 30),
                       AxisAngle(0, 1, 0, -120)};
    Vector3 v(0.3f, -2, 5);
    for (const auto& q : qs) {
        Matrix r;
        Matrix::RotationQuaternion(r, q);
        Vector3 byMatrix = v * r, byQuaternion = v * q;
        // The matrix from RotationQuaternion and the quaternion itself must move the same vector
        // to the same place.
        EXPECT_TRUE(Near(byMatrix, {byQuaternion.x, byQuaternion.y, byQuaternion.z}, 1e-4f));
    }
}

TEST(Quaternion, SphericalInterpolation) {
    Quaternion out;
    // Opposite signs: a is negated, the weights stay linear, every t gives (0, 0, 0, -1).
    for (float t : {0.0f, 0.3f, 1.0f})
        EXPECT_TRUE(Near(Quaternion::Lerp(out, t, Quaternion::Identity, Quaternion(0, 0, 0, -1)), {0, 0, 0, -1}));
    // Halfway to 90 degrees about z is 45 degrees about z, of unit length.
    Quaternion::Lerp(out, 0.5f, Quaternion::Identity, AxisAngle(0, 0, 1, 90));
    Quaternion q45 = AxisAngle(0, 0, 1, 45);
    EXPECT_TRUE(Near(out, {q45.x, q45.y, q45.z, q45.w}));
    // A plain component blend of these two would have length about 0.924 at t = 0.5, but the
    // result must stay at 1.
    EXPECT_NEAR(out.length(), 1, 1e-5f);
    // The ends, and the shorter arc from a quaternion of the other sign.
    Quaternion a = AxisAngle(1, 0, 0, 20), b = AxisAngle(0, 1, 0, 70);
    EXPECT_TRUE(Quaternion::Lerp(out, 0, a, b) == a);
    EXPECT_TRUE(Quaternion::Lerp(out, 1, a, b) == b);
    Quaternion::Lerp(out, 0.5f, a * -1.0f, b);
    Quaternion shorter;
    Quaternion::Lerp(shorter, 0.5f, a, b);
    EXPECT_TRUE(out == shorter);
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},    {30, 0, 0},     {0, 40, 0},    {0, 0, 50},  {20, 30, 40},
                              {-70, 10, 120}, {170, -60, -45}, {5, 89, 5}, {90, 0, 90}};
    for (const auto& a : angles) {
        Quaternion q(a.x, a.y, a.z);
        // GetEuler reads back (yaw, pitch, roll) in degrees. The quaternion rebuilt from them must
        // match q, and each angle must lie within 0.05 of the input, including pitch 89 near the
        // pole.
        Vector3 e = q.GetEuler();
        EXPECT_TRUE(Quaternion(e.x, e.y, e.z) == q) << math_testing::Text(a) << " read " << math_testing::Text(e);
        EXPECT_TRUE(Near(e, {a.x, a.y, a.z}, 0.05f)) << math_testing::Text(a) << " read " << math_testing::Text(e);
        EXPECT_NEAR(q.GetYaw(), a.x, 0.05f);
        EXPECT_NEAR(q.GetPitch(), a.y, 0.05f);
        EXPECT_NEAR(q.GetRoll(), a.z, 0.05f);
    }
}

TEST(Quaternion, EulerSettersKeepTheOtherAngles) {
    struct Case { void (Quaternion::*set)(float); Vector3 expected; } cases[] = {
        {&Quaternion::SetYaw, {50, 30, 40}},
        {&Quaternion::SetPitch, {20, 50, 40}},
        {&Quaternion::SetRoll, {20, 30, 50}},
    };
    for (const auto& c : cases) {
        // Each setter changes one of the angles 20, 30, 40 to 50 and must leave the other two
        // where they were.
        Quaternion q(20, 30, 40);
        (q.*c.set)(50);
        EXPECT_TRUE(Near(q.GetEuler(), {c.expected.x, c.expected.y, c.expected.z}, 0.05f));
    }
}

TEST(Quaternion, EulerAnglesStayNumbersAtTheGimbalPoles) {
    // 2(xz + yw) rounds a hair past 1 here; the pitch must still read 90, not NaN.
    Quaternion poles[] = {Quaternion(0, 0.70710683f, 0, 0.70710683f), Quaternion(0, -0.7071069f, 0, 0.7071069f),
                          Quaternion(30, 90, 0), Quaternion(10, -90, 25), Quaternion(0, 0, 0, 1.0000001f)};
    for (const auto& q : poles) {
        Vector3 e = q.GetEuler();
        EXPECT_FALSE(std::isnan(e.x) || std::isnan(e.y) || std::isnan(e.z)) << math_testing::Text(e);
        Quaternion back(e.x, e.y, e.z), unit;
        // q is normalised first because inputs such as w = 1.0000001 are not of unit length.
        Quaternion::Normalize(unit, q);
        // Either sign is accepted, since q and −q give the same rotation.
        EXPECT_TRUE(back == unit || back == unit * -1.0f) << math_testing::Text(q) << " read " << math_testing::Text(e);
    }
    EXPECT_NEAR(Quaternion(0, 0.70710683f, 0, 0.70710683f).GetPitch(), 90, 1e-3f);
}

TEST(Scalar, Functions) {
    // Only values above zero give 1; zero itself gives −1.
    EXPECT_EQ(Sign(0), -1);
    EXPECT_EQ(Sign(-0.5f), -1);
    EXPECT_EQ(Sign(1e-30f), 1);
    // NextPowerOfTwo rounds up, leaves powers of two alone, and sends 0 to 1. Log2 rounds down, so
    // 5 gives 2 and 15 gives 3, and 0 gives 0.
    struct Case { unsigned n, next, log; } cases[] = {
        {0, 1, 0}, {1, 1, 0}, {2, 2, 1}, {5, 8, 2}, {8, 8, 3}, {15, 16, 3}, {1025, 2048, 10},
        {0x80000000u, 0x80000000u, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextPowerOfTwo(c.n), c.next) << c.n;
        EXPECT_EQ(Log2(c.n), c.log) << c.n;
    }
}

namespace {
// A seed whose first draw is the given value.
unsigned SeedDrawing(int value) {
    // Tries seeds 0, 1, 2 and so on, reseeding before each single draw, and returns the first seed
    // whose draw equals value.
    for (unsigned seed = 0;; ++seed) {
        math::srand(seed);
        if (math::rand() == value) return seed;
    }
}
}  // namespace

TEST(Random, WindowsSequence) {
    // Seed 1 must reproduce this exact ten-value sequence.
    math::srand(1);
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464})
        EXPECT_EQ(math::rand(), expected);
    math::srand(12345);
    // Over 100000 draws from seed 12345 the smallest value seen must be 0 and the largest 32767,
    // so both ends of the range occur.
    int low = kRandMax, high = 0;
    for (int i = 0; i < 100000; ++i) {
        int r = math::rand();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 32767);
}

TEST(Random, UnitAndSignedReachTheirEnds) {
    math::srand(SeedDrawing(32767));
    // A draw of 32767 maps to exactly 1 and a draw of 0 to exactly 0, so both ends of the unit
    // range are reachable.
    EXPECT_EQ(RandomUnit(), 1.0f);
    math::srand(SeedDrawing(0));
    EXPECT_EQ(RandomUnit(), 0.0f);
    math::srand(SeedDrawing(0));
    // RandomSigned maps 0 to −1 and 32767 to 1 within 1e-6, which is why the bound below allows
    // 1.0000001.
    EXPECT_EQ(RandomSigned(), -1.0f);
    math::srand(SeedDrawing(32767));
    EXPECT_NEAR(RandomSigned(), 1.0f, 1e-6f);
    math::srand(7);
    for (int i = 0; i < 1000; ++i) {
        float u = RandomUnit(), s = RandomSigned();
        EXPECT_TRUE(u >= 0 && u <= 1);
        EXPECT_TRUE(s >= -1 && s <= 1.0000001f);
    }
}

/*
 * Checks the easing curves. Each curve's In, Out and InOut take (t, b, c, d): elapsed time, begin
 * value, change and duration. Ease picks one of the three by an EaseFlags form, and GetEasing maps
 * an InterpolationType number to a curve object. The checks cover both endpoints of every curve,
 * sampled values, where the InOut and Bounce branches meet, Back's overshoot, the absence of
 * clamping, and the type-to-curve mapping.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <typeinfo>
#include "foundation/math/Easing.h"

using namespace math;

namespace {
const EaseFlags kForms[] = {EaseFlags::In, EaseFlags::Out, EaseFlags::InOut};
const char* FormName(EaseFlags f) { return f == EaseFlags::In ? "In" : f == EaseFlags::Out ? "Out" : "InOut"; }
}  // namespace

TEST(Easing, EveryFormRunsFromBeginToBeginPlusChange) {
    struct Range { float b, c, d; } ranges[] = {{0, 1, 1}, {10, 20, 4}, {-3, -7, 0.5f}, {100, 0.25f, 250}};
    // Types 0 through 10 are the eleven distinct curves.
    for (int type = 0; type <= 10; ++type) {
        const Easing& curve = GetEasing(InterpolationType(type));
        // Expo and Elastic are held to exact endpoints with zero tolerance.
        bool exact = type == int(InterpolationType::Expo) || type == int(InterpolationType::Elastic);
        for (const auto& r : ranges)
            for (EaseFlags form : kForms) {
                float start = curve.Ease(form, 0, r.b, r.c, r.d);
                float end = curve.Ease(form, r.d, r.b, r.c, r.d);
                // The other curves may miss by 1e-5 relative to the values involved; for b 100 and
                // c 0.25 the tolerance is about 0.001.
                float tolerance = exact ? 0 : 1e-5f * (std::fabs(r.b) + std::fabs(r.c));
                EXPECT_NEAR(start, r.b, tolerance) << type << " " << FormName(form) << " d=" << r.d;
                EXPECT_NEAR(end, r.b + r.c, tolerance) << type << " " << FormName(form) << " d=" << r.d;
            }
    }
}

TEST(Easing, ValuesAlongTheCurves) {
    // Expected values are on the unit range. For example, Sine In at 0.5 is 1 − cos(π/4) =
    // 0.29289, and Quad InOut at 0.25 is 2·0.25² = 0.125.
    struct Case { InterpolationType type; EaseFlags form; float u; float expected; } cases[] = {
        {InterpolationType::Sine, EaseFlags::In, 0.5f, 0.29289322f},
        {InterpolationType::Sine, EaseFlags::Out, 0.5f, 0.70710678f},
        {InterpolationType::Sine, EaseFlags::InOut, 0.25f, 0.14644661f},
        {InterpolationType::Quad, EaseFlags::In, 0.5f, 0.25f},
        {InterpolationType::Quad, EaseFlags::Out, 0.5f, 0.75f},
        {InterpolationType::Quad, EaseFlags::InOut, 0.25f, 0.125f},
        {InterpolationType::Quad, EaseFlags::InOut, 0.75f, 0.875f},
        {InterpolationType::Cubic, EaseFlags::In, 0.5f, 0.125f},
        {InterpolationType::Cubic, EaseFlags::Out, 0.5f, 0.875f},
        {InterpolationType::Cubic, EaseFlags::InOut, 0.75f, 0.9375f},
        {InterpolationType::Quart, EaseFlags::In, 0.5f, 0.0625f},
        {InterpolationType::Quart, EaseFlags::Out, 0.5f, 0.9375f},
        {InterpolationType::Quart, EaseFlags::InOut, 0.25f, 0.03125f},
        {InterpolationType::Quart, EaseFlags::InOut, 0.75f, 0.96875f},
        {InterpolationType::Quint, EaseFlags::In, 0.5f, 0.03125f},
        {InterpolationType::Quint, EaseFlags::Out, 0.5f, 0.96875f},
        {InterpolationType::Quint, EaseFlags::InOut, 0.75f, 0.984375f},
        {InterpolationType::Circ, EaseFlags::In, 0.5f, 0.13397460f},
        {InterpolationType::Circ, EaseFlags::Out, 0.5f, 0.86602540f},
        {InterpolationType::Circ, EaseFlags::InOut, 0.75f, 0.93301270f},
        {InterpolationType::Expo, EaseFlags::In, 0.5f, 0.03125f},
        {InterpolationType::Expo, EaseFlags::Out, 0.5f, 0.96875f},
        {InterpolationType::Expo, EaseFlags::InOut, 0.25f, 0.015625f},
        {InterpolationType::Elastic, EaseFlags::In, 0.5f, -0.015625f},
        {InterpolationType::Elastic, EaseFlags::Out, 0.5f, 1.015625f},
        {InterpolationType::Elastic, EaseFlags::InOut, 0.25f, 0.01196944f},
        {InterpolationType::Elastic, EaseFlags::InOut, 0.75f, 0.98803056f},
        {InterpolationType::Back, EaseFlags::In, 0.5f, -0.0876975f},
        {InterpolationType::Back, EaseFlags::Out, 0.5f, 1.0876975f},
        {InterpolationType::Back, EaseFlags::InOut, 0.25f, -0.09968184f},
        {InterpolationType::Bounce, EaseFlags::Out, 0.5f, 0.765625f},
        {InterpolationType::Bounce, EaseFlags::Out, 0.8f, 0.94f},
        {InterpolationType::Bounce, EaseFlags::Out, 0.95f, 0.98453125f},
        {InterpolationType::Bounce, EaseFlags::In, 0.3f, 0.069375f},
        {InterpolationType::Bounce, EaseFlags::InOut, 0.3f, 0.045f},
        {InterpolationType::Bounce, EaseFlags::InOut, 0.8f, 0.88625f},
    };
    for (const auto& c : cases) {
        const Easing& curve = GetEasing(c.type);
        // On 0..1 and scaled to begin 5, change -2, duration 8.
        EXPECT_NEAR(curve.Ease(c.form, c.u, 0, 1, 1), c.expected, 2e-6f) << int(c.type) << " " << FormName(c.form);
        // With t = u·8, b 5, c −2 and d 8, the result is 5 − 2·expected; for Quad In at 0.5 that
        // is 4.5.
        EXPECT_NEAR(curve.Ease(c.form, c.u * 8, 5, -2, 8), 5 - 2 * c.expected, 1e-5f) << int(c.type);
    }
}

TEST(Easing, Linear) {
    // t 1 of d 4 is a quarter of the way, so 10 + 20·0.25 = 15 for every form.
    for (EaseFlags form : kForms) EXPECT_FLOAT_EQ(Linear().Ease(form, 1, 10, 20, 4), 15);
}

TEST(Easing, HalfwayBranchesMeet) {
    // t 2 of d 4 is the midpoint, so the result is 10 + 20/2 = 20, and just below it the first
    // branch must come within 0.002.
    EXPECT_FLOAT_EQ(Quad().InOut(2, 10, 20, 4), 20);
    EXPECT_NEAR(Quad().InOut(1.9999f, 10, 20, 4), 20, 0.002f);  // from the first branch
    // Bounce's first parabola reaches 1 where the second begins.
    EXPECT_NEAR(Bounce().Out(1 / 2.75f, 0, 1, 1), 1, 1e-6f);
    EXPECT_NEAR(Bounce().Out(1 / 2.75f - 1e-6f, 0, 1, 1), 1, 1e-5f);
    EXPECT_NEAR(Bounce().Out(1, 0, 1, 1), 1, 1e-6f);
}

TEST(Easing, BackLeavesTheRange) {
    float lowest = 1, highest = 0, lowestAt = 0, highestAt = 0;
    // 1001 samples over t in 0..1 locate Back's lowest In value and highest Out value.
    for (int i = 0; i <= 1000; ++i) {
        float t = i / 1000.0f, in = Back().In(t, 0, 1, 1), out = Back().Out(t, 0, 1, 1);
        if (in < lowest) { lowest = in; lowestAt = t; }
        if (out > highest) { highest = out; highestAt = t; }
    }
    EXPECT_NEAR(lowest, -0.1f, 0.001f);
    EXPECT_NEAR(lowestAt, 0.42f, 0.01f);
    EXPECT_NEAR(highest, 1.1f, 0.001f);
    // In dips to about −0.1 near t 0.42, and Out mirrors that, peaking near 1.1 at t 0.58.
    EXPECT_NEAR(highestAt, 0.58f, 0.01f);
}

TEST(Easing, NothingIsClamped) {
    // t beyond d passes straight through: Circ gives NaN, Linear extrapolates to 2, and Quad In at
    // −1 squares to 1.
    EXPECT_TRUE(std::isnan(Circ().In(2, 0, 1, 1)));
    EXPECT_FLOAT_EQ(Linear().In(2, 0, 1, 1), 2);
    EXPECT_FLOAT_EQ(Quad().In(-1, 0, 1, 1), 1);
    EXPECT_EQ(Elastic().InOut(4, 1, 2, 4), 3);  // the u = 2 test
}

TEST(Easing, TypeSelectsTheCurve) {
    // The numbering does not follow the type names' order, and 11, −1 and 1000 all fall back to
    // Linear.
    struct Case { int type; const std::type_info& curve; } cases[] = {
        {0, typeid(Linear)}, {1, typeid(Sine)},    {2, typeid(Quint)}, {3, typeid(Quart)},
        {4, typeid(Quad)},   {5, typeid(Expo)},    {6, typeid(Elastic)}, {7, typeid(Cubic)},
        {8, typeid(Circ)},   {9, typeid(Bounce)},  {10, typeid(Back)}, {11, typeid(Linear)},
        {-1, typeid(Linear)}, {1000, typeid(Linear)},
    };
    for (const auto& c : cases) {
        const Easing& curve = GetEasing(InterpolationType(c.type));
        EXPECT_TRUE(typeid(curve) == c.curve) << c.type;
    }
    EXPECT_EQ(int(EaseFlags::In), 0);
    EXPECT_EQ(int(EaseFlags::Out), 1);
    EXPECT_EQ(int(EaseFlags::InOut), 2);
    EXPECT_EQ(int(InterpolationType::Back), 10);
    const Easing& sine = GetEasing(InterpolationType::Sine);
    // Ease must give exactly what the direct call gives.
    EXPECT_EQ(sine.Ease(EaseFlags::Out, 1, 0, 1, 3), sine.Out(1, 0, 1, 3));
    EXPECT_EQ(sine.Ease(EaseFlags::InOut, 1, 0, 1, 3), sine.InOut(1, 0, 1, 3));
    EXPECT_EQ(sine.Ease(EaseFlags::In, 1, 0, 1, 3), sine.In(1, 0, 1, 3));
}

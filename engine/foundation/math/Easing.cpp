/*
 * Evaluates easing curves: each class maps elapsed time t over duration d to a value that runs
 * from b to b + c, in an In, an Out and an InOut form. The Out forms are the In shapes turned end
 * over end, and most InOut forms play the In shape over the first half at half the change, then
 * the Out shape over the second. GetEasing hands out one shared instance per curve, chosen by the
 * numeric value of InterpolationType.
 */
#include "foundation/math/Easing.h"
#include <cmath>
#include "foundation/math/Scalar.h"

namespace math {

namespace {
// Float forms of pi/2 and 2 pi: the sine curves scale t/d by kHalfPi so a full run covers a
// quarter turn, and the elastic curves divide 2 pi by their period.
constexpr float kHalfPi = 1.5707964f;
constexpr float kTwoPi = 6.2831855f;
float Pow2(float e) { return std::pow(2.0f, e); }
}  // namespace

// All three forms are the same straight line; t = 2, b = 10, c = 20, d = 4 gives 20.
float Linear::In(float t, float b, float c, float d) const { return c * t / d + b; }
float Linear::Out(float t, float b, float c, float d) const { return c * t / d + b; }
float Linear::InOut(float t, float b, float c, float d) const { return c * t / d + b; }

float Sine::In(float t, float b, float c, float d) const {
    return c * (1 - std::cos(t / d * kHalfPi)) + b;
}
float Sine::Out(float t, float b, float c, float d) const { return c * std::sin(t / d * kHalfPi) + b; }
float Sine::InOut(float t, float b, float c, float d) const {
    // Half a cosine wave over the whole duration: t = 0 gives b - c/2 * 0 = b, t = d/2 gives b +
    // c/2, and t = d gives b - c/2 * (-2) = b + c.
    return b - c / 2 * (std::cos(kPi * t / d) - 1);
}

float Quad::In(float t, float b, float c, float d) const {
    float u = t / d;
    return c * u * u + b;
}
float Quad::Out(float t, float b, float c, float d) const {
    float u = t / d;
    // Equals b + c * (2u - u*u), the In parabola turned end over end; u = 0.5 gives b + 0.75c.
    return b - c * u * (u - 2);
}
float Quad::InOut(float t, float b, float c, float d) const {
    // u runs 0..2 over the duration, so each half covers one unit of u; u = 2 in the second branch
    // gives (1 * -1 - 1) = -2 and so b + c.
    float u = t / (d / 2);
    if (u < 1) return b + c / 2 * u * u;
    return b - c / 2 * ((u - 1) * (u - 3) - 1);
}

float Cubic::In(float t, float b, float c, float d) const {
    float u = t / d;
    return c * u * u * u + b;
}
float Cubic::Out(float t, float b, float c, float d) const {
    float u = t / d - 1;
    return c * (u * u * u + 1) + b;
}
float Cubic::InOut(float t, float b, float c, float d) const {
    float u = t / (d / 2);
    if (u < 1) return b + c / 2 * u * u * u;
    float v = u - 2;
    return b + c / 2 * (v * v * v + 2);
}

float Quart::In(float t, float b, float c, float d) const {
    float u = t / d;
    return c * u * u * u * u + b;
}
float Quart::Out(float t, float b, float c, float d) const {
    float u = t / d - 1;
    return b - c * (u * u * u * u - 1);
}
float Quart::InOut(float t, float b, float c, float d) const {
    float u = t / (d / 2);
    if (u < 1) return b + c / 2 * u * u * u * u;
    float v = u - 2;
    return b - c / 2 * (v * v * v * v - 2);
}

float Quint::In(float t, float b, float c, float d) const {
    float u = t / d;
    return c * u * u * u * u * u + b;
}
float Quint::Out(float t, float b, float c, float d) const {
    float u = t / d - 1;
    return c * (u * u * u * u * u + 1) + b;
}
float Quint::InOut(float t, float b, float c, float d) const {
    float u = t / (d / 2);
    if (u < 1) return b + c / 2 * u * u * u * u * u;
    float v = u - 2;
    return b + c / 2 * (v * v * v * v * v + 2);
}

float Circ::In(float t, float b, float c, float d) const {
    float u = t / d;
    // A quarter circle; t outside 0..d makes 1 - u*u negative and the square root NaN.
    return b - c * (std::sqrt(1 - u * u) - 1);
}
float Circ::Out(float t, float b, float c, float d) const {
    float u = t / d - 1;
    return c * std::sqrt(1 - u * u) + b;
}
float Circ::InOut(float t, float b, float c, float d) const {
    float u = t / (d / 2);
    if (u < 1) return b - c / 2 * (std::sqrt(1 - u * u) - 1);
    float v = u - 2;
    return b + c / 2 * (std::sqrt(1 - v * v) + 1);
}

// The bare power formulas miss their ends by up to c/1024; the ends are returned exactly.
float Expo::In(float t, float b, float c, float d) const {
    if (t == 0) return b;
    return c * Pow2(10 * (t / d - 1)) + b;
}
float Expo::Out(float t, float b, float c, float d) const {
    if (t == d) return b + c;
    return c * (1 - Pow2(-10 * t / d)) + b;
}
float Expo::InOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    if (t == d) return b + c;
    float u = t / (d / 2);
    // Each half is the In or Out exponential at half the change; u = 1 gives b + c/2 from both
    // branches.
    if (u < 1) return b + c / 2 * Pow2(10 * (u - 1));
    return b + c / 2 * (2 - Pow2(-10 * (u - 1)));
}

float Elastic::In(float t, float b, float c, float d) const {
    if (t == 0) return b;
    float u = t / d;
    if (u == 1) return b + c;
    // The period p is 0.3 of the duration and s a quarter of it, which puts the wave at sin(-pi/2)
    // = -1 when v = 0, so u = 1 would give b - c * 1 * (-1) = b + c.
    float p = 0.3f * d, s = p / 4, v = u - 1;
    float wave = std::sin((v * d - s) * kTwoPi / p);
    return b - c * Pow2(10 * v) * wave;
}
float Elastic::Out(float t, float b, float c, float d) const {
    if (t == 0) return b;
    float u = t / d;
    if (u == 1) return b + c;
    float p = 0.3f * d, s = p / 4;
    float wave = std::sin((u * d - s) * kTwoPi / p);
    return c * (Pow2(-10 * u) * wave + 1) + b;
}
float Elastic::InOut(float t, float b, float c, float d) const {
    if (t == 0) return b;
    float u = t / (d / 2);
    if (u == 2) return b + c;
    // A longer period, 0.45 of the duration, for the two-sided form; at u = 1 the second branch
    // gives b + c + c/2 * 1 * (-1) = b + c/2, where the two halves meet.
    float p = d * (0.3f * 1.5f), s = p / 4, v = u - 1;
    float wave = std::sin((v * d - s) * kTwoPi / p);
    if (u < 1) return b - c / 2 * Pow2(10 * v) * wave;
    return b + c + c / 2 * Pow2(-10 * v) * wave;
}

float Bounce::Out(float t, float b, float c, float d) const {
    float u = t / d;
    // Four parabolas of the same curvature, each reaching c at its segment's ends: 7.5625 * (1 /
    // 2.75)^2 = 1. The later ones dip back to 0.75, 0.9375 and 0.984375 of c, and the last gives
    // 0.015625 + 0.984375 = 1 at u = 1.
    if (u < 1 / 2.75f) return b + c * (7.5625f * u * u);
    if (u < 2 / 2.75f) {
        float w = u - 1.5f / 2.75f;
        return b + c * (7.5625f * w * w + 0.75f);
    }
    if (u < 2.5f / 2.75f) {
        float w = u - 2.25f / 2.75f;
        return b + c * (7.5625f * w * w + 0.9375f);
    }
    float w = u - 2.625f / 2.75f;
    return b + c * (7.5625f * w * w + 0.984375f);
}
// The Out curve run backwards in time and flipped: t = 0 gives c - Out(d) + b = c - c + b = b.
float Bounce::In(float t, float b, float c, float d) const { return c - Out(d - t, 0, c, d) + b; }
float Bounce::InOut(float t, float b, float c, float d) const {
    // Doubled time plays In over the first half and Out over the second, each at half the change;
    // t = d/2 gives (c + 0) * 0.5 + b.
    if (t < d / 2) return In(t * 2, 0, c, d) * 0.5f + b;
    return (c + Out(t * 2 - d, 0, c, d)) * 0.5f + b;
}

namespace {
constexpr float kOvershoot = 1.70158f;
constexpr float kOvershootInOut = 2.5949094f;  // 1.70158 * 1.525
}  // namespace

float Back::In(float t, float b, float c, float d) const {
    float u = t / d;
    // The cubic dips below b before rising: it is zero at u = 0 and at u = kOvershoot /
    // (kOvershoot + 1), negative between them, and c at u = 1.
    return c * u * u * ((kOvershoot + 1) * u - kOvershoot) + b;
}
float Back::Out(float t, float b, float c, float d) const {
    float u = t / d - 1;
    return c * (u * u * ((kOvershoot + 1) * u + kOvershoot) + 1) + b;
}
float Back::InOut(float t, float b, float c, float d) const {
    float u = t / (d / 2);
    if (u < 1) return b + c / 2 * (u * u * ((kOvershootInOut + 1) * u - kOvershootInOut));
    float v = u - 2;
    return b + c / 2 * (v * v * ((kOvershootInOut + 1) * v + kOvershootInOut) + 2);
}

const Easing& GetEasing(InterpolationType type) {
    // Function-local statics are built once on first call and live until exit, so the returned
    // references stay valid.
    static const Linear linear;
    static const Sine sine;
    static const Quint quint;
    static const Quart quart;
    static const Quad quad;
    static const Expo expo;
    static const Elastic elastic;
    static const Cubic cubic;
    static const Circ circ;
    static const Bounce bounce;
    static const Back back;
    // Ordered by the enum's values, Linear at 0 through Back at 10, so the cast value indexes the
    // array directly; any value outside 1..10 returns linear.
    static const Easing* const curves[] = {&linear, &sine,  &quint, &quart,  &quad, &expo,
                                           &elastic, &cubic, &circ,  &bounce, &back};
    int i = static_cast<int>(type);
    return i >= 1 && i <= 10 ? *curves[i] : linear;
}

}  // namespace math

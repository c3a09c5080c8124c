// Scalar helpers of the math library: angle conversion, sign, powers of two, comparison bit
// for bit and conversion to int.
#pragma once
#include <climits>
#include <cmath>
#include <cstring>

namespace math {

// Angles cross every interface in degrees and are converted at the point of use.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kPi = 3.1415927f;

// 1 for positive values, -1 otherwise (zero included).
inline float Sign(float v) { return v > 0 ? 1.0f : -1.0f; }

// The smallest power of two not below n, starting from 1. n stays at most 2^31.
inline unsigned NextPowerOfTwo(unsigned n) {
    unsigned p = 1;
    while (p < n) p <<= 1;
    return p;
}

// floor(log2 n); 0 for n of 0 or 1.
inline unsigned Log2(unsigned n) {
    unsigned bits = 0;
    while (n > 1) { n >>= 1; ++bits; }
    return bits;
}

// Whether two values are the same bit for bit: -0 and 0 differ, and a NaN equals itself. For
// types without padding, so that every byte compared is a value (callers assert their sizes).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// A value as an int, its fraction cut off, stopping at the ends of the int range; NaN gives 0.
// Sizes scripts and sheets give in floats (or multiply) may lie beyond the int range, where a
// plain conversion is undefined.
inline int SaturatedInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return INT_MAX;
    if (v <= -2147483649.0)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace math

// Comparisons for the math tests: per component within a tolerance, with readable output.
#pragma once
#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <sstream>
#include "foundation/math/Math.h"

namespace math_testing {

// Formats any value that has an operator<< inside parentheses, for failure messages.
template <class T>
std::string Text(const T& v) {
    std::ostringstream out;
    out << "(" << v << ")";
    return out.str();
}

inline std::string MatrixText(const math::Matrix& m) {
    std::ostringstream out;
    // Entries within a row are joined by ", ", rows are split by " | ", and nothing comes before
    // entry 0.
    for (int i = 0; i < 16; ++i) out << (i % 4 ? ", " : i ? " | " : "") << m.m[i];
    return out.str();
}

template <class T>
::testing::AssertionResult Near(const T& actual, std::initializer_list<float> expected, float tolerance = 1e-4f) {
    int i = 0;
    // Only as many components as the list holds are compared, so a short list checks a leading
    // part; actual needs operator[] for each index.
    for (float e : expected) {
        float a = actual[i];
        // The negated <= makes a NaN component fail instead of passing.
        if (!(std::fabs(a - e) <= tolerance))
            return ::testing::AssertionFailure() << Text(actual) << " differs at " << i << " from " << e;
        ++i;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const math::Matrix& actual, std::initializer_list<float> expected,
                                             float tolerance = 1e-4f) {
    int i = 0;
    for (float e : expected) {
        // The list form walks m[] in storage order and stops at the end of the list.
        if (!(std::fabs(actual.m[i] - e) <= tolerance))
            return ::testing::AssertionFailure() << MatrixText(actual) << " differs at " << i << " from " << e;
        ++i;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult MatrixNear(const math::Matrix& actual, const math::Matrix& expected,
                                             float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
            return ::testing::AssertionFailure() << MatrixText(actual) << " differs at " << i << " from "
                                                 << MatrixText(expected);
    return ::testing::AssertionSuccess();
}

// The unit quaternion of a rotation by degrees about a unit axis.
inline math::Quaternion AxisAngle(float x, float y, float z, float degrees) {
    // Half the turn in radians: for 90 degrees h is π/4, giving the sine and cosine of 45 degrees.
    float h = degrees * math::kDegreesToRadians / 2;
    return math::Quaternion(x * std::sin(h), y * std::sin(h), z * std::sin(h), std::cos(h));
}

}  // namespace math_testing

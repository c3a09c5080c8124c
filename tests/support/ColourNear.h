// Comparing read-back pixels: a colour matches when each of its four channels is within the
// tolerance of the expected one, since rasterisers may round a step apart.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace test {

inline ::testing::AssertionResult ColourNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%08X is not 0x%08X", unsigned(actual), unsigned(expected));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test

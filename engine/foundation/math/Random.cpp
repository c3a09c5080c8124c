/*
 * srand overwrites one shared 32-bit state, rand advances it modulo 2^32, and both float helpers
 * draw from rand.
 */
#include "foundation/math/Random.h"
#include <cstdint>

namespace math {

namespace {
std::uint32_t state = 1;
}

void srand(unsigned seed) { state = seed; }

int rand() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

float RandomUnit() { return rand() * (1.0f / 32767.0f); }

float RandomSigned() { return rand() * (2.0f / 32767.0f) - 1.0f; }

}  // namespace math

// The engine's own random generator: the sequence and range of the C library's rand on the
// system the game was made for, so every value derived from it (particles, scripts) keeps
// its range and a seed gives the same run on every platform.
#pragma once

namespace math {

constexpr int kRandMax = 0x7FFF;

// Sets the generator's state; the state before the first call is 1.
void srand(unsigned seed);
// 0 to 32767: s = s * 214013 + 2531011, then bits 16 to 30 of s.
int rand();

// rand() scaled to 0..1 and to -1..1, both ends included.
float RandomUnit();
float RandomSigned();

}  // namespace math

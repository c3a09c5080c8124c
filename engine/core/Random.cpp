/*
 * Each stream is one Mersenne twister whose draws keep their top 15 bits, scaled to a fraction, to
 * a count below n or to a point between two bounds.
 */
#include "core/Random.h"
#include <chrono>

namespace client {

namespace {
std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

Random::Random() : twister(TickCount()) {}

Random::Random(int seed) : twister(static_cast<std::uint32_t>(seed)) {}

// Shifting right by 17 keeps the top 15 of 32 bits, giving 0..32767.
int Random::Draw() { return static_cast<int>(twister() >> 17); }

double Random::Next() { return Draw() / 32768.0; }

// For example, with n = 10, a draw of 16384 gives 16384 * 10 / 32768 = 5.
int Random::Next(int n) { return static_cast<int>(Draw() * static_cast<double>(n) / 32768.0); }

// The span is taken in floating point so that far-apart bounds cannot overflow.
int Random::Next(int a, int b) {
    const double span = static_cast<double>(b) - static_cast<double>(a);
    return static_cast<int>(a + static_cast<long long>(Draw() * span / 32768.0));
}

boost::python::object Random::Choose(const boost::python::list& list) {
    const int size = static_cast<int>(boost::python::len(list));
    // An empty list answers None before any draw, so the stream does not advance.
    if (size == 0)
        return boost::python::object();
    return list[Next(size)];
}

}  // namespace client

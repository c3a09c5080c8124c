#include "launcher/Timer.h"
#include <chrono>
#include <new>
#include <thread>
#include <utility>

std::uint32_t Timer::SystemMilliseconds() {
    using namespace std::chrono;
    // Wraps after about 49.7 days; every difference is taken modulo 2^32.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Timer::Timer(Clock clock) : clock_(std::move(clock)) { Reset(); }

std::uint32_t Timer::msec() { return clock_(); }

float Timer::Tick() {
    std::uint32_t delta = msec() - last_tick_;
    // A frame always measures at least one millisecond.
    while (delta == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        delta = msec() - last_tick_;
    }
    last_tick_ += delta;
    const int index = ring_count_ % kRingSize;
    ring_[index] = delta;
    ring_count_ = index + 1;
    last_delta_ = delta;
    return static_cast<float>(delta) / scale_;
}

float Timer::fps() {
    std::uint32_t sum = 0;
    for (std::uint32_t entry : ring_)
        sum += entry;
    const std::uint32_t mean = sum / kRingSize;
    // A mean of 0 (a fresh ring) gives positive infinity.
    return scale_ / static_cast<float>(mean);
}

void Timer::Reset() {
    last_delta_ = 0;
    last_tick_ = msec();
    for (std::uint32_t& entry : ring_)
        entry = 0;
}

ITimer* CreateTimer() { return new (std::nothrow) Timer(); }

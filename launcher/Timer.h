// The frame clock: time steps of the frame loop and the frame rate over the last 64 frames.
#pragma once
#include <cstdint>
#include <functional>
#include "ITimer.h"

class Timer : public ITimer {
public:
    using Clock = std::function<std::uint32_t()>;

    // The 32-bit millisecond steady clock.
    static std::uint32_t SystemMilliseconds();

    // Tests hand in their own clock.
    explicit Timer(Clock clock = SystemMilliseconds);

    float Tick() override;
    std::uint32_t msec() override;
    float fps() override;
    void Reset() override;

private:
    static constexpr int kRingSize = 64;
    Clock clock_;
    float scale_ = 1000.0f;
    std::uint32_t last_tick_ = 0;
    std::uint32_t last_delta_ = 0;
    std::uint32_t ring_[kRingSize] = {};
    std::int32_t ring_count_ = 0;
};

ITimer* CreateTimer();

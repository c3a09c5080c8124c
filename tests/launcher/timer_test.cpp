/*
 * Drives Timer through a FakeClock whose reading moves only when a test adds to now, so each
 * Tick's step and each fps() rate can be checked exactly. The expected rates fit a ring of the
 * last 64 millisecond steps: the summed steps are divided by 64 with integer division, and fps()
 * is 1000 over that mean, or infinite while the mean is 0. The last test uses the system timer
 * from CreateTimer instead.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include "launcher/Timer.h"

namespace {
// A clock that moves only when told.
struct FakeClock {
    std::uint32_t now = 0;
    Timer::Clock clock() {
        // The lambda captures this, so the FakeClock must outlive every Timer built from its
        // clock().
        return [this] { return now; };
    }
};
}  // namespace

TEST(TimerTest, FreshAndResetTimerGiveInfiniteRate) {
    FakeClock c;
    Timer t(c.clock());
    EXPECT_TRUE(std::isinf(t.fps()));
    EXPECT_GT(t.fps(), 0);
    c.now += 64;  // one entry of 64 ms: a mean of 1 ms
    t.Tick();
    EXPECT_FALSE(std::isinf(t.fps()));
    t.Reset();
    EXPECT_TRUE(std::isinf(t.fps()));
}

TEST(TimerTest, RateOverTheRing) {
    const struct {
        int ticks;
        std::uint32_t step;
        float fps;
    } cases[] = {
        {16, 16, 250.0f}, {64, 16, 62.5f}, {200, 16, 62.5f}, {1, 64, 1000.0f},
        {64, 1, 1000.0f}, {3, 10, std::numeric_limits<float>::infinity()},  // mean 30/64 rounds to 0
    };
    // Worked cases: 16 ticks of 16 ms sum to 256, and 256 / 64 = 4 ms gives 250. After 200 ticks
    // only the last 64 count, a mean of 16 ms, so 62.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        FakeClock clock;
        Timer t(clock.clock());
        for (int i = 0; i < c.ticks; ++i) {
            clock.now += c.step;
            EXPECT_FLOAT_EQ(t.Tick(), c.step / 1000.0f);
        }
        EXPECT_EQ(t.fps(), c.fps);
    }
}

TEST(TimerTest, SixtyFifthTickOverwritesTheOldest) {
    FakeClock c;
    Timer t(c.clock());
    c.now += 6400;  // first entry 6400 ms, then 63 of 1 ms
    t.Tick();
    for (int i = 0; i < 63; ++i) {
        c.now += 1;
        t.Tick();
    }
    // 6463 / 64 truncates to 100 ms, so the rate is 10 per second.
    EXPECT_FLOAT_EQ(t.fps(), 1000.0f / ((6400 + 63) / 64));
    c.now += 1;
    t.Tick();
    // The 65th step of 1 ms replaced the 6400 ms entry, so 64 / 64 = 1 ms gives 1000.
    EXPECT_FLOAT_EQ(t.fps(), 1000.0f);
}

TEST(TimerTest, ClockWrapAround) {
    FakeClock c;
    c.now = std::numeric_limits<std::uint32_t>::max() - 5;
    Timer t(c.clock());
    c.now += 16;  // wraps to 10
    EXPECT_EQ(c.now, 10u);
    // The step is the unsigned difference 10 - 4294967290, which wraps to 16 ms.
    EXPECT_FLOAT_EQ(t.Tick(), 0.016f);
    c.now += 16;
    EXPECT_FLOAT_EQ(t.Tick(), 0.016f);
}

TEST(TimerTest, SameMillisecondWaitsForTheClock) {
    // The clock advances only on every fourth reading: Tick has to wait for it.
    int readings = 0;
    std::uint32_t now = 100;
    Timer t([&] {
        if (++readings % 4 == 0)
            ++now;
        return now;
    });
    // Each step must be at least 1 ms even though three of every four readings repeat the last
    // value.
    float step = t.Tick();
    EXPECT_GE(step, 0.001f);
    step = t.Tick();
    EXPECT_GE(step, 0.001f);
}

TEST(TimerTest, SystemClockTicksAtLeastOneMillisecond) {
    std::unique_ptr<ITimer> t(CreateTimer());
    ASSERT_TRUE(t);
    EXPECT_GE(t->Tick(), 0.001f);
    EXPECT_GE(t->Tick(), 0.001f);
    const std::uint32_t a = t->msec();
    // The unsigned difference stays small even if the reading wraps between the two calls.
    EXPECT_LE(t->msec() - a, 1000u);
}

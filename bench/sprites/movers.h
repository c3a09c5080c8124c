// The motion both sides of the benchmark give their sprites: each drifts at its own velocity
// and bounces off the edges of the screen, one fixed step a frame.
#pragma once
#include <cstdint>
#include <vector>

namespace sprites_bench {

constexpr int kWidth = 1024, kHeight = 768;
constexpr float kStep = 1.0f / 60;

struct Motion {
    float x, y, vx, vy;  // world units = pixels, origin at the screen's centre, y up
    void Step(float dt) {
        x += vx * dt;
        y += vy * dt;
        if (x < -kWidth / 2 + 8 || x > kWidth / 2 - 8) vx = -vx;
        if (y < -kHeight / 2 + 8 || y > kHeight / 2 - 8) vy = -vy;
    }
};

inline std::vector<Motion> StartingMotions(int sprites) {
    unsigned seed = 12345;
    auto next = [&] { return (seed = seed * 214013 + 2531011) >> 16 & 0x7FFF; };
    std::vector<Motion> motions(static_cast<std::size_t>(sprites));
    for (Motion& m : motions) {
        m.x = float(int(next() % (kWidth - 32)) - (kWidth - 32) / 2);
        m.y = float(int(next() % (kHeight - 32)) - (kHeight - 32) / 2);
        m.vx = float(int(next() % 200) - 100);
        m.vy = float(int(next() % 200) - 100);
    }
    return motions;
}

}  // namespace sprites_bench

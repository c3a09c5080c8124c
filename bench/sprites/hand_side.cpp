/*
 * Times the baseline frame loop. Each frame steps every sprite's motion, writes six vertices per
 * sprite into one array, draws them all through one bench::HandWrittenQuads call and swaps the
 * window. Two untimed frames and a glFinish on each side of the timed loop keep warm-up and queued
 * GPU work out of the figure. The result is milliseconds per frame, taken between Bind and Unbind.
 */
#include "hand_side.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include <vector>
#include "IWindow.h"
#include "bench/common/BenchSupport.h"
#include "movers.h"

using namespace sprites_bench;

double HandWrittenSprites(const std::uint32_t* texels, int sprites, int frames, IWindow* window) {
    SDL_Window* sdl_window = static_cast<SDL_Window*>(window->GetHandle());
    bench::HandWrittenQuads hand(texels, kWidth, kHeight);
    hand.Bind();
    std::vector<Motion> motions = StartingMotions(sprites);
    std::vector<vertex_t> vertices(std::size_t(sprites) * 6);
    // Each row is x offset, y offset, u, v. Two triangles share the (-8,-8)–(8,8) diagonal, making
    // a 16 by 16 quad.
    const float corners[6][4] = {{-8, -8, 0, 0}, {8, -8, 1, 0}, {8, 8, 1, 1}, {8, 8, 1, 1}, {-8, 8, 0, 1}, {-8, -8, 0, 0}};
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        vertex_t* v = vertices.data();
        for (Motion& m : motions) {
            m.Step(kStep);
            // Whole pixels, as the sprites snap.
            const float cx = float(int(kWidth / 2 + m.x)), cy = float(int(kHeight / 2 - m.y));
            for (const auto& c : corners) {
                // cy was flipped from the y-up world, so y = 100 puts the quad's centre at row
                // 284.
                v->position = {cx + c[0], cy + c[1], 0.5f};
                v->uv0 = {c[2], c[3]};
                v->colour = 0xFFFFFFFF;
                ++v;
            }
        }
        hand.DrawAll(vertices.data(), sprites);
        SDL_GL_SwapWindow(sdl_window);
    };
    frame();
    frame();
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    hand.Unbind();
    // Mean over the timed frames: for example, 640 ms over 64 frames gives 10 ms.
    return ms / frames;
}

// The launcher's side of the benchmark: the offscreen window, the renderer, and the
// hand-written OpenGL loops it is measured against. Kept apart from the engine's headers.
#pragma once
#include <cstdint>
#include "vertex.h"

struct IRenderer;
struct IWindow;

struct Platform {
    IWindow* window = nullptr;
    IRenderer* renderer = nullptr;
};

bool OpenPlatform(Platform& platform, int width, int height);
void ClosePlatform(Platform& platform);
// Waits until the device has finished every command given so far.
void FinishDrawing();
// The name of SDL's video driver the window was opened with.
const char* VideoDriver();
// The OpenGL renderer's own name for itself (the device, or the software rasteriser).
const char* GlRenderer();

// The hand-written loops in the renderer's own window and context, with the same 16 by 16
// texture and blending, drawing into the window's framebuffer and presenting each frame as
// the scene does; between rounds they give the renderer its OpenGL state back.
struct HandLoops;
// A part's milliseconds per frame: wall clock, the main thread's CPU time, and the CPU time of
// every thread (the rasteriser's included).
struct FrameTimes {
    double wall = 0, main = 0, all = 0;
};
// Times `frames` calls of frame(), after two calls to warm up, from a finished device to a
// finished device.
template <class Frame>
FrameTimes TimeFrames(int frames, Frame frame);
HandLoops* OpenHandLoops(const std::uint32_t* texels, int width, int height, IWindow* window);
void CloseHandLoops(HandLoops* loops);
// Milliseconds per frame of drawing the quads (six vertices each): all of them with one draw
// call from one buffer filled once a frame, or one by one.
FrameTimes HandLoopTimes(HandLoops* loops, const vertex_t* vertices, int quads, int frames,
                         bool one_call);

#include <chrono>
#include "bench/common/BenchSupport.h"

template <class Frame>
FrameTimes TimeFrames(int frames, Frame frame) {
    frame();
    frame();
    FinishDrawing();
    const auto start = std::chrono::steady_clock::now();
    const double main0 = bench::ThreadMilliseconds(), all0 = bench::ProcessMilliseconds();
    for (int i = 0; i < frames; ++i) frame();
    FinishDrawing();
    FrameTimes t;
    t.main = (bench::ThreadMilliseconds() - main0) / frames;
    t.all = (bench::ProcessMilliseconds() - all0) / frames;
    t.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    return t;
}

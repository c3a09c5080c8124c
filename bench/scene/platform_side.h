// The launcher's side of the benchmark: the offscreen window, the renderer, and the
// hand-written OpenGL loop it is measured against. Kept apart from the engine's headers.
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
// Milliseconds per frame of drawing the quads (six vertices each) one by one with a minimal
// OpenGL program in the renderer's own context, with the same 16 by 16 texture and blending,
// presenting each frame as the scene does.
double HandWrittenLoop(const vertex_t* vertices, int quads, const std::uint32_t* texels,
                       int frames, int width, int height, IWindow* window);

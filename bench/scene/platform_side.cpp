/*
 * Opens an offscreen SDL window and the renderer, closes them, and times the hand-written OpenGL
 * quad loops in that same window and context. OpenHandLoops needs the window from OpenPlatform,
 * since the loops present through its SDL handle; each HandLoopTimes call binds the loops' state
 * for one round and unbinds it afterwards, so the renderer gets its state back.
 */
#include "platform_side.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

bool OpenPlatform(Platform& platform, int width, int height) {
    // The last argument 0 keeps any SDL_VIDEODRIVER already set, so offscreen is only the default.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform.window = new VideoWindow("scene_bench", {width, height}, false, false, false);
    platform.renderer = CreateRenderer(nullptr);
    return platform.renderer->Init(platform.window);
}

void ClosePlatform(Platform& platform) {
    delete platform.renderer;
    delete platform.window;
}

void FinishDrawing() { glFinish(); }

const char* VideoDriver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "none";
}

const char* GlRenderer() {
    const GLubyte* name = glGetString(GL_RENDERER);
    return name ? reinterpret_cast<const char*>(name) : "unknown";
}

struct HandLoops {
    bench::HandWrittenQuads quads;
    SDL_Window* window;
    HandLoops(const std::uint32_t* texels, int width, int height, SDL_Window* window)
        : quads(texels, width, height), window(window) {}
};

HandLoops* OpenHandLoops(const std::uint32_t* texels, int width, int height, IWindow* window) {
    // The window's handle is taken as the SDL window that each frame is swapped on.
    return new HandLoops(texels, width, height, static_cast<SDL_Window*>(window->GetHandle()));
}

void CloseHandLoops(HandLoops* loops) { delete loops; }

FrameTimes HandLoopTimes(HandLoops* loops, const vertex_t* vertices, int quads, int frames,
                         bool one_call) {
    bench::HandWrittenQuads& hand = loops->quads;
    hand.Bind();
    const FrameTimes times = TimeFrames(frames, [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        if (one_call)
            hand.DrawAll(vertices, quads);
        else
            for (int q = 0; q < quads; ++q) hand.Draw(vertices + 6 * q);
        SDL_GL_SwapWindow(loops->window);  // the scene's frame presents too
    });
    hand.Unbind();
    return times;
}

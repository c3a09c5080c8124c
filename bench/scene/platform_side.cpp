#include "platform_side.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include "bench/common/BenchSupport.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

bool OpenPlatform(Platform& platform, int width, int height) {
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

double HandWrittenLoop(const vertex_t* vertices, int quads, const std::uint32_t* texels,
                       int frames, int width, int height, IWindow* window) {
    SDL_Window* sdl_window = static_cast<SDL_Window*>(window->GetHandle());
    bench::HandWrittenQuads hand(texels, width, height);
    hand.Bind();

    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int q = 0; q < quads; ++q) hand.Draw(vertices + 6 * q);
        SDL_GL_SwapWindow(sdl_window);  // the scene's frame presents too
    };
    frame();
    frame();
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ms / frames;
}

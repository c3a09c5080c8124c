// Frames per second of empty renderer frames (BeginFrame, EndFrame: clear of the offscreen
// back buffer, blit to the window, swap) against a bare SDL + OpenGL loop that clears the
// window and swaps, on the same size of window, in rounds taken in turn (each warms up first);
// the figures are the medians of the rounds.
//   window_bench [N] [rounds=R]   (N frames a round, 500 unless told; x11 when DISPLAY is set,
//   else SDL's offscreen driver, where a swap presents nothing and both loops rasterise next to
//   nothing: bench/run-all runs it on a virtual X display, where every swap copies the frame)
#include <SDL.h>
#include <epoxy/gl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "bench/common/BenchSupport.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class Frame>
double FramesPerSecond(int frames, Frame frame) {
    for (int i = 0; i < 20; ++i)  // warm-up
        frame();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i)
        frame();
    glFinish();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return frames / seconds;
}

double BareLoop(int frames) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetSwapInterval(0);
    double fps = FramesPerSecond(frames, [&] {
        SDL_PumpEvents();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    });
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return fps;
}

double RendererLoop(int frames) {
    VideoWindow window("renderer", {1024, 768}, false, false, false);
    window.Show(true);
    IRenderer* renderer = CreateRenderer(nullptr);
    if (!renderer->Init(&window)) {
        std::fprintf(stderr, "no device (%s)\n", SDL_GetError());
        std::exit(1);
    }
    double fps = FramesPerSecond(frames, [&] {
        window.PumpMessages();
        renderer->BeginFrame();
        renderer->EndFrame();
    });
    delete renderer;
    return fps;
}

}  // namespace

int main(int argc, char** argv) {
    // Under X (xvfb-run) the swap really copies pixels; offscreen swaps cost next to nothing.
    const char* display = std::getenv("DISPLAY");
    setenv("SDL_VIDEODRIVER", display && *display ? "x11" : "offscreen", 0);
    const bench::Options options = bench::ParseOptions(argc, argv, 500, 0, 3);
    const int frames = options.count;
    // Held for the whole run: SDL's X11 driver does not start again once its last user quit it.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    const bench::Medians m =
        bench::Interleave(options.rounds, [&] { return RendererLoop(frames); }, [&] { return BareLoop(frames); });
    const double bare = m.baseline, ours = m.engine;
    std::printf("window size 1024x768, %d frames a round, medians of %d rounds in turn, video driver %s\n", frames,
                options.rounds, std::getenv("SDL_VIDEODRIVER"));
    std::printf("bare SDL + OpenGL clear and swap: %8.1f fps\n", bare);
    std::printf("renderer BeginFrame + EndFrame:   %8.1f fps\n", ours);
    std::printf("ratio renderer / bare:            %8.3f\n", ours / bare);
    bench::PrintFigure(std::to_string(frames) + " empty frames, renderer BeginFrame + EndFrame vs bare SDL + GL clear and swap",
                       "fps", ours, bare);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}

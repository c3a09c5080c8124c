// Pieces the benchmarks share: timing helpers, the random sprite quads and the minimal
// hand-written OpenGL loop the renderer's figures are compared with. The sprite's material is
// the tests' one (support/TextureMaterial.h).
// The OpenGL half lives in BenchSupport.cpp; benchmarks that only time add nothing to build.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>
#include "vertex.h"

namespace bench {

// The best of `runs` runs of `frames` calls of body(frame), in microseconds per frame: the
// best run is the one least disturbed by other work on the machine.
template <class Body>
double BestMicrosecondsPerFrame(int runs, int frames, Body body) {
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame)
            body(frame);
        std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / frames);
    }
    return best;
}

// CPU time of this thread, so that other work on the machine (and the rasteriser's own
// threads) does not count.
double ThreadMilliseconds();
// CPU time of every thread of the process: with a software rasteriser, the whole work of a
// frame, which other work on the machine slows far less than it slows the wall clock.
double ProcessMilliseconds();

// The 16 by 16 sprite image: a checker of opaque and half-transparent white.
std::vector<std::uint32_t> CheckerTexels();

// `quads` 16-pixel sprites (six vertices each) at the same pseudo-random places and colours
// every run, inside a width by height screen.
std::vector<vertex_t> MakeQuadVertices(int quads, int width, int height);

// The quads drawn by a minimal OpenGL program in the current context, with the sprite image
// and alpha blending, as the renderer is asked to draw them: either one by one (each quad's
// six vertices streamed into a ring buffer and drawn), or all at once (every vertex of the
// frame given to one fresh buffer and drawn with one call: what the machine can do at best).
class HandWrittenQuads {
public:
    HandWrittenQuads(const std::uint32_t* texels, int width, int height);  // context current
    ~HandWrittenQuads();
    HandWrittenQuads(const HandWrittenQuads&) = delete;
    HandWrittenQuads& operator=(const HandWrittenQuads&) = delete;

    // Keeps the OpenGL state this loop changes, and makes its program, buffers, blending and
    // the window's own framebuffer current; Unbind gives the kept state back, so that the
    // renderer in the same context goes on as if nothing had happened.
    void Bind();
    void Unbind();
    void Draw(const vertex_t* six_vertices);
    void DrawAll(const vertex_t* vertices, int quads);

private:
    unsigned program = 0, vertex_array = 0, buffer = 0, image = 0;
    unsigned whole_array = 0, whole_buffer = 0;
    int width = 0, height = 0;
    int next = 0;  // the ring buffer's next free vertex
    struct Kept;
    Kept* kept = nullptr;
};

}  // namespace bench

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

// The 16 by 16 sprite image: a checker of opaque and half-transparent white.
std::vector<std::uint32_t> CheckerTexels();

// `quads` 16-pixel sprites (six vertices each) at the same pseudo-random places and colours
// every run, inside a width by height screen.
std::vector<vertex_t> MakeQuadVertices(int quads, int width, int height);

// The quads drawn one by one by a minimal OpenGL program in the current context: each quad's
// six vertices streamed into a ring buffer and drawn, with the sprite image and alpha
// blending, as the renderer is asked to draw them.
class HandWrittenQuads {
public:
    HandWrittenQuads(const std::uint32_t* texels, int width, int height);  // context current
    ~HandWrittenQuads();
    HandWrittenQuads(const HandWrittenQuads&) = delete;
    HandWrittenQuads& operator=(const HandWrittenQuads&) = delete;

    // Makes this loop's program, buffers and blending current again, after the renderer ran.
    void Bind();
    void Draw(const vertex_t* six_vertices);

private:
    unsigned program = 0, vertex_array = 0, buffer = 0, image = 0;
    int next = 0;  // the ring buffer's next free vertex
};

// All the quads of a frame streamed into one buffer and drawn in one call: the best plain
// OpenGL for many sprites of one material. Same program, image and blending as above.
class HandWrittenBatch {
public:
    HandWrittenBatch(const std::uint32_t* texels, int width, int height);  // context current
    ~HandWrittenBatch();
    HandWrittenBatch(const HandWrittenBatch&) = delete;
    HandWrittenBatch& operator=(const HandWrittenBatch&) = delete;

    void Bind();
    // count vertices, six a quad; one upload and one draw call.
    void Draw(const vertex_t* vertices, int count);

private:
    unsigned program = 0, vertex_array = 0, buffer = 0, image = 0;
    int capacity = 0;  // vertices the buffer holds
};

}  // namespace bench

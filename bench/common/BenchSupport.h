// Pieces the benchmarks share: timing helpers, the random sprite quads and the minimal
// hand-written OpenGL loop the renderer's figures are compared with. The sprite's material is
// the tests' one (support/TextureMaterial.h).
// The OpenGL half lives in BenchSupport.cpp; benchmarks that only time add nothing to build.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "vertex.h"

namespace bench {

// What every benchmark takes on its command line, words in any order: a bare number is the
// count of things a frame or a call handles (quads, sprites, characters, tweens, lines,
// widgets...), `rounds=N` the interleaved rounds, `frames=N` the frames (or calls) one round
// times, `only=PART` (or a bare word; parts apart by commas) runs only those parts, for a
// profiler; `paced` (where a
// benchmark offers it) waits for a line on standard input before each round, so that another
// program can take its rounds in turn with this one's.
struct Options {
    int count = 0;
    int rounds = 5;
    int frames = 0;
    bool paced = false;
    std::string only;
    bool Runs(const std::string& part) const {
        if (only.empty()) return true;
        for (std::size_t at = 0; at <= only.size();) {
            const std::size_t end = std::min(only.find(',', at), only.size());
            if (only.compare(at, end - at, part) == 0) return true;
            at = end + 1;
        }
        return false;
    }
};

inline Options ParseOptions(int argc, char** argv, int count, int frames, int rounds = 5) {
    Options o;
    o.count = count;
    o.frames = frames;
    o.rounds = rounds;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        auto value = [&](const char* key) {
            const std::string k = std::string(key) + "=";
            return word.compare(0, k.size(), k) == 0 ? std::max(1, std::atoi(word.c_str() + k.size())) : 0;
        };
        if (int v = value("rounds"))
            o.rounds = v;
        else if (int f = value("frames"))
            o.frames = f;
        else if (word == "paced")
            o.paced = true;
        else if (word.compare(0, 5, "only=") == 0)
            o.only = word.substr(5);
        else if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos)
            o.count = std::max(1, std::atoi(word.c_str()));
        else
            o.only = word;
    }
    return o;
}

inline double Median(std::vector<double> values) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The medians of a figure of the engine and one of its baseline, measured in turn: both are
// warmed up first, then each round measures the engine and then the baseline, so that other
// work on the machine weighs on both alike.
struct Medians {
    double engine = 0, baseline = 0;
};
template <class Engine, class Baseline>
Medians Interleave(int rounds, Engine engine, Baseline baseline) {
    engine();
    baseline();
    std::vector<double> e, b;
    for (int round = 0; round < rounds; ++round) {
        e.push_back(engine());
        b.push_back(baseline());
    }
    return {Median(e), Median(b)};
}

// The line that bench/run-all collects into the speed table: what was measured, the engine's
// and the baseline's figures in `unit` and their ratio. The ratio is the engine's over the
// baseline's: of times (lower is better for the engine), or of frames per second when the unit
// is "fps" (higher is better).
inline void PrintFigure(const std::string& what, const char* unit, double engine, double baseline) {
    auto figure = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : "%.3g", v);
        return std::string(text);
    };
    std::printf("FIGURE | %s | %s %s | %s %s | %.2f\n", what.c_str(), figure(engine).c_str(), unit,
                figure(baseline).c_str(), unit, engine / baseline);
    std::fflush(stdout);
}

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

// One run of `frames` calls of body(frame), in microseconds per frame: a round of Interleave.
template <class Body>
double MicrosecondsPerFrame(int frames, Body body) {
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame)
        body(frame);
    std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / frames;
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

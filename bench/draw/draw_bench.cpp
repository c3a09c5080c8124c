// The cost of N sprite-sized quads per frame (10 000 unless told; one material: a texture,
// alpha blending) drawn one surface at a time through IRenderer::Draw, against the same quads
// drawn by a minimal hand-written OpenGL loop (stream six vertices, draw) in the same context,
// in rounds taken in turn after both have warmed up (medians of the rounds). Also checks that
// steady frames build no programs and allocate nothing.
//   draw_bench [N] [frames=F] [rounds=R]   (SDL's offscreen driver unless SDL_VIDEODRIVER says
//   otherwise; F defaults to 200 000 / N frames, at least 4 and at most 20)
#include <SDL.h>
#include <epoxy/gl.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "bench/common/BenchSupport.h"
#include "support/TextureMaterial.h"
#include "launcher/VideoWindow.h"
#include "platform/DrawPipeline.h"
#include "renderer/Renderer.h"
#include "support/CountingAllocator.h"


namespace {

using Clock = std::chrono::steady_clock;
int kQuads = 10000;
constexpr int kWidth = 1024, kHeight = 768;

struct Quad : ISurface {
    vertex_t vertices[6];
    const IMaterial* material = nullptr;
    vertex_t* GetVertices() const override { return const_cast<vertex_t*>(vertices); }
    const std::uint16_t* GetIndices() const override { return nullptr; }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return 6; }
    int GetIndexCount() const override { return 0; }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override { return nullptr; }
};

void MakeQuads(std::vector<Quad>& quads, const IMaterial* material) {
    const std::vector<vertex_t> vertices = bench::MakeQuadVertices(kQuads, kWidth, kHeight);
    quads.resize(kQuads);
    for (size_t q = 0; q < quads.size(); ++q) {
        quads[q].material = material;
        std::memcpy(quads[q].vertices, &vertices[q * 6], sizeof quads[q].vertices);
    }
}

template <class Frame>
double MillisecondsPerFrame(int frames, Frame frame) {
    frame();
    frame();
    glFinish();
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 10000, 0);
    kQuads = options.count;
    const int frames = options.frames ? options.frames : std::clamp(200000 / kQuads, 4, 20);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    VideoWindow window("draw_bench", {kWidth, kHeight}, false, false, false);
    Renderer* renderer = static_cast<Renderer*>(CreateRenderer(nullptr));
    if (!renderer->Init(&window)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    FilledTexture texture;
    texture.width = texture.height = 16;
    texture.miplevels = 1;
    texture.format = 21;  // A8R8G8B8
    renderer->CreateTexture(&texture);
    const std::vector<std::uint32_t> texels = bench::CheckerTexels();
    std::memcpy(renderer->LockTexture(&texture), texels.data(), texels.size() * 4);
    renderer->UnlockTexture(&texture);
    OneTextureMaterial material(16);
    material.layer.texture = &texture;
    material.layer.src_blend = ILayer::SRCALPHA;
    material.layer.dst_blend = ILayer::INVSRCALPHA;
    material.depth_func = 0;
    material.cull = IMaterial::NONE;
    std::vector<Quad> quads;
    MakeQuads(quads, &material);

    // Through the renderer.
    renderer->SetTransform(0, projection);
    renderer->SetTransform(1, identity);
    DrawPipeline& pipeline = renderer->GetDevice()->GetDrawPipeline();
    int builds_after_first = -1;
    long allocations = 0;
    double submit_draw = 0, submit_hand = 0;
    int draws = 0;
    auto through_renderer = [&] {
        submit_draw = 0;
        pipeline.InvalidateState();  // the hand-written loop may have run in between
        const double ms = MillisecondsPerFrame(frames, [&] {
            renderer->BeginFrame();
            const long before = test::AllocationCount();
            const double t0 = bench::ThreadMilliseconds();
            for (Quad& q : quads) renderer->Draw(&q);
            submit_draw += bench::ThreadMilliseconds() - t0;
            if (builds_after_first < 0)
                builds_after_first = pipeline.GetProgramBuilds();  // the first frame builds
            else
                allocations += test::AllocationCount() - before;
        });
        draws = renderer->GetInfo()->draw_count;
        submit_draw /= frames + 2;
        return ms;
    };

    // The hand-written loop: the same quads, each streamed and drawn on its own.
    auto hand = std::make_unique<bench::HandWrittenQuads>(texels.data(), kWidth, kHeight);
    auto by_hand_loop = [&] {
        submit_hand = 0;
        hand->Bind();
        const double ms = MillisecondsPerFrame(frames, [&] {
            glClear(GL_COLOR_BUFFER_BIT);
            const double t0 = bench::ThreadMilliseconds();
            for (Quad& q : quads) hand->Draw(q.vertices);

            submit_hand += bench::ThreadMilliseconds() - t0;
        });
        submit_hand /= frames + 2;
        hand->Unbind();
        return ms;
    };

    // The driver warms its memory and code up over the first frames: both once before the rounds.
    int builds_at_end = 0;
    const bench::Medians m = bench::Interleave(
        options.rounds,
        [&] {
            const double ms = through_renderer();
            builds_at_end = pipeline.GetProgramBuilds();
            return ms;
        },
        by_hand_loop);
    const double through_draw = m.engine, by_hand = m.baseline;

    std::printf("%d quads per frame, %d frames a round, medians of %d rounds in turn\n", kQuads, frames,
                options.rounds);
    std::printf("  through IRenderer::Draw: %8.2f ms per frame (%d draw calls)\n", through_draw, draws);
    std::printf("  hand-written OpenGL:     %8.2f ms per frame\n", by_hand);
    std::printf("  ratio Draw / by hand:    %8.2f\n", through_draw / by_hand);
    std::printf("  CPU time of submitting:  %8.2f ms through Draw, %.2f ms by hand\n", submit_draw,
                submit_hand);
    std::printf("  after the first frame: %d programs built, %ld heap allocations\n",
                builds_at_end - builds_after_first, allocations);
    bench::PrintFigure(std::to_string(kQuads) + " quads drawn one by one, IRenderer::Draw vs GL loop",
                       "ms", through_draw, by_hand);
    hand.reset();  // while the renderer's context is still there
    renderer->ReleaseTexture(&texture);
    delete renderer;
    return 0;
}

// Frames per second of a scene of N entities (10 000 unless told) that each update and submit
// one textured, blended 16-pixel quad (the frame loop's update, collection into the render
// lists and render pass through the real renderer), against a hand-written OpenGL loop that
// draws the same quads with one draw call (what the machine can do at best) and one that draws
// them one by one, in the same window and context, in rounds taken in turn so that other work
// on the machine weighs on all of them alike. The figures are the medians of the rounds; the
// triangles the renderer counted in a scene frame show that every quad was drawn.
//   scene_bench [N] [frames=F] [rounds=R] [only=scene|one-call|one-by-one] [paced]   (SDL's
//   offscreen driver unless SDL_VIDEODRIVER says otherwise; `only` runs that part alone, for a
//   profiler; F defaults to 640 000 / N frames, at least 8 and at most 64; `paced` waits for a
//   line on standard input before each round, for bench/peers/peers.py)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "ITimer.h"
#include "IWindow.h"
#include "core/Client.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "foundation/math/Box.h"
#include "foundation/math/Line.h"
#include "bench/common/BenchSupport.h"
#include "support/TextureMaterial.h"
#include "platform_side.h"
#include "support/FakeFramework.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

struct Quad : ISurface {
    vertex_t* vertices = nullptr;
    const IMaterial* material = nullptr;
    vertex_t* GetVertices() const override { return vertices; }
    const std::uint16_t* GetIndices() const override { return nullptr; }
    IRendererBuffer* GetVertexBuffer() const override { return nullptr; }
    IRendererBuffer* GetIndexBuffer() const override { return nullptr; }
    int GetVertexCount() const override { return 6; }
    int GetIndexCount() const override { return 0; }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override { return nullptr; }
};

// An entity that ticks every frame and submits its quad.
struct QuadEntity : client::Entity {
    Quad quad;
    float age = 0;
    QuadEntity(vertex_t* vertices, const IMaterial* material) {
        quad.vertices = vertices;
        quad.material = material;
        update_hook = [this](float dt) { age += dt; };
        render_hook = [this](IClientScene* scene) { scene->Draw(&quad, nullptr); };
    }
};

// Pixels, y down, for world and screen mode alike.
struct ScreenCamera : ICamera {
    point_t offset{0, 0};
    rect_t viewport{0, 0, kWidth, kHeight};
    int mode = 1;
    void LookAt(const math::Vector3&, const math::Vector3&, const math::Vector3&) override {}
    void SetFov(float) override {}
    void Apply(int m, IRenderer* renderer, int) override {
        mode = m;
        const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0,
                                      0, 0, 1, 0, -1, 1, 0, 1};
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        renderer->SetTransform(0, projection);
        renderer->SetTransform(1, identity);
    }
    int GetApplyMode() override { return mode; }
    math::Vector2 GetScreenCoords(const math::Vector3&) override { return {}; }
    math::Vector3 GetEye() override { return {}; }
    math::Vector3 GetDirection() override { return {0, 0, 1}; }
    math::Vector3 GetYaw() override { return {0, 1, 0}; }
    float GetFov() override { return 0; }
    float GetZFar() override { return 1; }
    float GetZNear() override { return 0; }
    math::Line GetMouseRay() override { return {}; }
    math::Line GetRay(point_t) override { return {}; }
    int GetWidth() override { return kWidth; }
    int GetHeight() override { return kHeight; }
    math::Quaternion GetOrientation() override { return {}; }
    bool IsInFrustum(const math::Box3&, const math::Matrix&) override { return true; }
    float GetScaleAt(const math::Vector3&) override { return 1; }
    Projection GetProjection() override { return Orthogonal; }
    void SetProjection(Projection) override {}
    void CommitViewport() override {}
    float GetDistance(const math::Vector3&) override { return 0; }
    const point_t& GetOffset() override { return offset; }
    const rect_t& GetViewport() override { return viewport; }
};

struct Timer : ITimer {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now(), start = Clock::now();
    float Tick() override {
        const Clock::time_point now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        return dt;
    }
    std::uint32_t msec() override {
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }
    float fps() override { return 0; }
    void Reset() override { last = Clock::now(); }
};

}  // namespace

// The median of each figure over the rounds.
static FrameTimes Median(const std::vector<FrameTimes>& rounds) {
    auto median = [&](double FrameTimes::*figure) {
        std::vector<double> values;
        for (const FrameTimes& t : rounds) values.push_back(t.*figure);
        return bench::Median(values);
    };
    return {median(&FrameTimes::wall), median(&FrameTimes::main), median(&FrameTimes::all)};
}

int main(int argc, char** argv) {
    bench::Options options = bench::ParseOptions(argc, argv, 10000, 0, 3);
    const int kEntities = options.count;
    // 64 frames fill the scene's frame-time rings, so their means are this run's; larger scenes
    // take fewer frames a round, so that a round stays short.
    const int frames = options.frames ? options.frames : std::clamp(640000 / kEntities, 8, 64);
    const int rounds = options.rounds;
    auto runs = [&](const char* part) { return options.Runs(part); };
    Platform platform;
    if (!OpenPlatform(platform, kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    FakeFramework framework;
    framework.window = std::shared_ptr<IWindow>(platform.window, [](IWindow*) {});
    framework.timer = std::make_shared<Timer>();
    SetFramework(&framework);
    client::Process().renderer = platform.renderer;
    client::StartScriptSystem();
    PyImport_ImportModule("core");  // the entities' script classes

    FilledTexture texture;
    texture.width = texture.height = 16;
    texture.miplevels = 1;
    texture.format = 21;  // A8R8G8B8
    platform.renderer->CreateTexture(&texture);
    const std::vector<std::uint32_t> texels = bench::CheckerTexels();
    std::memcpy(platform.renderer->LockTexture(&texture), texels.data(), texels.size() * 4);
    platform.renderer->UnlockTexture(&texture);
    OneTextureMaterial material(16);
    material.layer.texture = &texture;
    material.layer.src_blend = ILayer::SRCALPHA;
    material.layer.dst_blend = ILayer::INVSRCALPHA;
    material.depth_func = 0;
    material.cull = IMaterial::NONE;
    std::vector<vertex_t> vertices = bench::MakeQuadVertices(kEntities, kWidth, kHeight);

    auto scene = std::make_shared<client::Scene>();
    framework.scene = scene;
    scene->SetCamera(std::make_shared<ScreenCamera>());
    for (int q = 0; q < kEntities; ++q)
        scene->AddChild(std::make_shared<QuadEntity>(&vertices[size_t(q) * 6], &material));
    std::string result;
    scene->GetRenderLists().Allocate();
    scene->Frame(result);  // the first pass collects and renders nothing
    HandLoops* hand = OpenHandLoops(texels.data(), kWidth, kHeight, platform.window);

    std::vector<FrameTimes> scene_times, one_call_times, one_by_one_times;
    const double nothing = std::nan("");
    const FrameTimes none{nothing, nothing, nothing};
    // A round of each part that counts for nothing: the pools grow, the driver warms its memory
    // and code. The table's heading follows it, so that a pacing program knows it is over.
    if (runs("scene")) TimeFrames(frames, [&] { scene->Frame(result); });
    if (runs("one-call")) HandLoopTimes(hand, vertices.data(), kEntities, frames, true);
    if (runs("one-by-one")) HandLoopTimes(hand, vertices.data(), kEntities, frames, false);
    std::printf("%d entities, one quad each, %d frames a round, %d rounds in turn (SDL video driver %s)\n",
                kEntities, frames, rounds, VideoDriver());
    std::printf("GL renderer: %s\n", GlRenderer());
    std::printf("  round   scene fps   one-draw-call fps   ratio   one-quad-per-call fps   scene CPU ms\n");
    std::fflush(stdout);
    int triangles = 0;
    for (int round = 0; round < rounds; ++round) {
        char line[64];
        if (options.paced && !std::fgets(line, sizeof line, stdin)) break;
        scene_times.push_back(runs("scene") ? TimeFrames(frames, [&] { scene->Frame(result); }) : none);
        if (runs("scene")) triangles = platform.renderer->GetInfo()->triangle_count;
        one_call_times.push_back(runs("one-call") ? HandLoopTimes(hand, vertices.data(), kEntities, frames, true)
                                                  : none);
        one_by_one_times.push_back(runs("one-by-one")
                                       ? HandLoopTimes(hand, vertices.data(), kEntities, frames, false)
                                       : none);
        std::printf("  %5d   %9.1f   %17.1f   %5.2f   %21.1f   %12.2f\n", round + 1, 1000.0 / scene_times.back().wall,
                    1000.0 / one_call_times.back().wall, one_call_times.back().wall / scene_times.back().wall,
                    1000.0 / one_by_one_times.back().wall, scene_times.back().all);
        std::fflush(stdout);
    }
    const int draws = platform.renderer->GetInfo()->draw_count;
    const int entries = scene->GetRenderLists().Count(1);
    framework.scene.reset();
    scene.reset();
    CloseHandLoops(hand);

    const FrameTimes s = Median(scene_times), one = Median(one_call_times), each = Median(one_by_one_times);
    std::printf("medians of the rounds (ms per frame: wall clock, main thread's CPU, all threads' CPU):\n");
    std::printf("  scene (update + collect + render): %7.2f ms %6.2f ms %6.2f ms, %7.1f fps "
                "(%d render-list entries, %d draw calls, %d of %d triangles drawn)\n",
                s.wall, s.main, s.all, 1000.0 / s.wall, entries, draws, triangles, 2 * kEntities);
    std::printf("    of which update + collect %d ms, render pass %d ms (means of the scene's rings)\n",
                client::Scene::update_ring.Mean(), client::Scene::render_ring.Mean());
    std::printf("  one-draw-call OpenGL loop:         %7.2f ms %6.2f ms %6.2f ms, %7.1f fps\n", one.wall,
                one.main, one.all, 1000.0 / one.wall);
    std::printf("  one-quad-per-call OpenGL loop:     %7.2f ms %6.2f ms %6.2f ms, %7.1f fps\n", each.wall,
                each.main, each.all, 1000.0 / each.wall);
    std::printf("  ratio scene fps / one-draw-call fps:     %.2f\n", one.wall / s.wall);
    std::printf("  ratio scene fps / one-quad-per-call fps: %.2f\n", each.wall / s.wall);
    if (runs("scene") && runs("one-call"))
        bench::PrintFigure(std::to_string(kEntities) + " blended 16x16 quads a frame (" + std::to_string(triangles) +
                               " triangles drawn), scene vs one-draw-call GL loop",
                           "fps", 1000.0 / s.wall, 1000.0 / one.wall);
    platform.renderer->ReleaseTexture(&texture);
    client::Process().renderer = nullptr;
    SetFramework(nullptr);
    ClosePlatform(platform);
    return 0;
}

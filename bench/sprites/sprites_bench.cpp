// Frames per second of N client::Sprites (10 000 unless told) of 16 by 16 pixels, each moved
// every frame by a C++ controller, through the real scene (update, collection into the render
// lists, render pass through the real renderer, present), against a hand-written OpenGL loop
// that moves the same quads the same way and streams them in one draw call a frame, in rounds
// taken in turn after both have warmed up; the figures are the medians of the rounds.
//   sprites_bench [N] [frames=F] [rounds=R] [only=scene|hand]   (SDL's offscreen driver unless
//   SDL_VIDEODRIVER says otherwise; `only` runs that side alone, for a profiler; F defaults to
//   640 000 / N frames, at least 8 and at most 64)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "IRenderer.h"
#include "ITimer.h"
#include "IWindow.h"
#include "bench/common/BenchSupport.h"
#include "core/Camera.h"
#include "core/Client.h"
#include "core/Controller.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "hand_side.h"
#include "movers.h"
#include "platform_side.h"
#include "render/RendererObjectManager.h"
#include "render/Sprite.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

using namespace sprites_bench;

namespace {

// Moves its sprite one fixed step a frame.
class Mover : public client::Controller {
public:
    explicit Mover(const Motion& m) : motion(m) {}
    bool AttachEntity(client::Entity* entity) override {
        target = entity;
        return true;
    }
    void Step(float) override {
        motion.Step(kStep);
        target->SetPosition(math::Vector3(motion.x, motion.y, -100));
    }

private:
    Motion motion;
    client::Entity* target = nullptr;
};

// A fixed step a frame, so both sides move alike; msec reads the real clock, so that the
// scene's rings measure real time. The frame loop ticks right before its update and reads
// msec right after its collection: the span between them is the update + collect time,
// measured here to the microsecond (the rings count whole milliseconds).
struct FixedTimer : ITimer {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now(), ticked;
    bool open = false;
    double ticked_cpu = 0;
    double update_collect_us = 0, update_collect_cpu_ms = 0;
    int spans = 0;
    float Tick() override {
        ticked = Clock::now();
        ticked_cpu = bench::ThreadMilliseconds();
        open = true;
        return kStep;
    }
    std::uint32_t msec() override {
        const Clock::time_point now = Clock::now();
        if (open) {
            update_collect_us += std::chrono::duration<double, std::micro>(now - ticked).count();
            update_collect_cpu_ms += bench::ThreadMilliseconds() - ticked_cpu;
            ++spans;
            open = false;
        }
        return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    }
    float fps() override { return 60; }
    void Reset() override {}
    void Clear() {
        update_collect_us = 0;
        update_collect_cpu_ms = 0;
        spans = 0;
    }
};

// The sprite's file: the 16 x 16 checker as a TGA, its one-frame description appended.
std::vector<unsigned char> SpriteFile(const std::vector<std::uint32_t>& texels) {
    std::vector<unsigned char> b(18, 0);
    b[2] = 2;
    b[12] = b[14] = 16;
    b[16] = 32;
    b[17] = 0x28;
    for (std::uint32_t t : texels)
        for (int k = 0; k < 4; ++k) b.push_back((t >> (8 * k)) & 0xFF);
    auto u32 = [&](std::vector<unsigned char>& out, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back((v >> (8 * k)) & 0xFF);
    };
    auto block = [&](const char* tag, const std::vector<unsigned char>& payload, bool container) {
        std::vector<unsigned char> out(tag, tag + 4);
        u32(out, container ? std::uint32_t(-std::int32_t(payload.size())) : std::uint32_t(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    };
    std::vector<unsigned char> size, rect, pack;
    u32(size, 16);
    u32(size, 16);
    for (std::uint32_t v : {0u, 0u, 16u, 16u}) u32(rect, v);
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f}) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(pack, v);
    }
    std::vector<unsigned char> frame = block("SIZE", size, false);
    for (const auto& part : {block("RECT", rect, false), block("PACK", pack, false)})
        frame.insert(frame.end(), part.begin(), part.end());
    std::vector<unsigned char> anim = block("NAME", {'m', 'o', 'v', 'e'}, false);
    const std::vector<unsigned char> fram = block("FRAM", frame, true);
    anim.insert(anim.end(), fram.begin(), fram.end());
    const std::vector<unsigned char> tree = block("SPRT", block("ANIM", anim, true), true);
    b.insert(b.end(), tree.begin(), tree.end());
    u32(b, std::uint32_t(tree.size()));
    b.insert(b.end(), {'S', 'P', 'R', 'T'});
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 10000, 0, 3);
    const int kSprites = options.count;
    const int frames = options.frames ? options.frames : std::clamp(640000 / kSprites, 8, 64);
    const bool run_scene = options.Runs("scene"), run_hand = options.Runs("hand");
    Platform platform;
    if (!OpenPlatform(platform, kWidth, kHeight)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    framework.window = std::shared_ptr<IWindow>(platform.window, [](IWindow*) {});
    auto timer = std::make_shared<FixedTimer>();
    framework.timer = timer;
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    framework.renderer_objects = objects;
    SetFramework(&framework);
    client::Process().renderer = platform.renderer;
    client::StartScriptSystem();
    PyImport_ImportModule("core");

    const std::vector<std::uint32_t> texels = bench::CheckerTexels();
    files->Add("sprites/bench.tga", SpriteFile(texels));
    files->Add("materials/materials.xml",
               std::string("<materials><material name=\"sprites/bench\" RENDERPASS=\"ALPHA\" CULLFACE=\"NONE\" "
                           "DEPTHMASK=\"FALSE\"><layer BLENDFUNC=\"BLEND\" MAP=\"sprites/bench\"/></material></materials>"));

    std::vector<double> scene_ms, scene_cpu, update_collect_ms, update_collect_cpu, hand_ms;
    int draws = 0, triangles = 0;
    auto scene = std::make_shared<client::Scene>();
    std::string result;
    if (run_scene) {
        framework.scene = scene;
        // Orthogonal, one world unit a pixel (a negative field of view makes it orthogonal).
        const float fov = 2 * std::atan(float(kHeight) / 2000.0f) * 180.0f / 3.14159265f;
        scene->SetCamera(std::make_shared<client::Camera>("camera", math::Vector3(), math::Quaternion(0, 0, 0, 1),
                                                          -fov, ICamera::Orthogonal));
        const std::vector<Motion> motions = StartingMotions(kSprites);
        for (const Motion& m : motions) {
            auto sprite = std::make_shared<client::Sprite>("s", math::Vector3(m.x, m.y, -100),
                                                           math::Vector3(1, 1, 1), math::Color(), math::Vector2(1, 1),
                                                           "sprites/bench.tga", 0, 0, math::Vector2(), 0,
                                                           client::Sprite::Camera, "");
            sprite->AttachController(std::make_shared<Mover>(m));
            scene->AddChild(sprite);
        }
        scene->GetRenderLists().Allocate();
        for (int i = 0; i < 3; ++i) scene->Frame(result);  // the fade-in, the device objects, the pools
    }
    auto scene_round = [&](int n) {
        FinishDrawing();
        timer->Clear();
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = bench::ThreadMilliseconds();
        for (int i = 0; i < n; ++i) scene->Frame(result);
        const double cpu = (bench::ThreadMilliseconds() - cpu0) / n;
        FinishDrawing();
        scene_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n);
        scene_cpu.push_back(cpu);
        draws = platform.renderer->GetInfo()->draw_count;
        triangles = platform.renderer->GetInfo()->triangle_count;
        update_collect_ms.push_back(timer->spans ? timer->update_collect_us / 1000.0 / timer->spans : 0);
        update_collect_cpu.push_back(timer->spans ? timer->update_collect_cpu_ms / timer->spans : 0);
    };
    auto hand_round = [&](int n) { hand_ms.push_back(HandWrittenSprites(texels.data(), kSprites, n, platform.window)); };
    // A round of each side that counts for nothing, then the rounds in turn.
    if (run_scene) scene_round(frames);
    if (run_hand) hand_round(frames);
    scene_ms.clear(), scene_cpu.clear(), update_collect_ms.clear(), update_collect_cpu.clear(), hand_ms.clear();
    std::printf("%d moving 16x16 sprites, %d frames a round, %d rounds in turn\n", kSprites, frames, options.rounds);
    for (int round = 0; round < options.rounds; ++round) {
        if (run_scene) scene_round(frames);
        if (run_hand) hand_round(frames);
        std::printf("  round %d: scene %7.1f fps, hand-written %7.1f fps\n", round + 1,
                    run_scene ? 1000.0 / scene_ms.back() : 0.0, run_hand ? 1000.0 / hand_ms.back() : 0.0);
        std::fflush(stdout);
    }
    framework.scene.reset();
    scene.reset();
    const double scene_median = bench::Median(scene_ms), hand_median = bench::Median(hand_ms);

    std::printf("medians of the rounds:\n");
    std::printf("  scene (update + collect + render + present): %8.2f ms per frame, %7.1f fps (%d draw calls, "
                "%d of %d triangles drawn)\n",
                scene_median, 1000.0 / scene_median, draws, triangles, 2 * kSprites);
    std::printf("  of which update + collect %.2f ms, %.2f ms of it main-thread CPU time\n"
                "  (the scene's rings, whole milliseconds: update + collect %d ms, render pass %d ms);\n"
                "  main-thread CPU time %.2f ms per frame\n",
                bench::Median(update_collect_ms), bench::Median(update_collect_cpu), client::Scene::update_ring.Mean(),
                client::Scene::render_ring.Mean(), bench::Median(scene_cpu));
    std::printf("  hand-written OpenGL, one draw call a frame: %8.2f ms per frame, %7.1f fps (1 draw call)\n",
                hand_median, 1000.0 / hand_median);
    std::printf("  ratio scene fps / hand-written fps: %.2f\n", hand_median / scene_median);
    if (run_scene && run_hand)
        bench::PrintFigure(std::to_string(kSprites) + " moving 16x16 sprites (" + std::to_string(triangles) +
                               " triangles drawn), scene vs one-draw-call GL loop",
                           "fps", 1000.0 / scene_median, 1000.0 / hand_median);
    objects->Clear(platform.renderer);
    client::Process().renderer = nullptr;
    SetFramework(nullptr);
    ClosePlatform(platform);
    return 0;
}

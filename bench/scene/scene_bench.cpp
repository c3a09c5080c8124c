// Frames per second of a scene of 10 000 entities that each update and submit one textured,
// blended 16-pixel quad (the frame loop's update, collection into the render lists and render
// pass through the real renderer), against a hand-written OpenGL loop that draws the same
// quads one by one in the same context, in the same run.
//   scene_bench [frames]   (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

constexpr int kEntities = 10000;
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

int main(int argc, char** argv) {
    // 64 frames fill the scene's frame-time rings, so their means are this run's.
    const int frames = argc > 1 ? std::atoi(argv[1]) : 64;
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

    double scene_ms = 0, scene_cpu = 0;
    int draws = 0, entries = 0;
    {
        auto scene = std::make_shared<client::Scene>();
        framework.scene = scene;
        scene->SetCamera(std::make_shared<ScreenCamera>());
        for (int q = 0; q < kEntities; ++q)
            scene->AddChild(std::make_shared<QuadEntity>(&vertices[size_t(q) * 6], &material));
        std::string result;
        scene->GetRenderLists().Allocate();
        for (int i = 0; i < 3; ++i) scene->Frame(result);  // the first pass renders nothing
        FinishDrawing();
        const auto start = std::chrono::steady_clock::now();
        const double cpu0 = bench::ThreadMilliseconds();
        for (int i = 0; i < frames; ++i) scene->Frame(result);
        scene_cpu = (bench::ThreadMilliseconds() - cpu0) / frames;
        FinishDrawing();
        scene_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
        draws = platform.renderer->GetInfo()->draw_count;
        entries = scene->GetRenderLists().Count(1);
        framework.scene.reset();
    }
    const double hand_ms = HandWrittenLoop(vertices.data(), kEntities, texels.data(), frames, kWidth, kHeight,
                                           platform.window);

    std::printf("%d entities, one quad each, %d frames each\n", kEntities, frames);
    std::printf("  scene (update + collect + render): %8.2f ms per frame, %7.1f fps "
                "(%d render-list entries, %d draw calls)\n",
                scene_ms, 1000.0 / scene_ms, entries, draws);
    std::printf("  of which update + collect %d ms, render pass %d ms (means of the scene's rings);\n"
                "  main-thread CPU time %.2f ms per frame\n",
                client::Scene::update_ring.Mean(), client::Scene::render_ring.Mean(), scene_cpu);
    std::printf("  hand-written OpenGL quad loop:     %8.2f ms per frame, %7.1f fps\n", hand_ms,
                1000.0 / hand_ms);
    std::printf("  ratio scene fps / hand-written fps: %.2f\n", hand_ms / scene_ms);
    platform.renderer->ReleaseTexture(&texture);
    client::Process().renderer = nullptr;
    SetFramework(nullptr);
    ClosePlatform(platform);
    return 0;
}

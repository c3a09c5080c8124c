// N demo characters walking (200 unless told): each frame every model steps its graph, poses
// its bones, fills its palette and queues its surfaces with their constants into a scene that
// copies them as the real one does. Against it, a plain loop doing the same bone math over
// flat arrays (sample two stored poses, compose, chain to the parent, palette product, copy
// the constants), in rounds taken in turn after both have warmed up. Prints the medians in
// microseconds per frame for both, the ratio and the allocations of a steady frame (the goal
// is 0).
//   anim_bench [N] [frames=F] [rounds=R]   (F defaults to 40 000 / N, at least 10 and at most 200)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Client.h"
#include "foundation/math/Light.h"
#include "foundation/framework.h"
#include "motion/SequenceFile.h"
#include "render/Model.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/NullRenderer.h"
#include "support/CopyingScene.h"
#include "support/CountingAllocator.h"


namespace {

constexpr float kDt = 1.0f / 60;

// Copies what each queued surface carries into a pool kept from frame to frame.
class CopyingScene : public test::RecordingScene {
public:
    std::vector<float> pool;
    std::size_t used = 0;
    int draws = 0;

    void Draw(ISurface* surface, const IMaterial*) override {
        ++draws;
        for (int i = 0; i < surface->GetShaderConstantCount(); ++i) {
            const shader_constant_t& c = surface->GetShaderConstants()[i];
            const std::size_t n = static_cast<std::size_t>(c.count) * (c.kind == shader_constant_t::MatrixArray ? 16 : 4);
            std::memcpy(pool.data() + used, c.values, n * sizeof(float));
            used += n;
        }
    }
};

std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream in(std::string(LM_BUILD_DIR) + "/game/" + name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "anim_bench: %s is missing from the build's game folder\n", name.c_str());
        std::exit(1);
    }
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The same work over flat arrays: one pose table, the bones' parents and inverse binds.
struct PlainLoop {
    const client::io::SequenceFile* anim;
    std::vector<int> parents;
    std::vector<math::Matrix> inverse_bind, world, palette;
    std::vector<float> frames;
    std::vector<float> pool;
    std::size_t used = 0;

    void Frame(float dt) {
        const int n = static_cast<int>(parents.size());
        const int count = anim->frames;
        used = 0;
        for (std::size_t m = 0; m < frames.size(); ++m) {
            float& frame = frames[m];
            frame += anim->rate * dt;
            while (frame >= count - 1)
                frame -= count - 1;
            const int k = static_cast<int>(frame), k1 = (k + 1) % count;
            const float t = frame - static_cast<float>(k);
            const math::Matrix model_world;  // the model at the origin
            math::Matrix inverse;
            math::Matrix::Invert(inverse, model_world);
            for (int b = 0; b < n; ++b) {
                const bone_pose_t& p0 = anim->GetPose(b, k);
                const bone_pose_t& p1 = anim->GetPose(b, k1);
                math::Transform local;
                math::Vector3::Lerp(local.position, t, p0.position, p1.position);
                math::Quaternion::Lerp(local.rotation, t, p0.rotation, p1.rotation);
                math::Vector3::Lerp(local.scale, t, p0.scale, p1.scale);
                const math::Matrix l = math::Compose(local);
                world[b] = parents[b] < 0 ? model_world * l : world[parents[b]] * l;
                palette[b] = inverse * (world[b] * inverse_bind[b]);
            }
            std::memcpy(pool.data() + used, palette.data(), n * sizeof(math::Matrix));
            used += n * 16 + 6 * 4;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 200, 0);
    const int kModels = options.count;
    const int kFrames = options.frames ? options.frames : std::clamp(40000 / kModels, 10, 200);
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    for (const char* name : {"models/hero.mdl", "anims/hero_walk.anm", "materials/materials.xml"})
        files->Add(name, ReadFile(name));
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    framework.renderer_objects.reset(CreateRendererObjectManager());
    auto scene = std::make_shared<CopyingScene>();
    framework.scene = scene;
    SetFramework(&framework);
    NullRenderer renderer;
    client::Process().renderer = &renderer;

    std::vector<std::shared_ptr<client::Model>> models;
    for (int i = 0; i < kModels; ++i)
        models.push_back(std::make_shared<client::Model>("hero", math::Vector3(), math::Quaternion(),
                                                         math::Vector3(1, 1, 1), math::Color(), "models/hero.mdl",
                                                         "anims/hero_walk.anm", nullptr, -1));
    scene->pool.resize(static_cast<std::size_t>(kModels) * 2 * (64 * 16 + 8 * 4));

    // The hooks run as the scene's walks run them: over trees this size (a model and its bones
    // each, at most 2 000 models) the walks ask for no memory ahead.
    auto engine_frame = [&](int) {
        scene->used = 0;
        const std::size_t n = models.size();
        for (std::size_t i = 0; i < n; ++i) {
            models[i]->update_hook(kDt);
            models[i]->render_hook(scene.get());
        }
    };
    engine_frame(0);  // the first frame sizes what the later ones reuse
    const long before = test::AllocationCount();
    engine_frame(1);
    const long steady = test::AllocationCount() - before;

    PlainLoop plain;
    plain.anim = client::io::LoadSequenceFile("anims/hero_walk.anm").get();
    const auto& file = *models[0]->GetFile();
    for (const bone_t& b : file.bones)
        plain.parents.push_back(b.parent);
    plain.inverse_bind = file.inverse_bind;
    plain.world.resize(file.bones.size());
    plain.palette.resize(file.bones.size());
    plain.frames.assign(kModels, 0.0f);
    plain.pool.resize(scene->pool.size());
    const bench::Medians m =
        bench::Interleave(options.rounds, [&] { return bench::MicrosecondsPerFrame(kFrames, engine_frame); },
                          [&] { return bench::MicrosecondsPerFrame(kFrames, [&](int) { plain.Frame(kDt); }); });
    const double engine = m.engine, baseline = m.baseline;

    std::printf("%d walking characters of %zu bones, %d frames a round, medians of %d rounds in turn\n", kModels,
                file.bones.size(), kFrames, options.rounds);
    std::printf("engine (update, palette, render hook):  %8.1f us per frame\n", engine);
    std::printf("plain loop over flat arrays:            %8.1f us per frame\n", baseline);
    std::printf("ratio engine / plain:                   %8.2f\n", engine / baseline);
    std::printf("allocations in a steady frame:          %8ld\n", steady);
    bench::PrintFigure(std::to_string(kModels) + " walking characters (pose, palette, draw hook) vs bone math on flat arrays",
                       "µs", engine, baseline);
    SetFramework(nullptr);
    return steady == 0 ? 0 : 1;
}

// N effects of 400 vertices a frame (200 unless told), each updated and drawn into a scene
// double that copies what it is handed (as the scene does at Draw), against a plain loop that
// lerps the same vertex arrays into the same copy, in rounds taken in turn after both have
// warmed up. Prints the medians in microseconds per frame, vertices per millisecond for both,
// and the ratio.
//   effects_bench [N] [frames=F] [rounds=R]   (F defaults to 24 000 / N, at least 10 and at most 120)
#include <algorithm>
#include <string>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>
#include "IClientScene.h"
#include "ISurface.h"
#include "Manager.h"
#include "bench/common/BenchSupport.h"
#include "foundation/framework.h"
#include "foundation/math/Matrix.h"
#include "support/BlockWriter.h"
#include "render/Effect.h"
#include "support/CopyingScene.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

// Not const because main sets it from the count option. Sink sizes its arrays from it when a Sink
// is built, so both Sinks in main are built only after it is set.
int kEffects = 200;
// main stops with exit code 1 if the loaded mesh has a different number of vertices a frame.
constexpr int kVertices = 400;   // a frame
// Each effect's Draw therefore copies 600 indices a frame.
constexpr int kTriangles = 200;
// PlainLoop wraps its frame numbers modulo this, so frame 9 blends into frame 0.
constexpr int kFileFrames = 10;
constexpr float kDt = 1.0f / 60;
// Every Effect is given this colour, and PlainLoop::Frame multiplies each vertex channel by the
// matching byte of it.
constexpr std::uint32_t kWorldColour = 0xC0FFE0A0u;

// What the scene keeps of a Draw: the vertices and indices copied into its own arrays.
struct Sink {
    std::vector<vertex_t> vertices = std::vector<vertex_t>(kEffects * kVertices);
    std::vector<std::uint16_t> indices = std::vector<std::uint16_t>(kEffects * 3 * kTriangles);
    std::size_t vertex_at = 0, index_at = 0;

    // Appends at the running offsets. The arrays hold exactly one frame of every effect, so Clear
    // must run before each frame's draws.
    void Take(const vertex_t* v, int vertex_count, const std::uint16_t* i, int index_count) {
        std::memcpy(static_cast<void*>(&vertices[vertex_at]), v, sizeof(vertex_t) * vertex_count);
        std::memcpy(&indices[index_at], i, sizeof(std::uint16_t) * index_count);
        vertex_at += vertex_count;
        index_at += index_count;
    }
    void Clear() { vertex_at = index_at = 0; }
    // Sums the whole array, not just up to vertex_at. It adds x, the v coordinate and the top
    // colour byte, so a difference in position, uv or colour all move the sum.
    float Checksum() const {
        float sum = 0;
        for (const vertex_t& v : vertices)
            sum += v.position.x + v.uv0.y + static_cast<float>(v.colour >> 24);
        return sum;
    }
};

// Hands what each surface carries to the sink.
class SinkScene : public test::RecordingScene {
public:
    Sink sink;
    // The material is ignored; only the surface's geometry is copied.
    void Draw(ISurface* s, const IMaterial*) override {
        sink.Take(s->GetVertices(), s->GetVertexCount(), s->GetIndices(), s->GetIndexCount());
    }
};

// Ten frames of 400 vertices on a circle whose radius grows by 5 a frame (10 at frame 0, 55 at
// frame 9). The top colour byte falls by 20 a frame (255 to 75). After the normal (0,0,1) and the
// colour come four floats: u alternates 0/1 and the next is 0.1 a frame. Triangle t joins 2t, 2t+1
// and 2t+2 wrapped, so t=199 gives 398, 399, 0.
test::Bytes EffectFileBytes() {
    test::Pack vertices;
    for (int f = 0; f < kFileFrames; ++f)
        for (int i = 0; i < kVertices; ++i) {
            const float a = 6.2831853f * i / kVertices, r = 10.0f + 5.0f * f;
            vertices.F3(r * std::cos(a), r * std::sin(a), 0.1f * f).F3(0, 0, 1)
                .U32(static_cast<std::uint32_t>(255 - 20 * f) << 24 | 0xFFC040u)
                .F32(static_cast<float>(i % 2)).F32(0.1f * f).F32(0).F32(0);
        }
    test::Pack faces;
    for (int t = 0; t < kTriangles; ++t)
        faces.U16(static_cast<std::uint16_t>(2 * t)).U16(static_cast<std::uint16_t>(2 * t + 1))
            .U16(static_cast<std::uint16_t>((2 * t + 2) % kVertices));
    // PlainLoop advances its counters by 30 a second, the same figure as RATE here.
    return test::Node("EFCT", {test::Int("RATE", 30), test::Int("SIZE", kFileFrames),
                               test::Node("MESH", {test::Leaf("FACE", faces), test::Leaf("VRTX", vertices)})})
        .Write();
}

// The same work written out: the blend of two frames of one array into a vertex array that
// the sink copies, frame counters advanced and wrapped inline.
struct PlainLoop {
    const std::vector<vertex_t>* frames = nullptr;  // the file's vertices, frame after frame
    const std::vector<std::uint16_t>* indices = nullptr;
    std::vector<float> counters;
    std::vector<vertex_t> scratch = std::vector<vertex_t>(kVertices);
    Sink sink;

    // Lerps the 8-bit channel at `shift`, scales it to 0..1, clamps it, returns it to 0..255, then
    // scales it by the world byte. For example, a=200, b=100, t=0.5 gives 150, and with world 160
    // this gives 150*160/255 = 94 by integer division.
    static std::uint32_t Channel(std::uint32_t a, std::uint32_t b, float t, float world, int shift) {
        float x = ((1 - t) * ((a >> shift) & 0xFF) + t * ((b >> shift) & 0xFF)) * 0.003921569f;
        x = x < 0 ? 0 : (x > 1 ? 1 : x);
        const std::uint32_t lerped = static_cast<std::uint32_t>(x * 255);
        return (lerped * static_cast<std::uint32_t>(world) / 255) << shift;
    }

    void Frame(float dt) {
        sink.Clear();
        // Lowest byte first, matching the shifts 0, 8, 16 and 24 passed to Channel below.
        const float w[4] = {kWorldColour & 0xFF, (kWorldColour >> 8) & 0xFF, (kWorldColour >> 16) & 0xFF,
                            kWorldColour >> 24};
        // Each counter is one effect's position in the file; the whole part picks the frame and
        // the fraction is the blend. For example, effect 3 starts at 1.11, and after +0.5 it
        // blends frame 1 into frame 2 with t=0.61. A counter of 9.8 blends frame 9 into frame 0,
        // since only the integer is wrapped.
        for (float& frame : counters) {
            frame += 30 * dt;
            const float n = std::trunc(frame);
            const float t = frame - n;
            const int k0 = static_cast<int>(n) % kFileFrames, k1 = (k0 + 1) % kFileFrames;
            const vertex_t* a = frames->data() + k0 * kVertices;
            const vertex_t* b = frames->data() + k1 * kVertices;
            for (int i = 0; i < kVertices; ++i) {
                vertex_t& out = scratch[i];
                // Reset so that fields not written below hold the same default values on every
                // frame.
                out = vertex_t();
                const float u = 1 - t;
                out.position = {b[i].position.x * t + a[i].position.x * u, b[i].position.y * t + a[i].position.y * u,
                                b[i].position.z * t + a[i].position.z * u};
                out.uv0 = {b[i].uv0.x * t + a[i].uv0.x * u, b[i].uv0.y * t + a[i].uv0.y * u};
                out.colour = Channel(a[i].colour, b[i].colour, t, w[0], 0) | Channel(a[i].colour, b[i].colour, t, w[1], 8) |
                             Channel(a[i].colour, b[i].colour, t, w[2], 16) | Channel(a[i].colour, b[i].colour, t, w[3], 24);
            }
            // All effects share one scratch array; Take copies it before the next effect
            // overwrites it.
            sink.Take(scratch.data(), kVertices, indices->data(), static_cast<int>(indices->size()));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 200, 0);
    kEffects = options.count;
    // With N=200 this gives 120 frames, with N=1000 it gives 24, and with N=5000 it gives 4,
    // raised to 10.
    const int kFrames = options.frames ? options.frames : std::clamp(24000 / kEffects, 10, 120);
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    files->Add("effects/bench.efc", EffectFileBytes());
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    // Installed before any Effect is built, so the effects load their file from the memory file
    // system; it is cleared at the end of main.
    SetFramework(&framework);

    SinkScene scene;
    std::vector<std::shared_ptr<client::Effect>> effects;
    for (int e = 0; e < kEffects; ++e) {
        auto effect = std::make_shared<client::Effect>("Effect#", math::Vector3(), math::Quaternion(),
                                                       math::Vector3(1, 1, 1), math::Color(kWorldColour),
                                                       "effects/bench.efc");
        effect->destroy_when_finished = false;
        // Staggered phases, repeated for the plain counters below, so both paths blend the same
        // frames.
        effect->frame = 0.37f * e;
        effects.push_back(effect);
    }
    // Every effect loads the same file. plain.frames points into this mesh, which stays alive
    // because the effects vector lasts until main returns.
    const client::io::EffectFile::Mesh& mesh = effects[0]->GetFile()->meshes.at(0);
    if (mesh.FrameVertices() != kVertices) {
        std::printf("the effect file has %d vertices a frame, not %d\n", mesh.FrameVertices(), kVertices);
        return 1;
    }
    std::vector<std::uint16_t> indices;
    // Flattens the faces into the index list that the plain loop hands over, three indices a face.
    for (const auto& face : mesh.triangles)
        indices.insert(indices.end(), face.index, face.index + 3);
    PlainLoop plain;
    plain.frames = &mesh.vertices;
    plain.indices = &indices;
    for (int e = 0; e < kEffects; ++e)
        plain.counters.push_back(0.37f * e);

    // Ignores the frame number; the sink is cleared so each frame's draws start at offset 0.
    auto engine_frame = [&](int) {
        scene.sink.Clear();
        for (auto& effect : effects) {
            effect->Update(kDt);
            effect->Render(&scene);
        }
    };
    // A few frames each first: both paths must draw the same vertices.
    for (int i = 0; i < 7; ++i) {
        engine_frame(i);
        plain.Frame(kDt);
    }
    // Relative tolerance: 1e-3 of the checksum's size, plus 1e-3, so a sum near zero still has
    // some slack.
    const float a = scene.sink.Checksum(), b = plain.sink.Checksum();
    if (std::fabs(a - b) > 1e-3f * (1 + std::fabs(a))) {
        std::printf("the two paths disagree: %g against %g\n", a, b);
        return 1;
    }

    // The rounds alternate between the two lambdas; m.engine is the first one's median and
    // m.baseline the second's.
    const bench::Medians m =
        bench::Interleave(options.rounds, [&] { return bench::MicrosecondsPerFrame(kFrames, engine_frame); },
                          [&] { return bench::MicrosecondsPerFrame(kFrames, [&](int) { plain.Frame(kDt); }); });
    const double engine_us = m.engine, plain_us = m.baseline;
    // Vertices a frame. For example, 80 000 vertices in 4000 µs is 20 000 vertices per ms.
    const double vertices = static_cast<double>(kEffects) * kVertices;
    std::printf("effects: %d effects of %d vertices a frame (update and draw into a copying scene), medians of "
                "%d rounds in turn of %d frames\n",
                kEffects, kVertices, options.rounds, kFrames);
    std::printf("  effects          %8.0f us per frame  %8.0f vertices per ms\n", engine_us, vertices / (engine_us / 1000));
    std::printf("  plain lerp loop  %8.0f us per frame  %8.0f vertices per ms\n", plain_us, vertices / (plain_us / 1000));
    // A ratio above 1 means the effects take longer than the plain loop.
    std::printf("  ratio (effects time / plain time): %.2f\n", engine_us / plain_us);
    std::printf("  (checksums %g, %g)\n", scene.sink.Checksum(), plain.sink.Checksum());
    bench::PrintFigure(std::to_string(kEffects) + " effects of 400 vertices vs plain lerp loop", "µs", engine_us,
                       plain_us);
    SetFramework(nullptr);
    return 0;
}

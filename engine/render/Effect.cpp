/*
 * Plays an effect file as an entity. The constructor wires Update and Render into the entity's
 * hooks. Update advances the float frame counter by the file's rate and marks the entity disposed
 * at the last frame. Render turns the counter into two frames through FramesAt and blends them,
 * mesh by mesh, into the scratch array handed to the scene. SetFile must run whenever the file
 * changes, since Render indexes scratch up to the largest mesh frame.
 */
#include "render/Effect.h"
#include <algorithm>
#include <cmath>
#include "IFileSystem.h"
#include "foundation/framework.h"
#include "render/Surface.h"

namespace client {

// The triangles go to the scene as one index array.
static_assert(sizeof(io::face_t) == 3 * sizeof(std::uint16_t), "face records are three packed indices");

namespace {

// math::Color::Lerp of the two colours times the world colour, channel by channel, with the
// same arithmetic inline: the drawing does this for every vertex of every frame.
inline uint32 BlendColour(uint32 a, uint32 b, float t, uint32 world) {
    // Each byte is lerped, clamped, multiplied by the world channel and put back in place. For
    // example, a lerped 200 under a world channel of 128 gives 200 * 128 / 255 = 100. The product
    // is at most 255 * 255, so the channel never spills into the next byte.
    uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float x = ((1 - t) * ((a >> shift) & 0xFF) + t * ((b >> shift) & 0xFF)) * math::Color::kByteToFloat;
        x = x < 0 ? 0 : (x > 1 ? 1 : x);
        const uint32 lerped = static_cast<uint32>(x * 255);
        out |= (lerped * ((world >> shift) & 0xFF) / 255) << shift;
    }
    return out;
}

bool FileExists(const std::string& name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    return files && files->CheckFile(name);
}

}  // namespace

Effect::Effect(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
               const math::Vector3& scale, math::Color colour, const std::string& source)
    : Entity(id, position, rotation, scale, colour) {
    update_hook = [this](float dt) { Update(dt); };
    render_hook = [this](IClientScene* scene) { Render(scene); };
    if (FileExists(source))
        SetFile(io::LoadEffectFile(source));
    frame = 0;
    // A single-frame or missing file stays paused, so its frame never moves and it never disposes
    // itself.
    paused = !(file && file->frames > 1);
    destroy_when_finished = true;
}

Effect::~Effect() = default;

std::string Effect::GetSource() const { return file ? file->GetName() : std::string(); }

void Effect::SetSource(const std::string& name) { SetFile(io::LoadEffectFile(name)); }

void Effect::SetFile(std::shared_ptr<io::EffectFile> f) {
    file = std::move(f);
    // scratch only grows: a later, smaller file keeps the larger array.
    std::size_t largest = 0;
    if (file)
        for (const io::EffectFile::Mesh& mesh : file->meshes)
            largest = std::max(largest, static_cast<std::size_t>(mesh.FrameVertices()));
    if (scratch.size() < largest)
        scratch.resize(largest);
}

void Effect::Update(float dt) {
    if (paused || !file)
        return;
    frame += static_cast<float>(file->rate) * dt;
    // With 10 frames and a rate of 30, the effect is disposed once frame reaches 9, after 0.3
    // seconds. Without destroy_when_finished the counter runs on and FramesAt wraps it.
    if (frame >= static_cast<float>(file->frames - 1) && destroy_when_finished)
        SetFlag(Flags::Disposed, true);
}

Effect::Blend Effect::FramesAt(float frame, int frames) {
    // Reduced in floating point before anything becomes an integer: a script may set any
    // float, and a huge one doesn't fit an int.
    if (!std::isfinite(frame) || frames <= 0)
        return {0, frames > 1 ? 1 : 0, 0.0f};
    const double n = std::trunc(static_cast<double>(frame));
    const float t = static_cast<float>(static_cast<double>(frame) - n);
    // For example, frame 12.25 with 10 frames gives n 12, t 0.25 and k0 2, so frames 2 and 3 are
    // blended; frame 9.5 blends 9 with 0. A negative remainder is moved up by frames, and the
    // final % keeps first within 0..frames-1.
    double k0 = std::fmod(n, static_cast<double>(frames));
    if (k0 < 0)
        k0 += frames;
    const int first = static_cast<int>(k0) % frames;
    return {first, (first + 1) % frames, t};
}

void Effect::Render(IClientScene* scene) {
    if (!scene || !file || HasFlag(Flags::Disposed))
        return;
    const math::Color world_colour = GetWorldColor();
    const math::Matrix& world = GetWorldMatrix();
    for (const io::EffectFile::Mesh& mesh : file->meshes) {
        const int v = mesh.FrameVertices();
        const Blend blend = FramesAt(frame, mesh.frames);
        // Frame k of a mesh starts at vertex k * v; the product is taken in size_t.
        const vertex_t* from = mesh.vertices.data() + static_cast<std::size_t>(blend.k0) * v;
        const vertex_t* to = mesh.vertices.data() + static_cast<std::size_t>(blend.k1) * v;
        for (int i = 0; i < v; ++i) {
            vertex_t& out = scratch[i];
            // Reset first so the normal, uv1 and bone fields stay at their defaults; only
            // position, uv0 and colour are blended.
            out = vertex_t();
            math::Vector3 position;
            math::Vector3::Lerp(position, blend.t, FromFloat3(from[i].position), FromFloat3(to[i].position));
            out.position = ToFloat3(position);
            math::Vector2 uv;
            math::Vector2::Lerp(uv, blend.t, math::Vector2(from[i].uv0.x, from[i].uv0.y),
                                math::Vector2(to[i].uv0.x, to[i].uv0.y));
            out.uv0 = {uv.x, uv.y};
            out.colour = BlendColour(from[i].colour, to[i].colour, blend.t, world_colour.internal);
        }
        Surface surface;
        surface.vertices = v > 0 ? scratch.data() : nullptr;
        surface.vertex_count = v;
        // The face records are passed as a flat index array, three indices per face, which the
        // static_assert at the top allows.
        surface.indices = mesh.triangles.empty() ? nullptr
                                                 : reinterpret_cast<const std::uint16_t*>(mesh.triangles.data());
        surface.index_count = 3 * static_cast<int>(mesh.triangles.size());
        surface.material = mesh.material;
        surface.world = &world;
        scene->Draw(&surface, nullptr);
    }
}

}  // namespace client

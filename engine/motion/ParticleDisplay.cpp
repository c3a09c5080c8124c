#include "motion/ParticleDisplay.h"
#include <cmath>
#include "foundation/math/Scalar.h"
#include "render/Surface.h"

namespace client::pflow {

// --- sprite --------------------------------------------------------------------------------------

Sprite::Sprite() : Sprite("EmitterSprite#") {}

Sprite::Sprite(const std::string& id) : IDisplay(id) {}

void Sprite::BeginBatch(int count, IClientScene* target) {
    if (count < 1)
        return;
    // Without a camera there is nothing to face: the frame draws no particles.
    std::shared_ptr<ICamera> camera = SceneCamera();
    if (!camera)
        return;
    const math::Vector3 direction = camera->GetDirection();
    const math::Vector3 up = camera->GetYaw();
    math::Vector3::Cross(axis_u, direction, up);
    axis_u.normalize();
    math::Vector3::Cross(axis_v, direction, axis_u);
    axis_v.normalize();
    const math::Matrix inverse = InverseRotationOf(GetWorldMatrix());
    axis_u *= inverse;
    axis_v *= inverse;
    batch.Begin(VerticesFor(static_cast<std::size_t>(count)), 6 * static_cast<std::size_t>(count), VerticesFor(1),
                target);
}

void Sprite::AddParticle(const Particle& particle, std::size_t, math::Color colour,
                         const ColorKeys& keys) {
    if (!particle.IsAlive() || !batch.IsOpen())
        return;
    const float r = particle.angle * math::kDegreesToRadians;
    const float s = std::sin(r), c = std::cos(r);
    const math::Vector3 v = (axis_v * c - axis_u * s) * particle.size;
    const math::Vector3 u = (axis_u * c + axis_v * s) * particle.size;
    batch.AddQuad(particle.position, u, v, colour * SampleColorKeys(keys, particle.LifeFraction()));
}

void Sprite::Submit(IClientScene* target) {
    if (!batch.IsOpen())
        return;
    batch.Submit(target, material, &GetWorldMatrix(), Flags::NoSort, GetId(), "particles");
    batch.End();
}

// --- trail ---------------------------------------------------------------------------------------

void Trail::History::PushFront(const math::Vector3& position) {
    const int kept = count < kMaxPoints ? count : kMaxPoints - 1;
    for (int i = kept; i > 0; --i)
        points[i] = points[i - 1];
    points[0] = {0.0f, position};
    count = kept + 1;
}

Trail::Trail() : Sprite("EmitterTrail#") {}

void Trail::BeginBatch(int count, IClientScene* target) {
    if (count < 1)
        return;
    // Nine points of four vertices and eight segments of twelve indices per particle.
    batch.Begin(VerticesFor(static_cast<std::size_t>(count)), 96 * static_cast<std::size_t>(count), VerticesFor(1),
                target);
}

void Trail::UpdateParticle(const Particle& particle, std::size_t index, float dt) {
    if (histories.size() <= index)
        histories.resize(index + 1);
    History& h = histories[index];
    if (h.count <= 1) {
        h.PushFront(particle.position);
        h.PushFront(particle.position);
        return;
    }
    Point& front = h.points[0];
    front.t += dt / (length * particle.size * 0.1f);
    front.position = particle.position;
    if (front.t > 0.14285715f)
        h.PushFront(particle.position);  // the oldest point falls off past nine
}

void Trail::AddParticle(const Particle& particle, std::size_t index, math::Color colour,
                        const ColorKeys&) {
    if (!particle.IsAlive() || !batch.IsOpen() || index >= histories.size())
        return;
    const History& h = histories[index];
    if (h.count < 1)
        return;
    const int b = batch.OpenGroup(4 * h.count, 12 * (h.count - 1));
    if (b < 0)
        return;
    // The two triangles of each stretch of a ribbon wind opposite ways. A ribbon is seen from
    // either side and no winding shows it whole from both: under a material that culls, each
    // stretch shows one of its triangles from either side, where alike they would show the whole
    // ribbon from one side and nothing from the other. A trail wants a material that shows both.
    for (int k = 0; k + 1 < h.count; ++k) {
        const int c = b + 4 * k;
        for (int offset : {0, 1, 4, 1, 4, 5, 2, 3, 6, 3, 6, 7})
            batch.AddIndex(c + offset);
    }
    const float2_t uv1{particle.LifeFraction() * 0.5f, particle.random};
    const math::Vector3 up(0, 0, 1);
    float f = length;
    math::Vector3 previous(0, 0, 0);
    for (int i = 0; i < h.count; ++i) {
        const float t = h.points[i].t;
        math::Vector3 x = h.points[i].position;
        const math::Vector3 d = f < 1 ? previous - x : particle.velocity;
        math::Vector3 a, b2;
        math::Vector3::Cross(a, d, up);
        a.normalize();
        a *= particle.size;
        math::Vector3::Cross(b2, d, a);
        b2.normalize();
        b2 *= particle.size;
        if (f < 0.001f)
            math::Vector3::Lerp(x, -f, x, previous);  // pulled back by the overshoot
        previous = x;
        if (f < 0.001f) {
            f = 0;
        } else {
            f -= t;
            if (f < 0)
                f /= t;
        }
        const float u = 1 - f * 0.5f;
        const math::Vector3 corners[4] = {x + a, x - a, x + b2, x - b2};
        const float vs[4] = {1, 0, 1, 0};
        for (int k = 0; k < 4; ++k) {
            vertex_t& vertex = batch.AddVertex();
            vertex.position = ToFloat3(corners[k]);
            vertex.colour = colour.internal;
            vertex.uv0 = {u, vs[k]};
            vertex.uv1 = uv1;
        }
    }
}

}  // namespace client::pflow

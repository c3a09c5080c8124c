/*
 * Implements the plane obstacle, which reflects and slows particles that reach its blocked side
 * and places them back across the crossing point. It also draws a light spot on the plane beneath
 * each living particle. The spot's tangents are re-aimed at the scene camera on every update hook,
 * so they must be updated before the spots are drawn.
 */
#include "motion/Obstacle.h"
#include "foundation/math/Scalar.h"

namespace client::pflow {

Plane::Plane() : IObstacle("EmitterPlane#") {
    // The time step is ignored: the tangents depend only on the camera and the entity.
    update_hook = [this](float) { UpdateTangents(); };
}

void Plane::UpdateTangents() {
    std::shared_ptr<ICamera> camera = SceneCamera();
    if (!camera)
        return;
    const math::Vector3 direction = camera->GetDirection();
    math::Vector3::Cross(tangent1, normal, direction);
    tangent1.normalize();
    math::Vector3::Cross(tangent2, normal, tangent1);
    tangent2.normalize();
    // Converts the world-space tangents into the entity's local space, where the spot quads are
    // laid.
    const math::Matrix inverse = InverseRotationOf(GetWorldMatrix());
    tangent1 *= inverse;
    tangent2 *= inverse;
}

void Plane::Collide(Particle& particle) {
    const math::Vector3& n = normal;
    const math::Vector3& at = GetPosition();
    const float d0 = math::Vector3::Dot(n, at - particle.position);
    if (d0 > 0)
        return;  // on the free side
    particle.spin *= 0.5f;
    // Reflects the velocity across the plane, then halves it.
    particle.velocity = (particle.velocity - n * (2 * math::Vector3::Dot(n, particle.velocity))) * 0.5f;
    const float d1 = math::Vector3::Dot(n, at - particle.previous);
    const math::Vector3& p = particle.position;
    // If both positions lie on the same side, the particle is projected onto the plane. Otherwise
    // the crossing is interpolated along its last move.
    const math::Vector3 crossing = math::Sign(d1) == math::Sign(d0)
                                       ? p + n * d0
                                       : p + (p - particle.previous) * (d0 / (d1 - d0));
    math::Vector3 direction = particle.velocity;
    direction.normalize();
    // What the particle travelled past the plane continues from the crossing, bounced.
    particle.MoveTo(crossing + direction * math::Vector3::Length(crossing - p));
}

void Plane::DrawParticle(const Particle& particle, QuadBatch& batch, math::Color colour,
                         const ColorKeys& keys) {
    if (!render_light || !particle.IsAlive())
        return;
    const float distance = math::Vector3::Dot(normal, GetPosition() - particle.position);
    const float d = distance * 0.01f;
    // Clamps the distance, in hundredths, to 0..1. Example: a distance of 50 gives t = 0.5, a quad
    // half-size of 5.25 times the particle size and an alpha of 0.075.
    const float t = d < 0 ? 0 : (d > 1 ? 1 : d);
    const float s = (t + 0.25f) * particle.size * 7;
    const math::Color light = math::Color(1, 1, 1, (1 - t) * 0.15f) * colour;
    // The quad is centred on the particle's projection onto the plane.
    batch.AddQuad(particle.position + normal * distance, tangent1 * s, tangent2 * s,
                  light * SampleColorKeys(keys, particle.LifeFraction()));
}

}  // namespace client::pflow

/*
 * Computes each force's velocity change per particle for the emitter's update, while each force's
 * own update hook advances its clock.
 */
#include "motion/Force.h"
#include <cmath>
#include "foundation/math/Random.h"

namespace client::pflow {

IForce::IForce(const std::string& id) : EmitterParameter(id) {
    update_hook = [this](float dt) { clock += dt; };
}

Wind::Wind() : IForce("EmitterWind#") {}

math::Vector3 Wind::Apply(float dt, Particle&) {
    return IsActive() ? force * dt : math::Vector3(0, 0, 0);
}

Gravity::Gravity() : IForce("EmitterGravity#") {}

math::Vector3 Gravity::Apply(float dt, Particle& particle) {
    if (!IsActive())
        return math::Vector3(0, 0, 0);
    math::Vector3 toward = GetPosition() - particle.position;
    // The pull has the same strength at every distance; only its direction depends on the
    // particle.
    return toward.normalize() * force * dt;
}

Motor::Motor() : IForce("EmitterMotor#") {}

math::Vector3 Motor::Apply(float dt, Particle& particle) {
    const math::Vector3 offset = GetPosition() - particle.position;
    float falloff = 1;
    if (radius > 0) {
        // With radius 100, a particle 75 away gives b = 0.25 and falloff 0.5; at or past the
        // radius, b drops to zero or below and the motor gives nothing.
        const float b = 1 - math::Vector3::Length(offset) / radius;
        if (b < 0 || b > 1)
            return math::Vector3(0, 0, 0);
        falloff = std::sqrt(b);
    }
    if (!IsActive())
        return math::Vector3(0, 0, 0);
    math::Vector3 swirl;
    // The cross product with the vertical axis is horizontal and perpendicular to the offset.
    math::Vector3::Cross(swirl, math::Vector3(0, 0, 1), offset);
    return swirl.normalize() * force * dt * falloff;
}

Explosion::Explosion() : IForce("EmitterExplosion#") {
    update_hook = [this](float dt) {
        // The emitter's update runs before this one: in the frame after activation, fired_before
        // is still false and the impulse lands once; from the next frame on it is true.
        fired_before = fired;
        clock += dt;
        fired = fired || IsActive();
    };
}

void Explosion::Reset() {
    IForce::Reset();
    fired = false;
    fired_before = false;
}

math::Vector3 Explosion::Apply(float, Particle& particle) {
    if (fired_before)
        return math::Vector3(0, 0, 0);
    // The spin is drawn before the activity check, so each particle takes two rand draws per
    // update until the impulse; sqrt skews magnitudes toward force.
    const float k = std::sqrt(math::RandomUnit()) * force;
    particle.spin = (math::rand() & 1) ? -k : k;
    if (!IsActive())
        return math::Vector3(0, 0, 0);
    math::Vector3 away = particle.position - GetPosition();
    return away.normalize() * k;
}

}  // namespace client::pflow

// Forces: entities under an emitter that accelerate its particles while their own clock is
// inside their window. The clock advances in the force's update, which runs after the
// emitter's: the first emitter update sees clock 0, so a window opening at 0 acts from the
// second frame on. Positions are the force entity's local position, in the emitter's space.
#pragma once
#include "motion/Emitter.h"

namespace client::pflow {

class IForce : public EmitterParameter {
public:
    explicit IForce(const std::string& id);

    virtual void Reset() { clock = 0; }
    // The acceleration for one particle this update; inactive forces give zero.
    virtual math::Vector3 Apply(float dt, Particle& particle) = 0;

    bool IsActive() const { return start < clock && (length < 0 || clock < start + length); }

    // Scripts see (from, to): start = -from, length = to - from, read back as written.
    math::Vector2 GetDuration() const { return math::Vector2(-start, length - start); }
    void SetDuration(const math::Vector2& d) {
        start = -d.x;
        length = d.y - d.x;
    }

    float start = 0;
    float length = -1;  // negative: unlimited
    float clock = 0;    // seconds since creation or the last reset
};

class Wind : public IForce {
public:
    Wind();
    math::Vector3 Apply(float dt, Particle& particle) override;
    math::Vector3 force;
};

// Pulls toward the gravity entity.
class Gravity : public IForce {
public:
    Gravity();
    math::Vector3 Apply(float dt, Particle& particle) override;
    float force = 100;
};

// Swirls round the motor's vertical axis, fading to nothing at the radius when it has one.
class Motor : public IForce {
public:
    Motor();
    math::Vector3 Apply(float dt, Particle& particle) override;
    float force = 100;
    float radius = -1;  // negative: unlimited
};

// One impulse away from the explosion, in the first emitter update after it became active;
// until then it draws a new random spin for every particle it is applied to.
class Explosion : public IForce {
public:
    Explosion();
    void Reset() override;
    math::Vector3 Apply(float dt, Particle& particle) override;

    // Scripts see the start negated, as "time".
    float GetTime() const { return -start; }
    void SetTime(float time) { start = -time; }

    float force = 1000;
    bool fired = false;
    bool fired_before = false;
};

}  // namespace client::pflow

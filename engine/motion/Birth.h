// Births: entities that create an emitter's particles at the moment they get it as their
// parent, drawing from the engine's rand in a fixed order so that a seed gives the same
// particles everywhere. Per particle: its random value, the shape's draws, the delay, the
// lifespan, the size.
#pragma once
#include "motion/Emitter.h"

namespace client::pflow {

class Birth : public EmitterParameter {
public:
    // The most particles one spawn makes: a count beyond it would take seconds and gigabytes
    // for an effect no frame could draw. A birth asked for more makes this many and says so
    // once.
    static constexpr std::size_t kMaxSpawn = 1000000;

    explicit Birth(const std::string& id);

    // Spawns when the new parent is an emitter, then takes the parent as usual.
    void SetParent(Entity* parent) override;
    virtual math::Vector3 GetSpawnPosition() = 0;

    // These four store and then take the current parent again, so an attached birth spawns
    // another set of particles.
    void SetCount(int value);
    void SetSize(const math::Vector2& value);
    void SetLifespan(const math::Vector2& value);
    void SetDuration(const math::Vector2& value);

    math::Vector2 duration;  // (min, max) of the delay before each particle's birth
    math::Vector2 lifespan;  // (base, spread)
    math::Vector2 size;      // (base, spread)
    int count = 0;

private:
    // `property` names what asked for the particles: an emitter without room for them fails
    // with a MemoryError that names it.
    void Spawn(Emitter& emitter, const char* property);
    // Takes the current parent again after `property` changed: spawns as attaching does.
    void Respawn(const char* property);

    bool cap_logged = false;
};

class Box : public Birth {
public:
    Box();
    math::Vector3 GetSpawnPosition() override;
    math::Vector3 extents{100, 100, 100};
};

class Sphere : public Birth {
public:
    Sphere();
    math::Vector3 GetSpawnPosition() override;
    math::Vector2 radius{0, 100};  // (min, max)
};

class Cylinder : public Birth {
public:
    Cylinder();
    math::Vector3 GetSpawnPosition() override;
    math::Vector2 radius{0, 100};  // (min, max)
    float height = 100;            // the half-extent on each side
};

}  // namespace client::pflow

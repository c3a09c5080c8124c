// The particle record and the colour keys that tint particles over their life. Particles are
// plain values kept by the thousand in one vector per emitter: no virtual table, no heap.
#pragma once
#include <utility>
#include <vector>
#include "foundation/math/Color.h"
#include "foundation/math/Vector.h"

namespace client::pflow {

struct Particle {
    math::Vector3 previous;   // where the last move started
    math::Vector3 velocity;   // units per second
    math::Vector3 position;   // in the emitter's space
    float lifespan = 1;       // seconds
    float age = 0;            // seconds; negative while the particle waits to be born
    float size = 5;
    float random = 0;         // drawn once at birth; the displays hand it to the shaders
    float angle = 0;          // degrees
    float spin = 0;           // degrees per second

    void MoveTo(const math::Vector3& to) {
        previous = position;
        position = to;
    }
    // Both ends strict: at age 0 a particle is not born yet, at its lifespan it is gone.
    bool IsAlive() const { return 0 < age && age < lifespan; }
    bool IsFinished() const { return lifespan <= age; }
    // A zero lifespan divides by the smallest normal float instead of by zero.
    float LifeFraction() const {
        constexpr float kSmallestNormal = 1.1754944e-38f;
        return age / (lifespan > kSmallestNormal ? lifespan : kSmallestNormal);
    }
};

// (time on the life fraction, colour), ascending by time and then by the packed colour.
using ColorKey = std::pair<float, math::Color>;
using ColorKeys = std::vector<ColorKey>;

// The colour of the keys at x: interpolated between the two keys around it, the nearest
// key's colour outside them, opaque white without keys.
math::Color SampleColorKeys(const ColorKeys& keys, float x);

}  // namespace client::pflow

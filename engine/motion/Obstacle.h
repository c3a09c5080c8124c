// Obstacles: entities under an emitter that bounce its particles and lay a faint light spot
// under each alive particle, drawn with the display's material.
#pragma once
#include "motion/Emitter.h"

namespace client::pflow {

class IObstacle : public EmitterParameter {
public:
    using EmitterParameter::EmitterParameter;

    // Writes the particle's light spot (one quad) into the batch.
    virtual void DrawParticle(const Particle& particle, QuadBatch& batch, math::Color colour,
                              const ColorKeys& keys) = 0;
    virtual void Collide(Particle& particle) = 0;

    bool render_light = true;
};

// An infinite plane through the entity's local position. Its normal is in the emitter's
// space (the entity's rotation does not turn it) and points into the blocked side.
class Plane : public IObstacle {
public:
    Plane();
    void DrawParticle(const Particle& particle, QuadBatch& batch, math::Color colour,
                      const ColorKeys& keys) override;
    void Collide(Particle& particle) override;
    // Faces the light spots to the camera; without a scene camera the tangents stay.
    void UpdateTangents();

    math::Vector3 normal{0, 0, -1};
    math::Vector3 tangent1, tangent2;
};

}  // namespace client::pflow

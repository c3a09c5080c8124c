// A colour curve tints an emitter's particles by their life fraction. Its keys come from
// ColorCurveValue entities, which are read when attached and not kept: changing a value later
// does not change the curve, and keys cannot be removed.
#pragma once
#include "core/Entity.h"
#include "motion/Particle.h"

namespace client::pflow {

class ColorCurve : public Entity {
public:
    ColorCurve();
    void AddChild(std::shared_ptr<Entity> child) override;
    void AddKey(float time, math::Color colour);
    math::Color Sample(float x) const { return SampleColorKeys(keys, x); }

    ColorKeys keys;
};

class ColorCurveValue : public Entity {
public:
    ColorCurveValue();
    float time = 0;
    math::Color colour;  // opaque white
};

}  // namespace client::pflow

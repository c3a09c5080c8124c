// The light record: the scene owns one, surfaces point to it and the renderer turns it into
// a device light. Type values are the device's own light types, passed on unchanged.
#pragma once
#include "foundation/math/Color.h"
#include "foundation/math/Vector.h"

namespace math {

struct Light {
    enum LightType : int { Point = 1, Spot = 2, Directional = 3 };
    struct range_t {
        float cutoff = 0, falloff = 0;
    };
    struct attenuation_t {
        float constant = 0, linear = 0, quadratic = 0;
    };
    struct angle_t {
        float inner = 0, outer = 0;
    };

    // Zero until assigned: not a device light type, but a default light is disabled anyway.
    LightType type = LightType(0);
    Color diffuse, specular, ambient;  // opaque white
    Vector3 position;
    Vector3 direction;
    // When longer than 0.01, planar shadows fall along this direction instead of the light's.
    Vector3 fake_shadow_direction;
    range_t range;
    attenuation_t attenuation;
    angle_t angle;
    bool enabled = false;
};

}  // namespace math

// The light record as the renderer reads it. The engine's math::Light has exactly these fields
// in this order (it asserts so); the surface hands the renderer a pointer to one.
#pragma once
#include "types.h"
#include "vertex.h"

struct light_t {
    int type;  // 1 point, 2 spot, 3 directional (Direct3D 9's light types)
    uint32 diffuse;
    uint32 specular;
    uint32 ambient;
    float3_t position;
    float3_t direction;
    float3_t fake_shadow_direction;  // the renderer never reads it
    struct {
        float cutoff, falloff;
    } range;
    struct {
        float constant, linear, quadratic;
    } attenuation;
    struct {
        float inner, outer;
    } angle;
    bool enabled;
};

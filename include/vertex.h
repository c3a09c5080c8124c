// The 64-byte vertex every vertex array and vertex buffer of the system is made of, and the
// named shader constants a surface hands to the renderer. Both deliverables copy these records
// bytewise, so the layouts are fixed here.
#pragma once
#include <cstdint>
#include "types.h"

// Plain float records with the layout of the engine's math vectors (the launcher does not see
// the math library; the engine converts at the edge).
struct float2_t {
    float x, y;
};

struct float3_t {
    float x, y, z;
};

struct float4_t {
    float x, y, z, w;
};

struct vertex_t {
    float3_t position;     // 0
    float4_t weights;      // 12: four blend weights
    std::uint8_t bones[4]; // 28: bone index k in byte k, read as a packed colour
    float3_t normal;       // 32
    uint32 colour;         // 44: 0xAARRGGBB
    float2_t uv0;          // 48
    float2_t uv1;          // 56

    vertex_t()
        : position{0, 0, 0}, weights{0, 0, 0, 0}, bones{0xFF, 0xFF, 0xFF, 0xFF},
          normal{0, 0, 0}, colour(0xFFFFFFFF), uv0{0, 0}, uv1{0, 0} {}
};

static_assert(sizeof(vertex_t) == 64, "vertex_t is the 64-byte stride of every vertex buffer");

// One named shader constant; the data is not owned.
struct shader_constant_t {
    enum Kind { IntArray = 0, BoolArray = 1, FloatArray = 2, VectorArray = 3, MatrixArray = 4 };

    int kind;
    char name[32];  // zero-terminated
    const void* values;
    int count;      // elements of the kind: 4, 1, 4, 16 and 64 bytes each
};

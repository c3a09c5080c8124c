// Direct3D 9's fixed-function pipeline as generated GLSL. A program is made from the few
// states that change its code (lighting and the light's type; the operations and arguments of
// the active texture stages; whether the alpha test is on) and cached by that key, so drawing never compiles once a state
// has been seen. Everything else (matrices, colours, the alpha test's function and reference)
// is uniforms.
//
// Direct3D's defaults that the renderer relies on are built in: with lighting on, the diffuse
// colour comes from the vertex colour and the ambient from the material; no specular; no
// vertex blending; stage s reads texture coordinate set s.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/HlslCompiler.h"

namespace dx9 {

constexpr int kFixedStages = 4;

struct FixedVertexKey {
    // 0 lighting off; 1 on without an enabled light 0; else 1 + the light's type.
    std::uint8_t lighting = 0;
    bool operator==(const FixedVertexKey& o) const { return lighting == o.lighting; }
};

struct FixedStageKey {
    std::uint8_t colour_op = 1, colour_arg1 = 2, colour_arg2 = 1;
    std::uint8_t alpha_op = 1, alpha_arg1 = 2, alpha_arg2 = 1;
    std::uint8_t texcoord = 0;
    bool texture = false;  // a texture is bound to the stage
    bool operator==(const FixedStageKey& o) const;
};

struct FixedFragmentKey {
    int stages = 0;  // stages before the first disabled colour operation
    bool alpha_test = false;  // the test's function and reference are uniforms
    FixedStageKey stage[kFixedStages];
    // The varyings the vertex program writes (a compiled vertex shader's outputs); empty for
    // the fixed-function vertex program.
    std::vector<ShaderVarying> inputs;
    bool operator==(const FixedFragmentKey& o) const;
};

std::string FixedVertexProgram(const FixedVertexKey& key);
std::string FixedFragmentProgram(const FixedFragmentKey& key);
// The varyings the fixed-function vertex program writes.
const std::vector<ShaderVarying>& FixedVertexOutputs();

}  // namespace dx9

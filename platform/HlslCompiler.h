// Direct3D 9 style HLSL to GLSL 3.30: glslang's HLSL front end (in its Direct3D 9 compatible
// mode) makes SPIR-V, SPIRV-Cross turns that into GLSL. The result keeps what a constant table
// and the draw path need: the register file of the constants with each constant's place in
// it, the samplers' units, and the varyings by semantic.
#pragma once
#include <string>
#include <vector>

namespace dx9 {

struct ShaderMacro {
    std::string name;
    std::string definition;
};

// One constant of the register file, as a constant table finds it by name.
struct ShaderConstantInfo {
    enum Type { Float, Int, Bool };

    std::string name;
    Type type = Float;
    int offset = 0;        // bytes into the register file
    int elements = 1;      // array length; 1 for a single value
    int element_stride = 0;
    int rows = 1;          // as HLSL sees the value: floatRxC; a vector is 1 x n
    int columns = 1;
    int row_stride = 0;    // bytes between HLSL rows
    int column_stride = 4; // bytes between HLSL columns
};

struct ShaderSamplerInfo {
    std::string name;
    int unit = 0;          // the sampler register s<n>
};

// A varying by semantic ("COLOR0", "TEXCOORD1"), with its GLSL type.
struct ShaderVarying {
    std::string semantic;
    std::string type;
};

struct CompiledShader {
    bool vertex = true;
    std::string glsl;                  // main() is named lm_entry(); see ShaderProgram
    std::string register_name;         // the uniform vec4 array of the register file
    int register_count = 0;            // its length in vec4 registers
    std::vector<ShaderConstantInfo> constants;
    std::vector<ShaderSamplerInfo> samplers;
    std::vector<std::string> inputs;   // vertex inputs by semantic ("POSITION", ...)
    std::vector<ShaderVarying> varyings;  // vertex outputs or fragment inputs
    std::string fragment_output;       // the colour output's name in a fragment program
};

// Compiles source with the macros, the entry point and a Direct3D 9 profile ("vs_1_1",
// "ps_2_0": the first letter picks the stage). messages receives the compilers' text, also
// when the compilation succeeds with warnings. False when no program came out.
bool CompileHlsl(const char* source, size_t size, const std::vector<ShaderMacro>& macros,
                 const char* entry, const char* profile, CompiledShader& out,
                 std::string& messages);

// The attribute location of a vertex input semantic in the 64-byte vertex, -1 for none.
int VertexAttributeLocation(const std::string& semantic);

}  // namespace dx9

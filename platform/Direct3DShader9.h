// Vertex and pixel shaders: a compiled stage (GLSL made from HLSL, see HlslCompiler) as an
// OpenGL shader object, wrapped with the two fixed stages of Direct3D 9 that OpenGL lacks:
// the half-pixel shift of the clip position in every vertex program (Direct3D 9 samples pixel
// centres at integer coordinates) and the alpha test after every fragment program.
#pragma once
#include <memory>
#include <string>
#include "platform/Direct3DUnknown.h"
#include "platform/HlslCompiler.h"

class Direct3DShader9 : public Direct3DUnknown {
public:
    unsigned GetName() const { return name; }
    // A pixel shader's program with the alpha test after it (built on first use): programs
    // without the test have no discard, which lets the rasteriser test depth early.
    unsigned GetAlphaTestedName();
    const dx9::CompiledShader& GetCode() const { return code; }
    // A number no other shader object of the process has, for program caches.
    unsigned GetId() const { return id; }

protected:
    explicit Direct3DShader9(const dx9::CompiledShader& code);
    ~Direct3DShader9() override;
    bool Build(std::string& log);

    dx9::CompiledShader code;
    unsigned name = 0;
    unsigned tested_name = 0;
    bool tested_failed = false;
    unsigned id;
};

class Direct3DVertexShader9 : public Direct3DShader9 {
public:
    // code: what D3DXCompileShader produced for a vertex profile.
    static HRESULT Create(const dx9::CompiledShader* code, Direct3DVertexShader9** shader);

private:
    using Direct3DShader9::Direct3DShader9;
};

class Direct3DPixelShader9 : public Direct3DShader9 {
public:
    static HRESULT Create(const dx9::CompiledShader* code, Direct3DPixelShader9** shader);

private:
    using Direct3DShader9::Direct3DShader9;
};

namespace dx9 {

// The fixed stages around a program's lm_entry(), shared with generated fixed-function code.
std::string VertexProgramMain();
std::string FragmentProgramMain(const std::string& colour_output, bool alpha_test);
// Compiles one stage; 0 on failure with the compiler's log.
unsigned CompileStage(unsigned type, const std::string& source, std::string& log);
unsigned NextShaderId();

}  // namespace dx9

/*
 * Turns a shader's compiled GLSL into OpenGL shader objects by appending a main() that calls the
 * program's lm_entry() and then applies either the half-pixel shift of the clip position (vertex)
 * or, optionally, the alpha test (fragment). The Create factories check the profile, build the
 * plain stage through Build, and hand back the object, or free it if the compile fails. A pixel
 * shader's alpha-tested variant is compiled only when GetAlphaTestedName is first asked for it. A
 * failure is remembered too, so that compile is tried once. Each object takes a fresh process-wide
 * id from NextShaderId, and the destructor deletes whichever stage objects exist.
 */
#include "platform/Direct3DShader9.h"

#include <epoxy/gl.h>

namespace dx9 {

// The counter is pre-incremented, so the first id is 1 and 0 is never handed out; DrawPipeline's
// program keys use 0 to mean no shader.
unsigned NextShaderId() {
    static unsigned next = 0;
    return ++next;
}

// lm_half_pixel is (1 / viewport width, -1 / viewport height): half a pixel right and down.
std::string VertexProgramMain() {
    // Multiplying by w makes the shift survive the perspective divide: with an 800-pixel-wide
    // viewport lm_half_pixel.x is 1/800, which is 1/800 in normalised coordinates after the
    // divide, and since those span 2 units across 800 pixels that is half a pixel.
    return "\nuniform vec2 lm_half_pixel;\n"
           "void main()\n{\n    lm_entry();\n"
           "    gl_Position.xy += lm_half_pixel * gl_Position.w;\n}\n";
}

// lm_alpha_func is a Direct3D comparison (0: no test), lm_alpha_ref the byte reference;
// alpha is compared as the byte the frame buffer would store.
std::string FragmentProgramMain(const std::string& colour_output, bool alpha_test) {
    // Alpha is rounded to a byte before comparing, so 0.5 gives int(127.5 + 0.5) = 128 and, with
    // function 2 and a reference of 128, the fragment fails. Function values outside 1 to 7,
    // including the 0 sent while the test is off, pass every fragment.
    std::string text =
        "\nuniform int lm_alpha_func;\nuniform int lm_alpha_ref;\n"
        "bool lm_alpha_passes(float alpha)\n{\n"
        "    int a = int(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
        "    switch (lm_alpha_func) {\n"
        "    case 1: return false;\n"
        "    case 2: return a < lm_alpha_ref;\n"
        "    case 3: return a == lm_alpha_ref;\n"
        "    case 4: return a <= lm_alpha_ref;\n"
        "    case 5: return a > lm_alpha_ref;\n"
        "    case 6: return a != lm_alpha_ref;\n"
        "    case 7: return a >= lm_alpha_ref;\n"
        "    default: return true;\n"
        "    }\n}\n"
        "void main()\n{\n    lm_entry();\n";
    // With no named colour output there is no alpha to test, so no discard is emitted even when
    // alpha_test is set.
    if (alpha_test && !colour_output.empty())
        text += "    if (!lm_alpha_passes(" + colour_output + ".a))\n        discard;\n";
    return text + "}\n";
}

// Returns the shader object's name on success. On failure the log buffer is sized from
// GL_INFO_LOG_LENGTH (at least one byte), the object is deleted and 0 is returned, so a caller
// only ever owns nonzero names.
unsigned CompileStage(unsigned type, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text_log(size_t(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, &text_log[0]);
    // Copying through c_str() stops at the first NUL, dropping the terminator the reported length
    // includes.
    log = text_log.c_str();
    glDeleteShader(shader);
    return 0;
}

}  // namespace dx9

// Keeps its own copy of the compiled code; no OpenGL object exists until Build runs.
Direct3DShader9::Direct3DShader9(const dx9::CompiledShader& code)
    : code(code), id(dx9::NextShaderId()) {}

Direct3DShader9::~Direct3DShader9() {
    if (name) glDeleteShader(name);
    if (tested_name) glDeleteShader(tested_name);
}

// Vertex shaders have no alpha test and answer with their plain name. For a pixel shader the first
// call compiles code.glsl with an alpha-testing main. If that fails, tested_failed makes later
// calls return 0 without compiling again. The compile log is dropped.
unsigned Direct3DShader9::GetAlphaTestedName() {
    if (code.vertex) return name;
    if (!tested_name && !tested_failed) {
        std::string log;
        tested_name = dx9::CompileStage(GL_FRAGMENT_SHADER,
                                        code.glsl + dx9::FragmentProgramMain(code.fragment_output, true), log);
        tested_failed = tested_name == 0;
    }
    return tested_name;
}

// Called once by the Create factories; false (name 0) means the compile failed, with the
// compiler's message in log.
bool Direct3DShader9::Build(std::string& log) {
    const std::string source =
        code.glsl + (code.vertex ? dx9::VertexProgramMain() : dx9::FragmentProgramMain(code.fragment_output, false));
    name = dx9::CompileStage(code.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source, log);
    return name != 0;
}

// Null arguments and pixel-profile code are rejected. If the build fails, Release drops the only
// reference and deletes the object, *out stays null, and the compile log is not passed back.
HRESULT Direct3DVertexShader9::Create(const dx9::CompiledShader* code, Direct3DVertexShader9** out) {
    if (!code || !out || !code->vertex) return D3DERR_INVALIDCALL;
    *out = nullptr;
    Direct3DVertexShader9* shader = new Direct3DVertexShader9(*code);
    std::string log;
    if (!shader->Build(log)) {
        shader->Release();
        return D3DERR_INVALIDCALL;
    }
    *out = shader;
    return D3D_OK;
}

// Same steps as the vertex factory, but the code must be a pixel profile (code->vertex false).
HRESULT Direct3DPixelShader9::Create(const dx9::CompiledShader* code, Direct3DPixelShader9** out) {
    if (!code || !out || code->vertex) return D3DERR_INVALIDCALL;
    *out = nullptr;
    Direct3DPixelShader9* shader = new Direct3DPixelShader9(*code);
    std::string log;
    if (!shader->Build(log)) {
        shader->Release();
        return D3DERR_INVALIDCALL;
    }
    *out = shader;
    return D3D_OK;
}

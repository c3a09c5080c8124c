/*
 * Builds GLSL 3.30 source that stands in for Direct3D 9's fixed-function pipeline, from keys
 * holding only the states that change the code. FixedVertexProgram writes an lm_entry that
 * transforms the position and then either passes the vertex colour through or runs the per-vertex
 * lighting text from LightingCode. FixedFragmentProgram declares the varyings it receives and then
 * chains the texture stages through a running "current" colour, using Argument and Operation to
 * build each stage's expressions. Each program ends with VertexProgramMain() or
 * FragmentProgramMain() appended after lm_entry. The keys' equality tests compare exactly the
 * fields that reach the generated text.
 */
#include "platform/FixedFunction.h"

#include "platform/Direct3DShader9.h"
#include "platform/d3d9types.h"

namespace dx9 {

// Compares all eight fields, including texcoord when no texture is bound, where the generated code
// never reads it.
bool FixedStageKey::operator==(const FixedStageKey& o) const {
    return colour_op == o.colour_op && colour_arg1 == o.colour_arg1 &&
           colour_arg2 == o.colour_arg2 && alpha_op == o.alpha_op &&
           alpha_arg1 == o.alpha_arg1 && alpha_arg2 == o.alpha_arg2 &&
           texcoord == o.texcoord && texture == o.texture;
}

// Only the first `stages` entries are compared because later stages never reach the code. Inputs
// are compared in order, so the same varyings listed in another order count as a different key,
// and their declarations are also emitted in that order.
bool FixedFragmentKey::operator==(const FixedFragmentKey& o) const {
    if (stages != o.stages || alpha_test != o.alpha_test || inputs.size() != o.inputs.size())
        return false;
    for (int i = 0; i < stages; ++i)
        if (!(stage[i] == o.stage[i])) return false;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].semantic != o.inputs[i].semantic || inputs[i].type != o.inputs[i].type)
            return false;
    return true;
}

// Built once on first use; its semantics and types match the v_ outputs declared in kVertexHeader,
// so a fragment key with empty inputs declares exactly what the fixed vertex program writes.
const std::vector<ShaderVarying>& FixedVertexOutputs() {
    static const std::vector<ShaderVarying> outputs = {
        {"COLOR0", "vec4"}, {"COLOR1", "vec4"}, {"TEXCOORD0", "vec2"}, {"TEXCOORD1", "vec2"}};
    return outputs;
}

namespace {

// Attributes use the a_<semantic> names and varyings the v_<semantic> names that the
// cross-compiled shaders are renamed to. For lm_light_spot, x is the exponent, y the cosine above
// which a vertex is fully lit, and z the cosine at or below which it gets none.
// lm_light_attenuation.w is the range.
const char* const kVertexHeader = R"(#version 330 core
in vec3 a_POSITION0;
in vec3 a_NORMAL0;
in vec4 a_COLOR0;
in vec2 a_TEXCOORD0;
in vec2 a_TEXCOORD1;
out vec4 v_COLOR0;
out vec4 v_COLOR1;
out vec2 v_TEXCOORD0;
out vec2 v_TEXCOORD1;
uniform mat4 lm_world_view_projection;
uniform mat4 lm_world;
uniform vec4 lm_material_ambient;
uniform vec4 lm_material_emissive;
uniform vec4 lm_ambient;
uniform vec4 lm_light_diffuse;
uniform vec4 lm_light_ambient;
uniform vec3 lm_light_position;
uniform vec3 lm_light_direction;
uniform vec4 lm_light_attenuation;
uniform vec3 lm_light_spot;
)";

// Direct3D lights in world space here; the engine's views are rigid, so distances and angles
// are the same as in Direct3D's camera space. Normals are not renormalised (NORMALIZENORMALS is
// off by default).
std::string LightingCode(int lighting) {
    // The base colour is emissive plus material ambient times global ambient, and the diffuse
    // colour is the vertex colour.
    std::string code =
        "    vec4 diffuse = a_COLOR0;\n"
        "    vec3 colour = lm_material_emissive.rgb + lm_material_ambient.rgb * lm_ambient.rgb;\n";
    // Lighting 0 never reaches this function, so this case is 1: lighting is on but no light is
    // enabled, and only the emissive and ambient terms are written, keeping the vertex alpha.
    if (lighting <= 1) return code + "    v_COLOR0 = vec4(clamp(colour, 0.0, 1.0), diffuse.a);\n";
    // mat3(lm_world) drops the translation so the normal is only rotated and scaled.
    code += "    vec3 normal = mat3(lm_world) * a_NORMAL0;\n"
            "    float attenuation = 1.0;\n"
            "    vec3 to_light;\n";
    // The key stores 1 + the light's type; a directional light's direction points away from the
    // light, so it is negated, and its attenuation stays 1.
    if (lighting == 1 + D3DLIGHT_DIRECTIONAL) {
        code += "    to_light = -normalize(lm_light_direction);\n";
    } else {
        // Beyond the range the light contributes nothing; otherwise attenuation is 1/(x + y·d +
        // z·d²), with the denominator floored at 1e-6. For example, (0,1,0) at d = 4 gives 0.25. A
        // vertex exactly at the light gets a zero direction and so no diffuse term.
        code += "    vec3 world = (lm_world * vec4(a_POSITION0, 1.0)).xyz;\n"
                "    vec3 offset = lm_light_position - world;\n"
                "    float distance = length(offset);\n"
                "    to_light = distance > 0.0 ? offset / distance : vec3(0.0);\n"
                "    if (distance > lm_light_attenuation.w)\n        attenuation = 0.0;\n"
                "    else\n        attenuation = 1.0 / max(lm_light_attenuation.x + "
                "lm_light_attenuation.y * distance + lm_light_attenuation.z * distance * distance, 1e-6);\n";
        // rho is the cosine between the spot axis and the light-to-vertex direction. For y = 0.9,
        // z = 0.7, x = 1 and rho = 0.8, the factor is (0.1/0.2)^1 = 0.5.
        if (lighting == 1 + D3DLIGHT_SPOT)
            code += "    float rho = dot(-to_light, normalize(lm_light_direction));\n"
                    "    float spot = rho > lm_light_spot.y ? 1.0 : rho <= lm_light_spot.z ? 0.0 :\n"
                    "        pow((rho - lm_light_spot.z) / max(lm_light_spot.y - lm_light_spot.z, 1e-6), lm_light_spot.x);\n"
                    "    attenuation *= spot;\n";
    }
    // A negative N·L is clamped to 0, so a surface facing away keeps only the light's ambient
    // term. Both terms are scaled by attenuation, and the sum is clamped to [0, 1].
    code += "    float lambert = max(dot(normal, to_light), 0.0);\n"
            "    colour += attenuation * (diffuse.rgb * lm_light_diffuse.rgb * lambert +\n"
            "                             lm_material_ambient.rgb * lm_light_ambient.rgb);\n"
            "    v_COLOR0 = vec4(clamp(colour, 0.0, 1.0), diffuse.a);\n";
    return code;
}

// Turns a D3DTA value into a GLSL vec4 expression: the select bits pick the source, then the
// modifier flags wrap it. Replicate is applied before complement, so TEXTURE|COMPLEMENT at
// textured stage 1 gives "(vec4(1.0) - t1)", and with both flags the result is one minus the
// replicated alpha.
std::string Argument(int arg, int stage, bool texture) {
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    // Stage 0 has no earlier result, so CURRENT reads the diffuse colour.
    case D3DTA_CURRENT: value = stage == 0 ? "diffuse" : "current"; break;
    // An empty stage reads white, so a stage left to modulate its texture shows the colour.
    case D3DTA_TEXTURE: value = texture ? "t" + std::to_string(stage) : "vec4(1.0)"; break;
    // lm_texture_factor is the uniform the fragment program declares for the texture factor.
    case D3DTA_TFACTOR: value = "lm_texture_factor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    // Any other source reads white.
    default: value = "vec4(1.0)"; break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) value = "vec4(" + value + ".a)";
    if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// The operation on two argument expressions; sw is the swizzle (".rgb" or ".a").
std::string Operation(int op, const std::string& a1, const std::string& a2, const std::string& sw,
                      int stage, bool texture) {
    // Each argument is parenthesised before the swizzle so a complemented expression keeps its
    // precedence. blend() computes x·alpha + y·(1 − alpha).
    const std::string x = "(" + a1 + ")" + sw, y = "(" + a2 + ")" + sw;
    auto blend = [&](const std::string& alpha) {
        return x + " * " + alpha + " + " + y + " * (1.0 - " + alpha + ")";
    };
    switch (op) {
    case D3DTOP_SELECTARG1: return x;
    case D3DTOP_SELECTARG2: return y;
    case D3DTOP_MODULATE: return x + " * " + y;
    case D3DTOP_MODULATE2X: return "2.0 * " + x + " * " + y;
    case D3DTOP_MODULATE4X: return "4.0 * " + x + " * " + y;
    case D3DTOP_ADD: return x + " + " + y;
    case D3DTOP_ADDSIGNED: return x + " + " + y + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "2.0 * (" + x + " + " + y + " - 0.5)";
    case D3DTOP_SUBTRACT: return x + " - " + y;
    case D3DTOP_ADDSMOOTH: return x + " + " + y + " - " + x + " * " + y;
    case D3DTOP_BLENDDIFFUSEALPHA: return blend("diffuse.a");
    case D3DTOP_BLENDTEXTUREALPHA:
        return blend(texture ? "t" + std::to_string(stage) + ".a" : "1.0");
    case D3DTOP_BLENDFACTORALPHA: return blend("lm_texture_factor.a");
    case D3DTOP_BLENDCURRENTALPHA: return blend(stage == 0 ? "diffuse.a" : "current.a");
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        // For these four operations the alpha channel is just arg1. The colour forms take arg1's
        // own alpha from the unswizzled expression.
        return sw == ".a" ? x : x + " + (" + a1 + ").a * " + y;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return sw == ".a" ? x : x + " * " + y + " + (" + a1 + ").a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return sw == ".a" ? x : "(1.0 - (" + a1 + ").a) * " + y + " + " + x;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return sw == ".a" ? x : "(vec3(1.0) - " + x + ") * " + y + " + (" + a1 + ").a";
    // dot() yields a scalar, which is replicated to vec3 for the colour channel. Two white
    // arguments give 4·0.75 = 3, which is clamped to 1.
    case D3DTOP_DOTPRODUCT3:
        return (sw == ".a" ? "" : "vec3") + std::string("(clamp(4.0 * dot((") + a1 +
               ").rgb - 0.5, (" + a2 + ").rgb - 0.5), 0.0, 1.0))";
    // Any operation not listed leaves the running colour as it was.
    default: return sw == ".a" ? "current.a" : "current.rgb";
    }
}

// A varying of any width as the vec4 or vec2 the stages read.
std::string Widen(const ShaderVarying& v, bool colour) {
    // Colour varyings get missing components filled with 0 and alpha 1, so a float COLOR1 becomes
    // vec4(v_COLOR1, 0.0, 0.0, 1.0). Texture coordinates keep x and y, so a vec4 becomes
    // v_TEXCOORD0.xy.
    const std::string name = "v_" + v.semantic;
    if (colour) {
        if (v.type == "vec4") return name;
        if (v.type == "vec3") return "vec4(" + name + ", 1.0)";
        if (v.type == "vec2") return "vec4(" + name + ", 0.0, 1.0)";
        return "vec4(" + name + ", 0.0, 0.0, 1.0)";
    }
    if (v.type == "vec2") return name;
    if (v.type == "float") return "vec2(" + name + ", 0.0)";
    return name + ".xy";
}

}  // namespace

std::string FixedVertexProgram(const FixedVertexKey& key) {
    std::string text = kVertexHeader;
    text += "void lm_entry()\n{\n"
            "    gl_Position = lm_world_view_projection * vec4(a_POSITION0, 1.0);\n";
    // With lighting off, the vertex colour passes straight through. COLOR1 is always zero because
    // there is no specular.
    if (key.lighting == 0)
        text += "    v_COLOR0 = a_COLOR0;\n";
    else
        text += LightingCode(key.lighting);
    text += "    v_COLOR1 = vec4(0.0);\n"
            "    v_TEXCOORD0 = a_TEXCOORD0;\n"
            "    v_TEXCOORD1 = a_TEXCOORD1;\n}\n";
    return text + VertexProgramMain();
}

std::string FixedFragmentProgram(const FixedFragmentKey& key) {
    // Empty inputs means the fixed vertex program feeds this one. Otherwise the compiled vertex
    // shader's varyings are declared with their own types so the declarations match across the
    // link.
    const std::vector<ShaderVarying>& inputs = key.inputs.empty() ? FixedVertexOutputs() : key.inputs;
    std::string text = "#version 330 core\n";
    for (const ShaderVarying& v : inputs) text += "in " + v.type + " v_" + v.semantic + ";\n";
    text += "layout(location = 0) out vec4 o_COLOR0;\n"
            "uniform vec4 lm_texture_factor;\n";
    // Only textured stages get a sampler, named by stage index, e.g. lm_texture2 for stage 2.
    for (int s = 0; s < key.stages; ++s)
        if (key.stage[s].texture) text += "uniform sampler2D lm_texture" + std::to_string(s) + ";\n";

    // Finds the varying by semantic and widens it; when the vertex program doesn't write it, the
    // fallback is used: white diffuse, black specular, or zero texture coordinates.
    auto input = [&](const std::string& semantic, bool colour, const std::string& absent) {
        for (const ShaderVarying& v : inputs)
            if (v.semantic == semantic) return Widen(v, colour);
        return absent;
    };
    text += "void lm_entry()\n{\n"
            "    vec4 diffuse = " + input("COLOR0", true, "vec4(1.0)") + ";\n"
            "    vec4 specular = " + input("COLOR1", true, "vec4(0.0)") + ";\n"
            "    vec4 current = diffuse;\n"
            "    vec4 temp = vec4(0.0);\n";
    // Each stage sits in its own block so rgb and alpha can be declared again. Each stage's result
    // is clamped to [0, 1] before the next stage reads current.
    for (int s = 0; s < key.stages; ++s) {
        const FixedStageKey& st = key.stage[s];
        const std::string n = std::to_string(s);
        if (st.texture)
            text += "    vec4 t" + n + " = texture(lm_texture" + n + ", " +
                    input("TEXCOORD" + std::to_string(st.texcoord), false, "vec2(0.0)") + ");\n";
        const std::string c1 = Argument(st.colour_arg1, s, st.texture);
        const std::string c2 = Argument(st.colour_arg2, s, st.texture);
        const std::string a1 = Argument(st.alpha_arg1, s, st.texture);
        const std::string a2 = Argument(st.alpha_arg2, s, st.texture);
        text += "    {\n        vec3 rgb = clamp(" + Operation(st.colour_op, c1, c2, ".rgb", s, st.texture) +
                ", 0.0, 1.0);\n";
        // A disabled alpha operation keeps the previous alpha, which is the diffuse alpha at stage
        // 0.
        if (st.alpha_op == D3DTOP_DISABLE)
            text += "        float alpha = " + std::string(s == 0 ? "diffuse.a" : "current.a") + ";\n";
        else
            text += "        float alpha = clamp(" + Operation(st.alpha_op, a1, a2, ".a", s, st.texture) +
                    ", 0.0, 1.0);\n";
        text += "        current = vec4(rgb, alpha);\n    }\n";
    }
    text += "    o_COLOR0 = current;\n}\n";
    // Only whether the alpha test is on changes the code; FragmentProgramMain receives the output
    // name and that flag.
    return text + FragmentProgramMain("o_COLOR0", key.alpha_test);
}

}  // namespace dx9

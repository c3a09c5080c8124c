// The device's drawing half on OpenGL: its state, render states, programs, uniforms and draws.
//
// Sections:
//   translations
//   state and its life
//   state setters
//   render states
//   programs
//   uniforms, textures and vertices
//   drawing
#include "platform/DrawPipeline.h"

#include <epoxy/gl.h>
#include <cmath>
#include <cstring>

using dx9::FixedFragmentKey;
using dx9::FixedStageKey;
using dx9::FixedVertexKey;

// Uniform locations of one linked program and the values it last received.
struct DrawPipeline::Program {
    ProgramKey key;
    GLuint name = 0;  // 0: linking failed; draws with this state are skipped
    bool fixed_vertex = false;
    unsigned attributes = 0;  // bits of the attribute locations the program reads
    // Uniform locations are -1 when the linked program lacks that uniform; OpenGL ignores uploads
    // to -1, so UploadUniforms can send them without checking.
    GLint half_pixel = -1, alpha_func = -1, alpha_ref = -1;
    GLint vertex_registers = -1, pixel_registers = -1;
    // Number of float4 registers the program's register array holds, taken from the compiled code.
    GLint vertex_register_count = 0, pixel_register_count = 0;
    GLint world_view_projection = -1, world = -1, material_ambient = -1, material_emissive = -1;
    GLint ambient = -1, light_diffuse = -1, light_ambient = -1, light_position = -1;
    GLint light_direction = -1, light_attenuation = -1, light_spot = -1, texture_factor = -1;
    // Last uploaded.
    float sent_half_pixel[2] = {0, 0};
    // The starting values never match a real upload (half-pixel sizes are never 0, and alpha
    // values are never -1 because the reference is masked to a byte), so a program's first draw
    // always sends them.
    int sent_alpha_func = -1, sent_alpha_ref = -1;
    // Register-file versions and the fixed_version last sent to this program; a mismatch with the
    // pipeline's current value triggers a resend.
    std::uint64_t sent_vertex_registers = 0, sent_pixel_registers = 0, sent_fixed = 0;
    DWORD sent_ambient = 0, sent_texture_factor = 0;
    // False until the end of the first UploadUniforms, which forces the colour uniforms to be sent
    // once.
    bool sent_colours = false;
    D3DMATRIX sent_world = {}, sent_view = {}, sent_projection = {};
    // Copies of the last matrices sent, compared bytewise on each draw; uniforms belong to a
    // program, so every program keeps its own.
    bool sent_matrices = false;
};

namespace {

// Takes one 8-bit field and scales it to 0 to 1: shift 16 of 0x80FF4000 leaves 0x80FF, masked to
// 0xFF, giving 1.0.
float Channel(DWORD colour, int shift) { return float((colour >> shift) & 0xFF) / 255.0f; }

// --- translations --------------------------------------------------------------------------------
void ColourOf(DWORD colour, float out[4]) {
    // Reorders a 0xAARRGGBB colour into OpenGL's r, g, b, a: 0x80FF0000 gives (1, 0, 0, 128/255).
    out[0] = Channel(colour, 16);
    out[1] = Channel(colour, 8);
    out[2] = Channel(colour, 0);
    out[3] = Channel(colour, 24);
}

// a x b for row vectors (a first): the same product as Direct3D's world * view * projection.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[r][k] * b.m[k][c];
            out.m[r][c] = sum;
        }
    return out;
}

// Values outside the comparison set, including 0, become GL_ALWAYS.
GLenum CompareFunction(DWORD f) {
    switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// Direct3D's saturating increment and decrement map to OpenGL's clamping GL_INCR and GL_DECR, and
// its wrapping ones to the _WRAP forms; KEEP and unknown values give GL_KEEP.
GLenum StencilOperation(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Unknown factors give GL_ONE; this includes the BOTHSRCALPHA pair, whose factors
// ApplyRenderStates sets itself.
GLenum BlendFactor(DWORD f) {
    switch (f) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// MIRRORONCE is treated as plain mirrored repeat; WRAP and unknown modes repeat.
GLenum AddressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// A min filter of LINEAR or above filters linearly. Mip NONE uses no mipmaps, POINT the nearest
// level, and any other value blends two levels. So min LINEAR with mip POINT gives
// GL_LINEAR_MIPMAP_NEAREST.
GLenum MinFilter(DWORD min, DWORD mip) {
    const bool linear = min >= D3DTEXF_LINEAR;
    if (mip == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace

// --- state and its life --------------------------------------------------------------------------
bool DrawPipeline::ProgramKey::operator==(const ProgramKey& o) const {
    // Stage entries past stages are not compared, so two keys with the same active stages match
    // whatever the unused slots hold.
    if (vertex_shader != o.vertex_shader || pixel_shader != o.pixel_shader ||
        lighting != o.lighting || alpha_test != o.alpha_test || stages != o.stages)
        return false;
    for (int i = 0; i < stages; ++i)
        if (!(stage[i] == o.stage[i])) return false;
    return true;
}

// Returns the drawing state to this layer's defaults. Every bound object is released. Stage 0
// modulates texture by current colour and the other stages are disabled. Samplers use point
// filtering, wrap addressing and no mips. Lights are white, directional and disabled, and the
// material is zeroed. No FVF or declaration is set.
void DrawPipeline::ResetState() {
    Unbind();
    for (DWORD s = 0; s < kStages; ++s) {
        DWORD* ts = stage_states[s];
        ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = s;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
        DWORD* ss = sampler_states[s];
        ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
        // Marks each sampler for a full parameter upload at the next BindTextures.
        sampler_dirty[s] = true;
    }
    for (D3DLIGHT9& light : lights) {
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
    }
    std::memset(light_enabled, 0, sizeof light_enabled);
    material = D3DMATERIAL9();
    fvf = 0;
    fvf_elements.clear();
    use_declaration = false;
    vertex_registers.Clear();
    pixel_registers.Clear();
    // Bumping fixed_version and clearing state_valid make the next draw resend lighting uniforms
    // and every render state.
    ++fixed_version;
    state_valid = false;
    vertices_dirty = indices_dirty = true;
}

// The vertex array created here stays bound for the pipeline's life. Sampler s is bound to unit s,
// so each stage's sampler state applies to whatever texture that stage uses.
DrawPipeline::DrawPipeline() {
    ResetState();
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    glGenSamplers(GLsizei(kStages), samplers);
    for (DWORD s = 0; s < kStages; ++s) glBindSampler(s, samplers[s]);
}

// Held objects are released first. Then the linked programs, the cached fixed-function stages, the
// samplers and the vertex array are deleted. Stages compiled by shader objects stay with those
// objects.
DrawPipeline::~DrawPipeline() {
    Unbind();
    for (Program* program : programs) {
        if (program->name) glDeleteProgram(program->name);
        delete program;
    }
    for (StageShader& shader : stage_shaders)
        if (shader.name) glDeleteShader(shader.name);
    glDeleteSamplers(GLsizei(kStages), samplers);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertex_array);
}

// Passing null through each setter drops the pipeline's references through Rebind.
void DrawPipeline::Unbind() {
    for (DWORD s = 0; s < kStages; ++s) SetTexture(s, nullptr);
    SetVertexDeclaration(nullptr);
    SetVertexShader(nullptr);
    SetPixelShader(nullptr);
    SetStreamSource(0, nullptr, 0, 0);
    SetIndices(nullptr);
}

// Called after other code has used OpenGL. It forgets the current program, sets every texture unit
// to ~0u (matching no name), and forces render states and vertex bindings to be applied again at
// the next draw. It also binds the pipeline's vertex array again.
void DrawPipeline::InvalidateState() {
    state_valid = false;
    used_program = 0;
    for (unsigned& t : bound_textures) t = ~0u;
    vertices_dirty = indices_dirty = true;
    glBindVertexArray(vertex_array);
}

template <class T>
static void Rebind(T*& slot, T* object) {
    // Each slot holds one reference: the new object gains one and the old loses one, and setting
    // the object already held changes nothing.
    if (slot == object) return;
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

// --- state setters -------------------------------------------------------------------------------
HRESULT DrawPipeline::SetTexture(DWORD stage, Direct3DTexture9* texture) {
    if (stage >= kStages) return D3DERR_INVALIDCALL;
    Rebind(textures[stage], texture);
    return D3D_OK;
}

HRESULT DrawPipeline::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    // Types 1 to 32 index the per-stage array directly and values are not checked. Changes reach
    // drawing only through MakeKey, which reads these states at every draw.
    if (stage >= kStages || type < 1 || type > 32) return D3DERR_INVALIDCALL;
    stage_states[stage][type] = value;
    return D3D_OK;
}

HRESULT DrawPipeline::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const {
    if (stage >= kStages || type < 1 || type > 32 || !value) return D3DERR_INVALIDCALL;
    *value = stage_states[stage][type];
    return D3D_OK;
}

HRESULT DrawPipeline::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= kStages || type < 1 || type > 13) return D3DERR_INVALIDCALL;
    // Only a changed value marks the sampler dirty, so repeating a value costs no OpenGL calls.
    if (sampler_states[sampler][type] != value) {
        sampler_states[sampler][type] = value;
        sampler_dirty[sampler] = true;
    }
    return D3D_OK;
}

HRESULT DrawPipeline::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const {
    if (sampler >= kStages || type < 1 || type > 13 || !value) return D3DERR_INVALIDCALL;
    *value = sampler_states[sampler][type];
    return D3D_OK;
}

HRESULT DrawPipeline::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (index >= kLights || !light) return D3DERR_INVALIDCALL;
    lights[index] = *light;
    // Any SetLight bumps fixed_version, even with an identical light, so fixed-function programs
    // resend their lighting uniforms; drawing here reads only light 0.
    ++fixed_version;
    return D3D_OK;
}

HRESULT DrawPipeline::GetLight(DWORD index, D3DLIGHT9* light) const {
    if (index >= kLights || !light) return D3DERR_INVALIDCALL;
    *light = lights[index];
    return D3D_OK;
}

HRESULT DrawPipeline::LightEnable(DWORD index, BOOL enable) {
    if (index >= kLights) return D3DERR_INVALIDCALL;
    // No fixed_version change: whether light 0 is enabled shapes the program key in MakeKey
    // instead.
    light_enabled[index] = enable ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT DrawPipeline::GetLightEnable(DWORD index, BOOL* enable) const {
    if (index >= kLights || !enable) return D3DERR_INVALIDCALL;
    *enable = light_enabled[index];
    return D3D_OK;
}

HRESULT DrawPipeline::SetMaterial(const D3DMATERIAL9* value) {
    if (!value) return D3DERR_INVALIDCALL;
    // Compared bytewise, so setting an unchanged material keeps fixed_version and avoids a resend.
    if (std::memcmp(&material, value, sizeof material) != 0) {
        material = *value;
        ++fixed_version;
    }
    return D3D_OK;
}

HRESULT DrawPipeline::GetMaterial(D3DMATERIAL9* value) const {
    if (!value) return D3DERR_INVALIDCALL;
    *value = material;
    return D3D_OK;
}

HRESULT DrawPipeline::SetFVF(DWORD code) {
    // A repeated FVF is skipped only while the FVF is active and has elements. Coming from a
    // declaration, or from an FVF of 0 with no elements, always rebuilds.
    if (!use_declaration && code == fvf && !fvf_elements.empty()) return D3D_OK;
    fvf = code;
    fvf_elements = Direct3DVertexDeclaration9::ElementsOfFVF(code);
    use_declaration = false;
    vertices_dirty = true;
    return D3D_OK;
}

HRESULT DrawPipeline::GetFVF(DWORD* code) const {
    if (!code) return D3DERR_INVALIDCALL;
    *code = use_declaration ? 0 : fvf;
    return D3D_OK;
}

HRESULT DrawPipeline::SetVertexDeclaration(Direct3DVertexDeclaration9* value) {
    // A null declaration switches drawing back to the stored FVF elements; a non-null one is used
    // until SetFVF.
    if (value == declaration && use_declaration == (value != nullptr)) return D3D_OK;
    Rebind(declaration, value);
    use_declaration = value != nullptr;
    vertices_dirty = true;
    return D3D_OK;
}

HRESULT DrawPipeline::SetVertexShader(Direct3DVertexShader9* shader) {
    // Shader changes need no dirty flag because MakeKey reads the shader ids at every draw.
    Rebind(vertex_shader, shader);
    return D3D_OK;
}

HRESULT DrawPipeline::SetPixelShader(Direct3DPixelShader9* shader) {
    Rebind(pixel_shader, shader);
    return D3D_OK;
}

HRESULT DrawPipeline::SetStreamSource(UINT index, Direct3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    // Only stream 0 exists.
    if (index != 0) return D3DERR_INVALIDCALL;
    if (buffer == stream && offset == stream_offset && stride == stream_stride) return D3D_OK;
    Rebind(stream, buffer);
    stream_offset = offset;
    stream_stride = stride;
    vertices_dirty = true;
    return D3D_OK;
}

HRESULT DrawPipeline::SetIndices(Direct3DIndexBuffer9* buffer) {
    if (buffer == indices) return D3D_OK;
    Rebind(indices, buffer);
    indices_dirty = true;
    return D3D_OK;
}

HRESULT DrawPipeline::SetVertexShaderConstantF(UINT start, const float* values, UINT count) {
    if (!values) return D3DERR_INVALIDCALL;
    // Offsets step by 4 per float, so start 2 with count 1 writes offsets 32, 36, 40 and 44. Touch
    // runs once after all the writes; UploadUniforms resends the array when GetVersion differs
    // from what a program last received.
    for (UINT i = 0; i < count * 4; ++i) vertex_registers.Write(int((start * 4 + i) * 4), &values[i]);
    vertex_registers.Touch();
    return D3D_OK;
}

HRESULT DrawPipeline::SetPixelShaderConstantF(UINT start, const float* values, UINT count) {
    if (!values) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < count * 4; ++i) pixel_registers.Write(int((start * 4 + i) * 4), &values[i]);
    pixel_registers.Touch();
    return D3D_OK;
}

// --- render states -------------------------------------------------------------------------------
// Render states, applied where they differ from what OpenGL holds.
void DrawPipeline::ApplyRenderStates(const DWORD* rs) {
    // changed copies every listed value into applied, even after the first difference, and reports
    // whether any of them moved. While state_valid is false every group reports a change, so the
    // first draw and any draw after InvalidateState set all of this state.
    auto changed = [&](std::initializer_list<int> states) {
        bool any = !state_valid;
        for (int s : states)
            if (applied[s] != rs[s]) {
                applied[s] = rs[s];
                any = true;
            }
        return any;
    };
    if (changed({D3DRS_ZENABLE, D3DRS_ZFUNC})) {
        if (rs[D3DRS_ZENABLE]) {
            glEnable(GL_DEPTH_TEST);
            // The depth function is sent only while the test is on; turning the test on later
            // resends it because both states share a group.
            glDepthFunc(CompareFunction(rs[D3DRS_ZFUNC]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    if (changed({D3DRS_ZWRITEENABLE})) glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    if (changed({D3DRS_FILLMODE}))
        glPolygonMode(GL_FRONT_AND_BACK, rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                         : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                   : GL_FILL);
    // Front faces are Direct3D's clockwise ones (on screen, y down).
    if (changed({D3DRS_CULLMODE})) {
        // CULL_CW culls Direct3D's clockwise triangles, which GL_CW makes OpenGL's front faces;
        // CULL_CCW culls the back faces.
        glFrontFace(GL_CW);
        if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        } else if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (changed({D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP,
                 D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRCBLENDALPHA, D3DRS_DESTBLENDALPHA,
                 D3DRS_BLENDOPALPHA})) {
        if (rs[D3DRS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            // BOTHSRCALPHA sets the factors to (source alpha, one minus source alpha), and
            // BOTHINVSRCALPHA to the reverse; either way the destination blend value is ignored.
            auto factors = [](DWORD src, DWORD dst, GLenum& s, GLenum& d) {
                s = BlendFactor(src);
                d = BlendFactor(dst);
                if (src == D3DBLEND_BOTHSRCALPHA) { s = GL_SRC_ALPHA; d = GL_ONE_MINUS_SRC_ALPHA; }
                if (src == D3DBLEND_BOTHINVSRCALPHA) { s = GL_ONE_MINUS_SRC_ALPHA; d = GL_SRC_ALPHA; }
            };
            GLenum s, d, sa, da;
            factors(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], s, d);
            if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
                factors(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], sa, da);
                glBlendEquationSeparate(BlendEquation(rs[D3DRS_BLENDOP]), BlendEquation(rs[D3DRS_BLENDOPALPHA]));
            } else {
                // Without separate alpha blending, the colour factors and equation serve alpha
                // too.
                sa = s;
                da = d;
                glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
            }
            glBlendFuncSeparate(s, d, sa, da);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (changed({D3DRS_BLENDFACTOR})) {
        float c[4];
        ColourOf(rs[D3DRS_BLENDFACTOR], c);
        glBlendColor(c[0], c[1], c[2], c[3]);
    }
    if (changed({D3DRS_STENCILENABLE, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS,
                 D3DRS_STENCILFUNC, D3DRS_STENCILREF, D3DRS_STENCILMASK, D3DRS_STENCILWRITEMASK,
                 D3DRS_TWOSIDEDSTENCILMODE, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL,
                 D3DRS_CCW_STENCILPASS, D3DRS_CCW_STENCILFUNC})) {
        if (rs[D3DRS_STENCILENABLE]) {
            glEnable(GL_STENCIL_TEST);
            // The reference is cut to 8 bits; both faces share it and the read mask.
            const GLint ref = GLint(rs[D3DRS_STENCILREF] & 0xFF);
            const GLuint mask = rs[D3DRS_STENCILMASK];
            const bool two = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
            // In two-sided mode the regular settings go to front (clockwise) faces and the CCW_
            // settings to back faces; otherwise the regular settings cover both.
            const GLenum cw = two ? GL_FRONT : GL_FRONT_AND_BACK;
            glStencilFuncSeparate(cw, CompareFunction(rs[D3DRS_STENCILFUNC]), ref, mask);
            glStencilOpSeparate(cw, StencilOperation(rs[D3DRS_STENCILFAIL]),
                                StencilOperation(rs[D3DRS_STENCILZFAIL]),
                                StencilOperation(rs[D3DRS_STENCILPASS]));
            if (two) {
                glStencilFuncSeparate(GL_BACK, CompareFunction(rs[D3DRS_CCW_STENCILFUNC]), ref, mask);
                glStencilOpSeparate(GL_BACK, StencilOperation(rs[D3DRS_CCW_STENCILFAIL]),
                                    StencilOperation(rs[D3DRS_CCW_STENCILZFAIL]),
                                    StencilOperation(rs[D3DRS_CCW_STENCILPASS]));
            }
            glStencilMask(rs[D3DRS_STENCILWRITEMASK]);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    if (changed({D3DRS_COLORWRITEENABLE})) {
        const DWORD m = rs[D3DRS_COLORWRITEENABLE];
        // Bits 1, 2, 4 and 8 enable red, green, blue and alpha writes: 0x7 writes colour but
        // leaves alpha.
        glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
    if (changed({D3DRS_SCISSORTESTENABLE})) {
        if (rs[D3DRS_SCISSORTESTENABLE])
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    if (changed({D3DRS_POINTSIZE})) {
        float size;
        // The render state holds a float's bits in a DWORD, so they are copied rather than
        // converted; sizes of 0 or less become 1.
        std::memcpy(&size, &rs[D3DRS_POINTSIZE], 4);
        glPointSize(size > 0 ? size : 1.0f);
    }
    // Set last, so every group above still saw the forced pass.
    state_valid = true;
}

// --- programs ------------------------------------------------------------------------------------
void DrawPipeline::MakeKey(const DWORD* rs, ProgramKey& key) const {
    // Starts from a default key so unset fields compare equal.
    key = ProgramKey();
    key.vertex_shader = vertex_shader ? vertex_shader->GetId() : 0;
    key.pixel_shader = pixel_shader ? pixel_shader->GetId() : 0;
    key.alpha_test = rs[D3DRS_ALPHATESTENABLE] != 0;
    // Lighting matters only without a vertex shader. It is 0 when off, 1 when on with light 0
    // disabled, and 1 + light 0's type when light 0 is enabled, so a change of light 0's type or
    // enable state picks another program.
    if (!vertex_shader && rs[D3DRS_LIGHTING])
        key.lighting = std::uint8_t(light_enabled[0] ? 1 + lights[0].Type : 1);
    // With a pixel shader the stage states do not shape the program, so stages stays 0.
    if (pixel_shader) return;
    int n = 0;
    for (; n < dx9::kFixedStages; ++n) {
        const DWORD* ts = stage_states[n];
        // Stages are counted up to the first disabled colour op, at most kFixedStages: with stage
        // 1 disabled, stages is 1 even if stage 2 is set up.
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
        FixedStageKey& s = key.stage[n];
        s.colour_op = std::uint8_t(ts[D3DTSS_COLOROP]);
        s.colour_arg1 = std::uint8_t(ts[D3DTSS_COLORARG1]);
        s.colour_arg2 = std::uint8_t(ts[D3DTSS_COLORARG2]);
        s.alpha_op = std::uint8_t(ts[D3DTSS_ALPHAOP]);
        s.alpha_arg1 = std::uint8_t(ts[D3DTSS_ALPHAARG1]);
        s.alpha_arg2 = std::uint8_t(ts[D3DTSS_ALPHAARG2]);
        s.texcoord = std::uint8_t(ts[D3DTSS_TEXCOORDINDEX] & 0xFF);
        // Whether a stage has a texture is part of the key, so binding the first or removing the
        // last one can switch programs; which texture it is does not.
        s.texture = textures[n] != nullptr;
    }
    key.stages = std::uint8_t(n);
}

DrawPipeline::Program* DrawPipeline::FindProgram(const ProgramKey& key) {
    // The last program is checked first, then every built one in order. A miss builds and caches a
    // new program, even one whose link fails, so a failed key is not tried again.
    if (last_program && last_program->key == key) return last_program;
    for (Program* program : programs)
        if (program->key == key) return last_program = program;
    return last_program = BuildProgram(key);
}

unsigned DrawPipeline::FixedVertexShader(const FixedVertexKey& key) {
    for (const StageShader& s : stage_shaders)
        if (!s.vertex_shader && s.name && s.fragment_key.stages < 0 && s.vertex_key == key) return s.name;
    StageShader shader;
    shader.vertex_key = key;
    shader.fragment_key.stages = -1;  // marks a vertex stage
    std::string log;
    shader.name = dx9::CompileStage(GL_VERTEX_SHADER, dx9::FixedVertexProgram(key), log);
    stage_shaders.push_back(shader);
    return shader.name;
}

unsigned DrawPipeline::FixedFragmentShader(const FixedFragmentKey& key, std::uint32_t vs) {
    // Fragment stages are cached per key and per vertex shader id (0 for fixed-function), because
    // their inputs follow that shader's varyings; a cached entry is returned even if its compile
    // failed.
    for (const StageShader& s : stage_shaders)
        if (s.fragment_key.stages >= 0 && s.vertex_shader == vs && s.fragment_key == key) return s.name;
    StageShader shader;
    shader.fragment_key = key;
    shader.vertex_shader = vs;
    std::string log;
    shader.name = dx9::CompileStage(GL_FRAGMENT_SHADER, dx9::FixedFragmentProgram(key), log);
    stage_shaders.push_back(shader);
    return shader.name;
}

DrawPipeline::Program* DrawPipeline::BuildProgram(const ProgramKey& key) {
    Program* program = new Program();
    program->key = key;
    // The program is stored before compiling, so a failure still leaves an entry with name 0,
    // which Prepare treats as a skipped draw.
    programs.push_back(program);
    ++program_builds;

    unsigned vs = 0, ps = 0;
    if (vertex_shader) {
        vs = vertex_shader->GetName();
    } else {
        FixedVertexKey vk;
        vk.lighting = key.lighting;
        vs = FixedVertexShader(vk);
        program->fixed_vertex = true;
    }
    if (pixel_shader) {
        // With a pixel shader, alpha testing uses its separately compiled tested variant; without
        // one, alpha_test goes into the fixed fragment key.
        ps = key.alpha_test ? pixel_shader->GetAlphaTestedName() : pixel_shader->GetName();
    } else {
        FixedFragmentKey fk;
        fk.stages = key.stages;
        fk.alpha_test = key.alpha_test;
        for (int i = 0; i < key.stages; ++i) fk.stage[i] = key.stage[i];
        // A vertex shader's varyings become the fixed fragment program's inputs.
        if (vertex_shader) fk.inputs = vertex_shader->GetCode().varyings;
        ps = FixedFragmentShader(fk, key.vertex_shader);
    }
    // If either stage failed, the program stays unlinked with name 0.
    if (!vs || !ps) return program;

    const GLuint name = glCreateProgram();
    glAttachShader(name, vs);
    glAttachShader(name, ps);
    // Attribute names are tied to AttributeLocation's slots 0 to 6 in the same order before
    // linking, and the colour output is tied to draw buffer 0.
    static const char* const attributes[] = {"a_POSITION0", "a_BLENDWEIGHT0", "a_BLENDINDICES0",
                                             "a_NORMAL0", "a_COLOR0", "a_TEXCOORD0", "a_TEXCOORD1"};
    for (GLuint i = 0; i < kAttributeCount; ++i) glBindAttribLocation(name, i, attributes[i]);
    glBindFragDataLocation(name, 0, "o_COLOR0");
    glLinkProgram(name);
    // A linked program keeps working after its stages are detached, and the stage objects remain
    // shared with other programs.
    glDetachShader(name, vs);
    glDetachShader(name, ps);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(name);
        return program;
    }
    program->name = name;
    for (GLuint i = 0; i < kAttributeCount; ++i)
        if (glGetAttribLocation(name, attributes[i]) >= 0) program->attributes |= 1u << i;
    // The program must be current for the sampler glUniform1i calls below; used_program records
    // this so Prepare does not bind it again.
    glUseProgram(name);
    used_program = name;
    auto at = [&](const char* n) { return glGetUniformLocation(name, n); };
    program->half_pixel = at("lm_half_pixel");
    program->alpha_func = at("lm_alpha_func");
    program->alpha_ref = at("lm_alpha_ref");
    if (vertex_shader) {
        const dx9::CompiledShader& code = vertex_shader->GetCode();
        program->vertex_registers = at(code.register_name.c_str());
        program->vertex_register_count = code.register_count;
    }
    if (pixel_shader) {
        const dx9::CompiledShader& code = pixel_shader->GetCode();
        program->pixel_registers = at(code.register_name.c_str());
        program->pixel_register_count = code.register_count;
        for (const dx9::ShaderSamplerInfo& s : code.samplers) {
            const GLint location = at(s.name.c_str());
            // Sampler uniforms are fixed once at link time: a shader's samplers get the unit from
            // its compiled code, and fixed stage N's lm_textureN gets unit N.
            if (location >= 0) glUniform1i(location, s.unit);
        }
    } else {
        for (int i = 0; i < key.stages; ++i) {
            const GLint location = at(("lm_texture" + std::to_string(i)).c_str());
            if (location >= 0) glUniform1i(location, i);
        }
        program->texture_factor = at("lm_texture_factor");
    }
    if (program->fixed_vertex) {
        program->world_view_projection = at("lm_world_view_projection");
        program->world = at("lm_world");
        program->material_ambient = at("lm_material_ambient");
        program->material_emissive = at("lm_material_emissive");
        program->ambient = at("lm_ambient");
        program->light_diffuse = at("lm_light_diffuse");
        program->light_ambient = at("lm_light_ambient");
        program->light_position = at("lm_light_position");
        program->light_direction = at("lm_light_direction");
        program->light_attenuation = at("lm_light_attenuation");
        program->light_spot = at("lm_light_spot");
    }
    return program;
}

// --- uniforms, textures and vertices -------------------------------------------------------------
void DrawPipeline::UploadUniforms(Program& p, const DrawFrame& frame) {
    const DWORD* rs = frame.render_states;
    // A viewport side of 0 is treated as 1. For 800 x 600 this sends (0.00125, -0.0016667); y is
    // negative because OpenGL's y points up while the shift moves down.
    const float half[2] = {1.0f / float(frame.viewport_width ? frame.viewport_width : 1),
                           -1.0f / float(frame.viewport_height ? frame.viewport_height : 1)};
    if (half[0] != p.sent_half_pixel[0] || half[1] != p.sent_half_pixel[1]) {
        glUniform2fv(p.half_pixel, 1, half);
        p.sent_half_pixel[0] = half[0];
        p.sent_half_pixel[1] = half[1];
    }
    // Sending 0 while the test is off makes lm_alpha_passes take its default case and pass every
    // fragment; the reference is cut to a byte.
    const int func = rs[D3DRS_ALPHATESTENABLE] ? int(rs[D3DRS_ALPHAFUNC]) : 0;
    const int ref = int(rs[D3DRS_ALPHAREF] & 0xFF);
    if (func != p.sent_alpha_func || ref != p.sent_alpha_ref) {
        glUniform1i(p.alpha_func, func);
        glUniform1i(p.alpha_ref, ref);
        p.sent_alpha_func = func;
        p.sent_alpha_ref = ref;
    }
    if (p.vertex_registers >= 0 && p.sent_vertex_registers != vertex_registers.GetVersion()) {
        // No more registers are uploaded than the program declares or the file holds.
        const int count = std::min(p.vertex_register_count, vertex_registers.Count());
        glUniform4fv(p.vertex_registers, count, vertex_registers.Data());
        p.sent_vertex_registers = vertex_registers.GetVersion();
    }
    if (p.pixel_registers >= 0 && p.sent_pixel_registers != pixel_registers.GetVersion()) {
        const int count = std::min(p.pixel_register_count, pixel_registers.Count());
        glUniform4fv(p.pixel_registers, count, pixel_registers.Data());
        p.sent_pixel_registers = pixel_registers.GetVersion();
    }
    // Sent on the program's first draw (sent_colours is set only at the end of this call) and
    // whenever the render state changes.
    if (p.texture_factor >= 0 && (!p.sent_colours || p.sent_texture_factor != rs[D3DRS_TEXTUREFACTOR])) {
        float c[4];
        ColourOf(rs[D3DRS_TEXTUREFACTOR], c);
        glUniform4fv(p.texture_factor, 1, c);
        p.sent_texture_factor = rs[D3DRS_TEXTUREFACTOR];
    }
    if (p.fixed_vertex) {
        // A missing matrix counts as identity.
        const D3DMATRIX& world = frame.world ? *frame.world : IdentityMatrix();
        const D3DMATRIX& view = frame.view ? *frame.view : IdentityMatrix();
        const D3DMATRIX& projection = frame.projection ? *frame.projection : IdentityMatrix();
        // Compared bytewise with what this program last received, so an unchanged transform costs
        // no uploads.
        if (!p.sent_matrices || std::memcmp(&world, &p.sent_world, sizeof world) ||
            std::memcmp(&view, &p.sent_view, sizeof view) ||
            std::memcmp(&projection, &p.sent_projection, sizeof projection)) {
            // Row-major row-vector matrices read column-major are OpenGL's column-vector ones.
            const D3DMATRIX wvp = Multiply(Multiply(world, view), projection);
            glUniformMatrix4fv(p.world_view_projection, 1, GL_FALSE, &wvp.m[0][0]);
            glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
            p.sent_world = world;
            p.sent_view = view;
            p.sent_projection = projection;
            p.sent_matrices = true;
        }
        // Resent when fixed_version moved since this program's last upload (a light or material
        // change), on first use, or when the ambient colour changed; only light 0 is sent.
        if (p.sent_fixed != fixed_version || !p.sent_colours || p.sent_ambient != rs[D3DRS_AMBIENT]) {
            float ambient[4];
            ColourOf(rs[D3DRS_AMBIENT], ambient);
            glUniform4fv(p.ambient, 1, ambient);
            glUniform4fv(p.material_ambient, 1, &material.Ambient.r);
            glUniform4fv(p.material_emissive, 1, &material.Emissive.r);
            const D3DLIGHT9& light = lights[0];
            glUniform4fv(p.light_diffuse, 1, &light.Diffuse.r);
            glUniform4fv(p.light_ambient, 1, &light.Ambient.r);
            glUniform3fv(p.light_position, 1, &light.Position.x);
            glUniform3fv(p.light_direction, 1, &light.Direction.x);
            glUniform4f(p.light_attenuation, light.Attenuation0, light.Attenuation1,
                        light.Attenuation2, light.Range);
            // Theta and Phi are full cone angles and the shader gets cosines of the half angles: a
            // Theta of pi/2 sends cos(pi/4), about 0.707.
            glUniform3f(p.light_spot, light.Falloff, std::cos(light.Theta / 2), std::cos(light.Phi / 2));
            p.sent_fixed = fixed_version;
            p.sent_ambient = rs[D3DRS_AMBIENT];
        }
    }
    p.sent_colours = true;
}

void DrawPipeline::BindTextures() {
    for (DWORD s = 0; s < kStages; ++s) {
        const unsigned name = textures[s] ? textures[s]->GetName() : 0;
        // bound_textures mirrors each unit's binding; after InvalidateState every entry is ~0u, so
        // every unit is bound again.
        if (name != bound_textures[s]) {
            glActiveTexture(GL_TEXTURE0 + s);
            glBindTexture(GL_TEXTURE_2D, name);
            bound_textures[s] = name;
        }
        // Parameters go to the sampler object on each unit, not to the texture, so they follow the
        // stage. ADDRESSW is never applied.
        if (sampler_dirty[s]) {
            const DWORD* ss = sampler_states[s];
            glSamplerParameteri(samplers[s], GL_TEXTURE_WRAP_S, GLint(AddressMode(ss[D3DSAMP_ADDRESSU])));
            glSamplerParameteri(samplers[s], GL_TEXTURE_WRAP_T, GLint(AddressMode(ss[D3DSAMP_ADDRESSV])));
            glSamplerParameteri(samplers[s], GL_TEXTURE_MAG_FILTER,
                                ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(samplers[s], GL_TEXTURE_MIN_FILTER,
                                GLint(MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER])));
            float border[4];
            ColourOf(ss[D3DSAMP_BORDERCOLOR], border);
            glSamplerParameterfv(samplers[s], GL_TEXTURE_BORDER_COLOR, border);
            sampler_dirty[s] = false;
        }
    }
}

void DrawPipeline::BindVertices() {
    // vertices_dirty covers the stream, the declaration or FVF, and the program's attribute set;
    // an active declaration wins over the FVF elements.
    if (vertices_dirty) {
        const std::vector<D3DVERTEXELEMENT9>& elements =
            use_declaration && declaration ? declaration->GetElements() : fvf_elements;
        Direct3DVertexDeclaration9::Bind(elements, stream ? stream->GetName() : 0, stream_offset,
                                         stream_stride, bound_attributes);
        vertices_dirty = false;
    }
    if (indices_dirty) {
        // The index buffer binding is stored in the bound vertex array, so it holds until indices
        // change or InvalidateState.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices ? indices->GetName() : 0);
        indices_dirty = false;
    }
}

bool DrawPipeline::Prepare(const DrawFrame& frame) {
    // Without render states or a stream 0 buffer the draw fails before any OpenGL call.
    if (!frame.render_states || !stream) return false;
    // Binding the vertex array makes the driver check every array again: the layer's vertex
    // array stays bound, and InvalidateState binds it after others' OpenGL work.
    ApplyRenderStates(frame.render_states);
    ProgramKey key;
    MakeKey(frame.render_states, key);
    Program* program = FindProgram(key);
    // A program that failed to build or link skips the draw.
    if (!program->name) return false;
    if (used_program != program->name) {
        glUseProgram(program->name);
        used_program = program->name;
    }
    UploadUniforms(*program, frame);
    BindTextures();
    // A program reading a different set of attributes forces a rebind, so attributes it does not
    // read are disabled.
    if (program->attributes != bound_attributes) {
        bound_attributes = program->attributes;
        vertices_dirty = true;
    }
    BindVertices();
    return true;
}

// --- drawing -------------------------------------------------------------------------------------
namespace {

// Turns a primitive count into a vertex count: 10 triangles take 30 vertices as a list and 12 as a
// strip or fan; 5 line-strip segments take 6.
bool Primitive(D3DPRIMITIVETYPE type, UINT primitives, GLenum& mode, GLsizei& count) {
    switch (type) {
    case D3DPT_POINTLIST: mode = GL_POINTS; count = GLsizei(primitives); return true;
    case D3DPT_LINELIST: mode = GL_LINES; count = GLsizei(primitives * 2); return true;
    case D3DPT_LINESTRIP: mode = GL_LINE_STRIP; count = GLsizei(primitives + 1); return true;
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; count = GLsizei(primitives * 3); return true;
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; count = GLsizei(primitives + 2); return true;
    case D3DPT_TRIANGLEFAN: mode = GL_TRIANGLE_FAN; count = GLsizei(primitives + 2); return true;
    default: return false;
    }
}

}  // namespace

HRESULT DrawPipeline::DrawPrimitive(const DrawFrame& frame, D3DPRIMITIVETYPE type, UINT start,
                                   UINT primitives) {
    GLenum mode;
    GLsizei count;
    // An unknown type or zero primitives fail before any state is touched.
    if (!Primitive(type, primitives, mode, count) || primitives == 0) return D3DERR_INVALIDCALL;
    if (!Prepare(frame)) return D3DERR_INVALIDCALL;
    // start counts vertices from the stream offset, which the attribute pointers already include.
    glDrawArrays(mode, GLint(start), count);
    return D3D_OK;
}

HRESULT DrawPipeline::DrawIndexedPrimitive(const DrawFrame& frame, D3DPRIMITIVETYPE type,
                                          int base_vertex, UINT, UINT, UINT start_index,
                                          UINT primitives) {
    GLenum mode;
    GLsizei count;
    if (!Primitive(type, primitives, mode, count) || primitives == 0 || !indices)
        return D3DERR_INVALIDCALL;
    if (!Prepare(frame)) return D3DERR_INVALIDCALL;
    const bool wide = indices->GetFormat() == D3DFMT_INDEX32;
    // The minimum index and vertex count arguments are unused. The offset is in bytes: start_index
    // 6 with 16-bit indices begins at byte 12, and base_vertex is added to every fetched index.
    const uintptr_t offset = uintptr_t(start_index) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(mode, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(offset), base_vertex);
    return D3D_OK;
}

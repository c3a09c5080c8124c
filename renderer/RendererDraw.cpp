// Drawing of the engine's surfaces, and the frame resources it needs (dynamic vertex and
// index buffers, the vertex declaration). Render states are set by every draw and never
// restored; surfaces without buffers of their own stream through the dynamic vertex buffer
// as a ring (no-overwrite locks until it wraps, then one discarding lock).
//
// Sections:
//   frame resources
//   drawing
//   light, constants and shaders
//   material states, blending and stages
//   geometry and the draw call
#include <climits>
#include <cmath>
#include <cstring>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "light.h"
#include "platform/D3DXShader.h"
#include "platform/Direct3DBuffer9.h"
#include "platform/Direct3DTexture9.h"
#include "platform/Direct3DVertexDeclaration9.h"
#include "renderer/Renderer.h"

namespace {

constexpr DWORD kVertexFormat = 0x135E;  // XYZB5 | LASTBETA_UBYTE4 | NORMAL | DIFFUSE | TEX3
// The size of one vertex in kVertexElements (the last element sits at 56 and is 8 bytes long).
// Both ring offsets and stream strides use it.
constexpr int kVertexStride = 64;

// The 64-byte vertex as one stream.
const D3DVERTEXELEMENT9 kVertexElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0},
    {0, 28, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 44, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 48, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 56, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END()};

// A row-major product a×b. With Direct3D's row vectors, Multiply(world, view) applies world first,
// then view.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
    return out;
}

// Splits an ARGB word into floats from 0 to 1: bits 16–23 are red, 8–15 green, 0–7 blue and 24–31
// alpha. For example, 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255 ≈ 0.502.
D3DCOLORVALUE ColourValue(uint32 colour) {
    return {float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f};
}

// A light colour times the surface colour, channel by channel in bytes (rounded down).
D3DCOLORVALUE Modulate(uint32 light, uint32 surface) {
    uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((light >> shift) & 0xFF) * ((surface >> shift) & 0xFF)) / 255) << shift;
    return ColourValue(out);
}

// The stage-1 operations of a layer pair, from the second layer's blend factors.
void PairOperations(int source, int destination, DWORD& colour_op, DWORD& alpha_op) {
    // Matches exact pairs of D3DBLEND values. Any pair not listed falls to the texture-alpha
    // blend.
    auto is = [&](int s, int d) { return source == s && destination == d; };
    // Multiplying pairs such as ZERO/SRCCOLOR modulate the second texture with the first, and
    // ONE/ONE adds them.
    if (is(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR) || is(D3DBLEND_DESTCOLOR, D3DBLEND_ZERO)) {
        colour_op = D3DTOP_MODULATE;
        alpha_op = D3DTOP_MODULATE;
    } else if (is(D3DBLEND_ONE, D3DBLEND_ONE) || is(D3DBLEND_SRCALPHA, D3DBLEND_ONE)) {
        colour_op = D3DTOP_ADD;
        alpha_op = D3DTOP_MODULATE;
    } else if (is(D3DBLEND_ONE, D3DBLEND_SRCALPHA)) {
        colour_op = D3DTOP_MODULATEALPHA_ADDCOLOR;
        alpha_op = D3DTOP_SELECTARG2;
    } else if (is(D3DBLEND_ONE, D3DBLEND_INVSRCALPHA)) {
        colour_op = D3DTOP_MODULATEINVALPHA_ADDCOLOR;
        alpha_op = D3DTOP_SELECTARG2;
    } else {
        colour_op = D3DTOP_BLENDTEXTUREALPHA;
        alpha_op = D3DTOP_SELECTARG2;
    }
}

// The frame a layer shows at a surface's time, floor(frames per second x time), converted
// only where it is a number that fits: a product that is not finite (a speed or a time of NaN
// or infinity) shows the first frame, and one past the range of int is taken modulo the
// frame count first (exactly, in double), which is the frame it stands for.
int AnimationFrame(float fps, float time, int count) {
    // For example, fps 10 and time 2.35 give 23.5, floored to 23 and returned as is; the count is
    // used only beyond the int range. fps 1e10 and time 1 give 1e10, past INT_MAX, and with 7
    // textures fmod gives 4.
    const float product = fps * time;
    if (!std::isfinite(product)) return 0;
    const double frame = std::floor(double(product));
    if (frame >= double(INT_MIN) && frame <= double(INT_MAX)) return int(frame);
    // A count of zero or less leaves nothing to wrap onto, so the first frame is chosen.
    return count > 0 ? int(std::fmod(frame, double(count))) : 0;
}

// A buffer of the surface's own that can be drawn from: it has data and a native buffer.
Direct3DBuffer9* OwnBuffer(IRendererBuffer* buffer) {
    // Both parts are needed. A buffer missing its data or its native object is streamed through
    // the dynamic buffers instead.
    if (!buffer || !buffer->GetData() || !buffer->render_info) return nullptr;
    return static_cast<Direct3DBuffer9*>(buffer->render_info);
}

}  // namespace

// --- frame resources -----------------------------------------------------------------------------
void Renderer::CreateDrawResources() {
    // 16384 vertices × 64 bytes is 1 MiB, dynamic and write-only in the default pool, which is why
    // ResetDevice releases these buffers before a reset. A failed creation is only logged; Draw
    // checks both buffers before drawing.
    RENDERER_CHECK(device->CreateVertexBuffer(kDynamicVertices * kVertexStride,
                                              D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kVertexFormat,
                                              D3DPOOL_DEFAULT, &dynamic_vertices));
    // Holds 32768 16-bit indices in 65536 bytes.
    RENDERER_CHECK(device->CreateIndexBuffer(kDynamicIndices * 2, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                             D3DFMT_INDEX16, D3DPOOL_DEFAULT, &dynamic_indices));
    // One stream describing the 64-byte vertex. It is bound only when a vertex shader draws.
    RENDERER_CHECK(device->CreateVertexDeclaration(kVertexElements, &vertex_declaration));
}

void Renderer::ReleaseDrawResources() {
    SafeRelease(dynamic_vertices);
    SafeRelease(dynamic_indices);
    SafeRelease(vertex_declaration);
}

// After a reset nothing counts as bound, so the next streamed surface binds the new buffers, and
// the ring restarts at vertex 0.
void Renderer::ResetDrawState() {
    stream_bound = false;
    indices_bound = false;
    next_vertex = 0;
    base_vertex = 0;
    team_colour_seen = false;
    overlay_colour_seen = false;
}

// --- drawing -------------------------------------------------------------------------------------
void Renderer::Draw(ISurface* surface) {
    // Nothing is drawn until CreateFrameResources has made both dynamic buffers.
    if (!surface || !device || !dynamic_vertices || !dynamic_indices) return;
    const int vertices = surface->GetVertexCount();
    const int indices = surface->GetIndexCount();
    // The limits protect the dynamic buffers, so they bind what is streamed through them.
    const bool own_vertices = OwnBuffer(surface->GetVertexBuffer()) != nullptr;
    const bool own_indices = OwnBuffer(surface->GetIndexBuffer()) != nullptr;
    // A surface needs at least one vertex. Zero indices means a non-indexed draw.
    if (vertices <= 0 || indices < 0) return;
    // A streamed surface must fit the ring in one piece. Over 16384 vertices, or no vertex data,
    // and it is dropped rather than split.
    if (!own_vertices && (vertices > kDynamicVertices || !surface->GetVertices())) return;
    // Streamed indices are limited to the 32768 the dynamic index buffer holds. A surface with its
    // own index buffer is not limited.
    if (!own_indices && indices > 0 && (indices > kDynamicIndices || !surface->GetIndices())) return;
    const IMaterial* material = surface->GetMaterial();

    // Cleared for each surface. SetConstants sets them from this surface's constants, and SetStage
    // reads them.
    team_colour_seen = false;
    overlay_colour_seen = false;

    const D3DMATRIX* world = reinterpret_cast<const D3DMATRIX*>(surface->GetWorldMatrix());
    // Set before SetShader, because SetConstants reads the world matrix back from the device to
    // build WorldViewProj. A null matrix falls back to IdentityMatrix(), so the previous surface's
    // world is not inherited.
    device->SetTransform(D3DTS_WORLD, world ? world : &IdentityMatrix());
    device->SetRenderState(D3DRS_FILLMODE, DWORD(surface->fill_mode));
    const bool lit = SetSurfaceLight(surface);

    D3DMATERIAL9 colour = {};
    // The fixed-function material's diffuse and ambient both take the surface colour.
    colour.Diffuse = colour.Ambient = ColourValue(surface->colour);
    device->SetMaterial(&colour);

    SetShader(surface, material);
    SetMaterialStates(surface, material);

    // Without a material there is one pass with no layer, which SetStage and SetBlending treat as
    // untextured with alpha blending.
    const int layers = material ? material->GetLayerCount() : 1;
    for (int i = 0; i < layers;) {
        // Layers go two at a time (stages 0 and 1) unless the material forbids multitexture or
        // only one layer is left. Three layers draw as (0, 1) then (2); with NO_MULTITEXTURE they
        // take three passes.
        const bool pair = material && !(material->flags & IMaterial::NO_MULTITEXTURE) && i < layers - 1;
        const ILayer* layer = material ? material->GetLayer(i) : nullptr;
        SetStage(0, layer, surface, lit);
        SetBlending(surface, layer);
        // Called on every pass, so a streamed surface is copied into fresh ring space once per
        // pass.
        UploadGeometry(surface, vertices, indices);
        if (pair) {
            SetStage(1, material->GetLayer(i + 1), surface, lit);
            DrawCall(surface, vertices, indices);
            // Stage 1's texture is unbound after the paired draw, so a later pass does not keep
            // it.
            device->SetTexture(1, nullptr);
            i += 2;
        } else {
            DrawCall(surface, vertices, indices);
            i += 1;
        }
    }
}

// --- light, constants and shaders ----------------------------------------------------------------
// Light 0 from the surface's light, modulated by the surface colour; true when lit.
bool Renderer::SetSurfaceLight(const ISurface* surface) {
    const light_t* light = reinterpret_cast<const light_t*>(surface->light);
    // A null or disabled light turns fixed-function lighting off, with white ambient.
    if (!light || !light->enabled) {
        device->LightEnable(0, FALSE);
        device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        return false;
    }
    D3DLIGHT9 d3d = {};
    // The light's type value is passed straight through as a D3DLIGHTTYPE.
    d3d.Type = static_cast<D3DLIGHTTYPE>(light->type);
    // Diffuse and specular are scaled by the surface colour (see Modulate), while the ambient
    // render state takes the light's own ambient unscaled.
    d3d.Diffuse = Modulate(light->diffuse, surface->colour);
    d3d.Specular = Modulate(light->specular, surface->colour);
    d3d.Position = {light->position.x, light->position.y, light->position.z};
    d3d.Direction = {light->direction.x, light->direction.y, light->direction.z};
    d3d.Range = light->range.cutoff;
    d3d.Falloff = light->range.falloff;
    d3d.Attenuation0 = light->attenuation.constant;
    d3d.Attenuation1 = light->attenuation.linear;
    d3d.Attenuation2 = light->attenuation.quadratic;
    d3d.Theta = light->angle.inner;
    d3d.Phi = light->angle.outer;
    device->SetLight(0, &d3d);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, light->ambient);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    return true;
}

void Renderer::SetConstants(const ISurface* surface, D3DXConstantTable* table, float captured[4]) {
    D3DMATRIX world, view, projection;
    // Read back from the device, so the shader gets Draw's world transform and the engine's last
    // view and projection.
    device->GetTransform(D3DTS_WORLD, &world);
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    // Row-vector order: world first, then view, then projection.
    const D3DMATRIX wvp = Multiply(Multiply(world, view), projection);
    table->SetMatrixArray(device, "WorldViewProj", &wvp, 1);

    const int count = surface->GetShaderConstantCount();
    const shader_constant_t* constants = surface->GetShaderConstants();
    for (int i = 0; constants && i < count; ++i) {
        const shader_constant_t& c = constants[i];
        char name[sizeof c.name + 1];
        std::memcpy(name, c.name, sizeof c.name);
        name[sizeof c.name] = 0;  // a full name without its terminator stays inside the record
        const float* floats = static_cast<const float*>(c.values);
        // A colour is four floats; a constant holding fewer is not read past its end.
        const bool four_floats = floats && ((c.kind == shader_constant_t::FloatArray && c.count >= 4) ||
                                            ((c.kind == shader_constant_t::VectorArray ||
                                              c.kind == shader_constant_t::MatrixArray) && c.count >= 1));
        // Colours are captured only on devices without pixel shader 2.0, where the flags then
        // steer SetStage's fixed texture stages.
        if (!pixel_shader_20 && four_floats) {
            // OverlayColor counts only when nearly opaque (alpha above 0.95), and once seen it
            // blocks TeamColor; a later OverlayColor overwrites an earlier TeamColor. captured and
            // the flags carry over between SetShader's two calls for one surface.
            if (std::strcmp(name, "OverlayColor") == 0 && floats[3] > 0.95f) {
                overlay_colour_seen = true;
                std::memcpy(captured, floats, 4 * sizeof(float));
            } else if (!overlay_colour_seen && std::strcmp(name, "TeamColor") == 0) {
                team_colour_seen = true;
                std::memcpy(captured, floats, 4 * sizeof(float));
            }
        }
        // Constants with no values or a count of zero or less are skipped here, after the capture
        // check, which already required a count.
        if (!c.values || c.count <= 0) continue;
        switch (c.kind) {
        case shader_constant_t::IntArray:
            table->SetIntArray(device, name, static_cast<const int*>(c.values), UINT(c.count));
            break;
        case shader_constant_t::BoolArray:
            table->SetBoolArray(device, name, static_cast<const bool*>(c.values), UINT(c.count));
            break;
        case shader_constant_t::FloatArray:
            table->SetFloatArray(device, name, floats, UINT(c.count));
            break;
        case shader_constant_t::VectorArray:
            table->SetVectorArray(device, name, floats, UINT(c.count));
            break;
        case shader_constant_t::MatrixArray:
            table->SetMatrixArray(device, name, static_cast<const D3DMATRIX*>(c.values), UINT(c.count));
            break;
        default:
            break;
        }
    }
    // "Color" gets the captured colour in this table whenever either flag is set, including a flag
    // set by the other table's call for the same surface.
    if (team_colour_seen || overlay_colour_seen) table->SetVectorArray(device, "Color", captured, 1);
}

// A shader whose vertex program failed to build is left out: the surface is drawn with fixed
// function rather than with half a program.
void Renderer::SetShader(const ISurface* surface, const IMaterial* material) {
    IShader* shader = material ? material->GetShader() : nullptr;
    if (shader && shader->vertex_shader) {
        // Zeroed once and shared by both constant tables.
        float captured[4] = {0, 0, 0, 0};
        if (shader->vs_constants)
            SetConstants(surface, static_cast<D3DXConstantTable*>(shader->vs_constants), captured);
        if (shader->ps_constants)
            SetConstants(surface, static_cast<D3DXConstantTable*>(shader->ps_constants), captured);
        // The declaration is used only with shaders. Fixed function uses the FVF instead.
        device->SetVertexDeclaration(vertex_declaration);
        device->SetVertexShader(static_cast<Direct3DVertexShader9*>(shader->vertex_shader));
        // pixel_shader may be null, which leaves the fixed-function pixel stages under the vertex
        // program.
        device->SetPixelShader(static_cast<Direct3DPixelShader9*>(shader->pixel_shader));
    } else {
        device->SetFVF(kVertexFormat);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
    }
}

// --- material states, blending and stages --------------------------------------------------------
void Renderer::SetMaterialStates(const ISurface* surface, const IMaterial* material) {
    // Without a material, all four colour channels are written (0xF) and nothing is culled.
    device->SetRenderState(D3DRS_COLORWRITEENABLE, !material || material->colour_write ? 0xF : 0);
    device->SetRenderState(D3DRS_CULLMODE, material ? DWORD(material->cull) : DWORD(D3DCULL_NONE));

    // Depth writes need a material that asks for them. Without a material, depth is tested with
    // LESS but never written.
    device->SetRenderState(D3DRS_ZWRITEENABLE, material && material->depth_write);
    // A depth_func of 0 turns the depth test off entirely.
    if (material && material->depth_func == 0) {
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    } else {
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        device->SetRenderState(D3DRS_ZFUNC, material ? DWORD(material->depth_func) : DWORD(D3DCMP_LESS));
    }

    // A zero stencil_func means stencil off. Two-sided mode is separate and switches on only when
    // back_stencil_func is non-zero.
    if (material && material->stencil_func) {
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_STENCILREF, material->stencil_ref);
        device->SetRenderState(D3DRS_STENCILFUNC, DWORD(material->stencil_func));
        device->SetRenderState(D3DRS_STENCILPASS, DWORD(material->stencil_pass));
        device->SetRenderState(D3DRS_STENCILFAIL, DWORD(material->stencil_fail));
    } else {
        device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    }
    if (material && material->back_stencil_func) {
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
        device->SetRenderState(D3DRS_CCW_STENCILFUNC, DWORD(material->back_stencil_func));
        device->SetRenderState(D3DRS_CCW_STENCILPASS, DWORD(material->back_stencil_pass));
        device->SetRenderState(D3DRS_CCW_STENCILFAIL, DWORD(material->back_stencil_fail));
    } else {
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
    }

    if (material && material->alpha_func) {
        // The scaled reference is kept to a byte, as the alpha test compares bytes. A scale
        // that is not a number (or an infinite one times a reference of 0) leaves the
        // material's own reference.
        const float scaled = surface->alpha_scale * float(material->alpha_ref);
        // alpha_scale 0.5 with alpha_ref 200 gives 100. A scale of 2 gives 400, clamped to 255; a
        // negative scale gives 0; 0.999 on a reference of 1 truncates to 0.
        const int reference = std::isnan(scaled) ? int(material->alpha_ref)
                              : scaled <= 0.0f   ? 0
                              : scaled >= 255.0f ? 255
                                                 : int(scaled);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAFUNC, DWORD(material->alpha_func));
        device->SetRenderState(D3DRS_ALPHAREF, DWORD(reference));
    } else {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
}

void Renderer::SetBlending(const ISurface* surface, const ILayer* layer) {
    // A surface below full alpha, or a pass without a layer, gets standard alpha blending,
    // ignoring any factors the layer has.
    if (!layer || (surface->colour >> 24) < 255) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    } else if (layer->src_blend == D3DBLEND_ONE && layer->dst_blend == D3DBLEND_ZERO) {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    } else {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, DWORD(layer->src_blend));
        device->SetRenderState(D3DRS_DESTBLEND, DWORD(layer->dst_blend));
    }
}

void Renderer::SetStage(DWORD stage, const ILayer* layer, const ISurface* surface, bool lit) {
    auto select_diffuse = [&] {
        device->SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    };
    // A first stage without a texture ends the stages there: the later ones may still hold a
    // pair's operations, which would apply the vertex colour a second time.
    auto end_after_first = [&] {
        if (stage == 0) device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    };
    // A lightmap layer needs no textures of its own, because it draws the surface's lightmap.
    if (!layer || (layer->type != ILayer::LIGHTMAP && layer->GetTextureCount() == 0)) {
        select_diffuse();
        device->SetTexture(stage, nullptr);
        end_after_first();
        return;
    }
    // The animated frame comes from the layer's speed and the surface's time (see AnimationFrame).
    const ITexture* texture = layer->type == ILayer::LIGHTMAP
                                  ? surface->GetLightmap()
                                  : layer->GetTexture(AnimationFrame(layer->fps, surface->time,
                                                                     layer->GetTextureCount()));
    // A texture without its device object (no render_info) draws with no texture bound.
    if (!texture || !texture->render_info) {
        device->SetTexture(stage, nullptr);
        end_after_first();
        return;
    }
    device->SetTexture(stage, static_cast<Direct3DTexture9*>(texture->render_info));

    if (stage == 0) {
        // An A8 texture gives alpha only: colour comes from the vertex, and alpha is texture times
        // vertex alpha.
        if (texture->format == D3DFMT_A8) {
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        } else {
            // Lit surfaces use MODULATE2X, doubling texture × diffuse; unlit ones plain modulate.
            device->SetTextureStageState(0, D3DTSS_COLOROP, lit ? D3DTOP_MODULATE2X : D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        }
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        // An overlay colour drops the texture from stage 0 after its states are set.
        if (overlay_colour_seen) {
            device->SetTexture(0, nullptr);
        } else if (team_colour_seen) {
            // Team colour gives texture + (1 − texture alpha) × diffuse for colour, and takes
            // alpha from the diffuse alone.
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATEINVALPHA_ADDCOLOR);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        }
        // A single layer uses stage 0 alone.
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    } else {
        DWORD colour_op, alpha_op;
        // Draw calls this after SetStage(0), so the stage-0 colour settings below overwrite the
        // ones just made. Stage 1 combines the second texture with the result, while stage 0's
        // alpha still modulates texture by diffuse.
        PairOperations(layer->src_blend, layer->dst_blend, colour_op, alpha_op);
        device->SetTextureStageState(stage, D3DTSS_COLOROP, colour_op);
        device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
        device->SetTextureStageState(stage, D3DTSS_ALPHAOP, alpha_op);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
        // The first layer's texture alone; the vertex colour is applied once, at the end.
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
        device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_CURRENT);
        device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }

    device->SetSamplerState(stage, D3DSAMP_MAGFILTER, DWORD(layer->mag_filter));
    device->SetSamplerState(stage, D3DSAMP_MINFILTER, DWORD(layer->min_filter));
    // Mipmaps are never filtered, whatever the layer asks.
    device->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Any other addressing value leaves U and V as an earlier draw set them.
    if (layer->addressing == ILayer::REPEAT || layer->addressing == ILayer::CLAMP) {
        const DWORD mode = layer->addressing == ILayer::REPEAT ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
        device->SetSamplerState(stage, D3DSAMP_ADDRESSU, mode);
        device->SetSamplerState(stage, D3DSAMP_ADDRESSV, mode);
    }
}

// --- geometry and the draw call ------------------------------------------------------------------
void Renderer::UploadGeometry(const ISurface* surface, int vertices, int indices) {
    // The surface's own buffer binds at offset 0 and base vertex 0. stream_bound is cleared so the
    // next streamed surface binds the ring again.
    if (Direct3DBuffer9* own = OwnBuffer(surface->GetVertexBuffer())) {
        device->SetStreamSource(0, static_cast<Direct3DVertexBuffer9*>(own), 0, kVertexStride);
        stream_bound = false;
        base_vertex = 0;
    } else {
        DWORD flags = D3DLOCK_NOOVERWRITE;
        // For example, next_vertex 16000 plus 500 vertices would reach 16500, past 16384, so the
        // copy restarts at 0 with a discarding lock. Otherwise it appends after earlier vertices
        // with a no-overwrite lock.
        if (next_vertex + vertices > kDynamicVertices) {
            next_vertex = 0;
            flags = D3DLOCK_DISCARD;
        }
        void* data = nullptr;
        if (SUCCEEDED(dynamic_vertices->Lock(UINT(next_vertex) * kVertexStride,
                                             UINT(vertices) * kVertexStride, &data, flags))) {
            std::memcpy(data, surface->GetVertices(), size_t(vertices) * kVertexStride);
            dynamic_vertices->Unlock();
        }
        // Counts each lock by kind, for GetVertexLocks.
        ++vertex_locks[flags == D3DLOCK_DISCARD ? 1 : 0];
        base_vertex = next_vertex;
        // next_vertex never exceeds 16384, so it fits the 16-bit cursor.
        next_vertex = std::uint16_t(next_vertex + vertices);
        if (!stream_bound) {
            device->SetStreamSource(0, dynamic_vertices, 0, kVertexStride);
            stream_bound = true;
        }
    }

    // The surface's own index buffer binds directly, and indices_bound is cleared so the dynamic
    // one is bound again when next needed.
    if (Direct3DBuffer9* own = OwnBuffer(surface->GetIndexBuffer())) {
        device->SetIndices(static_cast<Direct3DIndexBuffer9*>(own));
        indices_bound = false;
    } else if (surface->GetIndices() && indices > 0) {
        void* data = nullptr;
        // Indices always go to the start of the dynamic index buffer with a plain lock. They stay
        // relative to the surface's first vertex, which DrawCall supplies as base_vertex.
        if (SUCCEEDED(dynamic_indices->Lock(0, UINT(indices) * 2, &data, 0))) {
            std::memcpy(data, surface->GetIndices(), size_t(indices) * 2);
            dynamic_indices->Unlock();
        }
        if (!indices_bound) {
            device->SetIndices(dynamic_indices);
            indices_bound = true;
        }
    }
}

void Renderer::DrawCall(const ISurface* surface, int vertices, int indices) {
    ++draw_count;
    // Indexed whenever the surface has indices, whether they were streamed or come from its own
    // buffer.
    const bool indexed = indices > 0;
    switch (surface->primitive) {
    case ISurface::TriangleList:
        if (indexed) {
            // base_vertex is added to every index, and all of the surface's vertices are declared
            // in range. For example, 36 indices make 12 triangles.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, base_vertex, 0, UINT(vertices), 0,
                                         UINT(indices / 3));
            triangle_count += indices / 3;
        } else {
            // Non-indexed, 7 vertices make 2 triangles and the leftover vertex is ignored. Only
            // triangle lists add to triangle_count.
            device->DrawPrimitive(D3DPT_TRIANGLELIST, base_vertex, UINT(vertices / 3));
            triangle_count += vertices / 3;
        }
        break;
    case ISurface::LineList:
        if (indexed)
            device->DrawIndexedPrimitive(D3DPT_LINELIST, base_vertex, 0, UINT(vertices), 0, UINT(indices / 2));
        else
            device->DrawPrimitive(D3DPT_LINELIST, base_vertex, UINT(vertices / 2));
        break;
    case ISurface::PointList:
        if (indexed)
            device->DrawIndexedPrimitive(D3DPT_POINTLIST, base_vertex, 0, UINT(vertices), 0, UINT(indices));
        else
            device->DrawPrimitive(D3DPT_POINTLIST, base_vertex, UINT(vertices));
        break;
    default:
        break;  // unknown kinds draw nothing, but count
    }
}

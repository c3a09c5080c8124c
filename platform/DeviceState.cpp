// The device's stored state: viewport, scissor, render states, transforms, vertex format.
#include <epoxy/gl.h>
#include <algorithm>
#include <cstring>
#include "platform/Direct3DDevice9.h"

namespace {

DWORD FloatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

D3DMATRIX Identity() {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

}  // namespace

void Direct3DDevice9::ResetState() {
    // Direct3D 9's documented defaults; every state not named here is 0.
    render_states.fill(0);
    auto& rs = render_states;
    rs[D3DRS_ZENABLE] = present.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGSTART] = FloatBits(0.0f);
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
    rs[D3DRS_DEBUGMONITORTOKEN] = D3DDMT_ENABLE;
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_COLORWRITEENABLE1] = 0xF;
    rs[D3DRS_COLORWRITEENABLE2] = 0xF;
    rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
    render_states_changed.set();

    transforms.fill(Identity());
    transforms_changed.set();

    viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
    scissor = {0, 0, static_cast<LONG>(present.BackBufferWidth),
               static_cast<LONG>(present.BackBufferHeight)};
    ApplyViewport();
    ApplyScissorRect();
    fvf = 0;
    fvf_changed = true;

    // --- The drawing half returns its state (textures, sampler and stage states, streams,
    // indices, declaration, shaders, constants, material, lights) to Direct3D's defaults
    // here. ---
    ResetDrawState();
}

void Direct3DDevice9::ApplyViewport() {
    // With the upper-left clip origin, back-buffer row 0 is the top: Direct3D's viewport
    // maps one to one.
    glViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void Direct3DDevice9::ApplyScissorRect() {
    glScissor(scissor.left, scissor.top, std::max<LONG>(scissor.right - scissor.left, 0),
              std::max<LONG>(scissor.bottom - scissor.top, 0));
}

HRESULT Direct3DDevice9::SetViewport(const D3DVIEWPORT9* v) {
    if (!v)
        return D3DERR_INVALIDCALL;
    // Direct3D refuses a viewport that leaves the render target (unsigned fields, so a
    // negative origin or size arrives as a huge number and is refused too).
    const unsigned long long right = static_cast<unsigned long long>(v->X) + v->Width;
    const unsigned long long bottom = static_cast<unsigned long long>(v->Y) + v->Height;
    if (right > present.BackBufferWidth || bottom > present.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    if (!(v->MinZ >= 0.0f && v->MaxZ <= 1.0f && v->MinZ <= v->MaxZ))
        return D3DERR_INVALIDCALL;
    viewport = *v;
    ApplyViewport();
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetViewport(D3DVIEWPORT9* v) {
    if (!v)
        return D3DERR_INVALIDCALL;
    *v = viewport;
    return D3D_OK;
}

HRESULT Direct3DDevice9::SetScissorRect(const RECT* rect) {
    if (!rect)
        return D3DERR_INVALIDCALL;
    scissor = *rect;
    ApplyScissorRect();
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetScissorRect(RECT* rect) {
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = scissor;
    return D3D_OK;
}

HRESULT Direct3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (state < 0 || state >= D3DRS_MAX)
        return D3DERR_INVALIDCALL;
    if (render_states[state] != value) {
        render_states[state] = value;
        render_states_changed.set(state);
    }
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    if (state < 0 || state >= D3DRS_MAX || !value)
        return D3DERR_INVALIDCALL;
    *value = render_states[state];
    return D3D_OK;
}

HRESULT Direct3DDevice9::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    if (state < 0 || state >= D3DTS_MAX || !matrix)
        return D3DERR_INVALIDCALL;
    transforms[state] = *matrix;
    transforms_changed.set(state);
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
    if (state < 0 || state >= D3DTS_MAX || !matrix)
        return D3DERR_INVALIDCALL;
    *matrix = transforms[state];
    return D3D_OK;
}

HRESULT Direct3DDevice9::SetFVF(DWORD value) {
    if (fvf != value) {
        fvf = value;
        fvf_changed = true;
    }
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetFVF(DWORD* value) {
    if (!value)
        return D3DERR_INVALIDCALL;
    *value = fvf;
    return D3D_OK;
}

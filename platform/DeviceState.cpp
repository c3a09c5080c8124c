// The device's stored state: viewport, scissor, render states, transforms, vertex format.
#include <epoxy/gl.h>
#include <algorithm>
#include "platform/Direct3DDevice9.h"
#include "platform/RenderStateDefaults.h"

// Marks every render state and transform as changed so that the next draw sends all of them. The
// viewport and scissor are sized from present, so present must already hold the new back buffer's
// size; ApplyPresentParameters assigns it before calling here.
void Direct3DDevice9::ResetState() {
    SetDefaultRenderStates(render_states.data(), present.EnableAutoDepthStencil);
    render_states_changed.set();

    transforms.fill(IdentityMatrix());
    transforms_changed.set();

    viewport = {0, 0, present.BackBufferWidth, present.BackBufferHeight, 0.0f, 1.0f};
    scissor = {0, 0, static_cast<LONG>(present.BackBufferWidth),
               static_cast<LONG>(present.BackBufferHeight)};
    ApplyViewport();
    ApplyScissorRect();
    fvf = 0;
    fvf_changed = true;

    // The drawing half returns its state (textures, sampler and stage states, streams,
    // indices, declaration, shaders, constants, material, lights) to Direct3D's defaults
    // here.
    ResetDrawState();
}

void Direct3DDevice9::ApplyViewport() {
    glViewport(viewport.X, GlRow(viewport.Y, viewport.Height), viewport.Width, viewport.Height);
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void Direct3DDevice9::ApplyScissorRect() {
    // A reversed rectangle gets a size of 0 and not a negative one, which glScissor would refuse
    // with GL_INVALID_VALUE. For example, left 100 and right 50 give width 0.
    const LONG height = std::max<LONG>(scissor.bottom - scissor.top, 0);
    glScissor(scissor.left, GlRow(scissor.top, height), std::max<LONG>(scissor.right - scissor.left, 0),
              height);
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
    // Written as a negated condition so that a NaN in MinZ or MaxZ fails every comparison and is
    // refused.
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
    // Stored as given, with no check against the back buffer and no check that it is ordered.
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
    // The state's value is used directly as an index into render_states.
    if (state < 0 || state >= D3DRS_MAX)
        return D3DERR_INVALIDCALL;
    // Setting an equal value leaves the changed bit clear, so a repeated set costs nothing at the
    // next draw.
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
    // Unlike render states, a transform is marked changed even when the same matrix is set again.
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

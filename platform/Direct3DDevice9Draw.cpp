// The device's drawing operations: they create the drawing half's objects and hand state and
// draws to DrawPipeline, together with the render states, transforms and viewport the
// device keeps.
#include "platform/Direct3DDevice9.h"

#include "platform/D3DXShader.h"
#include "platform/DrawPipeline.h"

// Every forwarding call below goes through here, getters such as GetSamplerState included, so the
// first call of any kind creates the drawing half and later calls reuse that one object.
DrawPipeline& Direct3DDevice9::GetDrawPipeline() {
    if (!draw) draw = new DrawPipeline();
    return *draw;
}

// Before the first drawing call there is no drawing half, so there is nothing to reset.
void Direct3DDevice9::ResetDrawState() {
    if (draw) draw->ResetState();
}

void Direct3DDevice9::ReleaseDrawState() {
    // Setting the pointer back to null lets a later GetDrawPipeline build a fresh drawing half
    // instead of using the deleted one.
    delete draw;
    draw = nullptr;
}

HRESULT Direct3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool, Direct3DTexture9** texture,
                                       void*) {
    // The unnamed last parameter, the shared handle, is not passed on; the texture's own Create
    // does all the checking.
    return Direct3DTexture9::Create(width, height, levels, usage, format, pool, texture);
}

HRESULT Direct3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf_code, D3DPOOL pool,
                                            Direct3DVertexBuffer9** buffer, void*) {
    // The parameter is named fvf_code so that it does not hide the member fvf inside this body.
    return Direct3DVertexBuffer9::Create(length, usage, fvf_code, pool, buffer);
}

HRESULT Direct3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           Direct3DIndexBuffer9** buffer, void*) {
    return Direct3DIndexBuffer9::Create(length, usage, format, pool, buffer);
}

HRESULT Direct3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                 Direct3DVertexDeclaration9** declaration) {
    return Direct3DVertexDeclaration9::Create(elements, declaration);
}

// As in Direct3D, a declaration and a vertex format replace each other: the last one set is
// the one drawn with. The vertex format reads 0 after a declaration, so that setting the same
// format again counts as a change.
HRESULT Direct3DDevice9::SetVertexDeclaration(Direct3DVertexDeclaration9* declaration) {
    fvf = 0;
    // Clearing the flag keeps the next draw from sending the old vertex format to the pipeline,
    // which would replace the declaration set here.
    fvf_changed = false;
    return GetDrawPipeline().SetVertexDeclaration(declaration);
}

HRESULT Direct3DDevice9::CreateVertexShader(const D3DXBuffer* code, Direct3DVertexShader9** shader) {
    // The cast runs before the null checks; a null buffer or a buffer of any other kind yields
    // null here and ends in D3DERR_INVALIDCALL.
    const D3DXShaderCode* compiled = dynamic_cast<const D3DXShaderCode*>(code);
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    // *shader is already null on every failure path except a null out-pointer, so callers never
    // see a stale pointer.
    return compiled ? Direct3DVertexShader9::Create(&compiled->GetCode(), shader) : D3DERR_INVALIDCALL;
}

HRESULT Direct3DDevice9::CreatePixelShader(const D3DXBuffer* code, Direct3DPixelShader9** shader) {
    // Same rules as CreateVertexShader: only D3DXShaderCode buffers are accepted.
    const D3DXShaderCode* compiled = dynamic_cast<const D3DXShaderCode*>(code);
    if (!shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    return compiled ? Direct3DPixelShader9::Create(&compiled->GetCode(), shader) : D3DERR_INVALIDCALL;
}

HRESULT Direct3DDevice9::SetVertexShader(Direct3DVertexShader9* shader) {
    return GetDrawPipeline().SetVertexShader(shader);
}

HRESULT Direct3DDevice9::SetPixelShader(Direct3DPixelShader9* shader) {
    return GetDrawPipeline().SetPixelShader(shader);
}

HRESULT Direct3DDevice9::SetVertexShaderConstantF(UINT start, const float* values, UINT count) {
    return GetDrawPipeline().SetVertexShaderConstantF(start, values, count);
}

HRESULT Direct3DDevice9::SetPixelShaderConstantF(UINT start, const float* values, UINT count) {
    return GetDrawPipeline().SetPixelShaderConstantF(start, values, count);
}

HRESULT Direct3DDevice9::SetTexture(DWORD stage, Direct3DTexture9* texture) {
    // Texture, stage, sampler, material, light and stream state lives entirely in the drawing
    // half; the device keeps no copy of it.
    return GetDrawPipeline().SetTexture(stage, texture);
}

HRESULT Direct3DDevice9::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return GetDrawPipeline().SetTextureStageState(stage, type, value);
}

HRESULT Direct3DDevice9::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    return GetDrawPipeline().GetTextureStageState(stage, type, value);
}

HRESULT Direct3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    return GetDrawPipeline().SetSamplerState(sampler, type, value);
}

HRESULT Direct3DDevice9::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    return GetDrawPipeline().GetSamplerState(sampler, type, value);
}

HRESULT Direct3DDevice9::SetMaterial(const D3DMATERIAL9* material) {
    return GetDrawPipeline().SetMaterial(material);
}

HRESULT Direct3DDevice9::GetMaterial(D3DMATERIAL9* material) {
    return GetDrawPipeline().GetMaterial(material);
}

HRESULT Direct3DDevice9::SetLight(DWORD index, const D3DLIGHT9* light) {
    return GetDrawPipeline().SetLight(index, light);
}

HRESULT Direct3DDevice9::GetLight(DWORD index, D3DLIGHT9* light) {
    return GetDrawPipeline().GetLight(index, light);
}

HRESULT Direct3DDevice9::LightEnable(DWORD index, BOOL enable) {
    return GetDrawPipeline().LightEnable(index, enable);
}

HRESULT Direct3DDevice9::GetLightEnable(DWORD index, BOOL* enable) {
    return GetDrawPipeline().GetLightEnable(index, enable);
}

HRESULT Direct3DDevice9::SetStreamSource(UINT stream, Direct3DVertexBuffer9* buffer, UINT offset,
                                         UINT stride) {
    return GetDrawPipeline().SetStreamSource(stream, buffer, offset, stride);
}

HRESULT Direct3DDevice9::SetIndices(Direct3DIndexBuffer9* buffer) {
    return GetDrawPipeline().SetIndices(buffer);
}

namespace {

// The frame holds pointers into the device's own arrays, not copies, so it is valid only for the
// one draw call that builds it. For example, world points at transforms[256], view at
// transforms[2] and projection at transforms[3]. Only the viewport's width and height are passed;
// its origin and depth range are already in OpenGL from ApplyViewport.
DrawFrame FrameOf(const std::array<DWORD, D3DRS_MAX>& states,
                  const std::array<D3DMATRIX, D3DTS_MAX>& transforms, const D3DVIEWPORT9& viewport) {
    DrawFrame frame;
    frame.render_states = states.data();
    frame.world = &transforms[D3DTS_WORLD];
    frame.view = &transforms[D3DTS_VIEW];
    frame.projection = &transforms[D3DTS_PROJECTION];
    frame.viewport_width = viewport.Width;
    frame.viewport_height = viewport.Height;
    return frame;
}

}  // namespace

HRESULT Direct3DDevice9::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitives) {
    // With no back buffer there is nothing to draw into, and the call fails before touching any
    // state.
    if (!back_buffer) return D3DERR_INVALIDCALL;
    // D3DZB_TRUE and D3DZB_USEW both count as depth on. The buffer must be attached before the
    // draw so the test has something to read; once it is attached, the check is skipped on later
    // draws.
    if (!depth_attached && (render_states[D3DRS_ZENABLE] != D3DZB_FALSE || render_states[D3DRS_STENCILENABLE]))
        AttachDepthStencil();
    DrawPipeline& pipeline = GetDrawPipeline();
    // The format goes to the pipeline only when SetFVF changed it since the last draw; clearing
    // the flag keeps the next draw from resending it.
    if (fvf_changed) {
        pipeline.SetFVF(fvf);
        fvf_changed = false;
    }
    return pipeline.DrawPrimitive(FrameOf(render_states, transforms, viewport), type, start_vertex,
                                  primitives);
}

HRESULT Direct3DDevice9::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int base_vertex,
                                              UINT min_index, UINT vertices, UINT start_index,
                                              UINT primitives) {
    // This repeats DrawPrimitive's preparation step for step; only the final pipeline call
    // differs, so a change to one should be made to both.
    if (!back_buffer) return D3DERR_INVALIDCALL;
    if (!depth_attached && (render_states[D3DRS_ZENABLE] != D3DZB_FALSE || render_states[D3DRS_STENCILENABLE]))
        AttachDepthStencil();
    DrawPipeline& pipeline = GetDrawPipeline();
    if (fvf_changed) {
        pipeline.SetFVF(fvf);
        fvf_changed = false;
    }
    return pipeline.DrawIndexedPrimitive(FrameOf(render_states, transforms, viewport), type,
                                         base_vertex, min_index, vertices, start_index, primitives);
}

// Constant tables reach the device's registers through its drawing half.
HRESULT D3DXConstantTable::SetIntArray(Direct3DDevice9* device, const char* name, const int* values, UINT count) {
    // For a null device the overload that takes a pipeline gets null and decides the result.
    // Otherwise it gets the device's drawing half, which is created here if needed.
    return SetIntArray(device ? &device->GetDrawPipeline() : nullptr, name, values, count);
}
HRESULT D3DXConstantTable::SetBoolArray(Direct3DDevice9* device, const char* name, const bool* values, UINT count) {
    return SetBoolArray(device ? &device->GetDrawPipeline() : nullptr, name, values, count);
}
HRESULT D3DXConstantTable::SetFloatArray(Direct3DDevice9* device, const char* name, const float* values, UINT count) {
    // The float, vector and matrix forms follow the same pattern; only the element type of the
    // values differs.
    return SetFloatArray(device ? &device->GetDrawPipeline() : nullptr, name, values, count);
}
HRESULT D3DXConstantTable::SetVectorArray(Direct3DDevice9* device, const char* name, const float* vectors, UINT count) {
    return SetVectorArray(device ? &device->GetDrawPipeline() : nullptr, name, vectors, count);
}
HRESULT D3DXConstantTable::SetMatrixArray(Direct3DDevice9* device, const char* name, const D3DMATRIX* matrices, UINT count) {
    return SetMatrixArray(device ? &device->GetDrawPipeline() : nullptr, name, matrices, count);
}

/*
 * Puts D3DX-style calls in front of the HLSL compiler and the constant tables. D3DXCompileShader
 * turns source into a CompiledShader and makes the code buffer and a D3DXConstantTable from it.
 * Each Set call on that table picks the vertex or pixel register file of the DrawPipeline it is
 * given and writes the named constant there through dx9::ConstantTable.
 */
#include "platform/D3DXShader.h"

#include "platform/DrawPipeline.h"

D3DXConstantTable::D3DXConstantTable(const dx9::CompiledShader& code)
    : table(code), vertex(code.vertex) {}

dx9::ShaderRegisters* D3DXConstantTable::Registers(DrawPipeline* device) {
    if (!device) return nullptr;
    // A table from a vertex shader always writes the vertex registers. A null device gives null,
    // which each setter answers with D3DERR_INVALIDCALL.
    return vertex ? &device->GetVertexRegisters() : &device->GetPixelRegisters();
}

HRESULT D3DXConstantTable::SetIntArray(DrawPipeline* device, const char* name, const int* values,
                                       UINT count) {
    dx9::ShaderRegisters* to = Registers(device);
    // D3DERR_INVALIDCALL stands both for a null device and for a name the table does not hold.
    return to && table.SetIntArray(*to, name, values, int(count)) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXConstantTable::SetBoolArray(DrawPipeline* device, const char* name, const bool* values,
                                        UINT count) {
    dx9::ShaderRegisters* to = Registers(device);
    return to && table.SetBoolArray(*to, name, values, int(count)) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXConstantTable::SetFloatArray(DrawPipeline* device, const char* name,
                                         const float* values, UINT count) {
    dx9::ShaderRegisters* to = Registers(device);
    return to && table.SetFloatArray(*to, name, values, int(count)) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXConstantTable::SetVectorArray(DrawPipeline* device, const char* name,
                                          const float* vectors, UINT count) {
    dx9::ShaderRegisters* to = Registers(device);
    return to && table.SetVectorArray(*to, name, vectors, int(count)) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXConstantTable::SetMatrixArray(DrawPipeline* device, const char* name,
                                          const D3DMATRIX* matrices, UINT count) {
    dx9::ShaderRegisters* to = Registers(device);
    // A D3DMATRIX's m[4][4] is 16 contiguous floats, so the matrices are read as one flat run of
    // 16 floats each.
    return to && table.SetMatrixArray(*to, name, matrices ? &matrices->m[0][0] : nullptr, int(count))
               ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXCompileShader(const char* source, UINT size, const D3DXMACRO* macros, const void*,
                          const char* entry, const char* profile, DWORD, D3DXBuffer** code,
                          D3DXBuffer** errors, D3DXConstantTable** table) {
    // The outputs are cleared first, so every failing return leaves them null.
    if (code) *code = nullptr;
    if (errors) *errors = nullptr;
    if (table) *table = nullptr;
    if (!source || !entry || !profile) return D3DERR_INVALIDCALL;
    std::vector<dx9::ShaderMacro> list;
    for (const D3DXMACRO* m = macros; m && m->Name; ++m)
        list.push_back({m->Name, m->Definition ? m->Definition : ""});
    dx9::CompiledShader compiled;
    std::string messages;
    const bool ok = dx9::CompileHlsl(source, size, list, entry, profile, compiled, messages);
    if (errors && !messages.empty()) {
        std::vector<BYTE> text(messages.begin(), messages.end());
        // The ending zero lets the buffer be read as a C string. Messages come back even when
        // compilation succeeds, as with warnings.
        text.push_back(0);
        *errors = new D3DXBuffer(std::move(text));
    }
    if (!ok) return E_FAIL;
    if (code) *code = new D3DXShaderCode(compiled);
    if (table) *table = new D3DXConstantTable(compiled);
    return D3D_OK;
}

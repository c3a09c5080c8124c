// D3DX's shader compiler and constant tables over HlslCompiler. The compiled "code" is the
// layer's own record (GLSL and reflection), which the device's CreateVertexShader and
// CreatePixelShader take in place of Direct3D byte code.
#pragma once
#include <string>
#include "platform/ConstantTable.h"
#include "platform/D3DX.h"
#include "platform/Direct3DUnknown.h"
#include "platform/HlslCompiler.h"

class DrawPipeline;
class Direct3DDevice9;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

// The code D3DXCompileShader makes: the GLSL text as its bytes, and the record the device's
// CreateVertexShader and CreatePixelShader read.
class D3DXShaderCode : public D3DXBuffer {
public:
    explicit D3DXShaderCode(const dx9::CompiledShader& code)
        : D3DXBuffer(std::vector<BYTE>(code.glsl.begin(), code.glsl.end())), code(code) {}
    const dx9::CompiledShader& GetCode() const { return code; }

private:
    dx9::CompiledShader code;
};

// Sets a stage's constants by name on the device, as ID3DXConstantTable does. Names the
// table does not hold are answered with D3DERR_INVALIDCALL and change nothing.
class D3DXConstantTable : public Direct3DUnknown {
public:
    D3DXConstantTable(const dx9::CompiledShader& code);

    HRESULT SetIntArray(DrawPipeline* device, const char* name, const int* values, UINT count);
    HRESULT SetBoolArray(DrawPipeline* device, const char* name, const bool* values, UINT count);
    HRESULT SetFloatArray(DrawPipeline* device, const char* name, const float* values, UINT count);
    HRESULT SetVectorArray(DrawPipeline* device, const char* name, const float* vectors, UINT count);
    HRESULT SetMatrixArray(DrawPipeline* device, const char* name, const D3DMATRIX* matrices,
                           UINT count);
    // The same on a device (its drawing half's registers).
    HRESULT SetIntArray(Direct3DDevice9* device, const char* name, const int* values, UINT count);
    HRESULT SetBoolArray(Direct3DDevice9* device, const char* name, const bool* values, UINT count);
    HRESULT SetFloatArray(Direct3DDevice9* device, const char* name, const float* values, UINT count);
    HRESULT SetVectorArray(Direct3DDevice9* device, const char* name, const float* vectors, UINT count);
    HRESULT SetMatrixArray(Direct3DDevice9* device, const char* name, const D3DMATRIX* matrices,
                           UINT count);
    const dx9::ConstantTable& GetTable() const { return table; }

private:
    dx9::ShaderRegisters* Registers(DrawPipeline* device);

    dx9::ConstantTable table;
    bool vertex;
};

// Compiles HLSL (macros end with a null name; include handler and flags are not used).
// Messages (errors and warnings, zero-terminated text) go to errors when there are any; code
// (a D3DXShaderCode) and the constant table come out when compilation succeeded. Failure:
// E_FAIL.
HRESULT D3DXCompileShader(const char* source, UINT size, const D3DXMACRO* macros,
                          const void* include, const char* entry, const char* profile, DWORD flags,
                          D3DXBuffer** code, D3DXBuffer** errors, D3DXConstantTable** table);

// D3DX's shader compiler and constant tables over HlslCompiler. The compiled "code" is the
// layer's own record (GLSL and reflection), which the device's CreateVertexShader and
// CreatePixelShader take in place of Direct3D byte code.
#pragma once
#include <string>
#include "platform/ConstantTable.h"
#include "platform/Direct3DUnknown.h"
#include "platform/HlslCompiler.h"

class DrawPipeline;

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

// A block of bytes: compiler messages, or the compiled code (GetCode).
class D3DXBuffer : public Direct3DUnknown {
public:
    explicit D3DXBuffer(std::string bytes) : bytes(std::move(bytes)) {}
    explicit D3DXBuffer(const dx9::CompiledShader& code) : code(code), is_code(true) {}

    void* GetBufferPointer() { return is_code ? static_cast<void*>(&code) : &bytes[0]; }
    DWORD GetBufferSize() const { return DWORD(is_code ? sizeof code : bytes.size()); }
    const dx9::CompiledShader* GetCode() const { return is_code ? &code : nullptr; }

private:
    std::string bytes;
    dx9::CompiledShader code;
    bool is_code = false;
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
    const dx9::ConstantTable& GetTable() const { return table; }

private:
    dx9::ShaderRegisters* Registers(DrawPipeline* device);

    dx9::ConstantTable table;
    bool vertex;
};

// Compiles HLSL (macros end with a null name; include handler and flags are not used).
// Messages (errors and warnings) go to errors when there are any; code and the constant
// table come out when compilation succeeded. Failure: E_FAIL.
HRESULT D3DXCompileShader(const char* source, UINT size, const D3DXMACRO* macros,
                          const void* include, const char* entry, const char* profile, DWORD flags,
                          D3DXBuffer** code, D3DXBuffer** errors, D3DXConstantTable** table);

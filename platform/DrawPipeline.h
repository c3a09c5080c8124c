// The drawing half of the device: texture stages, samplers, the light and material, vertex
// input, shaders and their constant registers, and the draw calls. Each draw applies the
// render states through a record of what OpenGL already holds, picks the program for the
// current state (a compiled shader pair, or fixed-function code generated for the state) from
// its cache and uploads only the uniforms that changed, so a steady frame compiles nothing and
// allocates nothing.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/ConstantTable.h"
#include "platform/Direct3DBuffer9.h"
#include "platform/Direct3DShader9.h"
#include "platform/Direct3DTexture9.h"
#include "platform/Direct3DVertexDeclaration9.h"
#include "platform/FixedFunction.h"

// What the device's other half keeps and a draw reads.
struct DrawFrame {
    const DWORD* render_states = nullptr;  // D3DRS_MAX entries
    const D3DMATRIX* world = nullptr;
    const D3DMATRIX* view = nullptr;
    const D3DMATRIX* projection = nullptr;
    UINT viewport_width = 1;
    UINT viewport_height = 1;
};

// Direct3D 9's initial render states.
void SetDefaultRenderStates(DWORD* states);

class DrawPipeline {
public:
    static constexpr DWORD kStages = 8;
    static constexpr DWORD kLights = 8;

    DrawPipeline();  // with the OpenGL context current
    ~DrawPipeline();
    DrawPipeline(const DrawPipeline&) = delete;
    DrawPipeline& operator=(const DrawPipeline&) = delete;

    HRESULT SetTexture(DWORD stage, Direct3DTexture9* texture);
    Direct3DTexture9* GetTexture(DWORD stage) const { return stage < kStages ? textures[stage] : nullptr; }
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) const;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) const;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) const;
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable) const;
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material) const;

    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf) const;
    HRESULT SetVertexDeclaration(Direct3DVertexDeclaration9* declaration);
    HRESULT SetVertexShader(Direct3DVertexShader9* shader);
    Direct3DVertexShader9* GetVertexShader() const { return vertex_shader; }
    HRESULT SetPixelShader(Direct3DPixelShader9* shader);
    Direct3DPixelShader9* GetPixelShader() const { return pixel_shader; }
    HRESULT SetStreamSource(UINT stream, Direct3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetIndices(Direct3DIndexBuffer9* buffer);

    // The constant registers the constant tables write (vec4 registers from start).
    HRESULT SetVertexShaderConstantF(UINT start, const float* values, UINT count);
    HRESULT SetPixelShaderConstantF(UINT start, const float* values, UINT count);
    dx9::ShaderRegisters& GetVertexRegisters() { return vertex_registers; }
    dx9::ShaderRegisters& GetPixelRegisters() { return pixel_registers; }

    HRESULT DrawPrimitive(const DrawFrame& frame, D3DPRIMITIVETYPE type, UINT start_vertex,
                          UINT primitives);
    HRESULT DrawIndexedPrimitive(const DrawFrame& frame, D3DPRIMITIVETYPE type, int base_vertex,
                                 UINT min_index, UINT vertices, UINT start_index, UINT primitives);

    // Drops every binding (the device is being reset or destroyed).
    void Unbind();
    // Direct3D's defaults for every drawing state, bindings dropped (creation and Reset).
    void ResetState();
    // Someone else changed OpenGL state (a clear, a present): apply everything anew.
    void InvalidateState();
    // Programs linked so far: the tests check that drawing stops building them.
    int GetProgramBuilds() const { return program_builds; }

private:
    struct ProgramKey {
        std::uint32_t vertex_shader;    // shader id, 0 for fixed function
        std::uint32_t pixel_shader;
        std::uint8_t lighting;
        bool alpha_test;
        std::uint8_t stages;
        dx9::FixedStageKey stage[dx9::kFixedStages];
        bool operator==(const ProgramKey& o) const;
    };
    struct Program;
    struct StageShader {
        dx9::FixedVertexKey vertex_key;
        dx9::FixedFragmentKey fragment_key;
        std::uint32_t vertex_shader = 0;
        unsigned name = 0;
    };

    bool Prepare(const DrawFrame& frame);
    void ApplyRenderStates(const DWORD* states);
    void MakeKey(const DWORD* states, ProgramKey& key) const;
    Program* FindProgram(const ProgramKey& key);
    Program* BuildProgram(const ProgramKey& key);
    unsigned FixedVertexShader(const dx9::FixedVertexKey& key);
    unsigned FixedFragmentShader(const dx9::FixedFragmentKey& key, std::uint32_t vertex_shader);
    void UploadUniforms(Program& program, const DrawFrame& frame);
    void BindTextures();
    void BindVertices();

    // Device state.
    Direct3DTexture9* textures[kStages] = {};
    DWORD stage_states[kStages][33] = {};
    DWORD sampler_states[kStages][14] = {};
    bool sampler_dirty[kStages] = {};
    D3DLIGHT9 lights[kLights] = {};
    BOOL light_enabled[kLights] = {};
    D3DMATERIAL9 material = {};
    DWORD fvf = 0;
    Direct3DVertexDeclaration9* declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> fvf_elements;
    bool use_declaration = false;
    Direct3DVertexShader9* vertex_shader = nullptr;
    Direct3DPixelShader9* pixel_shader = nullptr;
    Direct3DVertexBuffer9* stream = nullptr;
    UINT stream_offset = 0, stream_stride = 0;
    Direct3DIndexBuffer9* indices = nullptr;
    dx9::ShaderRegisters vertex_registers, pixel_registers;
    std::uint64_t fixed_version = 1;  // raised by light and material changes

    // What OpenGL holds.
    unsigned vertex_array = 0;
    unsigned samplers[kStages] = {};
    bool state_valid = false;
    DWORD applied[256] = {};
    unsigned bound_textures[kStages] = {};
    bool vertices_dirty = true;
    bool indices_dirty = true;
    unsigned used_program = 0;
    unsigned bound_attributes = ~0u;

    std::vector<Program*> programs;
    Program* last_program = nullptr;
    std::vector<StageShader> stage_shaders;
    int program_builds = 0;
};

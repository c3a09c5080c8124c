// HLSL in Direct3D 9 style to GLSL: semantics, reflection of the register file, constant
// tables that transpose matrices as Direct3D 9's do, and the compiler's messages.
#include <gtest/gtest.h>
#include <cstring>
#include "platform/ConstantTable.h"
#include "platform/D3DXShader.h"
#include "platform/HlslCompiler.h"

namespace {

// Both stages share this source and are selected by the VERTEX_SHADER or PIXEL_SHADER macro. The
// register tests rely on MatrixPalette coming first and WorldViewProj coming right after its 24
// elements. The sampler is bound to register s1.
const char kSkinned[] = R"(
float4x3 MatrixPalette[24];
float4x4 WorldViewProj;
float4 TeamColor;
float Scale;
sampler2D Diffuse : register(s1);
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bi : BLENDINDICES,
               float4 col : COLOR, float2 uv : TEXCOORD0) {
  int4 i = D3DCOLORtoUBYTE4(bi);
  VS_OUT o;
  o.pos = mul(float4(mul(pos, MatrixPalette[i.x]), 1), WorldViewProj);
  o.col = col * TeamColor * Scale;
  o.uv = uv;
  return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR {
  return tex2D(Diffuse, uv) * col;
}
#endif
)";

// Compiles one stage with the macro, entry point and profile for that stage. A failed compile is
// only a non-fatal failure that carries the log, so the calling test still runs and reports its
// own mismatches.
dx9::CompiledShader Compile(const char* source, bool vertex, std::string* messages = nullptr) {
    dx9::CompiledShader out;
    std::string log;
    std::vector<dx9::ShaderMacro> macros = {{vertex ? "VERTEX_SHADER" : "PIXEL_SHADER", "1"}};
    EXPECT_TRUE(dx9::CompileHlsl(source, std::strlen(source), macros, vertex ? "vs_main" : "ps_main",
                                 vertex ? "vs_1_1" : "ps_2_0", out, log))
        << log;
    if (messages) *messages = log;
    return out;
}

}  // namespace

TEST(Hlsl, VertexInputsAndOutputsAreNamedBySemantic) {
    const dx9::CompiledShader vs = Compile(kSkinned, true);
    EXPECT_TRUE(vs.vertex);
    // Inputs are named by semantic plus index and keep parameter order, so a bare COLOR becomes
    // COLOR0.
    const std::vector<std::string> inputs = {"POSITION0", "BLENDWEIGHT0", "BLENDINDICES0", "COLOR0", "TEXCOORD0"};
    EXPECT_EQ(vs.inputs, inputs);
    for (size_t i = 0; i < inputs.size(); ++i) {
        EXPECT_GE(dx9::VertexAttributeLocation(inputs[i]), 0) << inputs[i];
        EXPECT_NE(vs.glsl.find("a_" + inputs[i]), std::string::npos) << inputs[i];
    }
    // Only COLOR0 and TEXCOORD0 are varyings, because the POSITION output is written to
    // gl_Position instead.
    ASSERT_EQ(vs.varyings.size(), 2u);
    EXPECT_EQ(vs.varyings[0].semantic, "COLOR0");
    EXPECT_EQ(vs.varyings[0].type, "vec4");
    EXPECT_EQ(vs.varyings[1].semantic, "TEXCOORD0");
    EXPECT_EQ(vs.varyings[1].type, "vec2");
    // The clip position is the built-in one, and main is left for the layer to wrap.
    EXPECT_NE(vs.glsl.find("gl_Position"), std::string::npos);
    EXPECT_NE(vs.glsl.find("void lm_entry()"), std::string::npos);
    EXPECT_EQ(vs.glsl.find("void main()"), std::string::npos);
}

TEST(Hlsl, PixelStageReadsTheSameVaryingsAndItsSamplerRegister) {
    const dx9::CompiledShader ps = Compile(kSkinned, false);
    EXPECT_FALSE(ps.vertex);
    // The output name is built from the COLOR semantic with index 0, alongside the a_ and v_
    // prefixes used for inputs and varyings.
    EXPECT_EQ(ps.fragment_output, "o_COLOR0");
    ASSERT_EQ(ps.samplers.size(), 1u);
    // The unit comes from register(s1) in the source, not from declaration order.
    EXPECT_EQ(ps.samplers[0].unit, 1);
    ASSERT_EQ(ps.varyings.size(), 2u);
    EXPECT_EQ(ps.varyings[0].semantic, "COLOR0");
    EXPECT_NE(ps.glsl.find("v_COLOR0"), std::string::npos);
    // Each stage keeps its constants under its own array name, so the two stages' registers stay
    // distinct in one program.
    EXPECT_NE(ps.register_name, Compile(kSkinned, true).register_name);
}

TEST(Hlsl, ReflectsTheRegisterFile) {
    const dx9::CompiledShader vs = Compile(kSkinned, true);
    dx9::ConstantTable table(vs);
    const dx9::ShaderConstantInfo* palette = table.Find("MatrixPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->elements, 24);
    EXPECT_EQ(palette->rows, 4);
    EXPECT_EQ(palette->columns, 3);
    // Three registers per float4x3, one per HLSL column, as Direct3D 9 packs them.
    EXPECT_EQ(palette->element_stride, 48);
    // Strides are in bytes: a register is 16 bytes and a float within it is 4. So element 1,
    // column 2, row 3 lies at 48 + 32 + 12 = 92.
    EXPECT_EQ(palette->column_stride, 16);
    EXPECT_EQ(palette->row_stride, 4);
    const dx9::ShaderConstantInfo* wvp = table.Find("WorldViewProj");
    ASSERT_NE(wvp, nullptr);
    // The palette's 24 elements of 48 bytes end at byte 1152, which is register 72, where
    // WorldViewProj begins.
    EXPECT_EQ(wvp->offset, 24 * 48);
    // This counts 72 palette registers, 4 for the float4x4 and one each for TeamColor and Scale.
    EXPECT_GE(vs.register_count, 72 + 4 + 1 + 1);
    EXPECT_EQ(table.Find("Nothing"), nullptr);
}

TEST(Hlsl, ConstantTableTransposesMatricesAndPacksArrays) {
    const dx9::CompiledShader vs = Compile(kSkinned, true);
    dx9::ConstantTable table(vs);
    dx9::ShaderRegisters registers;
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(i + 1);
    // The version changes on every write, so a reader can compare versions to tell whether the
    // registers changed since it last looked.
    const std::uint64_t before = registers.GetVersion();
    ASSERT_TRUE(table.SetMatrixArray(registers, "WorldViewProj", m, 1));
    EXPECT_NE(registers.GetVersion(), before);
    // Offsets are in bytes and Data() is in floats, hence the division by 4. With m holding 1..16,
    // register 0 should read 1, 5, 9, 13.
    const float* r = registers.Data() + table.Find("WorldViewProj")->offset / 4;
    // Register c holds the engine matrix's column c.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(r[c * 4 + row], m[row * 4 + c]) << c << "," << row;

    // A float4x3 array element takes the first three columns of each matrix.
    float two[32];
    for (int i = 0; i < 32; ++i) two[i] = float(100 + i);
    // Two 16-float matrices fill elements 0 and 1. Element 1 starts at float 12, three registers
    // in.
    ASSERT_TRUE(table.SetMatrixArray(registers, "MatrixPalette", two, 2));
    const float* p = registers.Data();
    EXPECT_EQ(p[12 + 0 * 4 + 0], two[16 + 0]);   // element 1, column 0, row 0
    // Column c, row r of element e sits at float 12e + 4c + r and takes source entry 16e + 4r + c.
    // The fourth column of each source matrix is therefore dropped.
    EXPECT_EQ(p[12 + 2 * 4 + 3], two[16 + 12 + 2]);  // element 1, column 2, row 3
    EXPECT_EQ(p[24], 0.0f);  // element 2 untouched

    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_TRUE(table.SetVectorArray(registers, "TeamColor", colour, 1));
    const float* t = registers.Data() + table.Find("TeamColor")->offset / 4;
    EXPECT_EQ(t[2], 0.3f);
    const float scale = 2.5f;
    ASSERT_TRUE(table.SetFloatArray(registers, "Scale", &scale, 1));
    EXPECT_EQ(registers.Data()[table.Find("Scale")->offset / 4], 2.5f);
    EXPECT_FALSE(table.SetFloatArray(registers, "Missing", &scale, 1));
}

TEST(Hlsl, BrokenSourceFailsWithTheCompilersMessages) {
    const char broken[] = "float4 vs_main(float4 p : POSITION) : POSITION { return undefined_thing * p; }";
    D3DXBuffer* code = nullptr;
    D3DXBuffer* errors = nullptr;
    D3DXConstantTable* table = nullptr;
    // sizeof broken - 1 leaves the string's terminating zero out of the length.
    EXPECT_EQ(D3DXCompileShader(broken, sizeof broken - 1, nullptr, nullptr, "vs_main", "vs_1_1", 0,
                                &code, &errors, &table),
              E_FAIL);
    EXPECT_EQ(code, nullptr);
    EXPECT_EQ(table, nullptr);
    ASSERT_NE(errors, nullptr);
    const std::string text = static_cast<const char*>(errors->GetBufferPointer());
    EXPECT_NE(text.find("undefined_thing"), std::string::npos) << text;
    errors->Release();
}

TEST(Hlsl, MacrosAndEntryPointsChooseTheStage) {
    // A pair of nulls ends the macro list.
    const D3DXMACRO macros[] = {{"PIXEL_SHADER", "1"}, {nullptr, nullptr}};
    D3DXBuffer* code = nullptr;
    D3DXBuffer* errors = nullptr;
    D3DXConstantTable* table = nullptr;
    ASSERT_EQ(D3DXCompileShader(kSkinned, sizeof kSkinned - 1, macros, nullptr, "ps_main", "ps_2_0",
                                0, &code, &errors, &table),
              D3D_OK);
    ASSERT_NE(code, nullptr);
    // The returned buffer is also a D3DXShaderCode, which exposes the compiled stage beside the
    // GLSL text given by GetBufferPointer.
    const D3DXShaderCode* compiled = dynamic_cast<const D3DXShaderCode*>(code);
    ASSERT_NE(compiled, nullptr);
    EXPECT_FALSE(compiled->GetCode().vertex);
    EXPECT_NE(std::string(static_cast<const char*>(code->GetBufferPointer()), code->GetBufferSize()).find("o_COLOR0"), std::string::npos);
    ASSERT_NE(table, nullptr);
    EXPECT_NE(table->GetTable().Find("TeamColor"), nullptr);
    code->Release();
    table->Release();
    if (errors) errors->Release();
    // Without the macro the entry point does not exist.
    EXPECT_EQ(D3DXCompileShader(kSkinned, sizeof kSkinned - 1, nullptr, nullptr, "ps_main", "ps_2_0",
                                0, &code, &errors, &table),
              E_FAIL);
    if (errors) errors->Release();
}

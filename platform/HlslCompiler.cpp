/*
 * Turns Direct3D 9 style HLSL into GLSL 3.30 in two passes. CompileHlsl parses and links the
 * source with glslang, with a preamble of macros, and emits SPIR-V. CrossCompile loads that SPIR-V
 * into SPIRV-Cross, records each constant's layout, and then flattens the constant block into a
 * vec4 array named per stage. It then renames the stage inputs and outputs to a_/v_ plus the
 * normalised semantic, removes the binding and location decorations, and records the samplers.
 * Finally it generates the GLSL and renames main to lm_entry. Reflection has to happen before
 * flattening, and all renaming has to happen before the compile call.
 */
#include "platform/HlslCompiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross_c.h>

#include <cctype>
#include <memory>

namespace dx9 {
namespace {

// glslang keeps process-wide tables; they are built once and kept to the end.
void InitialiseCompiler() {
    // A function-local static, so InitializeProcess runs once, even with concurrent first calls.
    static const bool ready = glslang::InitializeProcess();
    (void)ready;
}

// Semantics as one spelling: upper case with an index ("COLOR" is "COLOR0").
std::string NormaliseSemantic(const char* text) {
    // "texcoord1" becomes "TEXCOORD1", "COLOR" becomes "COLOR0", and "SV_Target" becomes "COLOR0".
    // A null or empty text yields "0".
    std::string s;
    for (const char* p = text; p && *p; ++p) s += char(std::toupper((unsigned char)*p));
    // The vertex program's POSITION was renamed for the clip position; inputs keep it.
    if (s == "SV_POSITION") s = "POSITION";
    // Mapping SV_TARGET to COLOR lets RenameInterface find a fragment program's colour output as
    // COLOR0.
    if (s == "SV_TARGET") s = "COLOR";
    if (s.empty() || !std::isdigit((unsigned char)s.back())) s += '0';
    return s;
}

// A matrix is named matCxR from its column count and vector size, e.g. 4 columns of 3 components
// gives "mat4x3". Any base type other than int, uint and bool is named as float.
std::string GlslType(spvc_type type) {
    const unsigned size = spvc_type_get_vector_size(type);
    const unsigned columns = spvc_type_get_columns(type);
    std::string base;
    switch (spvc_type_get_basetype(type)) {
    case SPVC_BASETYPE_INT32: base = size > 1 ? "ivec" : "int"; break;
    case SPVC_BASETYPE_UINT32: base = size > 1 ? "uvec" : "uint"; break;
    case SPVC_BASETYPE_BOOLEAN: base = size > 1 ? "bvec" : "bool"; break;
    default: base = size > 1 ? "vec" : "float"; break;
    }
    if (columns > 1) return "mat" + std::to_string(columns) + "x" + std::to_string(size);
    return size > 1 ? base + std::to_string(size) : base;
}

// Destroys the context on every return from CrossCompile, freeing everything SPIRV-Cross allocated
// in it.
struct SpvcContext {
    spvc_context context = nullptr;
    ~SpvcContext() {
        if (context) spvc_context_destroy(context);
    }
};

// The constants of the global block, read before it is flattened into registers.
bool ReflectConstants(spvc_compiler compiler, const spvc_reflected_resource& block,
                      CompiledShader& out, std::string& messages) {
    spvc_type type = spvc_compiler_get_type_handle(compiler, block.base_type_id);
    const unsigned count = spvc_type_get_num_member_types(type);
    unsigned end = 0;
    for (unsigned i = 0; i < count; ++i) {
        spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, i));
        ShaderConstantInfo info;
        const char* name = spvc_compiler_get_member_name(compiler, block.base_type_id, i);
        info.name = name ? name : "";
        // A constant of any other type fails the whole compilation, with its name in the messages.
        switch (spvc_type_get_basetype(member)) {
        case SPVC_BASETYPE_FP32: info.type = ShaderConstantInfo::Float; break;
        case SPVC_BASETYPE_INT32:
        case SPVC_BASETYPE_UINT32: info.type = ShaderConstantInfo::Int; break;
        case SPVC_BASETYPE_BOOLEAN: info.type = ShaderConstantInfo::Bool; break;
        default:
            messages += "constant " + info.name + ": unsupported type\n";
            return false;
        }
        unsigned offset = 0;
        spvc_compiler_type_struct_member_offset(compiler, type, i, &offset);
        info.offset = int(offset);
        // Only the outer array dimension is read, and it becomes the element count.
        if (spvc_type_get_num_array_dimensions(member) > 0) {
            unsigned stride = 0;
            spvc_compiler_type_struct_member_array_stride(compiler, type, i, &stride);
            info.elements = int(spvc_type_get_array_dimension(member, 0));
            info.element_stride = int(stride);
        }
        // glslang turns an HLSL floatRxC into R SPIR-V columns of C components; the RowMajor
        // decoration then stores each HLSL column contiguously, as Direct3D 9's registers do.
        const unsigned columns = spvc_type_get_columns(member);
        const unsigned size = spvc_type_get_vector_size(member);
        // glslang's SPIR-V columns are HLSL rows, and the vector size is the HLSL column count.
        // With RowMajor set, for a float4x4 with a matrix stride of 16, element (r, c) sits at
        // offset + 4r + 16c, so each HLSL column fills one register.
        if (columns > 1) {
            unsigned stride = 0;
            spvc_compiler_type_struct_member_matrix_stride(compiler, type, i, &stride);
            info.rows = int(columns);
            info.columns = int(size);
            if (spvc_compiler_has_member_decoration(compiler, block.base_type_id, i,
                                                    SpvDecorationRowMajor)) {
                info.row_stride = 4;
                info.column_stride = int(stride);
            } else {
                info.row_stride = int(stride);
                info.column_stride = 4;
            }
        } else {
            // A scalar or vector is a single row, so row_stride only enters the size formula
            // multiplied by zero.
            info.rows = 1;
            info.columns = int(size);
            info.row_stride = 16;
            info.column_stride = 4;
        }
        // Bytes from the first component to the end of the last. For example, a 4x4 matrix gives
        // 3·4 + 3·16 + 4 = 64, a vec3 gives 12, and two vec4s at offset 32 with a stride of 16 end
        // at 64.
        const int element_size = (info.rows - 1) * info.row_stride +
                                 (info.columns - 1) * info.column_stride + 4;
        const int last = info.offset + (info.elements - 1) * info.element_stride + element_size;
        if (unsigned(last) > end) end = unsigned(last);
        out.constants.push_back(info);
    }
    // Rounds up to whole 16-byte registers: an end of 64 gives 4 and an end of 12 gives 1. A block
    // with no members gives 0.
    out.register_count = int((end + 15) / 16);
    return true;
}

// Removing the Location decoration leaves GLSL 3.30 to match by name, so a vertex output and a
// fragment input with the same semantic both become v_<semantic>. The semantic comes from the
// UserSemantic decoration, or from the variable's name when that decoration is absent.
void RenameInterface(spvc_compiler compiler, spvc_resources resources, bool vertex,
                     CompiledShader& out) {
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        const char* semantic = spvc_compiler_get_decoration_string(compiler, list[i].id,
                                                                   SpvDecorationUserSemantic);
        const std::string name = NormaliseSemantic(semantic ? semantic : list[i].name);
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
        if (vertex) {
            spvc_compiler_set_name(compiler, list[i].id, ("a_" + name).c_str());
            out.inputs.push_back(name);
        } else {
            spvc_compiler_set_name(compiler, list[i].id, ("v_" + name).c_str());
            out.varyings.push_back(
                {name, GlslType(spvc_compiler_get_type_handle(compiler, list[i].type_id))});
        }
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        const char* semantic = spvc_compiler_get_decoration_string(compiler, list[i].id,
                                                                   SpvDecorationUserSemantic);
        const std::string name = NormaliseSemantic(semantic ? semantic : list[i].name);
        if (vertex) {
            spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationLocation);
            spvc_compiler_set_name(compiler, list[i].id, ("v_" + name).c_str());
            out.varyings.push_back(
                {name, GlslType(spvc_compiler_get_type_handle(compiler, list[i].type_id))});
        } else if (name == "COLOR0") {
            out.fragment_output = "o_COLOR0";
            spvc_compiler_set_name(compiler, list[i].id, out.fragment_output.c_str());
        }
    }
}

void BindSamplers(spvc_compiler compiler, spvc_resources resources, CompiledShader& out) {
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        ShaderSamplerInfo sampler;
        sampler.name = std::string("s_") + (list[i].name ? list[i].name : "");
        // The binding is read before it is removed, so the unit survives for the program to set
        // after linking.
        sampler.unit = int(spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding));
        // GLSL 3.30 has no binding layout: the program sets the unit after linking.
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler, list[i].id, SpvDecorationDescriptorSet);
        spvc_compiler_set_name(compiler, list[i].id, sampler.name.c_str());
        out.samplers.push_back(sampler);
    }
}

bool CrossCompile(const std::vector<unsigned>& spirv, bool vertex, CompiledShader& out,
                  std::string& messages) {
    SpvcContext holder;
    if (spvc_context_create(&holder.context) != SPVC_SUCCESS) {
        messages += "SPIRV-Cross: no context\n";
        return false;
    }
    spvc_context context = holder.context;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    // The first failing step stops the chain and its error is reported. TAKE_OWNERSHIP hands the
    // parsed IR to the compiler.
    if (spvc_context_parse_spirv(context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(context, SPVC_BACKEND_GLSL, ir,
                                     SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) != SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS) {
        messages += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context) + "\n";
        return false;
    }

    // The vertex and pixel register files get different names, so they never clash when linked
    // into one program.
    out.register_name = vertex ? "lm_vs_c" : "lm_ps_c";
    const spvc_reflected_resource* blocks = nullptr;
    size_t block_count = 0;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER,
                                              &blocks, &block_count);
    for (size_t i = 0; i < block_count; ++i) {
        // Reflection comes first because flattening turns the block into a plain vec4 array, after
        // which the member layout can no longer be read.
        if (!ReflectConstants(compiler, blocks[i], out, messages)) return false;
        // One register file per stage, so the two stages' files never share a name.
        spvc_compiler_set_name(compiler, blocks[i].id, out.register_name.c_str());
        spvc_compiler_set_name(compiler, blocks[i].base_type_id, out.register_name.c_str());
        // GLSL 3.30 has no binding or set qualifiers, so both decorations are removed before
        // output.
        spvc_compiler_unset_decoration(compiler, blocks[i].id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler, blocks[i].id, SpvDecorationDescriptorSet);
        if (spvc_compiler_flatten_buffer_block(compiler, blocks[i].id) != SPVC_SUCCESS) {
            messages += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context) + "\n";
            return false;
        }
    }
    RenameInterface(compiler, resources, vertex, out);
    BindSamplers(compiler, resources, out);

    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    // Desktop GLSL 3.30, not ES.
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    const char* text = nullptr;
    if (spvc_compiler_compile(compiler, &text) != SPVC_SUCCESS || !text) {
        messages += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(context) + "\n";
        return false;
    }
    // The draw path wraps the program's main (half-pixel shift, alpha test): rename it.
    out.glsl = text;
    const std::string main_name = "void main()";
    const size_t at = out.glsl.find(main_name);
    if (at == std::string::npos) {
        messages += "SPIRV-Cross: no main\n";
        return false;
    }
    // Only the first "void main()" is renamed, and a program without one fails.
    out.glsl.replace(at, main_name.size(), "void lm_entry()");
    return true;
}

}  // namespace

// A semantic's index in this table is its location, so POSITION0 is 0 and TEXCOORD1 is 6. Matching
// is exact, so an unnormalised "COLOR" returns -1.
int VertexAttributeLocation(const std::string& semantic) {
    static const char* const names[] = {"POSITION0", "BLENDWEIGHT0", "BLENDINDICES0", "NORMAL0",
                                        "COLOR0", "TEXCOORD0", "TEXCOORD1"};
    for (int i = 0; i < 7; ++i)
        if (semantic == names[i]) return i;
    return -1;
}

bool CompileHlsl(const char* source, size_t size, const std::vector<ShaderMacro>& macros,
                 const char* entry, const char* profile, CompiledShader& out,
                 std::string& messages) {
    InitialiseCompiler();
    messages.clear();
    // The output is reset before any step, so a failed compilation leaves a default
    // CompiledShader. A null profile or one starting with anything other than v or V selects the
    // pixel stage.
    out = CompiledShader();
    out.vertex = profile && (profile[0] == 'v' || profile[0] == 'V');
    const EShLanguage stage = out.vertex ? EShLangVertex : EShLangFragment;

    // A Direct3D 9 vertex program's POSITION output is the clip position.
    std::string preamble = out.vertex ? "#define POSITION SV_Position\n" : "";
    for (const ShaderMacro& macro : macros)
        preamble += "#define " + macro.name + " " + macro.definition + "\n";

    glslang::TShader shader(stage);
    const char* text = source;
    const int length = int(size);
    // The explicit length means the source doesn't need a terminating null.
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    // Automatic mapping gives each interface variable a location and each resource a binding;
    // mapIO applies these after linking, and BindSamplers later reads the bindings.
    shader.setAutoMapLocations(true);
    shader.setAutoMapBindings(true);
    const EShMessages rules = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                                          EShMsgHlslDX9Compatible | EShMsgHlslLegalization);
    // Parses with default resource limits and version 100, not forward-compatible. The info log is
    // kept even when parsing succeeds.
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, rules);
    messages += shader.getInfoLog();
    if (!parsed) return false;

    glslang::TProgram program;
    program.addShader(&shader);
    const bool linked = program.link(rules) && program.mapIO();
    messages += program.getInfoLog();
    if (!linked || !program.getIntermediate(stage)) return false;

    std::vector<unsigned> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    // An empty SPIR-V vector means generation failed; the logger's text is already in messages.
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &options);
    messages += logger.getAllMessages();
    if (spirv.empty()) return false;
    return CrossCompile(spirv, out.vertex, out, messages);
}

}  // namespace dx9

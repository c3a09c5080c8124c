// The constants of one compiled shader stage, set by name as a Direct3D 9 constant table sets
// them: values land in the stage's register file (vec4 registers), matrices transposed into
// the layout HLSL reads, so that mul(v, M) in a shader matches the engine's row vectors.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "platform/HlslCompiler.h"

namespace dx9 {

// A stage's constant registers, as the device holds them: shared by every program of that
// stage, written through constant tables, uploaded to a program when they changed.
class ShaderRegisters {
public:
    void Write(int byte_offset, const void* bits);  // one 4-byte scalar
    const float* Data() const { return values_.data(); }
    int Count() const { return int(values_.size() / 4); }
    std::uint64_t GetVersion() const { return version_; }
    void Touch() { ++version_; }
    void Clear() {
        values_.assign(values_.size(), 0.0f);
        Touch();
    }

private:
    std::vector<float> values_ = std::vector<float>(256 * 4, 0.0f);
    std::uint64_t version_ = 1;
};

class ConstantTable {
public:
    explicit ConstantTable(const CompiledShader& shader);

    // Each returns false when the table holds no constant of that name (nothing changes).
    // Values fill the constant's elements in order; extra values are ignored.
    bool SetIntArray(ShaderRegisters& to, const char* name, const int* values, int count);
    bool SetBoolArray(ShaderRegisters& to, const char* name, const bool* values, int count);
    bool SetFloatArray(ShaderRegisters& to, const char* name, const float* values, int count);
    // 4 floats each.
    bool SetVectorArray(ShaderRegisters& to, const char* name, const float* vectors, int count);
    // 16 floats each, row-major.
    bool SetMatrixArray(ShaderRegisters& to, const char* name, const float* matrices, int count);

    const ShaderConstantInfo* Find(const char* name) const;
    const std::vector<ShaderConstantInfo>& GetConstants() const { return constants_; }

private:
    template <typename Slot>
    bool Fill(ShaderRegisters& to, const char* name, Slot slot);
    static void Store(ShaderRegisters& to, const ShaderConstantInfo& info, int byte_offset,
                      float value);

    std::vector<ShaderConstantInfo> constants_;
};

}  // namespace dx9

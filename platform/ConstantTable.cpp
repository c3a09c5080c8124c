#include "platform/ConstantTable.h"

#include <cstring>

namespace dx9 {

// Room for the largest register file a program may declare; more is never written.
constexpr size_t kMaxRegisters = 4096;

void ShaderRegisters::Write(int byte_offset, const void* bits) {
    const size_t index = size_t(byte_offset / 4);
    if (byte_offset < 0 || index >= kMaxRegisters * 4) return;
    if (index >= values_.size()) values_.resize((index / 4 + 1) * 4, 0.0f);
    std::memcpy(&values_[index], bits, 4);
}

ConstantTable::ConstantTable(const CompiledShader& shader) : constants_(shader.constants) {}

const ShaderConstantInfo* ConstantTable::Find(const char* name) const {
    if (!name) return nullptr;
    for (const ShaderConstantInfo& info : constants_)
        if (info.name == name) return &info;
    return nullptr;
}

// Integer and boolean constants keep their bit patterns in the float registers; the compiled
// program reads them back with floatBitsToInt.
void ConstantTable::Store(ShaderRegisters& to, const ShaderConstantInfo& info, int byte_offset,
                          float value) {
    if (info.type == ShaderConstantInfo::Float) {
        to.Write(byte_offset, &value);
    } else {
        const std::int32_t bits = info.type == ShaderConstantInfo::Bool ? (value != 0.0f)
                                                                       : std::int32_t(value);
        to.Write(byte_offset, &bits);
    }
}

// slot(element, row, column, value&) yields the value for one scalar of the constant, false
// when the caller's data is used up.
template <typename Slot>
bool ConstantTable::Fill(ShaderRegisters& to, const char* name, Slot slot) {
    const ShaderConstantInfo* info = Find(name);
    if (!info) return false;
    for (int e = 0; e < info->elements; ++e)
        for (int r = 0; r < info->rows; ++r)
            for (int c = 0; c < info->columns; ++c) {
                float value = 0.0f;
                if (!slot(e, r, c, value)) goto done;
                Store(to, *info, info->offset + e * info->element_stride + r * info->row_stride +
                                 c * info->column_stride,
                      value);
            }
done:
    to.Touch();
    return true;
}

bool ConstantTable::SetFloatArray(ShaderRegisters& to, const char* name, const float* values, int count) {
    int next = 0;
    return Fill(to, name, [&](int, int, int, float& v) {
        if (!values || next >= count) return false;
        v = values[next++];
        return true;
    });
}

bool ConstantTable::SetIntArray(ShaderRegisters& to, const char* name, const int* values, int count) {
    int next = 0;
    return Fill(to, name, [&](int, int, int, float& v) {
        if (!values || next >= count) return false;
        v = float(values[next++]);
        return true;
    });
}

bool ConstantTable::SetBoolArray(ShaderRegisters& to, const char* name, const bool* values, int count) {
    int next = 0;
    return Fill(to, name, [&](int, int, int, float& v) {
        if (!values || next >= count) return false;
        v = values[next++] ? 1.0f : 0.0f;
        return true;
    });
}

// Each vector feeds one element (or one row of a matrix); components beyond the constant's
// width are dropped, as Direct3D 9 does.
bool ConstantTable::SetVectorArray(ShaderRegisters& to, const char* name, const float* vectors, int count) {
    const ShaderConstantInfo* info = Find(name);
    if (!info) return false;
    return Fill(to, name, [&](int e, int r, int c, float& v) {
        const int vector = e * info->rows + r;
        if (!vectors || vector >= count || c >= 4) return false;
        v = vectors[vector * 4 + c];
        return true;
    });
}

// Element (r, c) of HLSL's floatRxC is the engine's m[r][c]: row-major, row vectors.
bool ConstantTable::SetMatrixArray(ShaderRegisters& to, const char* name, const float* matrices, int count) {
    return Fill(to, name, [&](int e, int r, int c, float& v) {
        if (!matrices || e >= count) return false;
        v = (r < 4 && c < 4) ? matrices[e * 16 + r * 4 + c] : 0.0f;
        return true;
    });
}

}  // namespace dx9

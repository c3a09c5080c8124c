// On-disk records of the block-file formats, read field by field in little-endian order, so
// neither the host's byte order nor the padding of an in-memory struct decides what is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>
#include "foundation/blockfile.h"

namespace shared {
namespace records {

inline std::uint16_t ReadU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::int16_t ReadI16(const unsigned char* p) { return static_cast<std::int16_t>(ReadU16(p)); }
inline std::uint32_t ReadU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t ReadI32(const unsigned char* p) { return static_cast<std::int32_t>(ReadU32(p)); }
inline float ReadF32(const unsigned char* p) {
    const std::uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whole records of record_size bytes, each decoded by decode(pointer, record). A remainder is
// ignored; a leaf without one whole record, or a container, leaves the vector as it was and
// answers false.
template <class R, class Decode>
bool ReadArray(const BlockFile::Block& block, std::size_t record_size, std::vector<R>& out,
               Decode decode) {
    if (!block.IsLeaf() || block.GetSize() <= 0)
        return false;
    const std::size_t count = block.data.size() / record_size;
    if (count == 0)
        return false;
    out.assign(count, R());
    const unsigned char* p = block.data.data();
    for (std::size_t i = 0; i < count; ++i, p += record_size)
        decode(p, out[i]);
    return true;
}

}  // namespace records
}  // namespace shared

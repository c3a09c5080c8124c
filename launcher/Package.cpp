#include "launcher/Package.h"
#include <zlib.h>
#include <cstring>

namespace package {

namespace {

constexpr uint32_t end_signature = 0x06054b50;
constexpr uint32_t central_signature = 0x02014b50;
constexpr uint32_t local_signature = 0x04034b50;
constexpr long end_size = 22;
constexpr size_t central_size = 46;
constexpr size_t local_size = 30;

constexpr int method_stored = 0;
constexpr int method_deflated = 8;
constexpr unsigned flag_encrypted = 0x0001;
constexpr unsigned flag_descriptor = 0x0008;

// Deflate cannot expand a byte of input into more than 1032 bytes of output; a member
// claiming more is lying about its size, and we will not allocate for the lie.
constexpr uint64_t max_deflate_ratio = 1032;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t U32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadExactly(std::FILE* file, void* to, size_t count) {
    return count == 0 || std::fread(to, 1, count, file) == count;
}

bool SeekTo(std::FILE* file, uint64_t offset) {
    return std::fseek(file, long(offset), SEEK_SET) == 0;
}

// Raw inflate of the whole member at once: the stream must end exactly when the
// announced size is filled.
bool Inflate(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    unsigned char none = 0;  // zlib wants a valid pointer even for zero bytes
    stream.next_in = in.empty() ? &none : const_cast<unsigned char*>(in.data());
    stream.avail_in = uInt(in.size());
    stream.next_out = out.empty() ? &none : out.data();
    stream.avail_out = uInt(out.size());
    int result = inflate(&stream, Z_FINISH);
    bool whole = result == Z_STREAM_END && stream.total_out == out.size();
    inflateEnd(&stream);
    return whole;
}

}  // namespace

long FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    return std::ftell(file);
}

DirectoryResult ReadDirectory(std::FILE* file, std::vector<Entry>& entries) {
    long size = FileSize(file);
    unsigned char end[end_size];
    if (size < end_size || std::fseek(file, size - end_size, SEEK_SET) != 0 ||
        !ReadExactly(file, end, sizeof end) || U32(end) != end_signature)
        return DirectoryResult::no_end;

    unsigned count = U16(end + 8);
    uint32_t directory = U32(end + 16);
    if (directory > uint64_t(size) || !SeekTo(file, directory))
        return count ? DirectoryResult::bad_header : DirectoryResult::ok;

    std::string name;
    for (unsigned i = 0; i < count; ++i) {
        unsigned char header[central_size];
        if (!ReadExactly(file, header, sizeof header) || U32(header) != central_signature)
            return DirectoryResult::bad_header;
        name.resize(U16(header + 28));
        if (!ReadExactly(file, &name[0], name.size()))
            return DirectoryResult::bad_header;
        Entry entry;
        entry.name = name.substr(0, name.find('\0'));
        entry.size = U32(header + 24);
        entry.offset = U32(header + 42);
        entries.push_back(std::move(entry));
        long skip = long(U16(header + 30)) + U16(header + 32);
        if (skip && std::fseek(file, skip, SEEK_CUR) != 0)
            return DirectoryResult::bad_header;
    }
    return DirectoryResult::ok;
}

ExtractResult ExtractMember(std::FILE* file, const Entry& entry,
                            std::vector<unsigned char>& out, int& method) {
    method = -1;
    out.clear();
    long size = FileSize(file);
    unsigned char header[local_size];
    if (size < 0 || uint64_t(entry.offset) + local_size > uint64_t(size) ||
        !SeekTo(file, entry.offset) || !ReadExactly(file, header, sizeof header) ||
        U32(header) != local_signature)
        return ExtractResult::damaged;

    unsigned flags = U16(header + 6);
    method = U16(header + 8);
    uint32_t crc = U32(header + 14);
    uint32_t packed = U32(header + 18);
    uint32_t unpacked = U32(header + 22);
    uint64_t data = uint64_t(entry.offset) + local_size + U16(header + 26) + U16(header + 28);

    if (method != method_stored && method != method_deflated)
        return ExtractResult::unsupported;
    // A data descriptor leaves the local sizes and CRC unknown; an encrypted member
    // cannot be read without its password. Neither can be checked, so neither is read.
    if (flags & (flag_encrypted | flag_descriptor))
        return ExtractResult::damaged;
    if (unpacked != entry.size || unpacked > max_member_size || data > uint64_t(size) ||
        packed > uint64_t(size) - data)
        return ExtractResult::damaged;
    if (method == method_stored ? packed != unpacked
                                : unpacked > uint64_t(packed) * max_deflate_ratio)
        return ExtractResult::damaged;
    if (!SeekTo(file, data))
        return ExtractResult::damaged;

    if (method == method_stored) {
        out.resize(unpacked);
        if (!ReadExactly(file, out.data(), out.size()))
            return out.clear(), ExtractResult::damaged;
    } else {
        std::vector<unsigned char> in(packed);
        out.resize(unpacked);
        if (!ReadExactly(file, in.data(), in.size()) || !Inflate(in, out))
            return out.clear(), ExtractResult::damaged;
    }
    if (crc32(0, out.data(), uInt(out.size())) != crc)
        return out.clear(), ExtractResult::damaged;
    return ExtractResult::ok;
}

}  // namespace package

#include "launcher/Package.h"
#include <zlib.h>
#include <algorithm>
#include <climits>
#include <cstring>

namespace package {

namespace {

constexpr uint32_t end_signature = 0x06054b50;
constexpr uint32_t zip64_end_signature = 0x06064b50;
constexpr uint32_t zip64_locator_signature = 0x07064b50;
constexpr uint32_t central_signature = 0x02014b50;
constexpr uint32_t local_signature = 0x04034b50;
constexpr long end_size = 22;
constexpr long zip64_locator_size = 20;
constexpr size_t zip64_end_size = 56;
constexpr size_t central_size = 46;
constexpr size_t local_size = 30;

constexpr int method_stored = 0;
constexpr int method_deflated = 8;
constexpr unsigned flag_encrypted = 0x0001;
constexpr unsigned flag_descriptor = 0x0008;

// Deflate cannot expand a byte of input into more than 1032 bytes of output; a member
// claiming more is lying about its size, and we will not allocate for the lie.
constexpr uint64_t max_deflate_ratio = 1032;

// Input is read, and output first given memory, in steps of this size: a member's memory
// grows with what its data really yields, not with what its header claims.
constexpr size_t inflate_step = 64u << 10;

uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t U32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t U64(const unsigned char* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

bool ReadExactly(std::FILE* file, void* to, size_t count) {
    return count == 0 || std::fread(to, 1, count, file) == count;
}

bool SeekTo(std::FILE* file, uint64_t offset) {
    return offset <= uint64_t(LONG_MAX) && std::fseek(file, long(offset), SEEK_SET) == 0;
}

// Gives the vector's memory back, not only its size: a refused member keeps nothing.
void Drop(std::vector<unsigned char>& bytes) { std::vector<unsigned char>().swap(bytes); }

// --- directory -----------------------------------------------------------------------------------

struct Directory {
    uint64_t count = 0;   // central headers on this disk
    uint64_t size = 0;    // bytes the central headers take
    uint64_t offset = 0;  // where the first one starts
};

enum class Zip64 { absent, read, broken };

// A writer that has more members (or a larger directory) than the end record's fields hold
// fills them with ones and puts the real numbers in a zip64 end record, found through the
// locator just before the end record.
Zip64 ReadZip64(std::FILE* file, long size, Directory& directory) {
    unsigned char locator[zip64_locator_size];
    if (size < end_size + zip64_locator_size ||
        std::fseek(file, size - end_size - zip64_locator_size, SEEK_SET) != 0 ||
        !ReadExactly(file, locator, sizeof locator) || U32(locator) != zip64_locator_signature)
        return Zip64::absent;
    const uint64_t at = U64(locator + 8);
    unsigned char record[zip64_end_size];
    if (at > uint64_t(size) - end_size - zip64_locator_size - zip64_end_size || !SeekTo(file, at) ||
        !ReadExactly(file, record, sizeof record) || U32(record) != zip64_end_signature)
        return Zip64::broken;
    directory.count = U64(record + 24);
    directory.size = U64(record + 40);
    directory.offset = U64(record + 48);
    return Zip64::read;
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

    Directory directory{U16(end + 8), U32(end + 12), U32(end + 16)};
    // A full field may be a real value (a package of exactly 65 535 members) or a sign that
    // the zip64 record holds the value; only the locator tells.
    const bool full = directory.count == 0xFFFF || directory.size == 0xFFFFFFFF ||
                      directory.offset == 0xFFFFFFFF;
    const Zip64 zip64 = full ? ReadZip64(file, size, directory) : Zip64::absent;
    if (zip64 == Zip64::broken)
        return DirectoryResult::no_zip64;
    if (directory.offset > uint64_t(size) || !SeekTo(file, directory.offset))
        return directory.count ? DirectoryResult::bad_header : DirectoryResult::ok;

    std::string name;
    for (uint64_t i = 0; i < directory.count; ++i) {
        unsigned char header[central_size];
        if (!ReadExactly(file, header, sizeof header) || U32(header) != central_signature)
            return DirectoryResult::bad_header;
        name.resize(U16(header + 28));
        if (!ReadExactly(file, &name[0], name.size()))
            return DirectoryResult::bad_header;
        Entry entry;
        entry.name = name;  // whole: a NUL in it is part of the name (see FileSystem's MemberNamed)
        entry.size = U32(header + 24);
        entry.offset = U32(header + 42);
        entries.push_back(std::move(entry));
        long skip = long(U16(header + 30)) + U16(header + 32);
        if (skip && std::fseek(file, skip, SEEK_CUR) != 0)
            return DirectoryResult::bad_header;
    }
    // Full fields without a zip64 record: when yet another central header follows, the
    // count was cut to 16 bits and the members past it would silently be missing.
    unsigned char next[4];
    if (full && zip64 == Zip64::absent && ReadExactly(file, next, sizeof next) &&
        U32(next) == central_signature)
        return entries.clear(), DirectoryResult::no_zip64;
    return DirectoryResult::ok;
}

// --- members -------------------------------------------------------------------------------------

namespace {

// Raw inflate of `packed` bytes read from the file, which must yield exactly `out_size`
// bytes. Memory for the output grows with what the stream really gives, so a stream of
// junk fails after a step or two whatever size its header claims.
bool Inflate(std::FILE* file, uint64_t packed, uint32_t out_size, std::vector<unsigned char>& out) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    std::vector<unsigned char> in(size_t(std::min<uint64_t>(packed, inflate_step)));
    uint64_t unread = packed;
    unsigned char none = 0;  // zlib wants a valid pointer even for zero bytes
    out.resize(std::min<size_t>(out_size, std::max<uint64_t>(inflate_step, packed * 4)));
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0 && unread > 0) {
            const size_t step = size_t(std::min<uint64_t>(unread, in.size()));
            if (!ReadExactly(file, in.data(), step))
                break;
            unread -= step;
            stream.next_in = in.data();
            stream.avail_in = uInt(step);
        }
        if (stream.total_out == out.size() && out.size() < out_size)
            out.resize(std::min<size_t>(out_size, out.size() * 2));
        stream.next_out = out.empty() ? &none : out.data() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        const uLong before_in = stream.total_in, before_out = stream.total_out;
        result = inflate(&stream, Z_NO_FLUSH);
        const bool moved = stream.total_in != before_in || stream.total_out != before_out;
        if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) ||
            (!moved && result != Z_STREAM_END))
            break;  // bad data, a stream cut short, or one that yields more than announced
    }
    const bool whole = result == Z_STREAM_END && stream.total_out == out_size;
    inflateEnd(&stream);
    return whole;
}

// The local header's name, whole, as the directory keeps names.
bool ReadLocalName(std::FILE* file, size_t length, std::string& name) {
    name.resize(length);
    return ReadExactly(file, &name[0], length);
}

}  // namespace

ExtractResult ExtractMember(std::FILE* file, const Entry& entry, std::vector<unsigned char>& out,
                            int& method, std::string& fault) {
    method = -1;
    Drop(out);
    // Weighed before anything is read: a member this size is refused whatever it holds.
    if (entry.size > max_member_size)
        return ExtractResult::too_large;
    long size = FileSize(file);
    unsigned char header[local_size];
    if (size < 0 || uint64_t(entry.offset) + local_size > uint64_t(size) ||
        !SeekTo(file, entry.offset) || !ReadExactly(file, header, sizeof header) ||
        U32(header) != local_signature) {
        fault = "its local header is missing or damaged";
        return ExtractResult::damaged;
    }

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
    if (flags & (flag_encrypted | flag_descriptor)) {
        fault = flags & flag_encrypted ? "it is encrypted" : "its sizes follow its data";
        return ExtractResult::damaged;
    }
    if (unpacked != entry.size) {
        fault = "its local header and the directory give different sizes";
        return ExtractResult::damaged;
    }
    // Two directory entries that share one local header would read each other's bytes.
    std::string local_name;
    if (data > uint64_t(size) || !ReadLocalName(file, U16(header + 26), local_name) ||
        local_name != entry.name) {
        fault = "its local header names another member";
        return ExtractResult::damaged;
    }
    // The claimed sizes are checked against the package's own length before any memory
    // is given for them.
    if (packed > uint64_t(size) - data) {
        fault = "its data reaches past the end of the package";
        return ExtractResult::damaged;
    }
    if (method == method_stored ? packed != unpacked
                                : unpacked > uint64_t(packed) * max_deflate_ratio) {
        fault = "it claims more bytes than its data can hold";
        return ExtractResult::damaged;
    }
    if (!SeekTo(file, data)) {
        fault = "its data cannot be read";
        return ExtractResult::damaged;
    }

    bool read = false;
    if (method == method_stored) {
        out.resize(unpacked);
        read = ReadExactly(file, out.data(), out.size());
    } else {
        read = Inflate(file, packed, unpacked, out);
    }
    if (!read) {
        fault = "its data is damaged";
        return Drop(out), ExtractResult::damaged;
    }
    if (crc32(0, out.data(), uInt(out.size())) != crc) {
        fault = "its CRC-32 does not match its data";
        return Drop(out), ExtractResult::damaged;
    }
    return ExtractResult::ok;
}

}  // namespace package

// Writes ZIP packages for the tests, and remembers where each header landed so a test can
// break exactly one field of an otherwise good package.
#pragma once
#include <zlib.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ziptest {

constexpr int stored = 0;
constexpr int deflated = 8;

inline void Put16(std::string& to, size_t at, uint32_t value) {
    to[at] = char(value & 0xFF);
    to[at + 1] = char(value >> 8 & 0xFF);
}

inline void Put32(std::string& to, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        to[at + i] = char(value >> (8 * i) & 0xFF);
}

inline void Append16(std::string& to, uint32_t value) {
    to.append(2, '\0');
    Put16(to, to.size() - 2, value);
}

inline void Append32(std::string& to, uint32_t value) {
    to.append(4, '\0');
    Put32(to, to.size() - 4, value);
}

inline void Append64(std::string& to, uint64_t value) {
    Append32(to, uint32_t(value));
    Append32(to, uint32_t(value >> 32));
}

inline std::string RawDeflate(const std::string& data) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline uint32_t Crc(const std::string& data) {
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

// A raw deflate stream of `size` zero bytes, made a megabyte at a time so that a member of
// hundreds of megabytes costs a few hundred kilobytes to write; `crc` receives the zeros' CRC-32.
inline std::string DeflatedZeros(uint64_t size, uint32_t& crc) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    const std::string zeros(1u << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    crc = 0;
    for (uint64_t left = size;;) {
        const size_t step = size_t(std::min<uint64_t>(left, zeros.size()));
        left -= step;
        crc = uint32_t(crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), uInt(step)));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = uInt(step);
        const int flush = left ? Z_NO_FLUSH : Z_FINISH;
        int result;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        if (!left)
            break;
    }
    deflateEnd(&stream);
    return out;
}

struct Member {
    std::string name;
    std::string data;
    int method = deflated;
    bool descriptor = false;  // sizes and CRC after the data, zero in the local header
    // A member given as stored bytes (AddPacked): its data is not held, only its size and CRC.
    bool prepacked = false;
    std::string packed;
    uint32_t size = 0, crc = 0;
    // Filled by Build:
    size_t local = 0;    // offset of the local header
    size_t central = 0;  // offset of the central header
    size_t payload = 0;  // offset of the member's (compressed) data
};

class ZipWriter {
public:
    std::string comment;  // the archive comment, after the end record
    std::vector<Member> members;
    // A zip64 end record and its locator before the end record, whose count, directory size
    // and offset are then all ones, as writers do when the count passes 16 bits.
    bool zip64 = false;
    size_t end = 0;        // offset of the end record, filled by Build
    size_t zip64_end = 0;  // offset of the zip64 end record, filled by Build when written

    ZipWriter& Add(const std::string& name, const std::string& data, int method = deflated,
                   bool descriptor = false) {
        Member m;
        m.name = name;
        m.data = data;
        m.method = method;
        m.descriptor = descriptor;
        members.push_back(m);
        return *this;
    }

    // A deflated member whose compressed bytes the test made itself (DeflatedZeros, say).
    ZipWriter& AddPacked(const std::string& name, const std::string& packed, uint32_t size, uint32_t crc) {
        Member m;
        m.name = name;
        m.prepacked = true;
        m.packed = packed;
        m.size = size;
        m.crc = crc;
        members.push_back(m);
        return *this;
    }

    std::string Build() {
        std::string zip;
        std::vector<std::string> packed;
        for (Member& m : members) {
            if (!m.prepacked) {
                m.size = uint32_t(m.data.size());
                m.crc = Crc(m.data);
            }
            packed.push_back(m.prepacked ? m.packed : m.method == deflated ? RawDeflate(m.data) : m.data);
            const std::string& body = packed.back();
            uint32_t crc = m.crc;
            m.local = zip.size();
            Append32(zip, 0x04034b50);
            Append16(zip, 20);
            Append16(zip, m.descriptor ? 8 : 0);
            Append16(zip, m.method);
            Append32(zip, 0);  // time and date
            Append32(zip, m.descriptor ? 0 : crc);
            Append32(zip, m.descriptor ? 0 : uint32_t(body.size()));
            Append32(zip, m.descriptor ? 0 : m.size);
            Append16(zip, uint32_t(m.name.size()));
            Append16(zip, 0);
            zip += m.name;
            m.payload = zip.size();
            zip += body;
            if (m.descriptor) {
                Append32(zip, 0x08074b50);
                Append32(zip, crc);
                Append32(zip, uint32_t(body.size()));
                Append32(zip, m.size);
            }
        }
        size_t directory = zip.size();
        for (size_t i = 0; i < members.size(); ++i) {
            Member& m = members[i];
            m.central = zip.size();
            Append32(zip, 0x02014b50);
            Append16(zip, 20);
            Append16(zip, 20);
            Append16(zip, m.descriptor ? 8 : 0);
            Append16(zip, m.method);
            Append32(zip, 0);
            Append32(zip, m.crc);
            Append32(zip, uint32_t(packed[i].size()));
            Append32(zip, m.size);
            Append16(zip, uint32_t(m.name.size()));
            Append16(zip, 4);  // extra field, skipped by readers
            Append16(zip, 3);  // file comment, skipped too
            Append16(zip, 0);
            Append16(zip, 0);
            Append32(zip, 0);
            Append32(zip, uint32_t(m.local));
            zip += m.name;
            zip += std::string("\xfe\xca\0\0", 4);
            zip += "abc";
        }
        const size_t directory_size = zip.size() - directory;
        if (zip64) {
            zip64_end = zip.size();
            Append32(zip, 0x06064b50);
            Append64(zip, 44);  // the record's size after this field
            Append16(zip, 45);
            Append16(zip, 45);
            Append32(zip, 0);
            Append32(zip, 0);
            Append64(zip, members.size());
            Append64(zip, members.size());
            Append64(zip, directory_size);
            Append64(zip, directory);
            Append32(zip, 0x07064b50);  // the locator
            Append32(zip, 0);
            Append64(zip, zip64_end);
            Append32(zip, 1);
        }
        end = zip.size();
        const uint32_t count = zip64 ? 0xFFFF : uint32_t(members.size());
        Append32(zip, 0x06054b50);
        Append16(zip, 0);
        Append16(zip, 0);
        Append16(zip, count);
        Append16(zip, count);
        Append32(zip, zip64 ? 0xFFFFFFFF : uint32_t(directory_size));
        Append32(zip, zip64 ? 0xFFFFFFFF : uint32_t(directory));
        Append16(zip, uint32_t(comment.size()));
        zip += comment;
        return zip;
    }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace ziptest

// Block files written in memory for tests: a tree of tagged blocks turned into the bytes of the
// file format (or into the tree the reader would make of them), the little-endian records that
// go in them, and bare headers of any stored size for broken files.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "foundation/blockfile.h"

namespace test {

using Bytes = std::vector<unsigned char>;

// Payload bytes, written field by field in little-endian order.
class Pack {
public:
    Pack& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
    Pack& U16(std::uint16_t v) {
        bytes.push_back(v & 0xFF);
        bytes.push_back(v >> 8);
        return *this;
    }
    Pack& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
    Pack& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Pack& F32(float f) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    Pack& F3(float x, float y, float z) { return F32(x).F32(y).F32(z); }
    Pack& F4(float x, float y, float z, float w) { return F32(x).F32(y).F32(z).F32(w); }
    // Exactly n bytes: the text, then zeros.
    Pack& Text(const std::string& text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            bytes.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
        return *this;
    }
    Pack& Raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    // One 80-byte bone record.
    Pack& Bone(const std::string& name, std::int32_t key, std::int32_t parent, float px = 0, float py = 0,
               float pz = 0, float qx = 0, float qy = 0, float qz = 0, float qw = 1, float sx = 1,
               float sy = 1, float sz = 1) {
        return Text(name, 32).I32(key).I32(parent).F3(px, py, pz).F4(qx, qy, qz, qw).F3(sx, sy, sz);
    }
    operator Bytes() const { return bytes; }

    Bytes bytes;
};

// A block: a leaf with its payload, or a container of children.
struct Block {
    std::string tag;
    Bytes payload;
    std::vector<Block> children;
    bool container = false;

    Bytes Write() const {
        Bytes body;
        if (container) {
            for (const Block& c : children) {
                Bytes b = c.Write();
                body.insert(body.end(), b.begin(), b.end());
            }
        } else {
            body = payload;
        }
        const std::int32_t size = container ? -static_cast<std::int32_t>(body.size())
                                            : static_cast<std::int32_t>(body.size());
        Pack head;
        head.Text(tag, 4).I32(size);
        head.Raw(body);
        return head.bytes;
    }

    // The block as the reader holds it once it has read Write()'s bytes.
    shared::BlockFile::Block Read() const {
        shared::BlockFile::Block b;
        const Bytes tag_bytes = Pack().Text(tag, 4).bytes;
        std::memcpy(&b.tag, tag_bytes.data(), 4);
        b.leaf = !container;
        if (container) {
            for (const Block& c : children)
                b.children.push_back(c.Read());
            b.size = -static_cast<std::int32_t>(Write().size() - 8);
        } else {
            b.data = payload;
            b.size = static_cast<std::int32_t>(payload.size());
        }
        return b;
    }
};

inline Block Leaf(const std::string& tag, const Bytes& payload) { return Block{tag, payload, {}, false}; }
inline Block Leaf(const std::string& tag, const Pack& payload) { return Leaf(tag, payload.bytes); }
inline Block Node(const std::string& tag, std::initializer_list<Block> children) {
    return Block{tag, {}, children, true};
}
inline Block Node(const std::string& tag, const std::vector<Block>& children) {
    return Block{tag, {}, children, true};
}
inline Block Int(const std::string& tag, std::int32_t v) { return Leaf(tag, Pack().I32(v)); }
inline Block Text(const std::string& tag, const std::string& text) {
    return Leaf(tag, Bytes(text.begin(), text.end()));
}

// A block header with any stored size, for writing broken files too.
inline Bytes Header(const std::string& tag, std::int32_t size) { return Pack().Text(tag, 4).I32(size).bytes; }

// Bytes after bytes: a file of several blocks, or a header followed by what it claims.
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace test

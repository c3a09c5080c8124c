// The container of every binary asset: nested blocks of a four-letter tag and a signed size.
// A positive size is a leaf of that many payload bytes; zero or less is a container whose
// children fill -size bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <istream>
#include <list>
#include <string>
#include <type_traits>
#include <vector>
#include "Resource.h"

namespace shared {

class BlockFile : public Resource {
public:
    class Block {
    public:
        Block() = default;

        std::uint32_t GetTag() const { return tag; }
        std::int32_t GetSize() const { return size; }
        const unsigned char* GetData() const { return leaf && !data.empty() ? data.data() : nullptr; }
        bool IsLeaf() const { return leaf; }

        // A 2-byte payload as signed 16-bit, a 4-byte payload as signed 32-bit, anything else
        // (a container included) as -1.
        void ReadInt(std::int32_t& value) const;
        std::int32_t ReadInt() const;

        // The payload as a text of exactly its length; a block without payload leaves it as it was.
        void ReadString(std::string& text) const;

        // As many whole records as the payload holds; a remainder is ignored, and a block
        // without a whole record leaves the vector as it was.
        template <class R>
        void ReadArray(std::vector<R>& records) const {
            static_assert(std::is_trivially_copyable<R>::value, "records are copied byte by byte");
            if (!leaf)
                return;
            const std::size_t count = static_cast<std::size_t>(size) / sizeof(R);
            if (count == 0)
                return;
            records.resize(count);
            std::memcpy(static_cast<void*>(records.data()), data.data(), count * sizeof(R));
        }

        std::list<Block> children;
        std::uint32_t tag = 0;
        std::int32_t size = 0;
        std::vector<unsigned char> data;
        bool leaf = true;
    };

    // deferred: read nothing; the derived reader positions its own stream and calls ReadBlock
    // on GetRoot (sprite files keep their block tree at their end).
    BlockFile(const std::string& name, bool deferred = false);

    Block& GetRoot() { return root; }
    const Block& GetRoot() const { return root; }

    // Reads one block and all its descendants from the stream's position. A block that runs
    // past the end of the stream or of its container, or that nests absurdly deep, throws
    // std::runtime_error naming this file; nothing is read or allocated beyond the stream.
    bool ReadBlock(Block& block, std::istream& in);

    // Real assets nest a handful of levels; the cap keeps a hostile file from exhausting the
    // stack while it is read or destroyed.
    static const int MaxDepth = 256;

protected:
    Block root;
};

// The tag of four characters as stored: "NAME" is 0x454D414E.
constexpr std::uint32_t BlockTag(const char (&t)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(t[3])) << 24;
}

}  // namespace shared

#include "foundation/blockfile.h"
#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <streambuf>
#include "IFileSystem.h"
#include "foundation/framework.h"
#include "foundation/memorystream.h"

namespace shared {

namespace {

std::int32_t ReadLittle32(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 |
                                     static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads a block tree from a stream while keeping count of the bytes each level may still use,
// so that no size stated in the file makes it read or allocate beyond what the file holds.
class BlockReader {
public:
    BlockReader(std::istream& in, const std::string& name, bool bounded)
        : in(in), name(name), bounded(bounded) {}

    // The bytes left in the stream, or "unknown" for a stream that can't tell its position.
    static std::int64_t Available(std::istream& in) {
        const std::istream::pos_type here = in.tellg();
        if (here == std::istream::pos_type(-1))
            return Unknown;
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        in.seekg(here);
        if (end == std::istream::pos_type(-1) || !in)
            return Unknown;
        return static_cast<std::int64_t>(end - here);
    }

    // Reads one block within limit bytes; returns the bytes it took.
    std::int64_t Read(BlockFile::Block& block, std::int64_t limit, int depth) {
        if (depth > BlockFile::MaxDepth)
            Fail("blocks nest deeper than " + std::to_string(BlockFile::MaxDepth) + " levels");
        if (limit < 8)
            Fail("a block header runs past the end of its container");
        unsigned char header[8];
        in.read(reinterpret_cast<char*>(header), 8);
        if (in.gcount() != 8)
            Fail("the file ends inside a block header");
        block.tag = static_cast<std::uint32_t>(ReadLittle32(header));
        const std::int32_t stored = ReadLittle32(header + 4);
        limit -= 8;

        if (stored > 0) {
            if (stored > limit)
                Fail("a block of " + std::to_string(stored) + " bytes runs past the end of its container");
            ReadPayload(block, stored);
            return 8 + static_cast<std::int64_t>(stored);
        }

        const std::int64_t length = -static_cast<std::int64_t>(stored);
        if (length > limit || length > std::numeric_limits<std::int32_t>::max())
            Fail("a container of " + std::to_string(length) + " bytes runs past the end of its container");
        block.size = static_cast<std::int32_t>(length);
        block.leaf = false;
        std::int64_t used = 0;
        while (used < length) {
            block.children.emplace_back();
            // Each child has to fit in what is left of this container: every child takes at
            // least its 8-byte header, so the loop always ends.
            used += Read(block.children.back(), length - used, depth + 1);
        }
        return 8 + length;
    }

    static constexpr std::int64_t Unknown = std::numeric_limits<std::int64_t>::max();

private:
    void ReadPayload(BlockFile::Block& block, std::int32_t size) {
        // A stream of unknown length is read in steps, so a stated size it can't back up
        // costs at most one step of memory.
        const std::size_t step = bounded ? static_cast<std::size_t>(size) : std::size_t(1) << 20;
        std::size_t have = 0;
        while (have < static_cast<std::size_t>(size)) {
            const std::size_t want = std::min(static_cast<std::size_t>(size) - have, step);
            block.data.resize(have + want);
            in.read(reinterpret_cast<char*>(block.data.data() + have), static_cast<std::streamsize>(want));
            if (static_cast<std::size_t>(in.gcount()) != want)
                Fail("the file ends inside a block of " + std::to_string(size) + " bytes");
            have += want;
        }
        block.size = size;
        block.leaf = true;
    }

    [[noreturn]] void Fail(const std::string& why) {
        throw std::runtime_error("Corrupt block file " + name + ": " + why);
    }

    std::istream& in;
    const std::string& name;
    const bool bounded;  // the stream's length is known, and every size was checked against it
};

}  // namespace

void BlockFile::Block::ReadInt(std::int32_t& value) const { value = ReadInt(); }

std::int32_t BlockFile::Block::ReadInt() const {
    if (!leaf)
        return -1;
    if (size == 2)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[0] | data[1] << 8));
    if (size == 4)
        return ReadLittle32(data.data());
    return -1;
}

void BlockFile::Block::ReadString(std::string& text) const {
    if (leaf && size > 0)
        text.assign(reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(size));
}

BlockFile::BlockFile(const std::string& name, bool deferred) : Resource(name) {
    if (deferred)
        return;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IFileSystem> files = framework ? framework->GetFileSystem() : nullptr;
    std::shared_ptr<IFile> file = files ? files->Open(name, true) : nullptr;
    if (!file)
        throw std::runtime_error("File not found " + name);
    MemoryStream stream(file->GetData(), file->GetSize());
    ReadBlock(root, stream);
}

bool BlockFile::ReadBlock(Block& block, std::istream& in) {
    const std::int64_t available = BlockReader::Available(in);
    BlockReader reader(in, GetName(), available != BlockReader::Unknown);
    reader.Read(block, available, 0);
    return true;
}

}  // namespace shared

// Any bytes as a block file: a clear exception or a tree, never a crash, hang or huge allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "foundation/blockfile.h"
#include "fuzz_support.h"

namespace {
struct Record {
    std::uint8_t bytes[12];
};

void Visit(const shared::BlockFile::Block& block) {
    std::int32_t value = 0;
    block.ReadInt(value);
    std::string text;
    block.ReadString(text);
    std::vector<Record> records;
    block.ReadArray(records);
    for (const auto& child : block.children)
        Visit(child);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    files.Add("fuzz.bin", std::vector<unsigned char>(data, data + size));
    try {
        shared::BlockFile file("fuzz.bin", false);
        Visit(file.GetRoot());
    } catch (const std::runtime_error&) {
    }
    return 0;
}

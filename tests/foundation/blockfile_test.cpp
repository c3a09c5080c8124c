/*
 * Checks BlockFile's reading of a tree of tagged blocks, each an 8-byte header of a four-character
 * tag (read as a little-endian number) and a signed 32-bit size. A negative size marks a container
 * whose children fill that many bytes, a positive one a leaf payload, and the empty container here
 * is stored with size 0. The fixture points a FakeFramework at an in-memory file system, so Load
 * only registers bytes as test.bin and constructs a BlockFile on it. The tests cover tree shape
 * and sizes, ReadInt, ReadString, ReadArray, deferred reading and the runtime_error thrown for
 * missing or damaged files.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>
#include "foundation/blockfile.h"
#include "foundation/framework.h"
#include "support/BlockWriter.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

using shared::BlockFile;
using shared::BlockTag;
using test::Block;
using test::Bytes;
using test::Header;
using test::Leaf;
using test::Node;
using test::operator+;

// An empty container: the header alone, stored size 0.
Block Empty(const std::string& tag) { return Node(tag, std::vector<Block>()); }

// SetUp installs the framework globally and TearDown removes it, so no later test sees a pointer
// into a destroyed fixture.
class BlockFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework.file_system = files;
        SetFramework(&framework);
    }
    void TearDown() override { SetFramework(nullptr); }

    // Called repeatedly with the same name inside loops; each call expects the BlockFile to read
    // the bytes added last. The false argument reads the whole tree at construction.
    std::shared_ptr<BlockFile> Load(const Bytes& bytes) {
        files->Add("test.bin", bytes);
        return std::make_shared<BlockFile>("test.bin", false);
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
};

TEST_F(BlockFileTest, TagsAreTheirCharactersLittleEndian) {
    // N, A, M, E are 0x4E, 0x41, 0x4D, 0x45, and the first character becomes the lowest byte:
    // 0x454D414E.
    EXPECT_EQ(BlockTag("NAME"), 0x454D414Eu);
    EXPECT_EQ(BlockTag("SPRT"), 0x54525053u);
    EXPECT_EQ(BlockTag("ANIM"), 0x4D494E41u);
    EXPECT_EQ(BlockTag("MODL"), 0x4C444F4Du);
}

TEST_F(BlockFileTest, EmptyContainer) {
    auto file = Load(Header("MODL", 0));
    const BlockFile::Block& root = file->GetRoot();
    EXPECT_EQ(root.GetTag(), BlockTag("MODL"));
    EXPECT_FALSE(root.IsLeaf());
    EXPECT_EQ(root.GetSize(), 0);
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.GetData(), nullptr);
    EXPECT_EQ(file->GetName(), "test.bin");
}

TEST_F(BlockFileTest, NestedContainersInFileOrderAndTrailingBytesIgnored) {
    Bytes file = Node("ANIM", {Leaf("NAME", Bytes{'w', 'a', 'l', 'k'}),
                               Node("BONE", {Leaf("RATE", Bytes{30, 0, 0, 0}), Leaf("SIZE", Bytes{1, 2, 3, 4})}),
                               Empty("EMPT")}).Write() +
                 Bytes{0xDE, 0xAD};  // after the root: never read
    auto loaded = Load(file);
    const BlockFile::Block& root = loaded->GetRoot();
    ASSERT_EQ(root.children.size(), 3u);
    // The root's size is the whole file minus its own 8-byte header and the 2 trailing bytes.
    EXPECT_EQ(root.GetSize(), static_cast<std::int32_t>(file.size() - 8 - 2));
    auto it = root.children.begin();
    EXPECT_EQ(it->GetTag(), BlockTag("NAME"));
    std::string name = "unchanged";
    it->ReadString(name);
    EXPECT_EQ(name, "walk");
    ++it;
    EXPECT_EQ(it->GetTag(), BlockTag("BONE"));
    // Two leaves of an 8-byte header and a 4-byte payload each: 2 * 12 = 24.
    EXPECT_EQ(it->GetSize(), 24);
    ASSERT_EQ(it->children.size(), 2u);
    EXPECT_EQ(it->children.front().ReadInt(), 30);
    ++it;
    EXPECT_FALSE(it->IsLeaf());
    name = "unchanged";
    it->ReadString(name);  // no payload: the text stays
    EXPECT_EQ(name, "unchanged");
}

TEST_F(BlockFileTest, ReadInt) {
    // Only 2- and 4-byte payloads are read, little-endian and sign-extended (0x00 0x80 is 0x8000,
    // so -32768); other sizes give -1, which a real value can also be.
    struct Case { Bytes payload; std::int32_t value; } cases[] = {
        {{7}, -1},                        // 1 byte
        {{0x1E, 0x00}, 30},               // 2 bytes
        {{0xFF, 0xFF}, -1},               // 2 bytes, sign-extended
        {{0x00, 0x80}, -32768},
        {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {{0xFE, 0xFF, 0xFF, 0xFF}, -2},
        {{1, 2, 3}, -1},
        {{1, 2, 3, 4, 5}, -1},
    };
    for (const Case& c : cases) {
        auto file = Load(Leaf("RATE", c.payload).Write());
        // The preset 12345 shows that the out-parameter form writes -1 on failure rather than
        // leaving the value alone.
        std::int32_t out = 12345;
        file->GetRoot().ReadInt(out);
        EXPECT_EQ(out, c.value) << c.payload.size() << " bytes";
        EXPECT_EQ(file->GetRoot().ReadInt(), c.value);
    }
    // A container holds no payload, whatever its size says.
    auto container = Load(Node("RATE", {Empty("NONE")}).Write());
    EXPECT_EQ(container->GetRoot().ReadInt(), -1);
}

TEST_F(BlockFileTest, ReadArray) {
    struct Pair { std::uint8_t a, b; };
    // A Pair is a 2-byte record, so the vector is resized to payload size / 2 rounded down: 5
    // bytes give {1, 2} and {3, 4}, and the 5 is dropped. With zero records the vector keeps its
    // size.
    struct Case { Bytes payload; std::size_t records; } cases[] = {
        {{1, 2, 3, 4, 5}, 2},  // 2.5 records: the half is ignored
        {{9}, 0},              // less than one record: untouched
        {{1, 2}, 1},
    };
    for (const Case& c : cases) {
        auto file = Load(Leaf("BONE", c.payload).Write());
        std::vector<Pair> out(7, Pair{0xAA, 0xAA});
        file->GetRoot().ReadArray(out);
        if (c.records == 0) {
            EXPECT_EQ(out.size(), 7u);
            continue;
        }
        ASSERT_EQ(out.size(), c.records);
        EXPECT_EQ(out[0].a, 1);
        EXPECT_EQ(out.back().b, c.payload[c.records * 2 - 1]);
    }
    auto container = Load(Node("BONE", {Leaf("X___", Bytes{1, 2, 3, 4})}).Write());
    std::vector<Pair> untouched(3);
    container->GetRoot().ReadArray(untouched);  // a container has no records to give
    EXPECT_EQ(untouched.size(), 3u);
}

TEST_F(BlockFileTest, MissingFileThrows) {
    try {
        BlockFile file("models/none.mdl", false);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "File not found models/none.mdl");
    }
}

TEST_F(BlockFileTest, DeferredReadsNothingUntilAskedThenReadsFromTheStream) {
    // With deferred set, construction opens nothing and the root is an empty placeholder leaf with
    // tag 0.
    BlockFile file("sprites/a.spr", true);
    EXPECT_EQ(files->opens, 0);
    const BlockFile::Block& root = file.GetRoot();
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.GetTag(), 0u);
    EXPECT_EQ(root.GetSize(), 0);
    EXPECT_TRUE(root.children.empty());

    Bytes tree = Node("SPRT", {Leaf("NAME", Bytes{'x'})}).Write();
    std::string data = "prefix" + std::string(tree.begin(), tree.end());
    std::istringstream in(data);
    // Skipping "prefix" shows ReadBlock starts at the stream's current position, not its
    // beginning.
    in.seekg(6);
    EXPECT_TRUE(file.ReadBlock(file.GetRoot(), in));
    EXPECT_EQ(file.GetRoot().children.size(), 1u);
}

// Every kind of damage throws a clear error: no loop, no read past the data, no allocation the
// file can't back.
TEST_F(BlockFileTest, CorruptFilesThrow) {
    // Negating the smallest int32 overflows, so it gets a case of its own.
    const std::int32_t smallest = std::numeric_limits<std::int32_t>::min();
    // Sizes that can't fit: e.g. a container of 12 holding a 16-byte leaf, a container of 4 too
    // small for any header, and a child claiming 32 inside a parent of 16.
    struct Case { const char* what; Bytes file; } cases[] = {
        {"empty file", {}},
        {"half a header", {'M', 'O', 'D', 'L', 0}},
        {"leaf past the end", Header("NAME", 10) + Bytes{1, 2, 3}},
        {"2 GiB leaf", Header("NAME", std::numeric_limits<std::int32_t>::max()) + Bytes{1, 2, 3}},
        {"container past the end", Header("MODL", -100) + Leaf("NAME", Bytes{1}).Write()},
        {"smallest int", Header("MODL", smallest) + Leaf("NAME", Bytes{1}).Write()},
        {"children overrun their container",
         Header("MODL", -12) + Leaf("NAME", Bytes{1, 2, 3, 4, 5, 6, 7, 8}).Write()},
        {"container too short for a header", Header("MODL", -4) + Bytes{1, 2, 3, 4}},
        {"child container larger than its parent",
         Header("MODL", -16) + Header("SUB_", -32) + Bytes(40, 0)},
    };
    for (const Case& c : cases) {
        try {
            Load(c.file);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Corrupt block file test.bin"), std::string::npos)
                << c.what << ": " << e.what();
        }
    }
}

TEST_F(BlockFileTest, AbsurdNestingIsRefused) {
    Bytes file = Header("LEAF", 0);
    for (int i = 0; i < BlockFile::MaxDepth + 10; ++i)
        file = Header("NEST", -static_cast<std::int32_t>(file.size())) + file;
    EXPECT_THROW(Load(file), std::runtime_error);

    Bytes fine = Header("LEAF", 0);
    for (int i = 0; i < 50; ++i)
        fine = Header("NEST", -static_cast<std::int32_t>(fine.size())) + fine;
    EXPECT_NO_THROW(Load(fine));
}

}  // namespace

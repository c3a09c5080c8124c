// The part every block-format reader shares: the root check, the fault lines (the first fault
// only, or each distinct one) and the load through the resource cache.
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "LogLevel.h"
#include "Resource.h"
#include "foundation/blockformat.h"
#include "foundation/framework.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

using shared::BlockFormat;
using shared::BlockTag;
typedef std::vector<unsigned char> Bytes;

// Writes v little-endian, low byte first: 0x01020304 becomes 04 03 02 01.
void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A root of the tag holding one NOTE leaf per text.
Bytes Notes(const char (&tag)[5], const std::vector<std::string>& notes) {
    Bytes body;
    for (const std::string& note : notes) {
        Put32(body, BlockTag("NOTE"));
        Put32(body, static_cast<std::uint32_t>(note.size()));
        body.insert(body.end(), note.begin(), note.end());
    }
    Bytes b;
    Put32(b, BlockTag(tag));
    // A negative size marks the root as a container over the body; the notes "a" and "bc" make 9 +
    // 10 = 19 bytes, written as -19.
    Put32(b, static_cast<std::uint32_t>(-static_cast<std::int32_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A reader of a made-up format whose every NOTE block is a fault.
template <BlockFormat::FaultLines Lines>
class NotesFile : public shared::FormatFile {
public:
    // Holds the root tag, the text logged for a file of another kind, the fault template, and the
    // fault-lines policy.
    static const BlockFormat kFormat;

    // A root without the NOTS tag returns before reading any child, so read stays 0. Otherwise
    // each child's text is reported as a fault, and LogFaults emits them all once reading ends.
    explicit NotesFile(const std::string& name) : shared::FormatFile(name, kFormat) {
        if (!IsOfFormat())
            return;
        for (const Block& child : GetRoot().children) {
            std::string note;
            child.ReadString(note);
            Fault(note);
            ++read;
        }
        LogFaults();
    }

    int read = 0;
};

// One definition per instantiation; FirstNotes and EveryNotes differ only in Lines.
template <BlockFormat::FaultLines Lines>
const BlockFormat NotesFile<Lines>::kFormat = {BlockTag("NOTS"), "%s is not a notes file",
                                               "Notes file %s has invalid data: %s", Lines};

using FirstNotes = NotesFile<BlockFormat::FirstFault>;
using EveryNotes = NotesFile<BlockFormat::EveryFault>;

class BlockFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework.file_system = files;
        SetFramework(&framework);
    }
    void TearDown() override { SetFramework(nullptr); }

    // Gathers the logged texts and also checks that each was logged at Error level.
    std::vector<std::string> Lines() const {
        std::vector<std::string> texts;
        for (const FakeFramework::Line& line : framework.lines) {
            EXPECT_EQ(line.level, LogLevel::Error) << line.text;
            texts.push_back(line.text);
        }
        return texts;
    }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
};

struct FaultCase {
    const char* what;
    Bytes file;
    std::vector<std::string> first;  // the lines of a first-fault format
    std::vector<std::string> every;  // the lines of an every-fault format
};

TEST_F(BlockFormatTest, FaultsAreLoggedOnceWhenReadingEnds) {
    const std::string bad = "Notes file n.bin has invalid data: ";
    // For a, b, a, b, c a first-fault format logs only a, while an every-fault format logs a, b
    // and c once each in first-seen order. A wrong root gives one line from both.
    const FaultCase cases[] = {
        {"a file without faults logs nothing", Notes("NOTS", {}), {}, {}},
        {"one fault", Notes("NOTS", {"a"}), {bad + "a"}, {bad + "a"}},
        {"faults repeated and different", Notes("NOTS", {"a", "b", "a", "b", "c"}), {bad + "a"},
         {bad + "a", bad + "b", bad + "c"}},
        {"another root: the one line that says so, and nothing read", Notes("MODL", {"a", "b"}),
         {"n.bin is not a notes file"}, {"n.bin is not a notes file"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        files->Add("n.bin", c.file);
        framework.lines.clear();
        FirstNotes first("n.bin");
        EXPECT_EQ(Lines(), c.first);
        framework.lines.clear();
        EveryNotes every("n.bin");
        EXPECT_EQ(Lines(), c.every);
        EXPECT_EQ(first.read, every.read);
    }
}

TEST_F(BlockFormatTest, LoadsThroughTheCache) {
    framework.resources = std::make_shared<Manager<IResource>>();
    files->Add("n.bin", Notes("NOTS", {}));
    std::shared_ptr<FirstNotes> one = shared::LoadBlockFile<FirstNotes>("n.bin");
    ASSERT_TRUE(one);
    // The second load returns the same object, so the cache served it without reading again.
    EXPECT_EQ(shared::LoadBlockFile<FirstNotes>("n.bin"), one);
    EXPECT_TRUE(framework.lines.empty());
}

TEST_F(BlockFormatTest, ANameCachedAsAnotherKindIsNoFile) {
    framework.resources = std::make_shared<Manager<IResource>>();
    (*framework.resources)["n.bin"] = std::make_shared<shared::Resource>("n.bin");
    EXPECT_FALSE(shared::LoadBlockFile<FirstNotes>("n.bin"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"n.bin is not a notes file"});
}

TEST_F(BlockFormatTest, WithoutACacheEachLoadReadsTheFile) {
    files->Add("n.bin", Notes("NOTS", {"x"}));
    // With no resource manager, each load builds its own object and logs its single fault, so two
    // objects and two lines.
    std::shared_ptr<EveryNotes> one = shared::LoadBlockFile<EveryNotes>("n.bin");
    std::shared_ptr<EveryNotes> two = shared::LoadBlockFile<EveryNotes>("n.bin");
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
    EXPECT_EQ(one->read, 1);
    EXPECT_EQ(framework.lines.size(), 2u);
}

TEST_F(BlockFormatTest, AMissingFileThrows) {
    framework.resources = std::make_shared<Manager<IResource>>();
    EXPECT_THROW(shared::LoadBlockFile<FirstNotes>("none.bin"), std::runtime_error);
    // A missing file throws both through the loader and through direct construction.
    EXPECT_THROW(FirstNotes("none.bin"), std::runtime_error);
}

}  // namespace

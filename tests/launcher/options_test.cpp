/*
 * Tests the launcher's options file and user folder. ReadOptions maps the file's first four bytes,
 * in order, to fullscreen, tutorial, sound and music. A non-zero byte counts as on, and a missing
 * byte or file leaves that option on. WriteOptions writes exactly four bytes of 0 or 1 and returns
 * false when it fails. MakeUserFolder builds and creates a fixed two-level subfolder under
 * XDG_DATA_HOME, or under the home's .local/share when that variable is empty or unset.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "launcher/Options.h"
#include "support/PipeGuard.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {
class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<TempFolder>("lm-options");
        folder_ = temp_->path;
        path_ = (folder_ / "options.dat").string();
    }
    void TearDown() override { temp_.reset(); }

    void WriteBytes(const std::string& bytes) {
        // Binary mode keeps zero bytes and every other byte value as written.
        std::ofstream(path_, std::ios::binary) << bytes;
    }
    std::string ReadBytes() {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<TempFolder> temp_;
    fs::path folder_;
    std::string path_;
};

struct ReadCase {
    const char* name;
    bool exists;
    std::string bytes;
    bool fullscreen, tutorial, sound, music;
};
}  // namespace

TEST_F(OptionsFile, ReadTable) {
    // Two zero bytes turn off only fullscreen and tutorial, the other two staying on. 0x02, 0xFF,
    // 0x00, 0x80 read as on, on, off, on. A six-byte file is read by its first four bytes only.
    const ReadCase cases[] = {
        {"missing", false, "", true, true, true, true},
        {"empty", true, "", true, true, true, true},
        {"two zero bytes", true, std::string("\0\0", 2), false, false, true, true},
        {"all off", true, std::string(4, '\0'), false, false, false, false},
        {"non-zero bytes count as on", true, std::string("\x02\xff\x00\x80", 4), true, true,
         false, true},
        {"longer file, extra bytes ignored", true, std::string("\0\1\0\1\0\0", 6), false, true,
         false, true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first so the missing case really has no file, whatever the previous case wrote.
        fs::remove(path_);
        if (c.exists)
            WriteBytes(c.bytes);
        LauncherOptions o = ReadOptions(path_);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.tutorial, c.tutorial);
        EXPECT_EQ(o.sound, c.sound);
        EXPECT_EQ(o.music, c.music);
    }
}

TEST_F(OptionsFile, RoundTripWritesFourBytesOfZeroOrOne) {
    for (int bits = 0; bits < 16; ++bits) {
        SCOPED_TRACE(bits);
        LauncherOptions o;
        o.fullscreen = bits & 1;
        o.tutorial = bits & 2;
        o.sound = bits & 4;
        o.music = bits & 8;
        ASSERT_TRUE(WriteOptions(path_, o));
        const std::string bytes = ReadBytes();
        ASSERT_EQ(bytes.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bytes[i], (bits >> i) & 1 ? 1 : 0);
        LauncherOptions back = ReadOptions(path_);
        EXPECT_EQ(back.fullscreen, o.fullscreen);
        EXPECT_EQ(back.tutorial, o.tutorial);
        EXPECT_EQ(back.sound, o.sound);
        EXPECT_EQ(back.music, o.music);
    }
}

// Something other than a file by the name: reading never waits and gives every option on, as a
// missing file does; writing fails and leaves it as it was (a pipe is not written into, a link
// to a device not followed to it).
TEST_F(OptionsFile, OnlyARegularFileIsReadOrWritten) {
    using test::NotAFile;
    for (NotAFile kind : {NotAFile::pipe, NotAFile::link_to_pipe, NotAFile::folder, NotAFile::link_to_folder,
                          NotAFile::dev_null, NotAFile::link_to_dev_zero}) {
        SCOPED_TRACE(test::Describe(kind));
        // Emptied and recreated each round so the previous kind's thing no longer stands at the
        // path.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const std::string pipe = test::MakeNotAFile(kind, path_);
        test::PipeGuard guard({pipe});
        LauncherOptions o = ReadOptions(path_);
        EXPECT_EQ(guard.Released(), 0) << "reading the options waited on the pipe";
        // Reading a non-file falls back to the same all-on result a missing file gives.
        EXPECT_TRUE(o.fullscreen && o.tutorial && o.sound && o.music) << "read as a missing file";
        LauncherOptions off;
        off.fullscreen = off.tutorial = off.sound = off.music = false;
        EXPECT_FALSE(WriteOptions(path_, off)) << "written into";
        EXPECT_EQ(guard.Released(), 0) << "writing the options waited on the pipe";
        EXPECT_TRUE(test::StillNotAFile(kind, path_)) << "not left as it was";
    }
}

TEST_F(OptionsFile, WriteIntoMissingFolderFails) {
    // The write does not create the parent folder, so a missing one makes it fail.
    EXPECT_FALSE(WriteOptions((folder_ / "no" / "options.dat").string(), LauncherOptions()));
}

TEST_F(OptionsFile, UserFolderFollowsDataHome) {
    const char* old_data = std::getenv("XDG_DATA_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied into strings because setenv may invalidate the pointers getenv returned.
    const std::string saved_data = old_data ? old_data : "", saved_home = old_home ? old_home : "";

    const std::string data = (folder_ / "data").string(), home = (folder_ / "home").string();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(MakeUserFolder(), data + "/Brindlecraft/Lanternmoor");
    EXPECT_TRUE(fs::is_directory(data + "/Brindlecraft/Lanternmoor"));
    EXPECT_EQ(MakeUserFolder(), data + "/Brindlecraft/Lanternmoor");  // exists: silent

    // Empty or unset: the home's .local/share, created when missing.
    for (bool empty : {true, false}) {
        if (empty)
            setenv("XDG_DATA_HOME", "", 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(MakeUserFolder(), home + "/.local/share/Brindlecraft/Lanternmoor");
        EXPECT_TRUE(fs::is_directory(home + "/.local/share/Brindlecraft/Lanternmoor"));
    }

    // Restores each variable as it was, unsetting it if it was unset before, so later tests see
    // the original environment.
    old_data ? setenv("XDG_DATA_HOME", saved_data.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    old_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
}

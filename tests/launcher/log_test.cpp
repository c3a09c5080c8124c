/*
 * Tests the launcher's logging through ClientFramework::Log and the packed colour words it hands
 * the console. Each Log call writes its formatted line to standard output and to the file opened
 * by OpenSystemLog. With a client set by SetLauncherClient, levels 0 to 2 also reach its
 * AddMessage with a colour, and level 2 raises kFlagError in LauncherFlags. Client and flags are
 * process-wide, so the fixture clears them before and after each test and opens a fresh log file
 * each time.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "IClient.h"
#include "LogLevel.h"
#include "launcher/ClientFramework.h"
#include "launcher/CommandLine.h"
#include "launcher/LauncherFramework.h"
#include "support/PipeGuard.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {
// Stands in for the running client; only AddMessage does anything, recording each console line and
// its colour.
class RecordingClient : public IClient {
public:
    struct Message {
        std::string text;
        uint32 colour;
    };
    std::vector<Message> messages;

    bool Connect(const std::string&, int) override { return true; }
    void Run() override {}
    bool IsConnected() override { return true; }
    void Disconnect(int) override {}
    void RequestScreenshot() override {}
    const char* GetBuildDate() override { return ""; }
    void AddMessage(const std::string& text, const uint32& colour) override {
        messages.push_back({text, colour});
    }
};

class Log : public ::testing::Test {
protected:
    void SetUp() override {
        LauncherFlags() = 0;
        SetLauncherClient(nullptr);
        // The process id in the name keeps separate test processes off one log file.
        path_ = (fs::temp_directory_path() /
                 ("lm_system_log_" + std::to_string(::getpid()) + ".log"))
                    .string();
        ASSERT_TRUE(OpenSystemLog(path_));
    }
    void TearDown() override {
        SetLauncherClient(nullptr);
        CloseSystemLog();
        LauncherFlags() = 0;
        fs::remove(path_);
    }
    std::string LogFile() {
        std::ifstream in(path_);
        // Reads the file as it stands without closing the log, so tests see what has already been
        // written.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    ClientFramework framework_;
    std::string path_;
};

struct LevelCase {
    int level;
    bool to_console;
    uint32 colour;
    bool marks_error;
};
// Levels 0 to 2 reach the console with the words the PackedColor table gives for (1,1,1), (1,1,0)
// and (1,0,0). Only level 2 marks an error. Levels 5 and -1 reach neither the console nor the
// flag.
const LevelCase kLevels[] = {
    {0, true, 0xFFFFFFFF, false}, {1, true, 0xFFFFFF00, false}, {2, true, 0xFFFF0000, true},
    {5, false, 0, false},         {-1, false, 0, false},
};
}  // namespace

TEST(PackedColorTest, Table) {
    const struct {
        float r, g, b, a;
        uint32 word;
    } cases[] = {
        {1, 1, 1, 1, 0xFFFFFFFF},   {1, 1, 0, 1, 0xFFFFFF00}, {1, 0, 0, 1, 0xFFFF0000},
        {2.0f, -1.0f, 0.5f, 1.0f, 0xFFFF007F},  {0, 0, 0, 0, 0},
        {0.999f, 0.1f, 0.2f, 0.5f, 0x7FFE1933},
    };
    for (const auto& c : cases) {
        // Each channel is clamped to 0..1, scaled by 255 and cut down. In the fourth case red 2.0
        // gives 0xFF, green -1.0 gives 0x00 and blue 0.5 gives 0x7F (127.5 cut down). In the last,
        // 0.999 gives 0xFE and alpha 0.5 gives 0x7F in the top byte.
        PackedColor p(c.r, c.g, c.b, c.a);
        EXPECT_EQ(p.word(), c.word) << c.r << " " << c.g << " " << c.b << " " << c.a;
        unsigned char bytes[4];
        std::memcpy(bytes, &p, 4);  // stored blue, green, red, alpha
        EXPECT_EQ(bytes[0], c.word & 0xFF);
        EXPECT_EQ(bytes[3], c.word >> 24);
    }
}

TEST_F(Log, WithClientEveryLevel) {
    for (const LevelCase& c : kLevels) {
        SCOPED_TRACE(c.level);
        RecordingClient client;
        SetLauncherClient(&client);
        // The console bit is set beforehand so the test can check that marking an error leaves it
        // set.
        LauncherFlags() = kFlagConsole;
        ::testing::internal::CaptureStdout();
        framework_.Log(c.level, "line %d of %s", c.level, "test");
        // Standard output gets every level, including 5 and -1, which the console drops.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "line " + std::to_string(c.level) + " of test\n");
        if (c.to_console) {
            ASSERT_EQ(client.messages.size(), 1u);
            EXPECT_EQ(client.messages[0].text, "line " + std::to_string(c.level) + " of test");
            EXPECT_EQ(client.messages[0].colour, c.colour);
        } else {
            EXPECT_TRUE(client.messages.empty());
        }
        EXPECT_EQ((LauncherFlags() & kFlagError) != 0, c.marks_error);
        EXPECT_EQ(LauncherFlags() & kFlagConsole, kFlagConsole);  // other bits untouched
        // Cleared before `client` goes out of scope, so the framework never holds a pointer to a
        // destroyed client.
        SetLauncherClient(nullptr);
    }
    // Like standard output, the file has one line for each call at every level.
    EXPECT_EQ(LogFile(), "line 0 of test\nline 1 of test\nline 2 of test\nline 5 of test\n"
                         "line -1 of test\n");
}

TEST_F(Log, WithoutClientNoConsoleAndNoErrorMark) {
    for (const LevelCase& c : kLevels) {
        ::testing::internal::CaptureStdout();
        framework_.Log(c.level, "level %d", c.level);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "level " + std::to_string(c.level) + "\n");
    }
    // With no client set, not even level 2 marks an error.
    EXPECT_EQ(LauncherFlags(), 0u);
}

TEST_F(Log, AfterTheClientIsGoneNothingReachesIt) {
    RecordingClient client;
    SetLauncherClient(&client);
    framework_.Log(LogLevel::Information, "while running");
    SetLauncherClient(nullptr);
    // An error after the client is cleared still reaches the file, but neither the old client nor
    // the error flag.
    framework_.Log(LogLevel::Error, "after");
    EXPECT_EQ(client.messages.size(), 1u);
    EXPECT_EQ(LauncherFlags() & kFlagError, 0u);
    EXPECT_EQ(LogFile(), "while running\nafter\n");
}

// A line reaches standard output and the file whole, however long; the console keeps its first
// 1023 bytes, cut between characters.
TEST_F(Log, LongLineIsWholeAndTheConsoleKeepsItsFirst1023Bytes) {
    // 750 groups of four bytes make 3000. A cut at byte 1023 would fall inside the euro sign that
    // starts at byte 1021, so the console keeps 1021 bytes rather than a broken character.
    std::string euros;
    while (euros.size() < 3000)
        euros += "a\xE2\x82\xAC";  // four bytes: 255 of them and an "a" fit 1023
    const struct {
        const char* name;
        std::string text;
        std::string console;
    } cases[] = {
        {"ASCII", std::string(5000, 'x'), std::string(1023, 'x')},
        {"a euro sign across the cut", euros, euros.substr(0, 1021)},
        {"one byte past the cut", std::string(1024, 'y'), std::string(1023, 'y')},
        {"short", "short", "short"},
    };
    std::string file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient client;
        SetLauncherClient(&client);
        ::testing::internal::CaptureStdout();
        // The text goes in as a %s argument, so any % inside it is not read as a format.
        framework_.Log(LogLevel::Information, "%s", c.text.c_str());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text + "\n") << "standard output lost part of the line";
        ASSERT_EQ(client.messages.size(), 1u);
        EXPECT_EQ(client.messages[0].text, c.console) << "the console's line";
        // Collected across cases so the file can be checked once, at the end, for every line
        // whole.
        file += c.text + "\n";
        SetLauncherClient(nullptr);
    }
    EXPECT_EQ(LogFile(), file) << "system.log lost part of a line";
}

// The log stays UTF-8, one line a message, whatever bytes a line names: a byte that begins no
// character, and a control character but the tab, is written as \xNN, on standard output, in
// the file and in the console alike.
TEST_F(Log, BytesThatAreNotUtf8AreWrittenEscaped) {
    const struct {
        const char* name;
        std::string bytes;
        std::string written;
    } cases[] = {
        {"a byte 0xFF", "game-\xFF/start.py", "game-\\xff/start.py"},
        {"Latin-1", "caf\xE9", "caf\\xe9"},
        {"a character cut short at the end", "euro \xE2\x82", "euro \\xe2\\x82"},
        {"an overlong slash", "a\xC0\xAF" "b", "a\\xc0\\xafb"},
        {"a UTF-16 surrogate", "x\xED\xA0\x80y", "x\\xed\\xa0\\x80y"},
        {"well-formed, kept", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB2", "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8E\xB2"},
        {"a line feed", "line\nfeed.xml", "line\\x0afeed.xml"},
        {"a carriage return and a terminal's escape", "a\r\x1B[31mb\x7F", "a\\x0d\\x1b[31mb\\x7f"},
        {"the first and last controls", "\x01" "x\x1F", "\\x01x\\x1f"},
        {"a tab, kept", "a\tb", "a\tb"},
    };
    std::string file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient client;
        SetLauncherClient(&client);
        ::testing::internal::CaptureStdout();
        // Logged at Error with a client set, so each case also reaches the console and all three
        // outputs are compared against the same escaped line.
        framework_.Log(LogLevel::Error, "File %s is not found", c.bytes.c_str());
        const std::string line = "File " + c.written + " is not found";
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), line + "\n") << "standard output";
        ASSERT_EQ(client.messages.size(), 1u);
        EXPECT_EQ(client.messages[0].text, line) << "the console's line";
        file += line + "\n";
        SetLauncherClient(nullptr);
    }
    EXPECT_EQ(LogFile(), file) << "system.log";
}

TEST_F(Log, FileIsWrittenLineByLine) {
    // Readable before the log is closed, so a crash keeps the last lines.
    framework_.Log(LogLevel::Information, "first");
    EXPECT_EQ(LogFile(), "first\n");
    EXPECT_TRUE(OpenSystemLog(path_));  // reopening truncates
    EXPECT_EQ(LogFile(), "");
}

TEST_F(Log, WithoutFileOnlyStandardOutput) {
    // The fixture's log is closed first, so the failed open below is the only attempt at a log.
    CloseSystemLog();
    EXPECT_FALSE(OpenSystemLog("/nonexistent-folder/system.log"));
    ::testing::internal::CaptureStdout();
    framework_.Log(LogLevel::Warning, "still printed");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "still printed\n");
}

// Something other than a file by the log's name: the start neither waits on a pipe nor writes
// into a device; the log is not opened and the thing is left as it was.
TEST_F(Log, OnlyARegularFileBecomesTheLog) {
    // Closed so each kind below is tried as a fresh open; it is closed again after each one.
    CloseSystemLog();
    using test::NotAFile;
    for (NotAFile kind : {NotAFile::pipe, NotAFile::link_to_pipe, NotAFile::folder, NotAFile::link_to_folder,
                          NotAFile::dev_null, NotAFile::link_to_dev_zero}) {
        SCOPED_TRACE(test::Describe(kind));
        // A new folder per kind, so each thing is made at a path no earlier kind used.
        TempFolder folder("lm-log");
        const std::string path = folder.path + "/system.log";
        const std::string pipe = test::MakeNotAFile(kind, path);
        test::PipeGuard guard({pipe});
        EXPECT_FALSE(OpenSystemLog(path)) << "opened as the log";
        EXPECT_EQ(guard.Released(), 0) << "opening the log waited on the pipe";
        EXPECT_TRUE(test::StillNotAFile(kind, path)) << "not left as it was";
        CloseSystemLog();
    }
}

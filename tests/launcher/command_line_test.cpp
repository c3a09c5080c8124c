#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "launcher/CommandLine.h"

namespace {
std::vector<std::string> Vector(const CommandLine& line) {
    std::vector<std::string> words;
    for (int i = 0; i < line.argc; ++i)
        words.push_back(line.argv[i]);
    EXPECT_EQ(line.argv[line.argc], nullptr);
    return words;
}
}  // namespace

struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

TEST(SplitCommandLine, Table) {
    const SplitCase cases[] = {
        {"-Console  -G=C:\\Game ", {"autolock", "-console", "-g=c:\\game"}},
        {"", {"autolock"}},
        {" ", {"autolock"}},
        {"     ", {"autolock"}},
        {"-g=", {"autolock", "-g="}},
        {"a\tb", {"autolock", "a\tb"}},  // only the blank separates words
        {"  one two   three  ", {"autolock", "one", "two", "three"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string("line '") + c.line + "'");
        CommandLine line = SplitCommandLine(c.line);
        EXPECT_EQ(line.argc, static_cast<int>(c.words.size()));
        EXPECT_EQ(Vector(line), c.words);
    }
}

TEST(SplitCommandLine, VectorSurvivesAMove) {
    CommandLine moved = SplitCommandLine("-window -developer");
    CommandLine line = std::move(moved);
    EXPECT_EQ(Vector(line), (std::vector<std::string>{"autolock", "-window", "-developer"}));
}

TEST(SplitCommandLine, JoinsProgramArguments) {
    char program[] = "Lanternmoor", a[] = "-g=Games/Lantern", b[] = "-WINDOW";
    char* argv[] = {program, a, b, nullptr};
    EXPECT_EQ(JoinArguments(3, argv), "-g=Games/Lantern -WINDOW");
    EXPECT_EQ(JoinArguments(1, argv), "");
}

struct SwitchCase {
    const char* line;
    uint32 flags;
    const char* game_folder;
};

TEST(ParseSwitches, Table) {
    const SwitchCase cases[] = {
        {"", 0, "."},
        {"-console", kFlagConsole, "."},
        {"-WINDOW", kFlagWindow, "."},
        {"-DevWindow", kFlagDevWindow, "."},
        {"-allowenvpython", kFlagAllowEnvPython, "."},
        {"-rightwindow", kFlagRightWindow, "."},
        {"-developer", kFlagDeveloper, "."},
        {"-Phone", kFlagPhone, "."},
        {"-Console  -G=C:\\Game ", kFlagConsole, "C:\\Game"},
        // The game folder keeps the case it was typed in; file names are case-sensitive.
        {"-g=/home/Me/Lanternmoor", 0, "/home/Me/Lanternmoor"},
        {"-g=", 0, ""},
        {"-g=first -g=second", 0, "second"},
        {"-phone -devwindow", kFlagPhone | kFlagDevWindow, "."},
        // Unknown words, and switches with extra characters, set nothing.
        {"-consoles -window2 autolock -x", 0, "."},
        {"-console -window -devwindow -allowenvpython -rightwindow -developer -phone",
         0xFD, "."},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(std::string("line '") + c.line + "'");
        Switches s = ParseSwitches(SplitCommandLine(c.line));
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.game_folder, c.game_folder);
        EXPECT_EQ(s.flags & kFlagError, 0u);
    }
}

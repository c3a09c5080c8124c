/*
 * Checks how the launcher turns a command line into words and the words into switches.
 * SplitCommandLine and ArgumentCommandLine each build a CommandLine whose vector starts with
 * "autolock", holds the words lower-cased and ends with a null pointer. ParseSwitches then reads
 * that vector for flags and the game folder. Each table case runs under a trace naming its input,
 * so a failing expectation shows which case broke.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "launcher/CommandLine.h"

namespace {
// Copies the argc words out of argv and checks that argv[argc] is null, so code that walks argv
// until a null pointer stops right after the last word.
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

// Blanks separate words and runs of blanks collapse, so a line of blanks alone gives just
// "autolock". For example, "  one two   three  " gives "autolock" and then three words.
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

// The test fails if the moved-to line's argv still points at storage left behind in the moved-from
// object.
TEST(SplitCommandLine, VectorSurvivesAMove) {
    CommandLine moved = SplitCommandLine("-window -developer");
    CommandLine line = std::move(moved);
    EXPECT_EQ(Vector(line), (std::vector<std::string>{"autolock", "-window", "-developer"}));
}

// The program's arguments as the shell gave them: each is one word, whatever blanks it holds,
// still lower-cased in the vector and compared ignoring case; the game folder keeps its case.
struct ArgumentCase {
    std::vector<std::string> arguments;  // after the program's name
    std::vector<std::string> words;
    uint32 flags;
    const char* game_folder;
};

TEST(ArgumentCommandLine, EachArgumentIsOneWord) {
    const ArgumentCase cases[] = {
        {{"-g=Games/Lantern", "-WINDOW"}, {"autolock", "-g=games/lantern", "-window"}, kFlagWindow,
         "Games/Lantern"},
        {{}, {"autolock"}, 0, "."},
        {{"-g=/games/My Game", "-Phone"}, {"autolock", "-g=/games/my game", "-phone"}, kFlagPhone,
         "/games/My Game"},
        {{"-g=a  b "}, {"autolock", "-g=a  b "}, 0, "a  b "},
        // One argument holding two switches is one word, which is neither.
        {{"-window -phone"}, {"autolock", "-window -phone"}, 0, "."},
        {{" -window", "-console"}, {"autolock", " -window", "-console"}, kFlagConsole, "."},
        {{"", "-developer"}, {"autolock", "", "-developer"}, kFlagDeveloper, "."},
    };
    for (const ArgumentCase& c : cases) {
        // storage owns the strings and argv points into them, with the program's name first and a
        // null at the end, as main receives them; both live for the whole case.
        std::vector<std::string> storage{"Lanternmoor"};
        storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv;
        for (std::string& a : storage)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        SCOPED_TRACE("last argument '" + storage.back() + "'");
        CommandLine line = ArgumentCommandLine(static_cast<int>(storage.size()), argv.data());
        EXPECT_EQ(Vector(line), c.words);
        const Switches s = ParseSwitches(line);
        EXPECT_EQ(s.flags, c.flags);
        EXPECT_EQ(s.game_folder, c.game_folder);
    }
}

struct SwitchCase {
    const char* line;
    uint32 flags;
    const char* game_folder;
};

TEST(ParseSwitches, Table) {
    // The last case sets all seven flags at once and expects 0xFD, so a change to any flag's value
    // breaks that case.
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
        // No case, not even unknown words, may set the error flag, because unknown words are
        // skipped rather than reported.
        EXPECT_EQ(s.flags & kFlagError, 0u);
    }
}

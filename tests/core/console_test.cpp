// The developer's console: key translation, taking keys, the history, executing lines and
// drawing.
#include <gtest/gtest.h>
#include "support/FakeFramework.h"
#include "PlayFakes.h"
#include "support/RecordingScene.h"
#include "core/Client.h"
#include "core/Console.h"
#include "foundation/framework.h"
#include "foundation/math/Light.h"
#include "foundation/math/Vector.h"

using namespace play_test;
using client::Console;
using client::TranslateKey;

namespace {

// Scan codes of the keys the tests type.
const int kBackQuote = 0x29, kEnter = 0x1C, kBackspace = 0x0E, kUp = 0x48, kDown = 0x50,
          kTab = 0x0F, kSpace = 0x39;

// Each string lists one keyboard row from left to right, and first holds the scan code of that
// row's leftmost key. So 'w', at index 1 of row 1, gives 0x10 + 1 = 0x11. An unknown character
// fails the test and returns 0.
int ScanOf(char c) {
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    static const int first[] = {0x02, 0x10, 0x1E, 0x2C};
    if (c == ' ')
        return kSpace;
    for (int r = 0; r < 4; ++r)
        for (int i = 0; rows[r][i]; ++i)
            if (rows[r][i] == c)
                return first[r] + i;
    ADD_FAILURE() << "no key for " << c;
    return 0;
}

class ConsoleTest : public ::testing::Test {
protected:
    // Installs the fakes in the framework and clears the shared message list before building the
    // console, so no lines from earlier tests remain. TearDown unregisters the framework.
    void SetUp() override {
        framework.variables = variables;
        framework.scene = scene;
        framework.timer = timer;
        framework.window = std::make_shared<Window>();
        SetFramework(&framework);
        client::Process().messages.clear();
        console = std::make_unique<Console>();
    }
    void TearDown() override { SetFramework(nullptr); }

    // Sends the key-down data for a scan code. The result tells whether the console took the key.
    bool Press(int scan) { return console->OnKey(Key(scan)); }
    // Every character must be taken, so Type is used only after the back quote has opened the
    // console.
    void Type(const std::string& text) {
        for (char c : text)
            EXPECT_TRUE(Press(ScanOf(c)));
    }
    void Line(const std::string& text) {
        Type(text);
        Press(kEnter);
    }
    // The last history entry is the empty line being edited, e.g. {"set debug 1", ""} after one
    // line.
    std::vector<std::string> History() {
        return {console->GetHistory().begin(), console->GetHistory().end()};
    }

    FakeFramework framework;
    std::shared_ptr<Variables> variables = std::make_shared<Variables>();
    std::shared_ptr<test::RecordingScene> scene = std::make_shared<test::RecordingScene>();
    std::shared_ptr<Timer> timer = std::make_shared<Timer>();
    std::unique_ptr<Console> console;
};

}  // namespace

TEST(TranslateKey, TableOfCharactersAndControlCodes) {
    struct Case {
        int scan;
        bool shift;
        unsigned char expected;
    } cases[] = {
        {0x01, false, 0x1B}, {0x02, false, '1'}, {0x02, true, '!'}, {0x0D, true, '+'},
        {0x0E, false, 0x7F}, {0x0F, true, 0x09}, {0x10, false, 'q'}, {0x1B, true, '}'},
        {0x1C, false, 0x0D}, {0x1D, false, 0x85}, {0x28, true, '"'}, {0x29, false, '`'},
        {0x29, true, '~'},   {0x2A, false, 0x86}, {0x2B, true, '|'}, {0x35, true, '?'},
        {0x37, true, '*'},   {0x38, false, 0x84}, {0x39, true, ' '}, {0x3B, false, 0x87},
        {0x44, false, 0x90}, {0x45, false, 0xFF}, {0x47, false, 0x97}, {0x48, false, 0x80},
        {0x48, true, 0x80},  {0x4A, false, '-'},  {0x4A, true, '_'}, {0x4C, true, '%'},
        {0x50, false, 0x81}, {0x53, false, 0x94}, {0x57, false, 0x91}, {0x58, true, 0x92},
        {0x3A, false, 0},    {0x54, false, 0},    {0x7F, true, 0},
    };
    // The cases cover printable keys with and without Shift, ASCII control codes, values from 0x80
    // for keys without a character (Up 0x80 and Down 0x81, shifted or not) and scan codes that
    // give 0.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(TranslateKey(Key(c.scan), c.shift)), c.expected)
            << "scan " << std::hex << c.scan << (c.shift ? " with Shift" : "");
}

TEST(TranslateKey, ScanCodesFrom128GiveNothingAndOtherBitsAreIgnored) {
    // Scan codes from 0x80 up give 0, with or without Shift.
    EXPECT_EQ(TranslateKey(Key(0x80), false), 0);
    EXPECT_EQ(TranslateKey(Key(0xC8), true), 0);
    // Extended (bit 24) and repeat (bit 30) flags and the repeat count leave the scan code.
    EXPECT_EQ(static_cast<unsigned char>(TranslateKey(Key(0x48) | 1 << 24 | 1 << 30 | 1, false)), 0x80);
}

TEST_F(ConsoleTest, HiddenTakesOnlyTheBackQuote) {
    EXPECT_FALSE(Press(ScanOf('a')));
    EXPECT_EQ(console->GetCurrent(), "");
    EXPECT_FALSE(console->IsVisible());
    EXPECT_TRUE(Press(kBackQuote));
    EXPECT_TRUE(console->IsVisible());
    // Tab is taken but adds nothing to the line.
    EXPECT_TRUE(Press(kTab));
    EXPECT_EQ(console->GetCurrent(), "");
    Type("ab");
    EXPECT_TRUE(Press(kBackQuote));  // closes and empties the line
    EXPECT_FALSE(console->IsVisible());
    EXPECT_EQ(console->GetCurrent(), "");
    // Once the console is closed, Enter is refused again.
    EXPECT_FALSE(Press(kEnter));
}

TEST_F(ConsoleTest, SetLineSetsTheVariableAndLogsIt) {
    Press(kBackQuote);
    // A three-word set line goes to the variables instead of the scene and is logged with a "> "
    // prefix.
    Line("set debug 1");
    EXPECT_EQ(variables->values["debug"], "1");
    EXPECT_TRUE(scene->commands.empty());
    EXPECT_TRUE(framework.Logged(0, "> set debug 1"));
    EXPECT_EQ(console->GetCurrent(), "");
    EXPECT_EQ(History(), (std::vector<std::string>{"set debug 1", ""}));
}

// set matches in any letter case, and tabs or runs of spaces separate the words. A leading or
// trailing blank, two or four words, or an empty line sends the whole line to the scene unchanged.
// Every line is logged exactly once.
TEST_F(ConsoleTest, LinesThatAreNotThreeWordSetsGoToTheScene) {
    struct Case {
        std::string line;
        bool sets;
    } cases[] = {
        {"set debug 1", true},   {"SET Speed 2", true},  {"set\tdebug  3", true},
        {" set debug 1", false}, {"set debug 1 ", false}, {"set debug", false},
        {"set a b c", false},    {"", false},             {"say hello", false},
    };
    for (const Case& c : cases) {
        variables->values.clear();
        scene->commands.clear();
        framework.lines.clear();
        console->Exec(c.line);
        EXPECT_EQ(!variables->values.empty(), c.sets) << "'" << c.line << "'";
        EXPECT_EQ(scene->commands, c.sets ? std::vector<std::string>{} : std::vector<std::string>{c.line})
            << "'" << c.line << "'";
        ASSERT_EQ(framework.lines.size(), 1u);
        EXPECT_EQ(framework.lines[0].text, "> " + c.line);
    }
    // The last case cleared the values, so only the fresh Exec can set a name. The name is stored
    // as typed: Speed, not speed.
    EXPECT_EQ(variables->values.count("debug"), 0u);
    console->Exec("SET Speed 2");
    EXPECT_EQ(variables->values["Speed"], "2");
}

TEST_F(ConsoleTest, WithoutASceneACommandIsOnlyLogged) {
    // With no scene registered, Exec still logs the line.
    framework.scene = nullptr;
    console->Exec("jump");
    EXPECT_TRUE(framework.Logged(0, "> jump"));
}

// Up and Down are codes above 0x7F: compared as signed characters they never matched.
TEST_F(ConsoleTest, HistoryRecallEditAndExecuteDropsNewerLines) {
    Press(kBackQuote);
    Line("a");
    Line("b");
    Line("c");
    // From the new empty line, Up reaches c and then b. Editing b and executing it replaces b with
    // bx and drops c, leaving a, bx and a new empty entry.
    Press(kUp);
    Press(kUp);
    EXPECT_EQ(console->GetCurrent(), "b");
    Type("x");
    Press(kEnter);
    EXPECT_EQ(scene->commands.back(), "bx");
    EXPECT_EQ(History(), (std::vector<std::string>{"a", "bx", ""}));
    EXPECT_EQ(console->GetCurrent(), "");
}

TEST_F(ConsoleTest, UpAndDownStopAtTheEnds) {
    Press(kBackQuote);
    Line("a");
    // Down at the newest entry and Up past the oldest leave the line as it is, and Backspace on an
    // empty line does nothing.
    Press(kDown);
    EXPECT_EQ(console->GetCurrent(), "");
    Press(kUp);
    Press(kUp);
    EXPECT_EQ(console->GetCurrent(), "a");
    Press(kDown);
    Press(kDown);
    EXPECT_EQ(console->GetCurrent(), "");
    Press(kBackspace);
    EXPECT_EQ(console->GetCurrent(), "");
    Type("ab");
    Press(kBackspace);
    EXPECT_EQ(console->GetCurrent(), "a");
}

TEST_F(ConsoleTest, ShiftedKeypadMinusTypesUnderscore) {
    Press(kBackQuote);
    // The console takes scan code 0x4A, and with Shift it translates to underscore.
    EXPECT_TRUE(console->OnKey(Key(0x4A)));
    EXPECT_EQ(static_cast<unsigned char>(TranslateKey(Key(0x4A), true)), '_');
}

TEST_F(ConsoleTest, HiddenDrawsNothing) {
    Overlay overlay;
    // While hidden, Draw adds neither the background image nor any text.
    console->Draw(&overlay);
    EXPECT_TRUE(overlay.texts.empty());
    EXPECT_TRUE(overlay.images.empty());
}

TEST_F(ConsoleTest, DrawsBackgroundTheFifteenNewestMessagesAndTheInputLine) {
    // Twenty messages with colours 0xFF00FF00 + i are queued, more than the fifteen drawn.
    for (int i = 0; i < 20; ++i)
        client::Process().messages.emplace_back(0xFF00FF00u + i, "line " + std::to_string(i));
    Press(kBackQuote);
    Type("go");
    Overlay overlay;
    timer->now = 1500;  // an odd half second: the cursor shows
    console->Draw(&overlay);

    // One image without a material serves as the background, from the top left to 1024 by 200,
    // with the full uv range.
    ASSERT_EQ(overlay.images.size(), 1u);
    const Overlay::Image& back = overlay.images[0];
    EXPECT_FALSE(back.material);
    EXPECT_EQ(back.colour, 0xFF000000u);
    EXPECT_FLOAT_EQ(back.rect.max.x, 1024);
    EXPECT_FLOAT_EQ(back.rect.max.y, 200);
    EXPECT_FLOAT_EQ(back.uv.max.x, 1);

    ASSERT_EQ(overlay.texts.size(), 16u);
    // Text i shows message 19 - i at x 10 and y 164 - 12i, newest lowest: message 19 sits at 164
    // and message 5 at 164 - 168 = -4. Both halves of each text take the message colour, under a
    // fixed highlight.
    for (int i = 0; i < 15; ++i) {
        const Overlay::Text& t = overlay.texts[i];
        EXPECT_EQ(t.text, "line " + std::to_string(19 - i));
        EXPECT_FLOAT_EQ(t.x, 10);
        EXPECT_FLOAT_EQ(t.y, 164 - 12 * i);
        EXPECT_EQ(t.font, "system");
        EXPECT_EQ(t.top, 0xFF00FF00u + 19 - i);
        EXPECT_EQ(t.bottom, t.top);
        EXPECT_EQ(t.highlight, 0xFFFFFFFFu);
    }
    // The input line sits at y 182, below the messages, prefixed "] ", with "_" as the cursor at
    // 1500 ms.
    const Overlay::Text& input = overlay.texts[15];
    EXPECT_EQ(input.text, "] go_");
    EXPECT_FLOAT_EQ(input.y, 182);
    EXPECT_EQ(input.top, 0xFFFFFF00u);

    Overlay even;
    // At 2000 ms the half-second count is 4, which is even, so no cursor is drawn.
    timer->now = 2000;
    console->Draw(&even);
    EXPECT_EQ(even.texts.back().text, "] go");
}

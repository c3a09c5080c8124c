/*
 * Implements the developer's console. TranslateKey turns key data into a character through a table
 * filled on first use. OnKey edits the input line and moves the current iterator through the
 * history list. Enter runs the line with Exec and trims the history. Exec sends three-word "set"
 * lines to the framework's variables, any other line to the scene, and logs it. Draw paints a band
 * with the newest process messages and the input line. The history always holds at least one line,
 * and current always points into it.
 */
#include "core/Console.h"
#include <cctype>
#include <vector>
#include "IClientScene.h"
#include "ITimer.h"
#include "IVariables.h"
#include "IWindow.h"
#include "LogLevel.h"
#include "core/Client.h"
#include "core/System.h"
#include "foundation/framework.h"
#include "foundation/strings.h"
#include "foundation/math/Box.h"
#include "foundation/math/Matrix.h"
#include "render/IOverlay.h"

namespace client {

namespace {

// The characters of the keyboard's set-1 scan codes 0 to 127: the first half without Shift,
// the second with it. The keypad's navigation keys give the same codes as the arrow block.
const unsigned char* KeyTable() {
    static unsigned char table[256];
    static bool filled = false;
    if (filled)
        return table;
    // both writes one code into the unshifted and the shifted half, for keys that Shift does not
    // change.
    auto both = [](int scan, int code) { table[scan] = table[128 + scan] = code; };
    // row gives consecutive scan codes from first one character each of plain; shifted is read at
    // the same index, so it must be at least as long as plain.
    auto row = [](int first, const char* plain, const char* shifted) {
        for (int i = 0; plain[i]; ++i) {
            table[first + i] = plain[i];
            table[128 + first + i] = shifted[i];
        }
    };
    both(0x01, 0x1B);
    row(0x02, "1234567890-=", "!@#$%^&*()_+");
    both(0x0E, 0x7F);
    both(0x0F, 0x09);
    row(0x10, "qwertyuiop[]", "QWERTYUIOP{}");
    both(0x1C, 0x0D);
    both(0x1D, 0x85);
    row(0x1E, "asdfghjkl;'", "ASDFGHJKL:\"");
    row(0x29, "`", "~");
    both(0x2A, 0x86);
    row(0x2B, "\\", "|");
    row(0x2C, "zxcvbnm,./", "ZXCVBNM<>?");
    both(0x36, 0x86);
    both(0x37, '*');
    both(0x38, 0x84);
    both(0x39, ' ');
    for (int f = 0; f < 10; ++f)
        both(0x3B + f, 0x87 + f);
    both(0x45, 0xFF);
    both(0x47, 0x97);
    both(0x48, 0x80);
    both(0x49, 0x96);
    row(0x4A, "-", "_");
    both(0x4B, 0x82);
    row(0x4C, "5", "%");
    both(0x4D, 0x83);
    both(0x4E, '+');
    both(0x4F, 0x98);
    both(0x50, 0x81);
    both(0x51, 0x95);
    both(0x52, 0x93);
    both(0x53, 0x94);
    both(0x57, 0x91);
    both(0x58, 0x92);
    // Set only once every entry is written, so a later call returns the complete table.
    filled = true;
    return table;
}

// Words at runs of white space; white space at either end gives an empty word there, and an
// empty line is one empty word.
std::vector<std::string> SplitWords(const std::string& line) {
    // Starts with one empty word, and each run of spaces after text opens a new one: " set a b"
    // gives "", "set", "a", "b", four words, so Exec hands it to the scene, not to the variables.
    std::vector<std::string> words(1);
    bool in_space = false;
    for (char c : line) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!in_space)
                words.emplace_back();
            in_space = true;
        } else {
            words.back().push_back(c);
            in_space = false;
        }
    }
    return words;
}

// The loop stops at the shorter string, and the last check rejects a prefix: "se" against "set"
// gives false.
bool SameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

math::Matrix At(float x, float y) {
    math::Matrix m;
    return math::Matrix::Translation(m, x, y, 0.0f);
}

// The message lines: the newest at y = 164, each older one 12 higher, while y stays above -12.
constexpr int kNewestLineY = 164;
constexpr int kLineStep = 12;
constexpr int kPastTopY = -12;
// (164 + 12 + 11) / 12 = 15, the count of y values 164, 152, … down to -4 that stay above -12.
static_assert((kNewestLineY - kPastTopY + kLineStep - 1) / kLineStep == int(kMessagesKept),
              "the message list keeps exactly the lines the console draws");

const IOverlay::TextStyle kDefaultStyle = {IOverlay::Inherit, IOverlay::NORMAL, 0, 0, 0, 0, 0.0f};

}  // namespace

char TranslateKey(int key, bool shift) {
    // Key 0x00100000 gives scan 0x10, the first of the "qwertyuiop[]" row: 'q', or 'Q' at 128 +
    // 0x10 with Shift.
    const int scan = (key >> 16) & 0xFF;
    if (scan >= 128)
        return 0;
    return static_cast<char>(KeyTable()[scan + (shift ? 128 : 0)]);
}

char TranslateKey(int key) { return TranslateKey(key, system::IsShiftDown()); }

// std::list iterators stay valid when other elements are inserted or erased, so current survives
// Enter's trimming.
Console::Console() : history(1), current(history.begin()) {
    if (IClientFramework* framework = GetFramework())
        window = framework->GetWindow();
}

Console::~Console() {
    window.reset();
    history.clear();
}

bool Console::OnKey(int key) {
    // The codes above 0x7F (Up, Down) are compared as unsigned bytes: as signed chars they
    // would never equal their codes and the history could not be walked.
    const unsigned char ch = static_cast<unsigned char>(TranslateKey(key));
    // While hidden, only the toggle key is handled; every other key answers false.
    if (!visible && ch != KeyBackQuote)
        return false;
    switch (ch) {
    case KeyEnter:
        Enter();
        break;
    case KeyBackQuote:
        visible = !visible;
        // Empties the line current points at, which may be a recalled history line.
        current->clear();
        break;
    case KeyBackspace:
        if (!current->empty())
            current->pop_back();
        break;
    case KeyUp:
        if (current != history.begin())
            --current;
        break;
    case KeyDown:
        if (std::next(current) != history.end())
            ++current;
        break;
    default:
        // Only printable ASCII is appended; the table's other codes are dropped here.
        if (ch >= 0x20 && ch <= 0x7E)
            current->push_back(static_cast<char>(ch));
        break;
    }
    return true;
}

// A line recalled from the history stays where it was, as edited; every newer line goes.
void Console::Enter() {
    // Runs before the trim. History [a, b, ""] with current at a: a runs, b and "" go, and a new
    // "" is appended, giving [a, ""].
    Exec(*current);
    history.erase(std::next(current), history.end());
    history.emplace_back();
    current = std::prev(history.end());
}

void Console::Exec(const std::string& line) {
    IClientFramework* framework = GetFramework();
    if (!framework)
        return;
    const std::vector<std::string> words = SplitWords(line);
    // Exactly three words: "set x" or "set x y z" go to the scene.
    if (words.size() == 3 && SameIgnoringCase(words[0], "set")) {
        if (auto variables = framework->GetVariables())
            variables->Set(words[1], words[2]);
    } else if (auto scene = framework->GetScene()) {
        scene->OnCommand(line);
    }
    // Logged even when there are no variables and no scene.
    framework->Log(LogLevel::Information, "> %s", shared::ShowNul(line).c_str());
}

void Console::Draw(IOverlay* overlay) {
    if (!visible || !overlay)
        return;
    // With no window the band is 1024 wide; it is always 200 high.
    const float width = window ? static_cast<float>(window->size().width) : 1024.0f;
    overlay->AddImage(nullptr, math::Box2(0, 0, width, 200), math::Box2(0, 0, 1, 1),
                      math::Color(0.0f, 0.0f, 0.0f, 1.0f), nullptr);

    const IOverlay::ColorPair white = {math::Color(0xFFFFFFFFu), math::Color(0xFFFFFFFFu)};
    const auto& messages = Process().messages;
    int y = kNewestLineY;
    // Newest first, stopping at the top of the band or the list's end.
    for (auto it = messages.rbegin(); it != messages.rend() && y > kPastTopY; ++it, y -= kLineStep) {
        const math::Color colour(it->first);
        overlay->AddText(it->second, At(10, y), "system", {colour, colour}, white, kDefaultStyle,
                         nullptr);
    }

    IClientFramework* framework = GetFramework();
    auto timer = framework ? framework->GetTimer() : nullptr;
    // Shown when msec / 500 is odd: 700 ms gives 1 and shows it, 1200 ms gives 2 and hides it.
    const bool cursor = timer && (timer->msec() / 500) % 2 == 1;
    const math::Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    // The input line sits at y = 182, below the newest message at 164.
    overlay->AddText("] " + *current + (cursor ? "_" : ""), At(10, 182), "system",
                     {yellow, yellow}, white, kDefaultStyle, nullptr);
}

}  // namespace client

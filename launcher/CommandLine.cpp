/*
 * Turns a typed line or the program's arguments into the lower-cased, null-terminated argument
 * vector the engine receives, and reads the launcher's switches and game folder from it.
 * SplitCommandLine and ArgumentCommandLine both end in MakeCommandLine, which puts "autolock"
 * first and keeps each typed word at the same index as its lowered copy. ParseSwitches depends on
 * that pairing to take the game folder with its case intact.
 */
#include "launcher/CommandLine.h"
#include <strings.h>
#include <cctype>

uint32& LauncherFlags() {
    static uint32 flags = 0;
    return flags;
}

namespace {
std::vector<std::string> SplitAtBlanks(const std::string& line) {
    std::vector<std::string> words;
    std::string::size_type at = 0;
    while (at < line.size()) {
        // Only the space counts as a blank, so a tab stays inside a word.
        std::string::size_type start = line.find_first_not_of(' ', at);
        if (start == std::string::npos)
            break;
        std::string::size_type end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace

CommandLine SplitCommandLine(const std::string& line) { return MakeCommandLine(SplitAtBlanks(line)); }

// The shell has split the line already, quoting included: a word with a blank in it ("-g=/games/my
// game") stays one word.
CommandLine ArgumentCommandLine(int argc, char** argv) {
    std::vector<std::string> words;
    // Stops at the first null entry even when argc counts further.
    for (int i = 1; i < argc && argv[i]; ++i)
        words.push_back(argv[i]);
    return MakeCommandLine(std::move(words));
}

CommandLine MakeCommandLine(std::vector<std::string> typed) {
    CommandLine result;
    result.typed = std::move(typed);
    // Entry 0 is always "autolock", so an empty line gives argc 1.
    result.typed.insert(result.typed.begin(), "autolock");
    for (const std::string& word : result.typed)
        result.words.push_back(Lower(word));
    // Even an empty line yields a vector holding "autolock": the engine hands the vector
    // to the interpreter, which must never see a null one.
    for (std::string& word : result.words)
        result.pointers_.push_back(&word[0]);
    // The pointers are taken only once words has stopped growing, since a push_back could
    // reallocate the strings away; the trailing null ends the vector as argv is ended.
    result.pointers_.push_back(nullptr);
    result.argc = static_cast<int>(result.words.size());
    result.argv = result.pointers_.data();
    return result;
}

Switches ParseSwitches(const CommandLine& line) {
    static const struct {
        const char* word;
        uint32 flag;
    } kSwitches[] = {
        {"-console", kFlagConsole},         {"-window", kFlagWindow},
        {"-devwindow", kFlagDevWindow},     {"-allowenvpython", kFlagAllowEnvPython},
        {"-rightwindow", kFlagRightWindow}, {"-developer", kFlagDeveloper},
        {"-phone", kFlagPhone},
    };
    Switches result;
    for (std::size_t i = 0; i < line.words.size(); ++i) {
        const std::string& word = line.words[i];
        // The match is tested on the lowered word but the folder is taken from typed, so
        // "-G=/Games/X" gives "/Games/X"; a later -g= overrides an earlier one.
        if (word.compare(0, 3, "-g=") == 0) {
            result.game_folder = line.typed[i].substr(3);
            continue;
        }
        for (const auto& s : kSwitches) {
            if (strcasecmp(word.c_str(), s.word) == 0) {
                result.flags |= s.flag;
                break;
            }
        }
    }
    return result;
}

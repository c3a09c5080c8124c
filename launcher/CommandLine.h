// The launcher's command line: the argument vector the engine receives, the switches and
// the process-wide flag word they set.
#pragma once
#include <string>
#include <vector>
#include "types.h"

// Bits of the launcher's flag word.
enum LauncherFlag : uint32 {
    kFlagConsole = 0x01,
    kFlagError = 0x02,  // a level-2 log line while a client exists, or a failed start
    kFlagWindow = 0x04,
    kFlagDevWindow = 0x08,
    kFlagAllowEnvPython = 0x10,
    kFlagRightWindow = 0x20,
    kFlagDeveloper = 0x40,
    kFlagPhone = 0x80,
};

// The process-wide flag word (starts 0).
uint32& LauncherFlags();

// The lower-cased words with "autolock" in front, as a null-terminated vector that lives as
// long as this object. `typed` holds the same words as they were typed, for the game folder
// (file names are case-sensitive here).
struct CommandLine {
    int argc = 1;
    char** argv = nullptr;
    std::vector<std::string> words;
    std::vector<std::string> typed;

    CommandLine() = default;
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;
    CommandLine(CommandLine&&) = default;
    CommandLine& operator=(CommandLine&&) = default;

private:
    friend CommandLine MakeCommandLine(std::vector<std::string> typed);
    std::vector<char*> pointers_;
};

// The vector of words as typed (without "autolock").
CommandLine MakeCommandLine(std::vector<std::string> typed);

// Splits a line at runs of blanks; there is no quoting.
CommandLine SplitCommandLine(const std::string& line);

// The program's arguments (argv[1] on), each one word as the shell gave it, blanks and all.
CommandLine ArgumentCommandLine(int argc, char** argv);

struct Switches {
    uint32 flags = 0;
    std::string game_folder = ".";
};

// Every word is tested, entry 0 included; a word sets at most one switch; unknown words are
// ignored.
Switches ParseSwitches(const CommandLine& line);

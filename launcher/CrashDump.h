// Installs the crash-dump writer: on a fatal signal "Lanternmoor.dmp" is written in the
// current folder, and the signal's default action follows.
#pragma once
#include <string>

enum class DebugHelper { Initialized, NoEntryPoint, NotFound };

// Loads libcrashdump.so from the folder, looks up its writer and installs the handlers
// for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on a 128 KiB alternate stack.
DebugHelper InstallCrashDumpWriter(const std::string& folder);

// The folder of the running program, without a trailing separator.
std::string ProgramFolder();

// The crash-dump writer, looked up by name ("WriteCrashReport") after loading
// libcrashdump.so. Everything it calls is async-signal-safe, so it may run inside a
// signal handler on an alternate stack.
#pragma once
#include <signal.h>

extern "C" {
// Writes the signal, the fault address, the registers, a backtrace and the memory map
// as text to the open descriptor. Returns 0 when every part was written.
typedef int (*WriteCrashReportFn)(int fd, int signal, const siginfo_t* info, const void* context);
__attribute__((visibility("default"))) int WriteCrashReport(int fd, int signal,
                                                            const siginfo_t* info,
                                                            const void* context);
}

#include "launcher/CrashDump.h"
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <climits>
#include "platform/RegularFile.h"
#include "platform/crashdump/crashdump.h"

namespace {
WriteCrashReportFn g_write_report = nullptr;

// The handler runs here, so a stack overflow can still be reported.
alignas(16) char g_reserve[128 * 1024];

const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void WriteCrashDump(int signal, siginfo_t* info, void* context) {
    // A pipe by that name would hold the dying process in open(2) for ever.
    int fd = platform::OpenRegularFile("Lanternmoor.dmp", O_WRONLY | O_CREAT | O_TRUNC);
    if (fd >= 0) {
        g_write_report(fd, signal, info, context);
        close(fd);
    }
    // The handler was reset to the default on entry: the default handling follows as the
    // signal is delivered again (a fault re-executes, a raised signal is raised again).
    raise(signal);
}
}  // namespace

std::string ProgramFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string folder(path, static_cast<size_t>(n));
    std::string::size_type slash = folder.rfind('/');
    return slash == std::string::npos ? "." : folder.substr(0, slash);
}

DebugHelper InstallCrashDumpWriter(const std::string& folder) {
    void* library = dlopen((folder + "/libcrashdump.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return DebugHelper::NotFound;
    g_write_report = reinterpret_cast<WriteCrashReportFn>(dlsym(library, "WriteCrashReport"));
    if (!g_write_report)
        return DebugHelper::NoEntryPoint;

    stack_t stack = {};
    stack.ss_sp = g_reserve;
    stack.ss_size = sizeof g_reserve;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_sigaction = WriteCrashDump;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    return DebugHelper::Initialized;
}

/*
 * Writes a plain-text crash report to an open file descriptor using only raw write, read and open
 * calls, with hand-rolled number formatting, so it can run inside a signal handler.
 * WriteCrashReport sets the order: a header with the signal number and name, the fault address,
 * the registers from the ucontext, a backtrace of up to 64 frames, then a copy of /proc/self/maps.
 * Every part is attempted even after an earlier write has failed, and all failures are folded into
 * one result. A load-time constructor calls backtrace once, so the unwinder is already loaded
 * before any crash.
 */
#include "crashdump.h"
#include <execinfo.h>
#include <fcntl.h>
#include <string.h>
#include <ucontext.h>
#include <unistd.h>
#include <cstdint>

namespace {
// Loops because write may accept fewer bytes than asked. A zero or negative return, including an
// interrupted call, stops with false rather than retrying.
bool Write(int fd, const char* text, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, text, size);
        if (n <= 0)
            return false;
        text += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool Write(int fd, const char* text) { return Write(fd, text, strlen(text)); }

// snprintf is not async-signal-safe: numbers are formatted by hand.
bool WriteHex(int fd, std::uint64_t value) {
    // Nineteen bytes hold "0x", 16 digits and the initializer's terminator, of which 18 are
    // written. The output is always zero-padded to 16 digits, so 255 prints as 0x00000000000000ff.
    char text[19] = "0x";
    for (int i = 0; i < 16; ++i)
        text[2 + i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xF];
    return Write(fd, text, 18);
}

// Digits are built right to left from the end of the buffer. Twenty-four bytes cover the 20 digits
// of the largest unsigned long plus a sign.
bool WriteDecimal(int fd, long value) {
    char text[24];
    int at = sizeof text;
    bool negative = value < 0;
    // The negation is done in unsigned arithmetic, so LONG_MIN still gets a magnitude (2^63)
    // without signed overflow.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value)
                               : static_cast<unsigned long>(value);
    // A do/while loop, so zero still prints one digit. For -42, v is 42; the loop writes '2', then
    // '4', then the sign goes in front, giving "-42".
    do {
        text[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        text[--at] = '-';
    return Write(fd, text + at, sizeof text - at);
}

// Names the usual fatal signals. Any other signal prints the word "signal" after its number.
const char* SignalName(int signal) {
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// The dump depends on the machine: named general registers on x86-64, x0–x30 plus sp and pc on
// AArch64, and a note elsewhere. A null context writes only "registers: none".
bool WriteRegisters(int fd, const void* context) {
    if (!context)
        return Write(fd, "registers: none\n");
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
    bool ok = Write(fd, "registers:\n");
#if defined(__x86_64__)
    static const struct {
        const char* name;
        int index;
    } kRegisters[] = {
        {"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX},
        {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
        {"rdi", REG_RDI}, {"r8", REG_R8},   {"r9", REG_R9},   {"r10", REG_R10},
        {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
        {"r15", REG_R15}, {"eflags", REG_EFL},
    };
    for (const auto& r : kRegisters) {
        // ok sits last in the chain, so every register is still attempted after a failure. A
        // failed write cuts only the current register's line short.
        ok = Write(fd, "  ") && Write(fd, r.name) && Write(fd, " ") &&
             WriteHex(fd, static_cast<std::uint64_t>(uc->uc_mcontext.gregs[r.index])) &&
             Write(fd, "\n") && ok;
    }
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i)
        ok = Write(fd, "  x") && WriteDecimal(fd, i) && Write(fd, " ") &&
             WriteHex(fd, uc->uc_mcontext.regs[i]) && Write(fd, "\n") && ok;
    ok = Write(fd, "  sp ") && WriteHex(fd, uc->uc_mcontext.sp) && Write(fd, "\n  pc ") &&
         WriteHex(fd, uc->uc_mcontext.pc) && Write(fd, "\n") && ok;
#else
    (void)uc;
    ok = Write(fd, "  (not recorded on this machine)\n") && ok;
#endif
    return ok;
}

// Copies the map in chunks of up to 4096 bytes, as read returns them. If the file cannot be
// opened, this returns false without writing the header.
bool WriteMemoryMap(int fd) {
    int maps = open("/proc/self/maps", O_RDONLY);
    if (maps < 0)
        return false;
    bool ok = Write(fd, "memory map:\n");
    char buffer[4096];
    ssize_t n;
    while ((n = read(maps, buffer, sizeof buffer)) > 0)
        ok = Write(fd, buffer, static_cast<size_t>(n)) && ok;
    close(maps);
    return ok;
}

// backtrace loads the unwinder on its first call, which allocates: do that now, at load
// time, rather than inside a signal handler.
__attribute__((constructor)) void PrepareBacktrace() {
    void* frames[1];
    backtrace(frames, 1);
}
}  // namespace

extern "C" int WriteCrashReport(int fd, int signal, const siginfo_t* info, const void* context) {
    bool ok = Write(fd, "Lanternmoor crash dump\nsignal ") && WriteDecimal(fd, signal) &&
              Write(fd, " (") && Write(fd, SignalName(signal)) && Write(fd, ")\n");
    ok = Write(fd, "fault address ") &&
         WriteHex(fd, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr)) &&
         Write(fd, "\n") && ok;
    ok = WriteRegisters(fd, context) && ok;
    void* frames[64];
    int count = backtrace(frames, 64);
    ok = Write(fd, "backtrace:\n") && ok;
    // backtrace_symbols_fd writes straight to fd and returns nothing, so its output does not count
    // toward the result.
    backtrace_symbols_fd(frames, count, fd);
    ok = WriteMemoryMap(fd) && ok;
    // Returns 0 only when every checked write succeeded, and -1 otherwise.
    return ok ? 0 : -1;
}

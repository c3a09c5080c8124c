#include "launcher/Interrupt.h"
#include <errno.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <SDL.h>
#include <atomic>
#include <chrono>
#include <thread>
#include "IClient.h"

namespace {
std::atomic<int> g_count{0};  // SIGINTs and SIGTERMs received
std::atomic<bool> g_queued{false};  // the first one's quit message was posted
sem_t g_wake;

// How long a frame loop has to take the quit message before the script is interrupted.
// Frames take milliseconds; a loop that has not come back in a second is stuck, or busy for
// long enough that Python's own answer to Ctrl+C is the right one.
constexpr auto kGrace = std::chrono::seconds(1);
// How long a game may run on after a frame loop found the quit before it is interrupted: a
// script's own work after its last Run (saving) takes less; a loop calling Run again (which
// returns at once after a quit) runs on for ever.
constexpr int kAfterQuitMs = 2000;

bool QuitQueued() {
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

// Asked again once the scripts' thread has paused at a script instruction, just before the
// exception is raised, so a frame loop that took the message late (one slow frame) still
// ends without an interrupted handler.
int StillWanted() { return !g_queued.load() || QuitQueued() ? 1 : 0; }

void Watch() {
    while (sem_wait(&g_wake) != 0 && errno == EINTR) {
    }
    // Before the window exists, or after it is gone, there is no queue for the message.
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    g_queued = SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_PushEvent(&quit) == 1;
    const auto until = std::chrono::steady_clock::now() + kGrace;
    while (g_queued && QuitQueued() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (StillWanted())
        InterruptScripts(&StillWanted);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        InterruptScriptsAfterQuit(kAfterQuitMs);
    }
}

void OnInterrupt(int number) {
    // Only async-signal-safe work here: atomics (the engine's note too), sem_post, signal and raise.
    if (g_count.fetch_add(1) == 0) {
        InterruptArrived();
        sem_post(&g_wake);
        return;
    }
    signal(number, SIG_DFL);
    raise(number);
}

// The signals the launcher took.
sigset_t g_taken;

// A child a script forks has no watcher thread, so the launcher's handler would only count the
// first signal and the child would run on, orphaned, after the game ended. The child ends on the
// signal, as a process without the handler does.
void ForgetInChild() {
    for (int number : {SIGINT, SIGTERM})
        if (sigismember(&g_taken, number) == 1)
            signal(number, SIG_DFL);
}

bool Ignored(int number) {
    struct sigaction current = {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}
}  // namespace

void InstallInterruptHandler() {
    sigset_t taken;
    sigemptyset(&taken);
    for (int number : {SIGINT, SIGTERM})
        if (!Ignored(number))
            sigaddset(&taken, number);
    if (sigismember(&taken, SIGINT) != 1 && sigismember(&taken, SIGTERM) != 1)
        return;
    sem_init(&g_wake, 0, 0);
    g_taken = taken;
    pthread_atfork(nullptr, nullptr, &ForgetInChild);
    // The watcher must not take the signals itself: it starts with them blocked and keeps
    // that mask; the main thread gets its own back.
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &taken, &old);
    std::thread(Watch).detach();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);

    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM})
        if (sigismember(&taken, number) == 1)
            sigaction(number, &action, nullptr);
}

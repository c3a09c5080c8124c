#include "launcher/XConnection.h"
#include <cerrno>
#include <SDL.h>
#include <SDL_syswm.h>
#include "IFramework.h"
#include "LogLevel.h"
#include "launcher/LauncherFramework.h"

namespace {

Display* g_watched = nullptr;  // the game's window's display, while the window lives
bool g_set = false;
XIOErrorHandler g_before = nullptr;  // what Xlib called before ours

// Runs inside Xlib, in the middle of a call of SDL's: the log only. Xlib's own handler picks
// its message by errno (EPIPE: "X connection to :0 broken (explicit kill or server
// shutdown)."), which writing the log line may change.
int OnBroken(Display* x) {
    const int error = errno;
    if (x && x == g_watched)
        if (IClientFramework* framework = GetLauncherFramework())
            framework->Log(LogLevel::Error, "The game's connection to the X server was lost; the game ends");
    errno = error;
    return g_before ? g_before(x) : 0;
}

Display* XDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

}  // namespace

void WatchXConnection(SDL_Window* window) {
    Display* display = XDisplayOf(window);
    if (!display)
        return;
    // Set once: at a second window ours would hand on to itself.
    if (!g_set)
        g_before = XSetIOErrorHandler(OnBroken);
    g_set = true;
    g_watched = display;
}

void ForgetXConnection(SDL_Window* window) {
    if (g_watched && XDisplayOf(window) == g_watched)
        g_watched = nullptr;
}

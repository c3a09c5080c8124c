// An engine for the launcher's run tests. LM_TEST_CLIENT chooses what CreateClient does:
// "throw", "null", "crash", "abort" or "overflow" (in Run), "error" (logs a level-2 line in Run),
// "altenter" / "altf4" (the key pressed on the launcher's window, then its messages pumped),
// else a client whose Run returns at once.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <stdexcept>
#include <string>
#include <SDL.h>
#include "IClient.h"
#include "IFramework.h"
#include "IRenderer.h"
#include "IWindow.h"
#include "LogLevel.h"

namespace {
IClientFramework* g_framework = nullptr;
IRenderer* g_renderer = nullptr;

// Deep enough to run off the end of the stack; the array keeps each frame large and the
// use after the call keeps the recursion from becoming a loop.
volatile int g_never = -1;

int Overflow(int depth) {
    if (depth == g_never)
        return 0;
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return Overflow(depth + 1) + frame[0];
}

// What the user's key press puts in the window's queue: the key with Alt held.
void PressWithAlt(SDL_Scancode key) {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
}

const char* Mode() {
    const char* mode = std::getenv("LM_TEST_CLIENT");
    return mode ? mode : "";
}

class TestClient : public IClient {
public:
    bool Connect(const std::string&, int) override { return true; }
    void Run() override {
        // As the real engine does: the renderer starts on the launcher's window.
        std::shared_ptr<IWindow> window = g_framework->GetWindow();
        if (!g_renderer->Init(window.get()))
            std::printf("renderer start failed\n");
        if (std::strcmp(Mode(), "crash") == 0) {
            volatile int* volatile nowhere = nullptr;
            *nowhere = 1;
        }
        if (std::strcmp(Mode(), "abort") == 0)
            std::abort();
        if (std::strcmp(Mode(), "overflow") == 0)
            std::printf("%d\n", Overflow(0));
        if (std::strcmp(Mode(), "error") == 0)
            g_framework->Log(LogLevel::Error, "test error");
        if (std::strcmp(Mode(), "altenter") == 0) {
            PressWithAlt(SDL_SCANCODE_RETURN);
            window->PumpMessages();
            std::printf("full screen %d\n", g_renderer->IsFullscreen() ? 1 : 0);
        }
        if (std::strcmp(Mode(), "altf4") == 0) {
            PressWithAlt(SDL_SCANCODE_F4);
            std::printf("pump %s\n", window->PumpMessages() ? "runs on" : "quit");
        }
    }
    bool IsConnected() override { return true; }
    void Disconnect(int) override {}
    void RequestScreenshot() override {}
    const char* GetBuildDate() override { return "test build"; }
    void AddMessage(const std::string& text, const uint32&) override {
        std::printf("console: %s\n", text.c_str());
    }
};
}  // namespace

extern "C" IClient* CreateClient(int argc, char** argv, const char* game_folder,
                                 const char* user_folder, IClientFramework* framework,
                                 IRenderer* renderer) {
    g_framework = framework;
    g_renderer = renderer;
    std::printf("argc %d argv0 %s game %s user %s\n", argc, argv && argv[0] ? argv[0] : "(none)",
                game_folder, user_folder);
    if (std::strcmp(Mode(), "throw") == 0)
        throw std::runtime_error("client start failed");
    if (std::strcmp(Mode(), "null") == 0)
        return nullptr;
    return new TestClient();
}

// The launcher's Ctrl+C falls back on this when no frame loop takes the quit message; this
// engine runs no scripts.
extern "C" void InterruptArrived() {}
extern "C" void InterruptScripts(int (*)()) {}
extern "C" void InterruptScriptsAfterQuit(int) {}

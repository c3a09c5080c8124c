// The engine's system calls on Linux go through SDL2, which the launcher has already started
// for its window.
#include "core/System.h"
#include <SDL.h>

namespace client::system {

std::string GetClipboardText() {
    std::string text;
    if (SDL_HasClipboardText()) {
        if (char* data = SDL_GetClipboardText()) {
            text = data;
            SDL_free(data);
        }
    }
    return text;
}

void SetClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

void ShowErrorBox(const char* title, const char* message) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, message, nullptr);
}

bool IsShiftDown() { return (SDL_GetModState() & KMOD_SHIFT) != 0; }

}  // namespace client::system

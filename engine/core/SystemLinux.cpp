// The engine's system calls on Linux go through SDL2, which the launcher has already started
// for its window.
#include "core/System.h"
#include <SDL.h>
#include <sys/mman.h>
#include <cstdint>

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

void AdviseLargeBlock(void* data, std::size_t bytes) {
    // Only whole large pages inside the block: the advice must not reach its neighbours.
    constexpr std::uintptr_t kLargePage = 2u << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLargePage - 1);
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace client::system

/*
 * Opens an offscreen SDL window with the real renderer for the launcher's registry and client,
 * closes both again, queues an F12 key press and reads a 24-bit BMP screenshot back.
 * OpenRenderPlatform fills a RenderPlatform whose window and renderer it allocates, and
 * CloseRenderPlatform deletes them and clears the launcher's hooks. Open sets both pointers even
 * when the renderer's Init fails, so a caller closes whenever either is set.
 */
#include "support/RenderPlatform.h"
#include <SDL.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "launcher/Registry.h"
#include "launcher/VideoWindow.h"
#include "renderer/Renderer.h"

bool OpenRenderPlatform(RenderPlatform& platform, IClientFramework* registry, IClient* client) {
    // The driver is chosen before the window is made, overwriting any value already in the
    // environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SetLauncherFramework(registry);
    SetLauncherClient(client);
    platform.window = new VideoWindow("scene", {1024, 768}, false, false, false);
    platform.renderer = CreateRenderer(registry);
    return platform.renderer->Init(platform.window);
}

// The renderer is deleted before the window it was started on, and the launcher's client and
// framework are cleared in the reverse of Open's order.
void CloseRenderPlatform(RenderPlatform& platform) {
    delete platform.renderer;
    delete platform.window;
    SetLauncherClient(nullptr);
    SetLauncherFramework(nullptr);
}

bool PressF12() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_F12;
    event.key.keysym.sym = SDLK_F12;
    // SDL_PushEvent answers 1 only when the event was queued, so a filtered or failed push gives
    // false.
    return SDL_PushEvent(&event) == 1;
}

namespace {
// Little-endian 32-bit read: bytes 00 04 00 00 at `at` give 1024.
int Int(const std::string& b, size_t at) {
    auto u = [&](size_t i) { return int(static_cast<unsigned char>(b[at + i])); };
    return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}
}  // namespace

Screenshot Screenshot::Read(const std::string& name) {
    Screenshot s;
    std::ifstream in(name, std::ios::binary);
    s.bytes.assign(std::istreambuf_iterator<char>(in), {});
    // A short or non-BM file keeps width and height at 0.
    if (s.bytes.size() < 54 || s.bytes[0] != 'B' || s.bytes[1] != 'M') return s;
    s.width = Int(s.bytes, 18);
    s.height = Int(s.bytes, 22);
    return s;
}

std::uint32_t Screenshot::At(int x, int y) const {
    // BMP rows are padded to four bytes: width 1022 gives 3066 + 3 = 3069, masked to 3068. The
    // offset at byte 10 is where pixels start, and rows are stored bottom first, hence height - 1
    // - y. Bytes run blue, green, red, so blue lands lowest in 0xRRGGBB.
    const int row = (width * 3 + 3) & ~3;
    const size_t at = size_t(Int(bytes, 10)) + size_t(height - 1 - y) * size_t(row) + 3 * size_t(x);
    auto u = [&](size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return u(0) | (u(1) << 8) | (u(2) << 16);
}

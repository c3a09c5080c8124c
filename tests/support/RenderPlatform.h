// The launcher's side of the scene's rendering test, kept apart from the engine's headers: an
// offscreen window with the real renderer started on it, the F12 key, and screenshots read back.
#pragma once
#include <cstdint>
#include <string>

struct IClient;
struct IClientFramework;
struct IRenderer;
struct IWindow;

struct RenderPlatform {
    IWindow* window = nullptr;
    IRenderer* renderer = nullptr;
};

bool OpenRenderPlatform(RenderPlatform& platform, IClientFramework* registry, IClient* client);
void CloseRenderPlatform(RenderPlatform& platform);
// Queues a press of F12, as a player takes a screenshot.
bool PressF12();

// A BMP screenshot; At answers 0xRRGGBB, rows from the top.
struct Screenshot {
    int width = 0, height = 0;
    std::string bytes;
    static Screenshot Read(const std::string& name);
    std::uint32_t At(int x, int y) const;
};

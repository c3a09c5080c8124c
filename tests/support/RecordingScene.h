// The scene stand-in for tests that need an IClientScene but not the engine's scene: it records
// the input codes the window procedure forwards and the commands the console hands it, holds
// the camera a test sets, a light and a pause flag, and passes each surface it is asked to draw
// to `on_draw` when a test sets one (and drops it otherwise). A test that needs more overrides
// a method; CopyingScene.h keeps a copy of every surface drawn.
// Also here: a client that counts screenshot requests.
#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>
#include "IClient.h"
#include "IClientScene.h"
#include "foundation/math/Light.h"
#include "foundation/math/Vector.h"

namespace test {

class RecordingScene : public IClientScene {
public:
    std::vector<std::pair<int, int>> inputs;
    std::vector<std::string> commands;
    std::shared_ptr<ICamera> camera;
    math::Light light;
    // False where the code under test must not light anything: GetLight then throws.
    bool has_light = true;
    bool paused = false;
    std::function<void(ISurface*, const IMaterial*)> on_draw;

    void OnInput(int code, int param) override { inputs.emplace_back(code, param); }
    math::Vector2 GetMouse() override { return math::Vector2(); }
    std::shared_ptr<ICamera> GetCamera() override { return camera; }
    void SetCamera(std::shared_ptr<ICamera> c) override { camera = std::move(c); }
    bool IsPaused() override { return paused; }
    bool IsActive() override { return true; }
    std::shared_ptr<INavigation> GetNavigation() override { return nullptr; }
    void SetNavigation(std::shared_ptr<INavigation>) override {}
    std::string Run() override { return ""; }
    math::Light& GetLight() override {
        if (!has_light)
            throw std::logic_error("no light in tests");
        return light;
    }
    void Draw(ISurface* surface, const IMaterial* override_material) override {
        if (on_draw)
            on_draw(surface, override_material);
    }
    void Render(IRenderer*) override {}
    void OnCommand(const std::string& text) override { commands.push_back(text); }
    void DrawLoading(IRenderer*) override {}
};

// Counts the screenshot requests the launcher passes on (F12).
class CountingScreenshotClient : public IClient {
public:
    int screenshots = 0;

    bool Connect(const std::string&, int) override { return true; }
    void Run() override {}
    bool IsConnected() override { return true; }
    void Disconnect(int) override {}
    void RequestScreenshot() override { ++screenshots; }
    const char* GetBuildDate() override { return "Nov 16 2014"; }
    void AddMessage(const std::string&, const uint32&) override {}
};

}  // namespace test

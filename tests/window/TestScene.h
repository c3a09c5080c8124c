// A scene that records the input codes the window procedure forwards, and a client that
// counts screenshot requests. The math types stay empty: the launcher only calls OnInput.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>
#include "IClient.h"
#include "IClientScene.h"

namespace math {
class Vector2 {};
struct Light {};
}  // namespace math

class RecordingScene : public IClientScene {
public:
    std::vector<std::pair<int, int>> inputs;

    void OnInput(int code, int param) override { inputs.emplace_back(code, param); }
    math::Vector2 GetMouse() override { return {}; }
    std::shared_ptr<ICamera> GetCamera() override { return nullptr; }
    void SetCamera(std::shared_ptr<ICamera>) override {}
    bool IsPaused() override { return false; }
    bool IsActive() override { return true; }
    std::shared_ptr<INavigation> GetNavigation() override { return nullptr; }
    void SetNavigation(std::shared_ptr<INavigation>) override {}
    std::string Run() override { return ""; }
    math::Light& GetLight() override { return light; }
    void Draw(ISurface*, const IMaterial*) override {}
    void Render(IRenderer*) override {}
    void OnCommand(const std::string&) override {}
    void DrawLoading(IRenderer*) override {}

private:
    math::Light light;
};

class ScreenshotClient : public IClient {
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

// Runs a test in a fresh folder of its own (screenshots land in the current folder).
class ScratchFolder {
public:
    ScratchFolder() {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "lm-window-XXXXXX").string();
        path = mkdtemp(pattern.data());
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous);
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;

private:
    std::filesystem::path previous;
};

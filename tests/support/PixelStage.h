// What every test through the real renderer sets up: a scratch folder that is the current folder
// (F12 writes its screenshots there), the scene's host, and an offscreen window with the real
// renderer on it, which is the client's renderer while the stage stands. The host's time step is
// a second, so the scene's fade-in is over after the first update.
#pragma once
#include <memory>
#include <string>
#include "IWindow.h"
#include "core/Client.h"
#include "support/RenderPlatform.h"
#include "support/SceneHost.h"
#include "support/TempFolder.h"

namespace test {

class PixelStage {
public:
    explicit PixelStage(const std::string& prefix) : folder(prefix) {}
    ~PixelStage() {
        client::Process().renderer = nullptr;
        if (platform.window || platform.renderer)
            CloseRenderPlatform(platform);
    }
    PixelStage(const PixelStage&) = delete;
    PixelStage& operator=(const PixelStage&) = delete;

    // Opens the window and starts the renderer for the client; false when the renderer did not
    // start. What the host's framework is to hold for the renderer's start (a file system, a
    // resource cache) is set before.
    bool Open(IClient* client) {
        if (!OpenRenderPlatform(platform, &host.framework, client))
            return false;
        host.framework.window = std::shared_ptr<IWindow>(platform.window, [](IWindow*) {});
        client::Process().renderer = platform.renderer;
        host.timer->dt = 1.0f;
        return true;
    }

private:
    ScratchFolder folder;

public:
    scene_test::Host host;
    RenderPlatform platform;
};

}  // namespace test

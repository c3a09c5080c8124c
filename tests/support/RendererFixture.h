// A renderer on a hidden window of SDL's offscreen driver, in a scratch folder, logging to
// a recording registry; the device layer's setting (LM_D3D_CAPS) chosen per test.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "launcher/Registry.h"
#include "launcher/VideoWindow.h"
#include "platform/DeviceSettings.h"
#include "renderer/Renderer.h"
#include "support/BackBuffer.h"
#include "support/FakeFramework.h"
#include "support/RecordingScene.h"
#include "support/TempFolder.h"

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        UseSettings("");
        SetLauncherFramework(&registry);
    }
    void TearDown() override {
        delete renderer;
        registry.window.reset();
        SetLauncherFramework(nullptr);
        unsetenv("LM_D3D_CAPS");
        ReloadDeviceSettings();
    }

    // LM_TEST_D3D_CAPS adds its words to every test's (a second run of a test set with the
    // offscreen back buffer).
    static void UseSettings(const std::string& text) {
        std::string words = text;
        if (const char* extra = std::getenv("LM_TEST_D3D_CAPS"))
            words += std::string(words.empty() ? "" : ",") + extra;
        setenv("LM_D3D_CAPS", words.c_str(), 1);
        ReloadDeviceSettings();
    }

    // The window and the renderer object, no device yet.
    void Open(bool fullscreen = false, dim_t size = {1024, 768}) {
        registry.window = std::make_shared<VideoWindow>("test", size, fullscreen, false, false);
        renderer = static_cast<Renderer*>(CreateRenderer(&registry));
    }

    bool Start(bool fullscreen = false, dim_t size = {1024, 768}) {
        Open(fullscreen, size);
        return renderer->Init(registry.window.get());
    }

    // The back buffer's pixels, 0xAARRGGBB, rows top first.
    std::vector<std::uint32_t> BackBuffer() { return test::ReadBackBuffer(*renderer); }

    std::vector<std::string> LinesAt(int level) const {
        std::vector<std::string> out;
        for (const auto& l : registry.lines)
            if (l.level == level)
                out.push_back(l.text);
        return out;
    }

    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& l : registry.lines)
            n += l.text == text;
        return n;
    }

    ScratchFolder folder{"lm-window"};
    FakeFramework registry;
    Renderer* renderer = nullptr;
};

// A BMP file's pixel (x, y from the top) as 0xRRGGBB; the file's own size checks included.
struct Bitmap {
    int width = 0, height = 0, bits = 0;
    std::vector<unsigned char> bytes;

    static Bitmap Read(const std::string& name) {
        Bitmap b;
        std::ifstream in(name, std::ios::binary);
        b.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (b.bytes.size() < 54 || b.bytes[0] != 'B' || b.bytes[1] != 'M')
            return b;
        b.width = Int(b.bytes, 18);
        b.height = Int(b.bytes, 22);
        b.bits = b.bytes[28] | (b.bytes[29] << 8);
        return b;
    }
    std::uint32_t At(int x, int y) const {
        const int row = (width * 3 + 3) & ~3;
        const size_t at = Int(bytes, 10) + static_cast<size_t>(height - 1 - y) * row + 3 * x;
        return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
    }
    static int Int(const std::vector<unsigned char>& b, size_t at) {
        return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24);
    }
};

// The window under a real X server with real input (xdotool): the screenshot key, the full
// screen switch and Alt+F4, and placement on a known screen. tools/test.sh runs the tests
// inside xvfb-run; without DISPLAY they are skipped.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include "support/RendererFixture.h"

namespace {

class X11Test : public RendererTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY: needs an X server (tools/test.sh starts Xvfb)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
        RendererTest::SetUp();
        setenv("SDL_VIDEODRIVER", "x11", 1);
        SetLauncherClient(&client);
    }
    void TearDown() override {
        SetLauncherClient(nullptr);
        RendererTest::TearDown();
    }

    VideoWindow* Window() { return static_cast<VideoWindow*>(registry.window.get()); }

    // The X window of the test's window, found by its title.
    std::string WindowId() {
        std::string id;
        for (int i = 0; i < 100 && id.empty(); ++i) {
            if (std::FILE* out = popen("xdotool search --onlyvisible --name '^lm-x11-test$'", "r")) {
                char line[64] = {};
                if (std::fgets(line, sizeof line, out))
                    id = std::to_string(std::strtoul(line, nullptr, 10));
                pclose(out);
            }
            if (id.empty() || id == "0") {
                id.clear();
                Window()->PumpMessages();
                SDL_Delay(10);
            }
        }
        return id;
    }

    void Xdotool(const std::string& arguments) {
        std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // Runs frames (pump, clear to the colour, present, screenshot when asked) until done()
    // or five seconds pass; false on timeout. A pump that reports quit sets quit.
    bool RunFrames(std::uint32_t colour, const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (!Window()->PumpMessages())
                quit = true;
            renderer->BeginFrame();
            renderer->Clear(4, colour, 1.0f, 0);
            renderer->EndFrame();
            while (taken < client.screenshots) {
                renderer->Screenshot();
                ++taken;
            }
            if (done())
                return true;
            SDL_Delay(5);
        }
        return false;
    }

    test::CountingScreenshotClient client;
    int taken = 0;
    bool quit = false;
};

TEST_F(X11Test, F12AltEnterAndAltF4FromTheKeyboard) {
    registry.window = std::make_shared<VideoWindow>("lm-x11-test", dim_t{1024, 768}, false,
                                                    false, false);
    renderer = static_cast<Renderer*>(CreateRenderer(&registry));
    ASSERT_TRUE(renderer->Init(registry.window.get()));
    EXPECT_TRUE(registry.Logged(0, "Supported VertexShaderVersion 3.0"));
    EXPECT_TRUE(registry.Logged(0, "DirectX 9.0 renderer initialized"));
    EXPECT_TRUE(registry.Logged(0, "Video mode: 1024x768"));
    Window()->Show(true);
    ASSERT_TRUE(RunFrames(0xFF3366CC, [] { return true; }));
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    Xdotool("windowfocus --sync " + id);

    Xdotool("key F12");
    ASSERT_TRUE(RunFrames(0xFF3366CC,
                          [] { return std::filesystem::exists("screenshots/d3d9_001.bmp"); }));
    Bitmap b = Bitmap::Read("screenshots/d3d9_001.bmp");
    ASSERT_EQ(b.width, 1024);
    ASSERT_EQ(b.height, 768);
    EXPECT_EQ(b.At(0, 0), 0x3366CCu);
    EXPECT_EQ(b.At(512, 384), 0x3366CCu);
    EXPECT_EQ(b.At(1023, 767), 0x3366CCu);

    Xdotool("key alt+Return");
    ASSERT_TRUE(RunFrames(0xFF3366CC, [&] { return renderer->IsFullscreen(); }));
    SDL_DisplayMode mode;
    SDL_GetCurrentDisplayMode(0, &mode);
    EXPECT_EQ(renderer->GetVideoMode().width, mode.w);  // the screen's size
    EXPECT_EQ(renderer->GetVideoMode().height, mode.h);
    Xdotool("windowfocus --sync " + id);
    Xdotool("key alt+Return");
    ASSERT_TRUE(RunFrames(0xFF3366CC, [&] { return !renderer->IsFullscreen(); }));
    EXPECT_EQ(renderer->GetVideoMode().width, 1024);

    Xdotool("windowfocus --sync " + id);
    Xdotool("key alt+F4");
    EXPECT_TRUE(RunFrames(0xFF3366CC, [&] { return quit; }));
    EXPECT_TRUE(LinesAt(2).empty());
}

TEST_F(X11Test, PlacedOnTheRealScreen) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    struct Case {
        dim_t size;
        bool top, right;
    } cases[] = {{{1024, 768}, false, false}, {{640, 768}, false, false},
                 {{1024, 768}, false, true}, {{1024, 768}, true, false}};
    for (const Case& c : cases) {
        VideoWindow window("w", c.size, false, c.top, c.right);
        window.Show(true);
        SDL_Window* handle = static_cast<SDL_Window*>(window.GetHandle());
        rect_t expected = VideoWindow::PlaceRect(c.size, {mode.w, mode.h}, c.top, c.right);
        int x = -1, y = -1, w = 0, h = 0;
        for (int i = 0; i < 50 && (x != expected.left || y != expected.top); ++i) {
            window.PumpMessages();
            SDL_Delay(10);
            SDL_GetWindowPosition(handle, &x, &y);
        }
        SDL_GetWindowSize(handle, &w, &h);
        EXPECT_EQ(x, expected.left);
        EXPECT_EQ(y, expected.top);
        EXPECT_EQ(w, c.size.width);
        EXPECT_EQ(h, c.size.height);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

// The window under a real X server with real input (xdotool): the screenshot key, the full
// screen switch and Alt+F4, the pointer and Shift as of each event, and placement on a known
// screen. tools/test.sh runs the tests
// inside xvfb-run; without DISPLAY they are skipped.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include "InputCodes.h"
#include "support/RecordingScene.h"
#include "support/RendererFixture.h"

namespace {

// Records with each input where the window says the pointer is and whether Shift is down, as
// the scene reads them while it dispatches.
class PointerScene : public test::RecordingScene {
public:
    struct Seen {
        int code, param;
        point_t mouse;
        bool shift;
    };

    explicit PointerScene(IWindow& window) : window(window) {}
    void OnInput(int code, int param) override {
        RecordingScene::OnInput(code, param);
        seen.push_back({code, param, window.GetMouse(), (SDL_GetModState() & KMOD_SHIFT) != 0});
    }

    std::vector<Seen> seen;
    IWindow& window;
};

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

    VideoWindow* Window() { return static_cast<VideoWindow*>(framework.window.get()); }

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
    framework.window = std::make_shared<VideoWindow>("lm-x11-test", dim_t{1024, 768}, false,
                                                     false, false);
    renderer = static_cast<Renderer*>(CreateRenderer(&framework));
    ASSERT_TRUE(renderer->Init(framework.window.get()));
    EXPECT_TRUE(framework.Logged(0, "Supported VertexShaderVersion 3.0"));
    EXPECT_TRUE(framework.Logged(0, "DirectX 9.0 renderer initialized"));
    EXPECT_TRUE(framework.Logged(0, "Video mode: 1024x768"));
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

TEST_F(X11Test, PointerAndShiftAsOfEachEvent) {
    framework.window = std::make_shared<VideoWindow>("lm-x11-test", dim_t{1024, 768}, false,
                                                     false, false);
    auto scene = std::make_shared<PointerScene>(*framework.window);
    framework.scene = scene;
    Window()->Show(true);
    const std::string id = WindowId();
    ASSERT_FALSE(id.empty());
    Xdotool("windowfocus --sync " + id);

    // Warps, as another program or a remote desktop moves the pointer: no device moves, yet the
    // pointer is where the warp put it, at its move and in the frames after.
    for (point_t p : {point_t{200, 300}, point_t{700, 100}, point_t{201, 300}}) {
        scene->seen.clear();
        Xdotool("mousemove --window " + id + " " + std::to_string(p.x) + " " + std::to_string(p.y));
        for (int i = 0; i < 20; ++i) {
            Window()->PumpMessages();
            SDL_Delay(10);
        }
        const point_t now = Window()->GetMouse();
        EXPECT_EQ(now.x, p.x);
        EXPECT_EQ(now.y, p.y);
        ASSERT_FALSE(scene->seen.empty());
        EXPECT_EQ(scene->seen.back().code, input::kMouseMove);
        EXPECT_EQ(scene->seen.back().mouse.x, p.x) << "the move read the pointer's last place";
        EXPECT_EQ(scene->seen.back().mouse.y, p.y);
    }

    // The game's own warp reads back at once, before its motion is pumped.
    Window()->SetMouse({321, 234});
    const point_t warped = Window()->GetMouse();
    EXPECT_EQ(warped.x, 321);
    EXPECT_EQ(warped.y, 234);

    // Keys taken in by one pump, as in a long frame: Shift is let go before the scene reads
    // the key it was held for.
    scene->seen.clear();
    Xdotool("key shift+a b");
    SDL_Delay(300);
    Window()->PumpMessages();
    std::string typed;
    for (const PointerScene::Seen& s : scene->seen)
        if (s.code == input::kKeyDown)
            typed += std::to_string((s.param >> 16) & 0xFF) + (s.shift ? "S " : " ");
    EXPECT_EQ(typed, "42S 30S 48 ");  // Shift (with itself), A with Shift, B without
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

// The main window on SDL's offscreen driver: creation, placement, cursor counter and the
// window procedure's forwarding and keys.
#include <gtest/gtest.h>
#include <cstdlib>
#include "launcher/Registry.h"
#include "launcher/VideoWindow.h"
#include "support/FakeFramework.h"
#include "support/RecordingScene.h"

namespace {

// Each test runs on SDL's offscreen driver, so windows are made without a display. It registers
// registry as the launcher's framework, which supplies the scene, and client as the launcher's
// client, which counts screenshot requests.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any window is made, because SDL reads the driver choice when video starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SetLauncherFramework(&registry);
        SetLauncherClient(&client);
        // Drop what an earlier test left queued.
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Clears both registrations so that no later code reaches this fixture's members after they
    // are destroyed.
    void TearDown() override {
        SetLauncherClient(nullptr);
        SetLauncherFramework(nullptr);
    }

    // A plain key press with no repeat; the window tests build F12, Alt+Enter and Alt+F4 from it.
    static SDL_Event KeyDown(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        return e;
    }

    FakeFramework registry;
    test::CountingScreenshotClient client;
};

// The client area is 640x768, yet size() reports 1024x768. The window starts hidden until
// Show(true), and it starts with the Arrow cursor and not in full screen.
TEST_F(WindowTest, CreatedHiddenWithItsContextAndTheLogicalSize) {
    VideoWindow window("Lanternmoor", {640, 768}, false, false, false);
    SDL_Window* handle = static_cast<SDL_Window*>(window.GetHandle());
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(window.GetDC(), nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(handle) & SDL_WINDOW_HIDDEN);
    EXPECT_STREQ(SDL_GetWindowTitle(handle), "Lanternmoor");
    int w = 0, h = 0;
    SDL_GetWindowSize(handle, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(window.size().width, 1024);  // logical, whatever the client area is
    EXPECT_EQ(window.size().height, 768);
    EXPECT_FALSE(window.IsFullscreen());
    EXPECT_FALSE(window.Reserved());
    EXPECT_EQ(window.GetCursor(), IWindow::Arrow);

    window.Show(true);
    EXPECT_FALSE(SDL_GetWindowFlags(handle) & SDL_WINDOW_HIDDEN);
    window.Show(false);
    EXPECT_TRUE(SDL_GetWindowFlags(handle) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowTest, PlacedOnTheDisplay) {
    // Video is started here only so the display mode can be read before any window exists; the
    // SDL_QuitSubSystem at the end balances this start.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    struct Case {
        dim_t size;
        bool top, right;
    } cases[] = {{{640, 768}, false, false}, {{640, 768}, false, true}, {{512, 384}, true, false},
                 {{512, 384}, false, false}};
    for (const Case& c : cases) {
        VideoWindow window("w", c.size, false, c.top, c.right);
        // The expected position comes from PlaceRect applied to the display's current size.
        rect_t expected = VideoWindow::PlaceRect(c.size, {mode.w, mode.h}, c.top, c.right);
        int x = -1, y = -1;
        SDL_GetWindowPosition(static_cast<SDL_Window*>(window.GetHandle()), &x, &y);
        EXPECT_EQ(x, expected.left);
        EXPECT_EQ(y, expected.top);
        // A window placed at the top is borderless; any other window keeps its border.
        EXPECT_EQ(!(SDL_GetWindowFlags(static_cast<SDL_Window*>(window.GetHandle())) &
                    SDL_WINDOW_BORDERLESS),
                  !c.top);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SetCursor keeps a count like the display's show counter: None takes one off, every other named
// kind here adds one, and the cursor shows while the count is at least 0. Trace: start at 1, None
// twice gives -1, Arrow gives 0.
TEST_F(WindowTest, CursorCountsLikeTheDisplayCounter) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    EXPECT_EQ(window.GetCursorCounter(), 1);  // one Arrow at construction
    window.SetCursor(IWindow::None);
    window.SetCursor(IWindow::None);
    window.SetCursor(IWindow::Arrow);
    EXPECT_EQ(window.GetCursorCounter(), 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    window.SetCursor(IWindow::None);
    EXPECT_EQ(window.GetCursorCounter(), -1);
    // Dropping to -1 hides the system cursor.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    EXPECT_EQ(window.GetCursor(), IWindow::None);

    // Any other kind is stored and changes nothing else.
    window.SetCursor(static_cast<IWindow::Cursor>(7));
    // The unknown kind 7 changes only the stored kind; the count stays at -1.
    EXPECT_EQ(static_cast<int>(window.GetCursor()), 7);
    EXPECT_EQ(window.GetCursorCounter(), -1);

    for (IWindow::Cursor kind : {IWindow::Hand, IWindow::Hold, IWindow::Wait}) {
        window.SetCursor(kind);
        EXPECT_EQ(window.GetCursor(), kind);
    }
    // Hand, Hold and Wait add one each: -1 + 3 = 2, so the cursor shows again.
    EXPECT_EQ(window.GetCursorCounter(), 2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

// Inputs reach the scene held by registry during PumpMessages, which returns true when no quit was
// seen.
TEST_F(WindowTest, PumpForwardsInputToTheCurrentScene) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    auto scene = std::make_shared<test::RecordingScene>();
    registry.scene = scene;

    SDL_Event key = KeyDown(SDL_SCANCODE_A);
    SDL_PushEvent(&key);
    SDL_Event click = {};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 3;
    click.button.y = 4;
    SDL_PushEvent(&click);
    EXPECT_TRUE(window.PumpMessages());

    // The key arrives as code 7 with a count of 1 and scan code 0x1E. The left press arrives as
    // code 0 with x 3 and y 4 packed into the two halves.
    std::vector<std::pair<int, int>> expected = {{7, 1 | (0x1E << 16)}, {0, 3 | (4 << 16)}};
    std::vector<std::pair<int, int>> got;
    for (auto& i : scene->inputs)
        if (i.first != 6 && i.first != 8)  // the offscreen driver may add moves and focus
            got.push_back(i);
    EXPECT_EQ(got, expected);
}

// With no scene set, F12 still asks the client for a screenshot, and Alt+F4 still quits.
TEST_F(WindowTest, WithoutASceneTheWindowKeysStillWork) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    SDL_Event f12 = KeyDown(SDL_SCANCODE_F12);
    SDL_PushEvent(&f12);
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_EQ(client.screenshots, 1);

    // Alt+Enter without a renderer does nothing harmful.
    SDL_Event alt_enter = KeyDown(SDL_SCANCODE_RETURN, KMOD_LALT);
    SDL_PushEvent(&alt_enter);
    EXPECT_TRUE(window.PumpMessages());

    SDL_Event f4 = KeyDown(SDL_SCANCODE_F4);  // without Alt: an ordinary key
    SDL_PushEvent(&f4);
    EXPECT_TRUE(window.PumpMessages());

    // Right Alt counts as Alt for F4 in the same way as left Alt.
    SDL_Event alt_f4 = KeyDown(SDL_SCANCODE_F4, KMOD_RALT);
    SDL_PushEvent(&alt_f4);
    // Alt+F4 posts a quit message, and the pump that takes it returns false.
    EXPECT_FALSE(window.PumpMessages());
    // The quit message was taken by that pump.
    EXPECT_TRUE(window.PumpMessages());
}

// With a scene present, F12 and Alt+F4 are acted on by the window and are also passed to the scene
// as key inputs, so the scene sees two code-7 inputs.
TEST_F(WindowTest, TheWindowKeysAreForwardedFirst) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    auto scene = std::make_shared<test::RecordingScene>();
    registry.scene = scene;
    SDL_Event f12 = KeyDown(SDL_SCANCODE_F12);
    SDL_PushEvent(&f12);
    SDL_Event alt_f4 = KeyDown(SDL_SCANCODE_F4, KMOD_LALT);
    SDL_PushEvent(&alt_f4);
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_EQ(client.screenshots, 1);
    int keys = 0;
    for (auto& i : scene->inputs)
        keys += i.first == 7;
    EXPECT_EQ(keys, 2);
}

// Closing becomes a quit, so the pump returns false, but the window is not destroyed: its ID still
// resolves to it.
TEST_F(WindowTest, ClosingTheWindowPostsQuitAndKeepsTheWindow) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    SDL_Event close = {};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.GetHandle()));
    SDL_PushEvent(&close);
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_NE(SDL_GetWindowFromID(close.window.windowID), nullptr);
}

// When windowed, SetMouse and GetMouse both use client coordinates, so the warp reads back
// unchanged.
TEST_F(WindowTest, MouseIsInClientCoordinatesWhenWindowed) {
    VideoWindow window("w", {1024, 768}, false, false, false);
    window.SetMouse({100, 200});
    // The offscreen driver has no global pointer: the window's own position is the answer.
    point_t p = window.GetMouse();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);
}

}  // namespace

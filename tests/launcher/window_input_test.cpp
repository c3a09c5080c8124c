// The window procedure's translation of SDL events into input codes, the window's
// placement rule and the full-screen mouse mapping: pure functions, no display needed.
#include <gtest/gtest.h>
#include "launcher/InputTranslation.h"
#include "launcher/VideoWindow.h"

namespace {

// Zero-initialising leaves every field other than type, scancode, modifiers and repeat at 0, so
// each case differs only in what it passes.
SDL_Event Key(SDL_Scancode scancode, Uint16 mod = KMOD_NONE, bool repeat = false) {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// clicks is SDL's click count for the button, 2 on the second press of a double click.
SDL_Event Button(bool down, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    return e;
}

SDL_Event Window(SDL_WindowEventID id) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}

// A fresh InputState on each call means that no single-event case sees state left over from an
// earlier one; the sequence tests hold their own InputState.
std::vector<InputEvent> Translate(const SDL_Event& e) {
    InputState state;
    return input::TranslateEvent(e, state);
}

// Flag bits expected in a key's param: bit 24 marks an extended key, bit 29 Alt held, bit 30 a
// repeated press.
constexpr int kExt = 1 << 24, kAlt = 1 << 29, kRepeat = 1 << 30;

// The expected key param has a count of 1 in the low bits and the scan code from bit 16 up, plus
// any flags; Data(0x1E) is 0x1E0001.
int Data(int scan, int flags = 0) { return 1 | (scan << 16) | flags; }

struct KeyCase {
    const char* name;
    SDL_Event event;
    int param;
};

// Keys that share a scan code are told apart only by the extended bit, as Home and keypad 7 both
// use 0x47. Shift sets no flag, both Alt keys set the Alt bit, and right Alt and right Ctrl also
// set the extended bit. A key without a code gives scan 0.
TEST(InputTranslation, KeysCarryScanCodeExtendedAltAndRepeatBits) {
    const KeyCase cases[] = {
        {"A", Key(SDL_SCANCODE_A), Data(0x1E)},
        {"Q", Key(SDL_SCANCODE_Q), Data(0x10)},
        {"Z", Key(SDL_SCANCODE_Z), Data(0x2C)},
        {"M", Key(SDL_SCANCODE_M), Data(0x32)},
        {"1", Key(SDL_SCANCODE_1), Data(0x02)},
        {"9", Key(SDL_SCANCODE_9), Data(0x0A)},
        {"0", Key(SDL_SCANCODE_0), Data(0x0B)},
        {"keypad 7", Key(SDL_SCANCODE_KP_7), Data(0x47)},
        {"Home", Key(SDL_SCANCODE_HOME), Data(0x47, kExt)},
        {"keypad 8", Key(SDL_SCANCODE_KP_8), Data(0x48)},
        {"keypad 0", Key(SDL_SCANCODE_KP_0), Data(0x52)},
        {"keypad .", Key(SDL_SCANCODE_KP_PERIOD), Data(0x53)},
        {"keypad *", Key(SDL_SCANCODE_KP_MULTIPLY), Data(0x37)},
        {"keypad /", Key(SDL_SCANCODE_KP_DIVIDE), Data(0x35, kExt)},
        {"keypad Enter", Key(SDL_SCANCODE_KP_ENTER), Data(0x1C, kExt)},
        {"Enter", Key(SDL_SCANCODE_RETURN), Data(0x1C)},
        {"Num Lock", Key(SDL_SCANCODE_NUMLOCKCLEAR), Data(0x45, kExt)},
        {"Up", Key(SDL_SCANCODE_UP), Data(0x48, kExt)},
        {"Down", Key(SDL_SCANCODE_DOWN), Data(0x50, kExt)},
        {"Left", Key(SDL_SCANCODE_LEFT), Data(0x4B, kExt)},
        {"Right", Key(SDL_SCANCODE_RIGHT), Data(0x4D, kExt)},
        {"Delete", Key(SDL_SCANCODE_DELETE), Data(0x53, kExt)},
        {"Escape", Key(SDL_SCANCODE_ESCAPE), Data(0x01)},
        {"back quote", Key(SDL_SCANCODE_GRAVE), Data(0x29)},
        {"F1", Key(SDL_SCANCODE_F1), Data(0x3B)},
        {"F10", Key(SDL_SCANCODE_F10), Data(0x44)},
        {"F11", Key(SDL_SCANCODE_F11), Data(0x57)},
        {"F12", Key(SDL_SCANCODE_F12), Data(0x58)},
        {"left Shift", Key(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Data(0x2A)},
        {"right Shift", Key(SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), Data(0x36)},
        {"left Ctrl", Key(SDL_SCANCODE_LCTRL, KMOD_LCTRL), Data(0x1D)},
        {"right Ctrl", Key(SDL_SCANCODE_RCTRL, KMOD_RCTRL), Data(0x1D, kExt)},
        {"left Alt", Key(SDL_SCANCODE_LALT, KMOD_LALT), Data(0x38, kAlt)},
        {"right Alt", Key(SDL_SCANCODE_RALT, KMOD_RALT), Data(0x38, kExt | kAlt)},
        {"Alt+Enter", Key(SDL_SCANCODE_RETURN, KMOD_LALT), Data(0x1C, kAlt)},
        {"Shift+A", Key(SDL_SCANCODE_A, KMOD_LSHIFT), Data(0x1E)},
        {"A repeated", Key(SDL_SCANCODE_A, KMOD_NONE, true), Data(0x1E, kRepeat)},
        {"unknown key", Key(SDL_SCANCODE_AUDIONEXT), Data(0x00)},
    };
    for (const KeyCase& c : cases) {
        std::vector<InputEvent> out = Translate(c.event);
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0].code, 7) << c.name;
        // std::hex prints the received param in hexadecimal in the failure message, so it can be
        // compared with the table.
        EXPECT_EQ(out[0].param, c.param) << c.name << std::hex << " got 0x" << out[0].param;
    }
}

// Only presses are forwarded: a key release, text input and a wheel event each give an empty
// vector.
TEST(InputTranslation, KeyReleasesAndTextAreNotForwarded) {
    SDL_Event up = Key(SDL_SCANCODE_A);
    up.type = SDL_KEYUP;
    EXPECT_TRUE(Translate(up).empty());
    SDL_Event text = {};
    text.type = SDL_TEXTINPUT;
    EXPECT_TRUE(Translate(text).empty());
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    EXPECT_TRUE(Translate(wheel).empty());
}

TEST(InputTranslation, ButtonsAndMovesCarryTheClientPoint) {
    struct Case {
        SDL_Event event;
        int code;
    } cases[] = {
        {Button(true, SDL_BUTTON_LEFT, 10, 20), 0},  {Button(false, SDL_BUTTON_LEFT, 10, 20), 1},
        {Button(true, SDL_BUTTON_RIGHT, 10, 20), 2}, {Button(false, SDL_BUTTON_RIGHT, 10, 20), 3},
        {Button(true, SDL_BUTTON_MIDDLE, 10, 20), 4},
        {Button(false, SDL_BUTTON_MIDDLE, 10, 20), 5},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> out = Translate(c.event);
        ASSERT_EQ(out.size(), 1u);
        // The buttons map to codes 0 to 5 (left, right, middle, each as press then release), and
        // the point is packed with x in the low 16 bits and y in the high 16. Here 10 | 20 << 16
        // is 0x14000A.
        EXPECT_EQ(out[0], (InputEvent{c.code, 10 | (20 << 16)}));
    }
    SDL_Event move = {};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 1023;
    move.motion.y = 767;
    // Motion has its own code, 6, and packs its point in the same way.
    EXPECT_EQ(Translate(move), (std::vector<InputEvent>{{6, 1023 | (767 << 16)}}));
    // A point left of or above the window keeps Windows' 16-bit halves.
    EXPECT_EQ(input::PointParam(-1, 5), 0xFFFF | (5 << 16));
    // A button other than left, right or middle, such as X1, gives no input.
    EXPECT_TRUE(Translate(Button(true, SDL_BUTTON_X1, 1, 1)).empty());
}

TEST(InputTranslation, DoubleClickArrivesAsASecondPress) {
    InputState state;
    std::vector<int> codes;
    for (const SDL_Event& e : {Button(true, SDL_BUTTON_LEFT, 5, 5, 1),
                               Button(false, SDL_BUTTON_LEFT, 5, 5, 1),
                               Button(true, SDL_BUTTON_LEFT, 5, 5, 2),
                               Button(false, SDL_BUTTON_LEFT, 5, 5, 2)})
        for (const InputEvent& i : input::TranslateEvent(e, state))
            codes.push_back(i.code);
    // The press with clicks of 2 still arrives as an ordinary press, code 0, not as a separate
    // double-click code.
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 0, 1}));
}

// Activation is code 8 with a param of 1 or 0. The shared InputState carries between events
// whether the window is minimised.
TEST(InputTranslation, ActivationFollowsFocusAndMinimising) {
    InputState state;
    auto run = [&](SDL_WindowEventID id) { return input::TranslateEvent(Window(id), state); };
    using V = std::vector<InputEvent>;
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_GAINED), (V{{8, 1}}));
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_LOST), (V{{8, 0}}));
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_GAINED), (V{{8, 1}}));
    // Minimising reports 0 itself; focus changes while minimised are not reported.
    EXPECT_EQ(run(SDL_WINDOWEVENT_MINIMIZED), (V{{8, 0}}));
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_LOST), V{});
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_GAINED), V{});
    // Restoring activates again.
    EXPECT_EQ(run(SDL_WINDOWEVENT_RESTORED), (V{{8, 1}}));
    // A focus gain is reported again even when the window is already active; only the minimised
    // state holds it back.
    EXPECT_EQ(run(SDL_WINDOWEVENT_FOCUS_GAINED), (V{{8, 1}}));
    // A restore is reported only when it ends a minimised spell, so this second one gives nothing.
    EXPECT_EQ(run(SDL_WINDOWEVENT_RESTORED), V{});
    EXPECT_EQ(run(SDL_WINDOWEVENT_MOVED), V{});
}

// PlaceRect returns left, top, right and bottom. It centres on each axis unless top pins y to 0,
// or right pins the right edge to the screen's width. Centred: (1280 - 1024) / 2 = 128 and (1024 -
// 768) / 2 = 128, so the right edge is 1152. With right set, left is 1280 - 1024 = 256.
TEST(WindowPlacement, CentredRightTopAndPhone) {
    struct Case {
        const char* name;
        dim_t window, screen;
        bool top, right;
        rect_t expected;
    } cases[] = {
        {"centred", {1024, 768}, {1280, 1024}, false, false, {128, 128, 1152, 896}},
        {"right edge", {1024, 768}, {1280, 1024}, false, true, {256, 128, 1280, 896}},
        {"top", {1024, 768}, {1280, 1024}, true, false, {128, 0, 1152, 768}},
        {"top right", {1024, 768}, {1280, 1024}, true, true, {256, 0, 1280, 768}},
        {"phone", {640, 768}, {1280, 1024}, false, false, {320, 128, 960, 896}},
        {"phone on its own size", {640, 768}, {1024, 768}, false, false, {192, 0, 832, 768}},
        {"larger than the display", {1024, 768}, {1280, 720}, false, false, {128, -24, 1152, 744}},
        {"odd overflow rounds down", {1024, 768}, {1280, 721}, false, false, {128, -24, 1152, 744}},
        {"odd margin rounds down", {1023, 767}, {1280, 1024}, false, false, {128, 128, 1151, 895}},
    };
    // Negative margins halve downward: 720 - 768 = -48 gives -24, and 721 - 768 = -47 also gives
    // -24 rather than -23. A window taller than the display therefore starts above its top edge.
    for (const Case& c : cases) {
        rect_t r = VideoWindow::PlaceRect(c.window, c.screen, c.top, c.right);
        EXPECT_EQ(r.left, c.expected.left) << c.name;
        EXPECT_EQ(r.top, c.expected.top) << c.name;
        EXPECT_EQ(r.right, c.expected.right) << c.name;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.name;
    }
}

// A 1920x1080 mode showing the 4:3 logical 1024x768 image scales it to 1440x1080, which leaves a
// 240-pixel bar on each side; x is mapped after taking off the left bar.
TEST(WindowMouse, FullScreenMappingCutsTheSideBars) {
    const dim_t video = {1920, 1080}, logical = {1024, 768};
    // Video x 240, the inner edge of the left bar, lands on logical 0.
    EXPECT_EQ(VideoWindow::FullscreenMouse({240, 540}, video, logical).x, 0);
    // (960 - 240) * 1024 / 1440 = 512, the logical centre.
    EXPECT_EQ(VideoWindow::FullscreenMouse({960, 540}, video, logical).x, 512);
    // Height has no bars, so 540 * 768 / 1080 = 384.
    EXPECT_EQ(VideoWindow::FullscreenMouse({960, 540}, video, logical).y, 384);
    // A 4:3 mode has no bars: plain scaling.
    point_t p = VideoWindow::FullscreenMouse({800, 600}, {1600, 1200}, logical);
    EXPECT_EQ(p.x, 512);
    EXPECT_EQ(p.y, 384);
}

}  // namespace

/*
 * Turns SDL events into the game's input codes and parameters. SetOneScanCode maps an SDL scan
 * code to a set-1 code plus an E0 flag. KeyData packs that code with the Alt and repeat bits, and
 * PointParam packs client coordinates. TranslateEvent dispatches on the event type, builds mouse
 * and key events from those helpers, and filters activation changes through the caller's
 * InputState. That state must be the same object across calls, because minimise and restore depend
 * on what came before.
 */
#include "launcher/InputTranslation.h"

namespace input {

namespace {

// Sits above the low byte to mark a key sent with the E0 prefix; KeyData turns it into
// kExtendedBit and keeps it out of the scan-code byte.
constexpr int E0 = 0x100;

}  // namespace

int SetOneScanCode(SDL_Scancode s) {
    // Letters, in SDL's alphabetical order.
    static const unsigned char letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Relies on SDL's A..Z scan codes being consecutive, so the offset indexes the table directly.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return letters[s - SDL_SCANCODE_A];
    // SDL orders 1..9 before 0, so 0 comes last: SDL_SCANCODE_0 gives 0x02 + 9 = 0x0B.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)  // 1..9 then 0
        return 0x02 + (s - SDL_SCANCODE_1);
    // Only F1..F10 form one consecutive run here; F11 and onward are listed in the switch with
    // their own codes.
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
        return 0x3B + (s - SDL_SCANCODE_F1);

    switch (s) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // Shares the backslash's code, so both keys reach the game as the same key.
    case SDL_SCANCODE_NONUSHASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return 0x3A;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_PRINTSCREEN: return E0 | 0x37;
    case SDL_SCANCODE_SCROLLLOCK: return 0x46;
    case SDL_SCANCODE_PAUSE: return 0x45;
    case SDL_SCANCODE_INSERT: return E0 | 0x52;
    case SDL_SCANCODE_HOME: return E0 | 0x47;
    case SDL_SCANCODE_PAGEUP: return E0 | 0x49;
    case SDL_SCANCODE_DELETE: return E0 | 0x53;
    case SDL_SCANCODE_END: return E0 | 0x4F;
    case SDL_SCANCODE_PAGEDOWN: return E0 | 0x51;
    case SDL_SCANCODE_RIGHT: return E0 | 0x4D;
    case SDL_SCANCODE_LEFT: return E0 | 0x4B;
    case SDL_SCANCODE_DOWN: return E0 | 0x50;
    case SDL_SCANCODE_UP: return E0 | 0x48;
    // Windows reports Num Lock with the extended bit (and Pause without it).
    case SDL_SCANCODE_NUMLOCKCLEAR: return E0 | 0x45;
    case SDL_SCANCODE_KP_DIVIDE: return E0 | 0x35;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return E0 | 0x1C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x56;
    case SDL_SCANCODE_APPLICATION: return E0 | 0x5D;
    case SDL_SCANCODE_KP_EQUALS: return 0x59;
    case SDL_SCANCODE_F13: return 0x64;
    case SDL_SCANCODE_F14: return 0x65;
    case SDL_SCANCODE_F15: return 0x66;
    case SDL_SCANCODE_LCTRL: return 0x1D;
    case SDL_SCANCODE_LSHIFT: return 0x2A;
    case SDL_SCANCODE_LALT: return 0x38;
    case SDL_SCANCODE_LGUI: return E0 | 0x5B;
    case SDL_SCANCODE_RCTRL: return E0 | 0x1D;
    case SDL_SCANCODE_RSHIFT: return 0x36;
    case SDL_SCANCODE_RALT: return E0 | 0x38;
    case SDL_SCANCODE_RGUI: return E0 | 0x5C;
    // Unlisted keys give 0; KeyData still builds a message for them, with 0 in bits 16-23 and a
    // repeat count of 1.
    default: return 0;
    }
}

int KeyData(SDL_Scancode scancode, bool repeat, bool alt) {
    const int code = SetOneScanCode(scancode);
    // Bit 0 holds the repeat count of 1, and only the low byte is shifted, so the E0 flag never
    // lands in bits 16-23. For Insert, 0x152 gives 0x520001, then 0x1520001 once the extended bit
    // is added.
    int data = 1 | ((code & 0xFF) << 16);
    if (code & E0)
        data |= kExtendedBit;
    if (alt)
        data |= kAltBit;
    if (repeat)
        data |= kRepeatBit;
    return data;
}

int PointParam(int x, int y) {
    // Each coordinate goes through unsigned and is cut to 16 bits, so a negative value wraps
    // rather than spilling into the other half: x = -1, y = 2 gives 0x2FFFF.
    return static_cast<int>((static_cast<unsigned>(x) & 0xFFFFu) |
                            ((static_cast<unsigned>(y) & 0xFFFFu) << 16));
}

std::vector<InputEvent> TranslateEvent(const SDL_Event& e, InputState& state) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // A double click arrives as a second press (SDL's clicks count is not needed).
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int code;
        switch (e.button.button) {
        case SDL_BUTTON_LEFT: code = down ? kLeftDown : kLeftUp; break;
        case SDL_BUTTON_RIGHT: code = down ? kRightDown : kRightUp; break;
        case SDL_BUTTON_MIDDLE: code = down ? kMiddleDown : kMiddleUp; break;
        // Buttons other than left, right and middle produce no event.
        default: return {};
        }
        return {{code, PointParam(e.button.x, e.button.y)}};
    }
    case SDL_MOUSEMOTION:
        return {{kMouseMove, PointParam(e.motion.x, e.motion.y)}};
    // Only presses are reported; key-up events fall to the default and yield nothing.
    case SDL_KEYDOWN:
        return {{kKeyDown, KeyData(e.key.keysym.scancode, e.key.repeat != 0,
                                   (e.key.keysym.mod & KMOD_ALT) != 0)}};
    case SDL_WINDOWEVENT:
        // While minimised, focus changes are dropped, so the 0 from minimising and the 1 from
        // restoring are the only activation reports across that span.
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (state.minimised)
                return {};
            return {{kActivate, 1}};
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (state.minimised)
                return {};
            return {{kActivate, 0}};
        case SDL_WINDOWEVENT_MINIMIZED:
            // A second minimise before any restore reports nothing more.
            if (state.minimised)
                return {};
            state.minimised = true;
            return {{kActivate, 0}};
        case SDL_WINDOWEVENT_RESTORED:
            // A restore that did not follow a minimise reports nothing.
            if (!state.minimised)
                return {};
            state.minimised = false;
            return {{kActivate, 1}};
        default:
            return {};
        }
    default:
        return {};
    }
}

}  // namespace input

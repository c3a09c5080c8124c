// SDL events as the game's input codes (InputCodes.h): the window procedure's translation,
// kept free of any window so it can be checked event by event.
//
//   code 0/1  left button down (double clicks too) / up     param: x | y << 16 (client pixels)
//   code 2/3  right button down / up                        param: as above
//   code 4/5  middle button down / up                       param: as above
//   code 6    mouse move                                    param: as above
//   code 7    key down (auto-repeat too)                    param: the key data below
//   code 8    activation: 1 activated, 0 deactivated or minimised
//
// Key data is the PC/AT set-1 scan code in bits 16-23 (taken from SDL's scan code, so the
// keyboard layout does not matter), bit 24 for the keys that send the E0 prefix, bit 29
// while Alt is held, bit 30 for an auto-repeat, and a repeat count of 1 in bits 0-15.
#pragma once
#include <SDL.h>
#include <vector>
#include "InputCodes.h"

struct InputEvent {
    int code;
    int param;
    bool operator==(const InputEvent& o) const { return code == o.code && param == o.param; }
};

// What the translation remembers between events.
struct InputState {
    // Activation changes are not reported while the window is minimised: minimising
    // reports 0 itself, and the restore reports 1.
    bool minimised = false;
};

namespace input {

constexpr int kExtendedBit = 1 << 24;
constexpr int kAltBit = 1 << 29;
constexpr int kRepeatBit = 1 << 30;

// The set-1 scan code in bits 0-7 and 0x100 for an E0 (extended) key; 0 for a key that has
// none.
int SetOneScanCode(SDL_Scancode scancode);

// The key data of a key-down message.
int KeyData(SDL_Scancode scancode, bool repeat, bool alt);

// A client position as a mouse message's parameter.
int PointParam(int x, int y);

// The input codes one SDL event stands for (none for most events).
std::vector<InputEvent> TranslateEvent(const SDL_Event& event, InputState& state);

}  // namespace input

// The input codes the launcher's window hands to IClientScene::OnInput(code, param).
//
//   kLeftDown .. kMiddleUp, kMouseMove   param: client x | y << 16
//   kKeyDown                             param: key data (scan code in bits 16-23, flags)
//   kActivate                            param: 1 activated, 0 deactivated or minimised
//   kCharacter                           param: the character typed
#pragma once

namespace input {

enum Code {
    kLeftDown = 0,
    kLeftUp = 1,
    kRightDown = 2,
    kRightUp = 3,
    kMiddleDown = 4,
    kMiddleUp = 5,
    kMouseMove = 6,
    kKeyDown = 7,
    kActivate = 8,
    kCharacter = 9,
};

}  // namespace input

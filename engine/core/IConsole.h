// The in-game console as the scene sees it: it draws into the scene's text overlay, may take
// keys before the scene does, and executes command lines.
#pragma once
#include <string>
#include "IObject.h"

struct IOverlay;

struct IConsole : IObject {
    virtual void Draw(IOverlay* overlay) = 0;
    // True when the console took the key.
    virtual bool OnKey(int key) = 0;
    virtual void Exec(const std::string& line) = 0;
};

// The in-game console as the scene sees it: drawn each frame, offered every key first while
// the engine runs with "-developer", and executing command lines.
#pragma once
#include <string>
#include "IObject.h"

struct IOverlay;

struct IConsole : IObject {
    virtual void Draw(IOverlay* overlay) = 0;
    // True when the console took the key: the scene then does not see it.
    virtual bool OnKey(int key) = 0;
    virtual void Exec(const std::string& line) = 0;
};

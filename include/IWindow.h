// The launcher's main window as the engine sees it.
#pragma once
#include "IObject.h"
#include "types.h"

struct IWindow : IObject {
    enum Cursor : int { None = 0, Arrow = 1, Hand = 2, Hold = 3, Wait = 4 };

    virtual void Show(bool visible) = 0;
    virtual bool Reserved() = 0;
    virtual bool Place() = 0;
    virtual bool IsFullscreen() = 0;
    virtual void* GetHandle() = 0;  // the SDL_Window*
    virtual void* GetDC() = 0;      // the window's OpenGL context
    virtual dim_t size() = 0;       // always the logical 1024 x 768
    virtual point_t GetMouse() = 0;
    virtual void SetMouse(const point_t& point) = 0;
    virtual void SetCursor(Cursor kind) = 0;
    virtual Cursor GetCursor() = 0;
    // The engine's frame loop calls this once per pass in place of the Windows message loop:
    // it handles every pending event (input reaches the current scene's OnInput) and answers
    // false when the quit message was among them.
    virtual bool PumpMessages() = 0;
};

// A window for tests that shows nothing: the logical 1024 by 768 size, no handle or context,
// a mouse position that stays where it is put, the arrow cursor, and no messages to pump.
// Fakes that record something derive from it and override only those calls.
#pragma once
#include "IWindow.h"

class NullWindow : public IWindow {
public:
    point_t mouse{0, 0};
    void Show(bool) override {}
    bool Reserved() override { return false; }
    bool Place() override { return true; }
    bool IsFullscreen() override { return false; }
    void* GetHandle() override { return nullptr; }
    void* GetDC() override { return nullptr; }
    dim_t size() override { return {1024, 768}; }
    point_t GetMouse() override { return mouse; }
    void SetMouse(const point_t& p) override { mouse = p; }
    void SetCursor(Cursor) override {}
    Cursor GetCursor() override { return Arrow; }
    bool PumpMessages() override { return true; }
};

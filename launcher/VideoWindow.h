// The main window. Placeholder without SDL: stands until the real window lands.
#pragma once
#include <string>
#include "IWindow.h"

class VideoWindow : public IWindow {
public:
    VideoWindow(const std::string& title, dim_t size, bool fullscreen, bool top, bool right);

    void Show(bool visible) override;
    bool Reserved() override;
    bool Place() override;
    bool IsFullscreen() override;
    void* GetHandle() override;
    void* GetDC() override;
    dim_t size() override;
    point_t GetMouse() override;
    void SetMouse(const point_t& point) override;
    void SetCursor(Cursor kind) override;
    Cursor GetCursor() override;

private:
    std::string title_;
    dim_t size_;
    bool fullscreen_;
    bool top_;
    bool right_;
    bool visible_ = false;
    point_t mouse_{0, 0};
    Cursor cursor_ = Arrow;
};

// The game's one top-level window (SDL2), with its OpenGL context, its input and its cursor.
// Created hidden; the engine shows it after the renderer has started on it.
#pragma once
#include <SDL.h>
#include <string>
#include "IWindow.h"
#include "launcher/InputTranslation.h"

class VideoWindow : public IWindow {
public:
    // size is the client area (1024 by 768, or 640 by 768 with "-PHONE"); top is the
    // "-DEVWINDOW" switch (borderless, at the top of the screen), right "-RIGHTWINDOW".
    VideoWindow(const std::string& title, dim_t size, bool fullscreen, bool top, bool right);
    ~VideoWindow() override;

    void Show(bool visible) override;
    bool Reserved() override { return false; }
    bool Place() override;
    bool IsFullscreen() override { return fullscreen; }
    void* GetHandle() override { return window; }
    void* GetDC() override { return context; }
    dim_t size() override { return {1024, 768}; }
    point_t GetMouse() override;
    void SetMouse(const point_t& point) override;
    void SetCursor(Cursor kind) override;
    Cursor GetCursor() override { return static_cast<Cursor>(cursor); }
    bool PumpMessages() override;

    // The window procedure for one event: forwards its input codes to the current scene,
    // then handles Alt+Enter, Alt+F4 and F12. Answers false for the quit message.
    bool HandleEvent(const SDL_Event& event);

    // The cursor display counter: the cursor shows while it is 0 or more.
    int GetCursorCounter() const { return cursor_counter; }

    // Where Place puts a window of the given client size on a screen of the given size:
    // centred, or at the right edge; vertically centred, or at the top with top placement.
    static rect_t PlaceRect(dim_t window, dim_t screen, bool top, bool right);

    // The mouse in full screen: screen pixels of a video mode to the logical screen, with
    // the side bars of a display wider than the logical 4:3 cut off.
    static point_t FullscreenMouse(point_t screen, dim_t video, dim_t logical);

    // Posts the quit message: the pump under way (or the next one) answers false.
    void PostQuit() { quit_posted = true; }

private:
    void ApplyCursor(SDL_Cursor* shape, int counter_change);
    // The pointer in screen pixels, as it is now.
    point_t ScreenMouse() const;

    bool top;
    bool fullscreen;
    bool right;
    int cursor = Arrow;
    int cursor_counter = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Cursor* arrow_shape = nullptr;
    SDL_Cursor* hand_shape = nullptr;
    SDL_Cursor* wait_shape = nullptr;
    bool video_started = false;
    // Like Windows' quit message, seen once the queue is empty; SDL would hold an event
    // pushed during a pump until the next one.
    bool quit_posted = false;
    // SetMouse moved the pointer since the last pump.
    bool warped = false;
    InputState input_state;
};

#include "launcher/VideoWindow.h"
#include <cstdlib>
#include "IClient.h"
#include "IClientScene.h"
#include "IRenderer.h"
#include "launcher/LauncherFramework.h"
#include "launcher/XConnection.h"
#include "renderer/Renderer.h"

namespace {

// Division rounded down, also for a negative difference (a window larger than the screen).
int FloorHalf(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

VideoWindow::VideoWindow(const std::string& title, dim_t size, bool fullscreen, bool top,
                         bool right)
    : top(top), fullscreen(fullscreen), right(right) {
    video_started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (video_started) {
        // The window class's name, as X11 sees it.
        setenv("SDL_VIDEO_X11_WMCLASS", "T_DIRECT3D", 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (top)
            flags |= SDL_WINDOW_BORDERLESS;
        // The renderer draws straight into a window whose framebuffer has what its back
        // buffer has (alpha, a 24-bit depth buffer, 8 stencil bits); where the system has no
        // such window, into its own framebuffer, blitted to a colour-only window.
        for (int depth_stencil : {1, 0}) {
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, depth_stencil ? 8 : 0);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_stencil ? 24 : 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, depth_stencil ? 8 : 0);
            window = SDL_CreateWindow(title.c_str(), 0, 0, size.width, size.height, flags);
            if (window) {
                context = SDL_GL_CreateContext(window);
                if (context || !depth_stencil)
                    break;
                SDL_DestroyWindow(window);
                window = nullptr;
            }
        }
    }
    if (window) {
        WatchXConnection(window);
        arrow_shape = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        hand_shape = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        wait_shape = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    }
    Place();
    Show(false);
    SetCursor(Arrow);
}

VideoWindow::~VideoWindow() {
    if (context)
        SDL_GL_DeleteContext(context);
    if (window) {
        ForgetXConnection(window);
        SDL_DestroyWindow(window);
    }
    for (SDL_Cursor* shape : {arrow_shape, hand_shape, wait_shape})
        if (shape)
            SDL_FreeCursor(shape);
    if (video_started)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void VideoWindow::Show(bool visible) {
    if (!window)
        return;
    if (visible)
        SDL_ShowWindow(window);
    else
        SDL_HideWindow(window);
}

rect_t VideoWindow::PlaceRect(dim_t window, dim_t screen, bool top, bool right) {
    rect_t r;
    if (right) {
        r.left = screen.width - window.width;
        r.right = screen.width;
    } else {
        r.left = FloorHalf(screen.width - window.width);
        r.right = r.left + window.width;
    }
    r.top = FloorHalf(screen.height - window.height);
    r.bottom = r.top + window.height;
    if (top) {
        r.top = 0;
        r.bottom = window.height;
    }
    return r;
}

bool VideoWindow::Place() {
    if (!window)
        return false;
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return false;
    // SDL places and sizes the client area; the frame goes around it, so the client area
    // keeps the requested size.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const rect_t r = PlaceRect({w, h}, {mode.w, mode.h}, top, right);
    SDL_SetWindowPosition(window, r.left, r.top);
    SDL_SetWindowSize(window, r.right - r.left, r.bottom - r.top);
    return true;
}

point_t VideoWindow::FullscreenMouse(point_t screen, dim_t video, dim_t logical) {
    const float a = static_cast<float>(video.width) / video.height;
    const float b = static_cast<float>(logical.width) / logical.height;
    point_t p;
    p.y = screen.y * logical.height / video.height;
    const float bar = video.height * (a - b) / 2;
    p.x = static_cast<int>((screen.x - bar) * logical.height / video.height);
    return p;
}

point_t VideoWindow::ScreenMouse() const {
    int x = 0, y = 0;
    // Over the window, the pointer is where its last motion put it. The system-wide position
    // is not asked there: X11's is remembered from the last raw device event, so a warped
    // pointer (another program moving it, a remote desktop) would read where it was before.
    // A warp of our own shows in the window's state only once its motion is pumped: until then
    // the system-wide position, which the warp has brought up to date, is the answer.
    if (window && !warped && SDL_GetMouseFocus() == window) {
        int left = 0, top_edge = 0;
        SDL_GetWindowPosition(window, &left, &top_edge);
        SDL_GetMouseState(&x, &y);
        return {x + left, y + top_edge};
    }
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

point_t VideoWindow::GetMouse() {
    const point_t screen = ScreenMouse();
    const int x = screen.x, y = screen.y;
    IRenderer* renderer = GetLauncherRenderer();
    if (renderer && renderer->IsFullscreen()) {
        const dim_t video = renderer->GetVideoMode();
        if (video.width > 0 && video.height > 0)
            return FullscreenMouse({x, y}, video, size());
    }
    int left = 0, top_edge = 0;
    if (window)
        SDL_GetWindowPosition(window, &left, &top_edge);
    return {x - left, y - top_edge};
}

void VideoWindow::SetMouse(const point_t& point) {
    if (window) {
        SDL_WarpMouseInWindow(window, point.x, point.y);
        warped = true;
    }
}

void VideoWindow::ApplyCursor(SDL_Cursor* shape, int counter_change) {
    if (shape)
        ::SDL_SetCursor(shape);
    cursor_counter += counter_change;
    if (video_started)
        SDL_ShowCursor(cursor_counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

void VideoWindow::SetCursor(Cursor kind) {
    cursor = kind;
    switch (kind) {
    case None: ApplyCursor(arrow_shape, -1); break;
    case Arrow: ApplyCursor(arrow_shape, +1); break;
    case Hand:
    case Hold: ApplyCursor(hand_shape, +1); break;
    case Wait: ApplyCursor(wait_shape, +1); break;
    default: break;  // stored only
    }
}

bool VideoWindow::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT)
        return false;

    IClientFramework* framework = GetLauncherFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    // A key is read with the modifiers it was pressed with (Shift gives the upper half of the
    // key table): the pump has already taken in the keys after it, a Shift let go among them.
    const SDL_Keymod now = SDL_GetModState();
    if (event.type == SDL_KEYDOWN)
        SDL_SetModState(static_cast<SDL_Keymod>(event.key.keysym.mod));
    for (const InputEvent& input : input::TranslateEvent(event, input_state))
        if (scene)
            scene->OnInput(input.code, input.param);
    SDL_SetModState(now);

    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
        PostQuit();  // the window itself stays until its owner destroys it
    } else if (event.type == SDL_KEYDOWN) {
        const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
        const SDL_Scancode key = event.key.keysym.scancode;
        if (alt && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)) {
            if (IRenderer* renderer = GetLauncherRenderer())
                renderer->SetFullscreen(!renderer->IsFullscreen());
        } else if (alt && key == SDL_SCANCODE_F4) {
            PostQuit();
        } else if (key == SDL_SCANCODE_F12) {
            if (IClient* client = GetLauncherClient())
                client->RequestScreenshot();
        }
    }
    return true;
}

bool VideoWindow::PumpMessages() {
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (!HandleEvent(event))
            running = false;
    warped = false;
    if (quit_posted) {
        quit_posted = false;
        running = false;
    }
    return running;
}

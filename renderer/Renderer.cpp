// The renderer: creation, the device, frames, viewport and transforms, full screen and
// screenshots.
//
// Sections:
//   creation and the log
//   the device
//   frames, viewport and transforms
//   full screen
//   information and screenshots
#include "renderer/Renderer.h"
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include "IWindow.h"
#include "IFramework.h"
#include "LogLevel.h"
#include "platform/RegularFile.h"

namespace {

// Shared with GetInfo's callers. CreateRenderer sets the clear values and names, GetInfo refreshes
// the counters, and BeginFrame clears with clear_colour, clear_depth and clear_stencil from here.
// A value written through GetInfo's pointer therefore takes effect on the next frame.
RendererInfo g_info;
// Set by CreateRenderer and cleared only by the destructor of that same renderer.
Renderer* g_renderer = nullptr;
// The framework the launcher handed to CreateRenderer: the log, and the window's wish before
// the device starts.
IClientFramework* g_framework = nullptr;

// Returns the part after the last '/', so log lines name the file rather than its full path. A
// path without a slash comes back whole.
const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Maps the engine's transform kinds onto the device's. Any other kind, including an unknown one,
// selects the projection matrix.
D3DTRANSFORMSTATETYPE TransformState(int kind) {
    switch (kind) {
    case IRenderer::TransformView: return D3DTS_VIEW;
    case IRenderer::TransformTexture0: return D3DTS_TEXTURE0;
    default: return D3DTS_PROJECTION;
    }
}

// Retries a write interrupted by a signal (EINTR) and stops only on another error or a zero-byte
// write. A partial write continues from where it stopped.
bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// --- creation and the log ------------------------------------------------------------------------
IRenderer* CreateRenderer(IClientFramework* framework) {
    // Stored first, so RendererLog works from the renderer's very first call.
    g_framework = framework;
    g_info.frame_count = 0;
    g_info.triangle_count = 0;
    g_info.draw_count = 0;
    g_info.vram_bytes = 0;
    g_info.clear_stencil = 0;
    g_info.clear_colour = 0;
    // RendererInfo starts with zero counters, a clear colour of 0, depth 1.0 and stencil 0, a
    // half-pixel offset, and ".hlsl" for both shader kinds.
    g_info.bone_index_scale = 1;
    g_info.clear_depth = 1.0f;
    g_info.half_pixel_offset = true;
    g_info.name = "direct3d9";
    g_info.pixel_shader_extension = ".hlsl";
    g_info.vertex_shader_extension = ".hlsl";
    g_renderer = new Renderer();
    return g_renderer;
}

IRenderer* GetLauncherRenderer() { return g_renderer; }

void RendererLog(int level, const char* format, ...) {
    IClientFramework* framework = g_framework;
    if (!framework)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Formats into a fixed 1024-byte line, so longer messages are cut there. The finished text is
    // passed as a "%s" argument, so a '%' inside it is not formatted a second time.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    framework->Log(level, "%s", line);
}

// Returns hr unchanged whether it failed or not. This lets RENDERER_CHECK wrap an expression whose
// result is still tested, as ResetDevice does.
HRESULT CheckResult(HRESULT hr, const char* call, const char* file, int line) {
    if (FAILED(hr))
        RendererLog(LogLevel::Error, "%s returned %s at %s(%d)", call, DXGetErrorString9(hr), BaseName(file),
                    line);
    return hr;
}

// --- the device ----------------------------------------------------------------------------------
Renderer::~Renderer() {
    // Frame resources are released before the device that made them, and the device before the
    // Direct3D object.
    ReleaseFrameResources();
    SafeRelease(device);
    SafeRelease(d3d);
    // Only the registered renderer clears the globals. Deleting any other Renderer leaves the
    // launcher's renderer and the log in place.
    if (g_renderer == this) {
        g_renderer = nullptr;
        g_framework = nullptr;
    }
}

// A null window leaves present.hDeviceWindow null, so CreateDevice logs and fails. The window's
// size, position, border style and the display's mode are recorded here; SetFullscreen later uses
// them to size the back buffer and to restore the window.
bool Renderer::Init(IWindow* main) {
    // A second start replaces the first device rather than leaking it.
    ReleaseFrameResources();
    SafeRelease(device);
    window = main ? main->GetHandle() : nullptr;
    SDL_Window* sdl_window = static_cast<SDL_Window*>(window);
    if (sdl_window) {
        SDL_GetWindowSize(sdl_window, &client_size.width, &client_size.height);
        SDL_GetWindowPosition(sdl_window, &window_rect.left, &window_rect.top);
        window_rect.right = window_rect.left + client_size.width;
        window_rect.bottom = window_rect.top + client_size.height;
        window_bordered = !(SDL_GetWindowFlags(sdl_window) & SDL_WINDOW_BORDERLESS);
        SDL_DisplayMode mode;
        // A failed display lookup returns a negative index, so 0 picks the first display. If the
        // mode cannot be read, screen_size keeps its earlier value ({} before the first start).
        const int display = std::max(SDL_GetWindowDisplayIndex(sdl_window), 0);
        if (SDL_GetCurrentDisplayMode(display, &mode) == 0)
            screen_size = {mode.w, mode.h};
    }

    // Zeroed, so no field from an earlier start survives.
    present = D3DPRESENT_PARAMETERS{};
    // Full screen takes the display's size and windowed mode takes the client area. For example, a
    // 1280x720 window on a 1920x1080 display gets a 1280x720 back buffer unless the window reports
    // full screen.
    if (main && main->IsFullscreen()) {
        present.Windowed = FALSE;
        present.BackBufferWidth = screen_size.width;
        present.BackBufferHeight = screen_size.height;
    } else {
        present.Windowed = TRUE;
        present.BackBufferWidth = client_size.width;
        present.BackBufferHeight = client_size.height;
    }
    // CreateDevice overwrites this with the adapter's current display format whenever that can be
    // read.
    present.BackBufferFormat = D3DFMT_X8R8G8B8;
    present.BackBufferCount = 1;
    present.MultiSampleType = D3DMULTISAMPLE_NONE;
    present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    present.hDeviceWindow = window;
    present.EnableAutoDepthStencil = TRUE;
    present.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Present does not wait for the vertical blank.
    present.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;

    if (CreateDevice())
        return true;
    // A windowed attempt has no further fallback.
    if (present.Windowed)
        return false;
    // Full screen refused: a window with the screen-sized back buffer.
    present.Windowed = TRUE;
    return CreateDevice();
}

bool Renderer::CreateDevice() {
    if (!present.hDeviceWindow) {
        RendererLog(LogLevel::Error, "No parameters passed to renderer");
        return false;
    }
    // A fresh Direct3D object is made for each attempt, so Init's second try starts over.
    SafeRelease(d3d);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) {
        RendererLog(LogLevel::Error, "Direct3DCreate failed");
        return false;
    }
    D3DDISPLAYMODE mode;
    if (SUCCEEDED(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        present.BackBufferFormat = mode.Format;

    D3DCAPS9 caps = {};
    d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);
    RendererLog(LogLevel::Information, "Maximum vertex shader constants: %d", static_cast<int>(caps.MaxVertexShaderConst));
    RendererLog(LogLevel::Information, "Supported VertexShaderVersion %d.%d",
                static_cast<int>(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion)),
                static_cast<int>(D3DSHADER_VERSION_MINOR(caps.VertexShaderVersion)));
    RendererLog(LogLevel::Information, "Supported PixelShaderVersion %d.%d",
                static_cast<int>(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion)),
                static_cast<int>(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion)));
    // A vertex shader version below 1.1 switches to software vertex processing before the first
    // attempt. behaviour is a member, so the choice carries into every later creation.
    if (caps.VertexShaderVersion < D3DVS_VERSION(1, 1)) {
        RendererLog(LogLevel::Error, "Required shader model is not supported by device, enabling "
                       "SOFTWARE_VERTEXPROCESSING");
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    }
    pixel_shader_20 = caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
    if (!pixel_shader_20)
        RendererLog(LogLevel::Warning, "Pixel shaders 2.0 are not supported");

    // Three attempts in order: the hardware device with the current behaviour, the hardware device
    // with software vertex processing, then the reference device with software vertex processing.
    // False is returned only when all three fail.
    HRESULT hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour,
                                   &present, &device);
    if (FAILED(hr)) {
        RendererLog(LogLevel::Error, "CreateDevice() failed");
        behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
        hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, &present,
                               &device);
        if (SUCCEEDED(hr)) {
            RendererLog(LogLevel::Error, "Managed to CreateDevice() with SOFTWARE_VERTEXPROCESSING");
        } else {
            RendererLog(LogLevel::Error, "CreateDevice() with SOFTWARE_VERTEXPROCESSING failed");
            hr = d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_REF, window, behaviour,
                                   &present, &device);
            if (FAILED(hr)) {
                RendererLog(LogLevel::Error, "CreateDevice() with SOFTWARE_VERTEXPROCESSING and "
                               "D3DDEVTYPE_REF failed");
                return false;
            }
            RendererLog(LogLevel::Error, "Managed to CreateDevice() with SOFTWARE_VERTEXPROCESSING and "
                           "D3DDEVTYPE_REF");
        }
    }

    RendererLog(LogLevel::Information, "%s renderer initialized", "DirectX 9.0");
    RendererLog(LogLevel::Information, "Video mode: %dx%d", static_cast<int>(present.BackBufferWidth),
                static_cast<int>(present.BackBufferHeight));
    // Copied only after success. GetDisplayFormat reads this copy, while present may change later
    // with full-screen switches.
    created_present = present;

    // Black at once, before the engine's first frame.
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->EndScene();
    device->Present();

    // The back buffer and dynamic buffers are made only once a device exists. A failure here is
    // logged but CreateDevice still returns true; Draw then refuses to draw until both dynamic
    // buffers exist.
    CreateFrameResources();
    return true;
}

void Renderer::CreateFrameResources() {
    RENDERER_CHECK(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer));
    CreateDrawResources();
}

void Renderer::ReleaseFrameResources() {
    SafeRelease(back_buffer);
    ReleaseDrawResources();
}

// Default-pool resources (the dynamic buffers) and the back-buffer reference must be gone before
// Reset, so release comes first and creation after. present carries whatever size and windowed
// state the caller set.
bool Renderer::ResetDevice() {
    SDL_Delay(100);
    ReleaseFrameResources();
    if (FAILED(RENDERER_CHECK(device->Reset(&present))))
        return false;  // the frame resources stay released until a later reset succeeds
    CreateFrameResources();
    // The cached stream and index bindings pointed at the released buffers, so they are forgotten
    // and the vertex ring restarts at 0.
    ResetDrawState();
    return true;
}

// --- frames, viewport and transforms -------------------------------------------------------------
void Renderer::BeginFrame() {
    // The counters restart even without a device, so GetInfo reports the figures gathered since
    // the last BeginFrame.
    ++frame_count;
    draw_count = 0;
    triangle_count = 0;
    if (!device)
        return;
    device->BeginScene();
    device->SetFVF(D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_DIFFUSE |
                   D3DFVF_TEX3);
    // Clears colour, depth and stencil with the values currently held in RendererInfo.
    Clear(7, g_info.clear_colour, g_info.clear_depth, g_info.clear_stencil);
}

void Renderer::EndFrame() {
    if (!device)
        return;
    device->EndScene();
    // Only a lost device that reports it can be reset is reset here. One still lost is left alone,
    // and the next frame's Present tries again.
    if (device->Present() == D3DERR_DEVICELOST &&
        device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET)
        ResetDevice();
}

// Each engine clear bit maps to one device flag. No bits at all means no device call.
void Renderer::Clear(int flags, uint32 colour, float depth, int stencil) {
    if (!device)
        return;
    DWORD d3d_flags = 0;
    if (flags & ClearStencil)
        d3d_flags |= D3DCLEAR_STENCIL;
    if (flags & ClearDepth)
        d3d_flags |= D3DCLEAR_ZBUFFER;
    if (flags & ClearColour)
        d3d_flags |= D3DCLEAR_TARGET;
    if (d3d_flags)
        device->Clear(0, nullptr, d3d_flags, colour, depth, static_cast<DWORD>(stencil));
}

void Renderer::SetViewport(const rect_t& rect) {
    if (!device)
        return;
    D3DVIEWPORT9 viewport;
    // The current viewport is read first so its depth range (MinZ, MaxZ) is kept; only position
    // and size change. For example, rect {10, 20, 110, 70} gives X 10, Y 20, Width 100 and Height
    // 50.
    device->GetViewport(&viewport);
    viewport.X = rect.left;
    viewport.Y = rect.top;
    // Unsigned, as the device takes them: a rectangle wider than the int range wraps into a size
    // the device refuses instead of overflowing.
    viewport.Width = static_cast<DWORD>(rect.right) - static_cast<DWORD>(rect.left);
    viewport.Height = static_cast<DWORD>(rect.bottom) - static_cast<DWORD>(rect.top);
    device->SetViewport(&viewport);
}

rect_t Renderer::GetViewport() {
    D3DVIEWPORT9 v = {};
    if (device)
        device->GetViewport(&v);
    // Without a device, or if the read fails, the zeroed viewport gives {0, 0, 0, 0}. Otherwise
    // right and bottom are the origin plus the size.
    return {static_cast<int>(v.X), static_cast<int>(v.Y), static_cast<int>(v.X + v.Width),
            static_cast<int>(v.Y + v.Height)};
}

void Renderer::SetTransform(int kind, const float* matrix) {
    if (!matrix || !device)
        return;
    D3DMATRIX m;
    // The engine's matrix is copied as the 16 floats of D3DMATRIX, in the same order.
    std::memcpy(m.m, matrix, sizeof m.m);
    device->SetTransform(TransformState(kind), &m);
}

void Renderer::GetTransform(int kind, float* matrix) {
    if (!matrix || !device)
        return;
    D3DMATRIX m;
    // matrix is left untouched when the device read fails.
    if (SUCCEEDED(device->GetTransform(TransformState(kind), &m)))
        std::memcpy(matrix, m.m, sizeof m.m);
}

void Renderer::SetScissor(const rect_t* rect, bool enable) {
    if (!device)
        return;
    // A null rect only switches the test, keeping the scissor rectangle already set.
    if (rect) {
        RECT r = {rect->left, rect->top, rect->right, rect->bottom};
        device->SetScissorRect(&r);
    }
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, enable ? TRUE : FALSE);
}

rect_t Renderer::GetScissor() {
    RECT r = {};
    if (device)
        device->GetScissorRect(&r);
    return {r.left, r.top, r.right, r.bottom};
}

// The format of the last successful creation, which CreateDevice took from the adapter's display
// mode, not the one Init first asked for.
int Renderer::GetDisplayFormat() { return created_present.BackBufferFormat; }

// --- full screen ---------------------------------------------------------------------------------
dim_t Renderer::GetVideoMode() {
    // The back-buffer size now in present, which SetFullscreen may have changed since creation.
    return {static_cast<int>(present.BackBufferWidth), static_cast<int>(present.BackBufferHeight)};
}

bool Renderer::IsFullscreen() {
    // Before Init there are no present parameters yet: the mode asked for is the window's,
    // so the options file keeps the player's choice when the engine never starts a device.
    if (!present.hDeviceWindow) {
        std::shared_ptr<IWindow> main = g_framework ? g_framework->GetWindow() : nullptr;
        return main && main->IsFullscreen();
    }
    return !present.Windowed;
}

bool Renderer::SetFullscreen(bool on) {
    // Without a device there is nothing to switch, and success is reported.
    if (!device)
        return true;
    SDL_Window* sdl_window = static_cast<SDL_Window*>(window);
    // Entering full screen: the back buffer takes the display size, and the window loses its
    // border and is shown before the reset.
    if (on && present.Windowed) {
        present.Windowed = FALSE;
        present.BackBufferWidth = screen_size.width;
        present.BackBufferHeight = screen_size.height;
        SDL_SetWindowBordered(sdl_window, SDL_FALSE);
        SDL_ShowWindow(sdl_window);
        ResetDevice();
    } else if (!on && !present.Windowed) {
        present.Windowed = TRUE;
        present.BackBufferWidth = client_size.width;
        present.BackBufferHeight = client_size.height;
        // Leaving full screen resets first, then restores the border, size and position that Init
        // recorded.
        ResetDevice();
        // Back to the style and the place the window had when the device started.
        SDL_SetWindowBordered(sdl_window, window_bordered ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowSize(sdl_window, window_rect.right - window_rect.left,
                          window_rect.bottom - window_rect.top);
        SDL_SetWindowPosition(sdl_window, window_rect.left, window_rect.top);
        SDL_ShowWindow(sdl_window);
    }
    // Returns true whatever ResetDevice reported. IsFullscreen reflects present.Windowed either
    // way.
    return true;
}

// --- information and screenshots -----------------------------------------------------------------
RendererInfo* Renderer::GetInfo() {
    // Copies the live counters into the shared RendererInfo. The same pointer comes back on every
    // call, holding a snapshot until the next call.
    g_info.frame_count = frame_count;
    g_info.triangle_count = triangle_count;
    g_info.draw_count = draw_count;
    g_info.vram_bytes = vram_bytes;
    return &g_info;
}

void Renderer::Screenshot() {
    std::error_code error;
    // The error_code form reports instead of throwing. A directory that already exists is no
    // obstacle, and any other failure shows up when the file cannot be opened below.
    std::filesystem::create_directory("screenshots", error);
    // After a failed reset there is no back buffer until a reset succeeds: no picture.
    if (!back_buffer)
        return;
    D3DXBuffer* picture = nullptr;
    // The back buffer is encoded as a BMP in memory before any file is made, so a failed encoding
    // leaves no file behind.
    if (FAILED(RENDERER_CHECK(D3DXSaveSurfaceToFileInMemory(&picture, D3DXIFF_BMP, back_buffer,
                                                             nullptr, nullptr))))
        return;
    // The first free number; the file is created exclusively, so an existing screenshot is
    // never overwritten, and nothing else by that name (a pipe, a link to a device) is opened.
    // "%03d" grows to four digits after 999.
    for (int n = 1; n > 0; ++n) {
        char name[64];
        // For example, n = 7 gives "screenshots/d3d9_007.bmp".
        std::snprintf(name, sizeof name, "%s/%s%03d.bmp", "screenshots", "d3d9_", n);
        int fd = platform::OpenRegularFile(name, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0) {
            // A taken name moves on to the next number. Any other open error ends the search with
            // nothing written.
            if (errno == EEXIST)
                continue;
            break;
        }
        bool written = WriteAll(fd, picture->GetBufferPointer(), picture->GetBufferSize());
        // A failed close counts as a failed write, so the file is removed in that case too.
        if (::close(fd) != 0 || !written)
            std::remove(name);  // no half-written picture under a screenshot's name
        break;
    }
    // The encoded picture is released on every path once it has been made.
    picture->Release();
}

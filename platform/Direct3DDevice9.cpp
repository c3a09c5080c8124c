// The device: creation, the back buffer, frames and presentation, capabilities and clears.
//
// Sections:
//   creation
//   the back buffer
//   frames and presentation
//   capabilities and mode
//   clearing
#include "platform/Direct3DDevice9.h"
#include <epoxy/gl.h>
#include <malloc.h>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include "platform/DeviceSettings.h"

namespace {

bool HasClipControl() {
    return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33 &&
           (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
}

// The software driver takes and gives back a few hundred kilobytes of working memory on every
// large draw. With the C library's default trim threshold each give-back hands the top of the
// heap to the kernel, and the next draw faults it back in page by page, cleared: for 10 000
// sprites that was some 400 page faults and 1-2 ms of the main thread a frame. Keeping up to
// 64 MB of freed heap makes a steady frame reuse the same pages. (Setting it also fixes the
// size from which blocks are mapped on their own at the library's 128 KB default.)
void KeepFreedHeap() {
    static std::once_flag once;
    std::call_once(once, [] { mallopt(M_TRIM_THRESHOLD, 64 << 20); });
}

}  // namespace

// --- creation ------------------------------------------------------------------------------------
HRESULT Direct3DDevice9::Create(const D3DDEVICE_CREATION_PARAMETERS& creation,
                                const D3DCAPS9& caps, D3DPRESENT_PARAMETERS* present,
                                Direct3DDevice9** out) {
    void* handle = present->hDeviceWindow ? present->hDeviceWindow : creation.hFocusWindow;
    SDL_Window* window = static_cast<SDL_Window*>(handle);
    if (!window)
        return D3DERR_INVALIDCALL;
    if (!present->Windowed && GetDeviceSettings().no_fullscreen)
        return D3DERR_NOTAVAILABLE;

    KeepFreedHeap();
    Direct3DDevice9* device = new Direct3DDevice9();
    device->creation = creation;
    device->caps = caps;
    device->window = window;

    // The window's own context when it is current (the launcher's window makes one);
    // otherwise one of our own, OpenGL 3.3 core.
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    if (current && SDL_GL_GetCurrentWindow() == window) {
        device->context = current;
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        device->context = SDL_GL_CreateContext(window);
        if (!device->context) {
            device->Release();
            return D3DERR_NOTAVAILABLE;
        }
        device->owns_context = true;
        SDL_GL_MakeCurrent(window, device->context);
    }
    if (!HasClipControl()) {
        device->Release();
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT hr = device->ApplyPresentParameters(present);
    if (FAILED(hr)) {
        device->Release();
        return hr;
    }
    *out = device;
    return D3D_OK;
}

Direct3DDevice9::~Direct3DDevice9() {
    // The drawing half frees its OpenGL objects here, before the context goes.
    ReleaseDrawState();
    ReleaseBackBuffer();
    if (owns_context && context) {
        if (SDL_GL_GetCurrentContext() == context)
            SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
    }
}

HRESULT Direct3DDevice9::ApplyPresentParameters(D3DPRESENT_PARAMETERS* p) {
    if (!p->Windowed) {
        if (GetDeviceSettings().no_fullscreen)
            return D3DERR_NOTAVAILABLE;
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)
            return D3DERR_INVALIDCALL;
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return D3DERR_NOTAVAILABLE;
    } else {
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
            SDL_SetWindowFullscreen(window, 0);
        // Direct3D takes a zero width or height from the window's client area.
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (p->BackBufferWidth == 0)
            p->BackBufferWidth = std::max(w, 1);
        if (p->BackBufferHeight == 0)
            p->BackBufferHeight = std::max(h, 1);
    }
    if (p->BackBufferFormat == D3DFMT_UNKNOWN)
        p->BackBufferFormat = D3DFMT_X8R8G8B8;
    if (p->BackBufferFormat != D3DFMT_X8R8G8B8 && p->BackBufferFormat != D3DFMT_A8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    if (p->BackBufferCount == 0)
        p->BackBufferCount = 1;

    SDL_GL_SetSwapInterval(p->PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    if (!CreateBackBuffer(p->BackBufferWidth, p->BackBufferHeight))
        return D3DERR_OUTOFVIDEOMEMORY;
    present = *p;
    ResetState();
    return D3D_OK;
}

// --- the back buffer -----------------------------------------------------------------------------
bool Direct3DDevice9::CreateBackBuffer(UINT width, UINT height) {
    ReleaseBackBuffer();
    if (WindowCanBeBackBuffer(width, height)) {
        window_target = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    } else if (!CreateOffscreenTarget(width, height)) {
        return false;
    }
    depth_attached = true;
    pending_clear = PendingClear();

    D3DSURFACE_DESC desc = {};
    desc.Format = present.BackBufferFormat ? present.BackBufferFormat : D3DFMT_X8R8G8B8;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = D3DUSAGE_RENDERTARGET;
    desc.Pool = D3DPOOL_DEFAULT;
    desc.Width = width;
    desc.Height = height;
    back_buffer = new Direct3DSurface9(framebuffer, desc, window_target);
    return true;
}

bool Direct3DDevice9::CreateOffscreenTarget(UINT width, UINT height) {
    window_target = false;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &colour_buffer);
    glGenRenderbuffers(1, &depth_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colour_buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_buffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              colour_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depth_buffer);
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        ReleaseBackBuffer();
        return false;
    }
    return true;
}

bool Direct3DDevice9::WindowCanBeBackBuffer(UINT width, UINT height) {
    if (GetDeviceSettings().offscreen_back_buffer)
        return false;
    int drawable_width = 0, drawable_height = 0;
    SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
    if (drawable_width != static_cast<int>(width) || drawable_height != static_cast<int>(height))
        return false;
    // What the window's framebuffer holds (SDL asks OpenGL about the bound framebuffer).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    int depth = 0, stencil = 0, alpha = 0, samples = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alpha);
    SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples);
    // The offscreen back buffer keeps the alpha that draws write (whatever its format says),
    // and so must the window.
    if (depth != 24 || stencil != 8 || alpha != 8 || samples > 1)
        return false;
    return WindowKeepsPictureThroughSwap();
}

bool Direct3DDevice9::WindowKeepsPictureThroughSwap() {
    if (window_keeps_picture >= 0)
        return window_keeps_picture == 1;
    // Three near-black pictures in turn: after each swap the back buffer must still hold the
    // one just presented (a swap chain that hands back an older buffer, or none, fails).
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    bool kept = width > 0 && height > 0;
    while (glGetError() != GL_NO_ERROR) {
    }  // earlier errors are not the probe's
    for (int n = 1; n <= 3 && kept; ++n) {
        glClearColor(0.0f, 0.0f, n / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        std::uint32_t corners[2] = {0, 0};
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &corners[0]);
        glReadPixels(width - 1, height - 1, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &corners[1]);
        kept = glGetError() == GL_NO_ERROR && (corners[0] & 0xFFFFFF) == static_cast<std::uint32_t>(n) &&
               (corners[1] & 0xFFFFFF) == static_cast<std::uint32_t>(n);
    }
    window_keeps_picture = kept ? 1 : 0;
    return kept;
}

void Direct3DDevice9::ReleaseBackBuffer() {
    if (back_buffer) {
        back_buffer->Detach();
        SafeRelease(back_buffer);
    }
    if (framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
    }
    if (colour_buffer)
        glDeleteRenderbuffers(1, &colour_buffer);
    if (depth_buffer)
        glDeleteRenderbuffers(1, &depth_buffer);
    framebuffer = colour_buffer = depth_buffer = 0;
    window_target = false;
}

// --- frames and presentation ---------------------------------------------------------------------
HRESULT Direct3DDevice9::TestCooperativeLevel() {
    if (!lost)
        return D3D_OK;
    if (lost_wait > 0) {
        --lost_wait;
        return D3DERR_DEVICELOST;
    }
    return D3DERR_DEVICENOTRESET;
}

HRESULT Direct3DDevice9::Reset(D3DPRESENT_PARAMETERS* p) {
    if (!p)
        return D3DERR_INVALIDCALL;
    if (back_buffer && back_buffer->GetReferenceCount() > 1)
        return D3DERR_INVALIDCALL;
    in_scene = false;
    // A failed reset leaves the device lost until a reset succeeds.
    if (GetDeviceSettings().fail_reset) {
        lost = true;
        return D3DERR_INVALIDCALL;
    }
    HRESULT hr = ApplyPresentParameters(p);
    lost = FAILED(hr);
    lost_wait = 0;
    return hr;
}

HRESULT Direct3DDevice9::BeginScene() {
    if (in_scene)
        return D3DERR_INVALIDCALL;
    in_scene = true;
    return D3D_OK;
}

HRESULT Direct3DDevice9::EndScene() {
    if (!in_scene)
        return D3DERR_INVALIDCALL;
    in_scene = false;
    return D3D_OK;
}

HRESULT Direct3DDevice9::Present(const RECT* source, const RECT* dest, void* override_window,
                                 const void* dirty_region) {
    if (source || dest || override_window || dirty_region || in_scene)
        return D3DERR_INVALIDCALL;
    ++presents;
    if (lost)
        return D3DERR_DEVICELOST;
    const DeviceSettings& settings = GetDeviceSettings();
    if (settings.lost_at_present && presents == settings.lost_at_present) {
        lost = true;
        lost_wait = settings.lost_wait;
        return D3DERR_DEVICELOST;
    }
    if (!back_buffer)
        return D3DERR_INVALIDCALL;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    const int bw = present.BackBufferWidth, bh = present.BackBufferHeight;
    if (window_target) {
        SDL_GL_SwapWindow(window);
        // A window resized under the device no longer fits the back buffer: from the next
        // frame on it is drawn offscreen and scaled to the window, as Direct3D does.
        if (width != bw || height != bh)
            MoveBackBufferOffscreen();
        return D3D_OK;
    }

    // The blit obeys the scissor test (and nothing else of the fragment state).
    const GLboolean scissor_test = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    if (width > 0 && height > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Back-buffer row 0 is the top; the window's row 0 is the bottom.
        glBlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                          (bw == width && bh == height) ? GL_NEAREST : GL_LINEAR);
    }
    SDL_GL_SwapWindow(window);
    // Draws go on into the back buffer.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (scissor_test)
        glEnable(GL_SCISSOR_TEST);
    return D3D_OK;
}

void Direct3DDevice9::MoveBackBufferOffscreen() {
    if (!CreateOffscreenTarget(present.BackBufferWidth, present.BackBufferHeight)) {
        lost = true;  // nothing to draw into: the renderer resets the device
        return;
    }
    back_buffer->Retarget(framebuffer, false);
    depth_attached = true;
    pending_clear = PendingClear();
    // Viewport and scissor rows now count from the top.
    ApplyViewport();
    ApplyScissorRect();
}

HRESULT Direct3DDevice9::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                                       Direct3DSurface9** surface) {
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !back_buffer)
        return D3DERR_INVALIDCALL;
    back_buffer->AddRef();
    *surface = back_buffer;
    return D3D_OK;
}

// --- capabilities and mode -----------------------------------------------------------------------
HRESULT Direct3DDevice9::GetDeviceCaps(D3DCAPS9* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = caps;
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = creation;
    return D3D_OK;
}

HRESULT Direct3DDevice9::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
    if (swap_chain != 0 || !mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &current) != 0)
        return D3DERR_NOTAVAILABLE;
    mode->Width = current.w;
    mode->Height = current.h;
    mode->RefreshRate = current.refresh_rate;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

// --- clearing ------------------------------------------------------------------------------------
HRESULT Direct3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags,
                               D3DCOLOR colour, float z, DWORD stencil) {
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !present.EnableAutoDepthStencil)
        return D3DERR_INVALIDCALL;
    if (!back_buffer)
        return D3DERR_INVALIDCALL;

    GLbitfield bits = 0, depth_bits = 0;
    if (flags & D3DCLEAR_TARGET) {
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                     (colour & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        depth_bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_STENCIL) {
        depth_bits |= GL_STENCIL_BUFFER_BIT;
    }

    // The area: the viewport, within the scissor rectangle when the scissor test is on.
    RECT area = {static_cast<LONG>(viewport.X), static_cast<LONG>(viewport.Y),
                 static_cast<LONG>(viewport.X + viewport.Width),
                 static_cast<LONG>(viewport.Y + viewport.Height)};
    if (render_states[D3DRS_SCISSORTESTENABLE]) {
        area.left = std::max(area.left, scissor.left);
        area.top = std::max(area.top, scissor.top);
        area.right = std::min(area.right, scissor.right);
        area.bottom = std::min(area.bottom, scissor.bottom);
    }

    if (depth_bits) {
        const float clamped = std::min(std::max(z, 0.0f), 1.0f);
        const bool same_area = pending_clear.bits == 0 ||
                               (pending_clear.area.left == area.left && pending_clear.area.top == area.top &&
                                pending_clear.area.right == area.right &&
                                pending_clear.area.bottom == area.bottom);
        if ((count == 0 || !rects) && same_area) {
            // Kept for the first draw that needs the buffer; a later clear of the same area
            // replaces what it clears.
            // (The window's own depth-stencil buffer cannot be taken off; its clear waits all
            // the same.)
            if (depth_attached && !window_target)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            depth_attached = false;
            pending_clear.bits |= depth_bits;
            pending_clear.area = area;
            if (depth_bits & GL_DEPTH_BUFFER_BIT) pending_clear.z = clamped;
            if (depth_bits & GL_STENCIL_BUFFER_BIT) pending_clear.stencil = stencil & 0xFF;
        } else {
            AttachDepthStencil();
            glClearDepth(clamped);
            glClearStencil(GLint(stencil & 0xFF));
            bits |= depth_bits;
        }
    }
    if (bits) ClearInside(bits, area, count, rects);
    return D3D_OK;
}

void Direct3DDevice9::AttachDepthStencil() {
    if (depth_attached) return;
    if (!window_target)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_buffer);
    depth_attached = true;
    if (pending_clear.bits) {
        const PendingClear clear = pending_clear;
        pending_clear = PendingClear();
        glClearDepth(clear.z);
        glClearStencil(GLint(clear.stencil));
        ClearInside(clear.bits, clear.area, 0, nullptr);
    }
}

void Direct3DDevice9::ClearInside(unsigned bits, const RECT& area, DWORD count, const D3DRECT* rects) {
    GLboolean colour_mask[4], depth_mask;
    GLint stencil_mask = 0, stencil_back_mask = 0;
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencil_mask);
    glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &stencil_back_mask);
    const GLboolean scissor_test = glIsEnabled(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);

    auto clear_inside = [&](RECT r) {
        r.left = std::max(r.left, area.left);
        r.top = std::max(r.top, area.top);
        r.right = std::min(r.right, area.right);
        r.bottom = std::min(r.bottom, area.bottom);
        if (r.right <= r.left || r.bottom <= r.top)
            return;
        glScissor(r.left, GlRow(r.top, r.bottom - r.top), r.right - r.left, r.bottom - r.top);
        glClear(bits);
    };
    if (count == 0 || !rects) {
        clear_inside(area);
    } else {
        for (DWORD i = 0; i < count; ++i)
            clear_inside({rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2});
    }

    glColorMask(colour_mask[0], colour_mask[1], colour_mask[2], colour_mask[3]);
    glDepthMask(depth_mask);
    glStencilMaskSeparate(GL_FRONT, stencil_mask);
    glStencilMaskSeparate(GL_BACK, stencil_back_mask);
    ApplyScissorRect();
    if (!scissor_test)
        glDisable(GL_SCISSOR_TEST);
}

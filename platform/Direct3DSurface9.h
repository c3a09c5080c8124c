// A surface: a rectangle of pixels in an OpenGL framebuffer. The device's back buffer is one.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/Direct3DUnknown.h"

class Direct3DSurface9 : public Direct3DUnknown {
public:
    // framebuffer: the OpenGL framebuffer whose colour buffer holds the pixels (0: the
    // window's own); bottom_up: its rows are stored bottom first (the window's are).
    Direct3DSurface9(unsigned framebuffer, const D3DSURFACE_DESC& desc, bool bottom_up = false);

    HRESULT GetDesc(D3DSURFACE_DESC* desc);

    // The layer's own: the pixels as 0xAARRGGBB, rows top first (Direct3D's order), read
    // from the framebuffer. D3DX saves surfaces through this.
    HRESULT ReadPixels(std::vector<std::uint32_t>& pixels);

    unsigned GetFramebuffer() const { return framebuffer; }

    // The device detaches its back buffer when it resizes or goes away; a detached surface
    // answers D3DERR_INVALIDCALL to reads.
    void Detach() { attached = false; }
    // The device moves its back buffer to another framebuffer; references stay valid.
    void Retarget(unsigned new_framebuffer, bool new_bottom_up) {
        framebuffer = new_framebuffer;
        bottom_up = new_bottom_up;
    }

private:
    unsigned framebuffer;
    bool bottom_up;
    bool attached = true;
    D3DSURFACE_DESC desc;
};

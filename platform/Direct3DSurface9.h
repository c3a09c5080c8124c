// A surface: a rectangle of pixels in an OpenGL framebuffer. The device's back buffer is one.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/Direct3DUnknown.h"

class Direct3DSurface9 : public Direct3DUnknown {
public:
    // framebuffer: the OpenGL framebuffer object whose colour attachment holds the pixels.
    Direct3DSurface9(unsigned framebuffer, const D3DSURFACE_DESC& desc);

    HRESULT GetDesc(D3DSURFACE_DESC* desc);

    // The layer's own: the pixels as 0xAARRGGBB, rows top first (Direct3D's order), read
    // from the framebuffer. D3DX saves surfaces through this.
    HRESULT ReadPixels(std::vector<std::uint32_t>& pixels);

    unsigned GetFramebuffer() const { return framebuffer; }

    // The device detaches its back buffer when it resizes or goes away; a detached surface
    // answers D3DERR_INVALIDCALL to reads.
    void Detach() { framebuffer = 0; }

private:
    unsigned framebuffer;
    D3DSURFACE_DESC desc;
};

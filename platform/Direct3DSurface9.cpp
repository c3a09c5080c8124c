/*
 * Reads a surface's pixels back from its OpenGL framebuffer as 32-bit 0xAARRGGBB words in
 * Direct3D's row order. GetDesc returns the description given at construction. ReadPixels works
 * only while the surface is attached and its description is nonempty, and it flips the rows when
 * the framebuffer stores them bottom first.
 */
#include "platform/Direct3DSurface9.h"
#include <epoxy/gl.h>
#include <algorithm>
#include <cstddef>

Direct3DSurface9::Direct3DSurface9(unsigned framebuffer, const D3DSURFACE_DESC& desc, bool bottom_up)
    : framebuffer(framebuffer), bottom_up(bottom_up), desc(desc) {}

HRESULT Direct3DSurface9::GetDesc(D3DSURFACE_DESC* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

HRESULT Direct3DSurface9::ReadPixels(std::vector<std::uint32_t>& pixels) {
    if (!attached || desc.Width == 0 || desc.Height == 0)
        return D3DERR_INVALIDCALL;
    pixels.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);

    // Drains errors left by earlier calls so the check at the end reflects only this read.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    // The current read binding is saved and put back afterwards, so the caller's framebuffer state
    // is unchanged.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // BGRA bytes are 0xAARRGGBB little-endian words.
    glReadPixels(0, 0, desc.Width, desc.Height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    // After the restore the flip swaps whole rows pairwise from the outside in: for a height of 5,
    // rows 0 and 4 swap, then 1 and 3, and row 2 stays.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    // Direct3D's order is top row first.
    if (bottom_up)
        for (UINT top = 0, bottom = desc.Height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top) * desc.Width,
                             pixels.begin() + static_cast<std::ptrdiff_t>(top + 1) * desc.Width,
                             pixels.begin() + static_cast<std::ptrdiff_t>(bottom) * desc.Width);
    // An error from the bind, read or restore gives D3DERR_DRIVERINTERNALERROR; pixels keeps the
    // size it was given either way.
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

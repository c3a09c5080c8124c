#include "platform/Direct3DSurface9.h"
#include <epoxy/gl.h>

Direct3DSurface9::Direct3DSurface9(unsigned framebuffer, const D3DSURFACE_DESC& desc)
    : framebuffer(framebuffer), desc(desc) {}

HRESULT Direct3DSurface9::GetDesc(D3DSURFACE_DESC* out) {
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

HRESULT Direct3DSurface9::ReadPixels(std::vector<std::uint32_t>& pixels) {
    if (!framebuffer || desc.Width == 0 || desc.Height == 0)
        return D3DERR_INVALIDCALL;
    pixels.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);

    while (glGetError() != GL_NO_ERROR) {
    }
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // With the upper-left clip origin, framebuffer row 0 is the picture's top row, so a plain
    // read gives Direct3D's top-down order. BGRA bytes are 0xAARRGGBB little-endian words.
    glReadPixels(0, 0, desc.Width, desc.Height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
    return glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_DRIVERINTERNALERROR;
}

/*
 * Saves a surface's pixels as a BMP image, in memory or in a file, and makes zero-filled byte
 * buffers. D3DXSaveSurfaceToFile builds the image through D3DXSaveSurfaceToFileInMemory, which
 * reads the whole surface and hands the pixels and the chosen rectangle to EncodeBmp. Each buffer
 * made here belongs to the caller, who releases it.
 */
#include "platform/D3DX.h"
#include <cstdio>
#include <cstring>
#include "platform/RegularFile.h"

namespace {

// Writes the value low byte first, the order of every BMP header field.
void Put16(std::vector<BYTE>& out, size_t at, unsigned value) {
    out[at] = value & 0xFF;
    out[at + 1] = (value >> 8) & 0xFF;
}

void Put32(std::vector<BYTE>& out, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = (value >> (8 * i)) & 0xFF;
}

// A BITMAPFILEHEADER + BITMAPINFOHEADER file of 24-bit pixels, rows bottom first, each row
// padded to four bytes. pixels are 0xAARRGGBB, rows top first.
std::vector<BYTE> EncodeBmp(const std::vector<std::uint32_t>& pixels, UINT stride,
                            const RECT& r) {
    const UINT width = r.right - r.left, height = r.bottom - r.top;
    // Each row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to
    // 16.
    const UINT row_bytes = (width * 3 + 3) & ~3u;
    const UINT header = 14 + 40;
    std::vector<BYTE> out(header + static_cast<size_t>(row_bytes) * height, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<std::uint32_t>(out.size()));
    Put32(out, 10, header);
    Put32(out, 14, 40);
    Put32(out, 18, width);
    // A positive height tells readers that the rows are stored bottom first.
    Put32(out, 22, height);
    Put16(out, 26, 1);   // planes
    Put16(out, 28, 24);  // bits per pixel
    Put32(out, 34, static_cast<std::uint32_t>(out.size() - header));
    Put32(out, 38, 2835);  // 72 dots per inch
    Put32(out, 42, 2835);
    for (UINT y = 0; y < height; ++y) {
        // Source row y, counted from the top, goes to file row height-1-y, so the top row comes
        // last in the file.
        BYTE* row = &out[header + static_cast<size_t>(height - 1 - y) * row_bytes];
        const std::uint32_t* src = &pixels[static_cast<size_t>(r.top + y) * stride + r.left];
        for (UINT x = 0; x < width; ++x) {
            // Each pixel is stored as blue, green, red, and the alpha byte is dropped.
            row[3 * x] = src[x] & 0xFF;
            row[3 * x + 1] = (src[x] >> 8) & 0xFF;
            row[3 * x + 2] = (src[x] >> 16) & 0xFF;
        }
    }
    return out;
}

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, D3DXBuffer** buffer) {
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new D3DXBuffer(std::vector<BYTE>(size, 0));
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFileInMemory(D3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      Direct3DSurface9* surface, const void* palette,
                                      const RECT* rect) {
    if (!buffer || !surface || palette)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // *buffer was cleared just above, so every failure from here leaves the caller nothing to
    // release.
    if (format != D3DXIFF_BMP)
        return E_NOTIMPL;
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    RECT r = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    if (rect) {
        // The rectangle must lie inside the surface and must not be empty; right and bottom are
        // exclusive.
        if (rect->left < 0 || rect->top < 0 || rect->right > r.right ||
            rect->bottom > r.bottom || rect->left >= rect->right || rect->top >= rect->bottom)
            return D3DERR_INVALIDCALL;
        r = *rect;
    }
    std::vector<std::uint32_t> pixels;
    // The whole surface is read, and EncodeBmp picks out the rectangle, using the surface width as
    // the row stride.
    HRESULT hr = surface->ReadPixels(pixels);
    if (FAILED(hr))
        return hr;
    *buffer = new D3DXBuffer(EncodeBmp(pixels, desc.Width, r));
    return D3D_OK;
}

HRESULT D3DXSaveSurfaceToFile(const char* file_name, D3DXIMAGE_FILEFORMAT format,
                              Direct3DSurface9* surface, const void* palette,
                              const RECT* rect) {
    if (!file_name)
        return D3DERR_INVALIDCALL;
    D3DXBuffer* buffer = nullptr;
    HRESULT hr = D3DXSaveSurfaceToFileInMemory(&buffer, format, surface, palette, rect);
    if (FAILED(hr))
        return hr;
    std::FILE* file = platform::OpenRegularFile(file_name, "wb");
    bool written = file && std::fwrite(buffer->GetBufferPointer(), 1, buffer->GetBufferSize(),
                                       file) == buffer->GetBufferSize();
    // A failed close can mean buffered bytes never reached the disk, so it counts as a failed
    // write.
    if (file && std::fclose(file) != 0)
        written = false;
    // Once the image is encoded, the buffer is released whether or not the file was written.
    buffer->Release();
    return written ? D3D_OK : E_FAIL;
}

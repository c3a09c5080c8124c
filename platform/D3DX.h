// The D3DX 9 helpers the renderer uses: byte buffers and saving surfaces as image files.
// (The drawing half adds texture loading and shader compilation beside these.)
#pragma once
#include <vector>
#include "platform/Direct3DSurface9.h"
#include "platform/Direct3DUnknown.h"

class D3DXBuffer : public Direct3DUnknown {
public:
    explicit D3DXBuffer(std::vector<BYTE> bytes) : bytes(std::move(bytes)) {}
    void* GetBufferPointer() { return bytes.data(); }
    DWORD GetBufferSize() const { return static_cast<DWORD>(bytes.size()); }

private:
    std::vector<BYTE> bytes;
};

HRESULT D3DXCreateBuffer(DWORD size, D3DXBuffer** buffer);

enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

// BMP only (24 bits per pixel, bottom-up rows, as Windows writes it); palette must be null;
// rect null for the whole surface or a part of it.
HRESULT D3DXSaveSurfaceToFileInMemory(D3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      Direct3DSurface9* surface, const void* palette,
                                      const RECT* rect);
HRESULT D3DXSaveSurfaceToFile(const char* file_name, D3DXIMAGE_FILEFORMAT format,
                              Direct3DSurface9* surface, const void* palette, const RECT* rect);

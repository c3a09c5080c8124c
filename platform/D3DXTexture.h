// D3DX's textures from image files in memory, decoded with stb_image (TGA, JPG, BMP, PNG).
#pragma once
#include "platform/Direct3DTexture9.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFF;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFE;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFD;

// The image's size and the format a device makes of it: A8R8G8B8 with alpha, X8R8G8B8
// without, L8 for grey, A8L8 for grey with alpha. ImageFileFormat is 0 BMP, 1 JPG, 2 TGA,
// 3 PNG.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    DWORD ImageFileFormat;
};

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// The layer's own: an image decoded as textures are filled from it, four bytes (r, g, b, a) a
// texel, rows top first. It owns its pixels.
struct DecodedImage {
    UINT width = 0;
    UINT height = 0;
    unsigned char* rgba = nullptr;

    DecodedImage() = default;
    DecodedImage(const DecodedImage&) = delete;
    DecodedImage& operator=(const DecodedImage&) = delete;
    ~DecodedImage();
};

// Decodes an image file in memory, with its info. D3DXERR_INVALIDDATA for data that is no
// image, larger than a texture may be, or cut short (fewer bytes than its texels need).
// Needs no device.
HRESULT DecodeImageInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info, DecodedImage& image);

// width, height: 0 or D3DX_DEFAULT* take the image's; levels 0 or D3DX_DEFAULT make the full
// chain; format D3DFMT_UNKNOWN takes the image's. A different size is scaled to (nearest
// texel). Filters and the colour key are not used. Failure: D3DXERR_INVALIDDATA for data that
// is no image, D3DERR_INVALIDCALL for a format the layer cannot make.
HRESULT D3DXCreateTextureFromFileInMemoryEx(const void* data, UINT size, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mip_filter,
                                            D3DCOLOR colour_key, D3DXIMAGE_INFO* info,
                                            void* palette, Direct3DTexture9** texture);

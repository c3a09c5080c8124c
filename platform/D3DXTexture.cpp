#include "platform/D3DXTexture.h"

#include <cstring>
#include <memory>
#include <vector>

// Private to this file, so nothing else in the program can clash with it.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
// No texture is larger (Direct3DTexture9::Create refuses more), so no header may make the
// decoder allocate for more.
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
// The decoder copies an empty IDAT chunk of a PNG (valid, and harmless) with memcpy(nullptr,
// p, 0), which the undefined-behaviour checker reports; that one check is off inside it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("nonnull-attribute"))), apply_to = function)
#endif
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

DWORD FileFormat(const unsigned char* bytes, UINT size) {
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return 1;
    if (size >= 4 && bytes[0] == 0x89 && bytes[1] == 'P') return 3;
    return 2;
}

D3DFORMAT FormatOfChannels(int channels) {
    switch (channels) {
    case 1: return D3DFMT_L8;
    case 2: return D3DFMT_A8L8;
    case 3: return D3DFMT_X8R8G8B8;
    default: return D3DFMT_A8R8G8B8;
    }
}

// One RGBA texel written in a format's byte layout.
void Encode(D3DFORMAT format, const unsigned char* p, unsigned char* out) {
    const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
    std::uint16_t w = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        out[0] = (unsigned char)b; out[1] = (unsigned char)g; out[2] = (unsigned char)r; out[3] = (unsigned char)a;
        return;
    case D3DFMT_R8G8B8: out[0] = (unsigned char)b; out[1] = (unsigned char)g; out[2] = (unsigned char)r; return;
    case D3DFMT_A8: out[0] = (unsigned char)a; return;
    case D3DFMT_L8: out[0] = (unsigned char)r; return;
    case D3DFMT_A8L8: out[0] = (unsigned char)r; out[1] = (unsigned char)a; return;
    case D3DFMT_R5G6B5: w = std::uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); break;
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
        w = std::uint16_t(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        w = std::uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    default: return;
    }
    std::memcpy(out, &w, 2);
}

// A header can announce far more texels than the file holds, and the decoder then makes the
// rest up from nothing (it reads zeros past the end): a few hostile bytes would cost a huge
// image and seconds of decoding. An uncompressed TGA holds exactly its texels; a run-length
// TGA at most 128 a packet of a header byte and one texel; no other file of these formats
// more than 8256 a byte (a 1-bit PNG at deflate's best ratio, 1032 to 1).
bool HoldsTexels(const unsigned char* bytes, UINT size, DWORD file_format, UINT width, UINT height) {
    const std::uint64_t texels = std::uint64_t(width) * height;
    if (file_format == 2 && size >= 18) {
        const unsigned type = bytes[2];
        const std::uint64_t texel_bytes = (bytes[16] + 7u) / 8u;
        if (type == 1 || type == 2 || type == 3) {
            const std::uint64_t palette =
                bytes[1] ? std::uint64_t(bytes[5] | bytes[6] << 8) * ((bytes[7] + 7u) / 8u) : 0;
            return 18u + bytes[0] + palette + texels * texel_bytes <= size;
        }
        if (type == 9 || type == 10 || type == 11)
            return texels <= 128u * (size / (1u + texel_bytes) + 1u);
    }
    return texels <= std::uint64_t(size) * 8256u;
}

// The decoder (stb_image 2.27) builds a Huffman table from a JPEG's DHT segment without
// checking that its 16 code counts add up to at most 256, the size of the table it writes them
// into: a hostile file writes past it. Every DHT it could read starts where the file holds the
// bytes FF C4, so each such place is read as the decoder reads a DHT (bytes past the end are
// zeros to it) and the file is refused when a table there has more than 256 codes. Table
// bytes inside other segments are checked too; a well-made table passes wherever it is.
bool HuffmanTablesFit(const unsigned char* bytes, UINT size) {
    auto at = [&](std::uint64_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
    for (UINT start = 0; start + 1 < size; ++start) {
        if (bytes[start] != 0xFF || bytes[start + 1] != 0xC4) continue;
        std::uint64_t p = start + 2u;
        long left = long(at(p) << 8 | at(p + 1)) - 2;
        p += 2;
        while (left > 0) {
            const unsigned q = at(p++);
            if (q >> 4 > 1 || (q & 15) > 3) break;  // the decoder refuses the file itself
            unsigned codes = 0;
            for (int i = 0; i < 16; ++i) codes += at(p++);
            if (codes > 256) return false;
            p += codes;
            left -= 17 + long(codes);
        }
    }
    return true;
}

// The decoder grows its buffer to a PNG data chunk's announced length before it reads the
// chunk: a few bytes announcing 2 GB allocate them. Its chunks are walked as it walks them, and
// the file is refused when one announces more bytes than the file has left.
bool PngChunksFit(const unsigned char* bytes, UINT size) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 8 || std::memcmp(bytes, signature, 8) != 0) return true;
    for (std::uint64_t p = 8; p + 8 <= size;) {
        const std::uint64_t length = std::uint64_t(bytes[p]) << 24 | bytes[p + 1] << 16 |
                                     bytes[p + 2] << 8 | bytes[p + 3];
        if (length + 12 > size - p) return false;  // data and CRC cut short
        if (std::memcmp(bytes + p + 4, "IEND", 4) == 0) return true;
        p += 12 + length;
    }
    return true;
}

}  // namespace

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (!data || !size || !info) return D3DERR_INVALIDCALL;
    // Whatever its first bytes, the decoder may read the file as a JPEG.
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!HuffmanTablesFit(bytes, size) || !PngChunksFit(bytes, size)) return D3DXERR_INVALIDDATA;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &channels))
        return D3DXERR_INVALIDDATA;
    *info = {UINT(w), UINT(h), 1, 1, FormatOfChannels(channels), D3DRTYPE_TEXTURE,
             FileFormat(static_cast<const unsigned char*>(data), size)};
    return D3D_OK;
}

DecodedImage::~DecodedImage() { stbi_image_free(rgba); }

HRESULT DecodeImageInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info, DecodedImage& image) {
    if (!info) return D3DERR_INVALIDCALL;
    const HRESULT described = D3DXGetImageInfoFromFileInMemory(data, size, info);
    if (FAILED(described)) return described;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!HoldsTexels(bytes, size, info->ImageFileFormat, info->Width, info->Height))
        return D3DXERR_INVALIDDATA;
    int w = 0, h = 0, channels = 0;
    stbi_image_free(image.rgba);
    image.rgba = stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &channels, 4);
    if (!image.rgba || w <= 0 || h <= 0) return D3DXERR_INVALIDDATA;
    // The decoder's size is the one the pixels have, whatever the header said.
    image.width = info->Width = UINT(w);
    image.height = info->Height = UINT(h);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(const void* data, UINT size, UINT width, UINT height,
                                            UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD, DWORD, D3DCOLOR,
                                            D3DXIMAGE_INFO* info_out, void*,
                                            Direct3DTexture9** texture) {
    if (!texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DXIMAGE_INFO info;
    DecodedImage image;
    const HRESULT decoded = DecodeImageInMemory(data, size, &info, image);
    if (FAILED(decoded)) return decoded;
    const int w = int(info.Width), h = int(info.Height);

    if (width == 0 || width >= D3DX_FROM_FILE) width = UINT(w);
    if (height == 0 || height >= D3DX_FROM_FILE) height = UINT(h);
    if (levels == D3DX_DEFAULT || levels == D3DX_FROM_FILE) levels = 0;
    if (format == D3DFMT_UNKNOWN) format = info.Format;
    const TextureFormatInfo* layout = FindTextureFormat(format);
    if (!layout || layout->block_bytes) return D3DERR_INVALIDCALL;

    Direct3DTexture9* made = nullptr;
    const HRESULT created = Direct3DTexture9::Create(width, height, levels, usage, format, pool, &made);
    if (FAILED(created)) return created;
    // Each level samples the image at its texel centres (nearest), so a level of the image's
    // own size is an exact copy.
    for (UINT level = 0; level < made->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        made->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        if (FAILED(made->LockRect(level, &locked, nullptr, 0))) continue;
        unsigned char* out = static_cast<unsigned char*>(locked.pBits);
        for (UINT y = 0; y < desc.Height; ++y) {
            const UINT sy = UINT((y + 0.5) * h / desc.Height);
            for (UINT x = 0; x < desc.Width; ++x) {
                const UINT sx = UINT((x + 0.5) * w / desc.Width);
                Encode(format, image.rgba + (size_t(sy) * w + sx) * 4,
                       out + size_t(y) * locked.Pitch + size_t(x) * layout->bytes_per_pixel);
            }
        }
        made->UnlockRect(level);
    }
    if (info_out) *info_out = info;
    *texture = made;
    return D3D_OK;
}

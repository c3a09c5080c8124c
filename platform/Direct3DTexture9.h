// A texture: an OpenGL 2D texture with Direct3D 9's formats, levels and locking. Locking a
// level hands out a tightly packed copy of it (rows top first, Direct3D's byte order);
// unlocking uploads it. Formats sample as Direct3D samples them (A8 as (0, 0, 0, a), L8 as
// (l, l, l, 1), X8R8G8B8 with alpha 1) through texture swizzles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/Direct3DUnknown.h"

// How a Direct3D format is stored in OpenGL; null for formats the layer cannot make.
struct TextureFormatInfo {
    D3DFORMAT format;
    unsigned internal_format;
    unsigned data_format;      // for uncompressed uploads
    unsigned data_type;
    int swizzle[4];            // GL_RED ... GL_ONE for r, g, b, a
    int bytes_per_pixel;       // 0 for block-compressed formats
    int block_bytes;           // bytes per 4x4 block of a compressed format
};
const TextureFormatInfo* FindTextureFormat(D3DFORMAT format);

class Direct3DTexture9 : public Direct3DUnknown {
public:
    // levels 0 makes the full chain down to 1 x 1.
    static HRESULT Create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, Direct3DTexture9** texture);

    DWORD GetLevelCount() const { return DWORD(levels.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // The whole level only (rect must be null); Pitch is the tightly packed row size (a row of
    // 4x4 blocks for compressed formats).
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    // The layer's own.
    unsigned GetName() const { return name; }
    D3DFORMAT GetFormat() const { return format; }
    // Bytes of one level as locking lays them out.
    static size_t LevelBytes(const TextureFormatInfo& info, UINT width, UINT height);

private:
    struct Level {
        UINT width, height;
        std::vector<std::uint8_t> bits;  // the level's copy, kept for the next lock
        bool locked = false;
    };

    Direct3DTexture9() = default;
    ~Direct3DTexture9() override;
    void Upload(UINT level);

    unsigned name = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
    const TextureFormatInfo* info = nullptr;
    std::vector<Level> levels;
};

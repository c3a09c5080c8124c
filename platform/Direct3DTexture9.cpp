/*
 * Creates OpenGL 2D textures for the Direct3D formats listed in a fixed table and keeps a CPU copy
 * of each mip level for locking. Create looks up the format, works out the level chain, allocates
 * every level on a texture unit set aside for uploads, and reports OpenGL errors as out of video
 * memory. LockRect hands out the level's byte copy, zeroed on first lock. UnlockRect clears the
 * lock and sends the whole level back through Upload.
 */
#include "platform/Direct3DTexture9.h"

#include <epoxy/gl.h>
#include <algorithm>

namespace {

// One row per supported format: OpenGL storage, upload format and type, sampling swizzle, and
// either bytes per pixel or bytes per 4x4 block. Compressed rows have no upload format or type
// because they go through the compressed calls.
const TextureFormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 4, 0},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, 0},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 4, 0},
    {D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 4, 0},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 3, 0},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, 1, 0},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}, 1, 0},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}, 2, 0},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, 0},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 2, 0},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, 2, 0},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 8},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, 0, 16},
};

// Uploads go through the last texture unit, which drawing never uses, so the draw path's
// record of bound textures stays true.
constexpr GLenum kUploadUnit = GL_TEXTURE0 + 15;

}  // namespace

// Linear search; a format missing from the table gives null, which Create turns into
// D3DERR_INVALIDCALL.
const TextureFormatInfo* FindTextureFormat(D3DFORMAT format) {
    for (const TextureFormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

// Compressed levels count whole 4x4 blocks, at least one each way, so a 6 x 2 DXT1 level is 2 x 1
// blocks of 8 bytes, 16 bytes. Uncompressed levels are width x height x bytes per pixel, with no
// row padding.
size_t Direct3DTexture9::LevelBytes(const TextureFormatInfo& info, UINT width, UINT height) {
    if (info.block_bytes)
        return size_t(std::max(1u, (width + 3) / 4)) * std::max(1u, (height + 3) / 4) * info.block_bytes;
    return size_t(width) * height * info.bytes_per_pixel;
}

HRESULT Direct3DTexture9::Create(UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool, Direct3DTexture9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const TextureFormatInfo* info = FindTextureFormat(format);
    // Each side must be 1 to 16384.
    if (!info || width == 0 || height == 0 || width > 16384 || height > 16384)
        return D3DERR_INVALIDCALL;
    // Block-compressed formats cannot be render targets.
    if (info->block_bytes && (usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;

    // full counts the levels down to 1 x 1, halving each side but never below 1: 8 x 2 gives 8x2,
    // 4x1, 2x1, 1x1, so 4 levels. A request of 0, or of more than that, becomes the full count.
    UINT full = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2))
        ++full;
    if (levels == 0 || levels > full) levels = full;

    Direct3DTexture9* texture = new Direct3DTexture9();
    texture->format = format;
    texture->usage = usage;
    texture->pool = pool;
    texture->info = info;
    // Each level records its size; its bits stay empty until the first lock.
    for (UINT i = 0, w = width, h = height; i < levels; ++i) {
        texture->levels.push_back({w, h, {}, false});
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }

    while (glGetError() != GL_NO_ERROR) {
    }  // earlier errors are not this texture's
    glGenTextures(1, &texture->name);
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // Base and max level limit sampling to the levels actually allocated, so a partial chain still
    // counts as complete to OpenGL.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
    // Every level exists from the start (zeroed), as Direct3D's do.
    for (UINT i = 0; i < levels; ++i) {
        const Level& level = texture->levels[i];
        if (info->block_bytes) {
            // The compressed call needs data of the exact image size, so a zero-filled buffer of
            // LevelBytes is passed; the uncompressed call only allocates.
            std::vector<std::uint8_t> zero(LevelBytes(*info, level.width, level.height), 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), info->internal_format, GLsizei(level.width),
                                   GLsizei(level.height), 0, GLsizei(zero.size()), zero.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(info->internal_format), GLsizei(level.width),
                         GLsizei(level.height), 0, info->data_format, info->data_type, nullptr);
        }
    }
    // Leaves the upload unit with no texture bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    // Any error from name generation through the last level frees the texture with Release; its
    // destructor deletes the OpenGL name.
    if (glGetError() != GL_NO_ERROR) {
        texture->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *out = texture;
    return D3D_OK;
}

Direct3DTexture9::~Direct3DTexture9() {
    if (name) glDeleteTextures(1, &name);
}

// Reports the level's own size with the texture's format, usage and pool; a level past the count
// is rejected.
HRESULT Direct3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
    if (!desc || level >= levels.size()) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = levels[level].width;
    desc->Height = levels[level].height;
    return D3D_OK;
}

// Only whole-level locks of textures that are not render targets, one lock per level at a time;
// flags is ignored. Bits persist between locks, so a later lock sees what was last written. Pitch
// for a 10-pixel-wide A8R8G8B8 level is 40; for a 10-wide DXT5 level it is 3 blocks x 16 = 48.
HRESULT Direct3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
    if (!locked || level >= levels.size() || rect || (usage & D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    Level& l = levels[level];
    if (l.locked) return D3DERR_INVALIDCALL;
    if (l.bits.empty()) l.bits.assign(LevelBytes(*info, l.width, l.height), 0);
    l.locked = true;
    locked->pBits = l.bits.data();
    locked->Pitch = info->block_bytes ? int(std::max(1u, (l.width + 3) / 4) * info->block_bytes)
                                      : int(l.width * info->bytes_per_pixel);
    return D3D_OK;
}

// Unlocking always uploads the whole level, whether or not it was written.
HRESULT Direct3DTexture9::UnlockRect(UINT level) {
    if (level >= levels.size() || !levels[level].locked) return D3DERR_INVALIDCALL;
    levels[level].locked = false;
    Upload(level);
    return D3D_OK;
}

// Rows go up top first: Direct3D's v = 0 is the top row, and so is OpenGL's t = 0.
void Direct3DTexture9::Upload(UINT index) {
    const Level& level = levels[index];
    // Binding on the upload unit leaves the units drawing uses untouched.
    glActiveTexture(kUploadUnit);
    glBindTexture(GL_TEXTURE_2D, name);
    // Alignment 1 and row length 0 match LockRect's tightly packed rows: a 5-pixel R8G8B8 row is
    // 15 bytes with no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (info->block_bytes)
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(index), 0, 0, GLsizei(level.width),
                                  GLsizei(level.height), info->internal_format,
                                  GLsizei(level.bits.size()), level.bits.data());
    else
        glTexSubImage2D(GL_TEXTURE_2D, GLint(index), 0, 0, GLsizei(level.width), GLsizei(level.height),
                        info->data_format, info->data_type, level.bits.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

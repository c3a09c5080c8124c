/*
 * Implements the renderer objects, each keeping its own copy of its source bytes so the renderer
 * can make the device object again after a release. Create hands those bytes to the renderer and
 * records whether it succeeded; Release frees the device object and clears that record. Textures
 * come in two kinds: file images the renderer decodes, and raw pixels of a known format copied in
 * after creation.
 */
#include "render/RendererObjects.h"
#include <cstring>
#include "IFileSystem.h"
#include "IRenderer.h"
#include "LogLevel.h"
#include "foundation/framework.h"

namespace client {

namespace {

// Packs four characters into one int, the first in the lowest byte.
constexpr int FourCC(char a, char b, char c, char d) {
    return static_cast<int>(static_cast<unsigned>(static_cast<unsigned char>(a)) |
                            static_cast<unsigned>(static_cast<unsigned char>(b)) << 8 |
                            static_cast<unsigned>(static_cast<unsigned char>(c)) << 16 |
                            static_cast<unsigned>(static_cast<unsigned char>(d)) << 24);
}

// Null or non-positive input gives nullptr; the caller owns the result and frees it with delete[].
unsigned char* CopyOf(const void* bytes, int size) {
    if (!bytes || size <= 0)
        return nullptr;
    unsigned char* copy = new unsigned char[size];
    std::memcpy(copy, bytes, size);
    return copy;
}

}  // namespace

// An unlisted code gives 0, which makes a raw texture's computed size 0, so it holds no pixels.
int FormatBits(int format) {
    switch (format) {
    case FourCC('D', 'X', 'T', '1'):
        return 4;
    case 27: case 28: case 41: case 50: case 52:
    case FourCC('D', 'X', 'T', '2'): case FourCC('D', 'X', 'T', '3'):
    case FourCC('D', 'X', 'T', '4'): case FourCC('D', 'X', 'T', '5'):
        return 8;
    case 23: case 24: case 25: case 26: case 29: case 30: case 40: case 51: case 60: case 61:
    case 70: case 73: case 80: case 81: case 101: case 111: case 117:
    case FourCC('R', 'G', 'B', 'G'): case FourCC('G', 'R', 'G', 'B'):
        return 16;
    case 20:
        return 24;
    case 21: case 22: case 31: case 34: case 35: case 62: case 63: case 64: case 67: case 71:
    case 75: case 77: case 79: case 82: case 83: case 102: case 112: case 114:
    case FourCC('M', 'E', 'T', '1'): case FourCC('Y', 'U', 'Y', '2'):
    case FourCC('U', 'Y', 'V', 'Y'):
        return 32;
    case 36: case 110: case 113: case 115:
        return 64;
    case 116:
        return 128;
    default:
        return 0;
    }
}

// A negative length makes CopyOf return null, so size stays 0.
Texture::Texture(const void* bytes, int length) {
    if (bytes && length != 0) {
        data = CopyOf(bytes, length);
        size = data ? length : 0;
    }
}

Texture::Texture(int width_, int height_, int format_, const void* pixels) : raw(true) {
    width = width_;
    height = height_;
    format = format_;
    miplevels = 1;
    // Rows times pixels times bits, in bytes: 64 by 64 at 32 bits gives 64*32*64/8 = 16384.
    size = width * FormatBits(format) * height / 8;
    if (pixels && size > 0)
        data = CopyOf(pixels, size);
}

// Deep-copies the bytes; created, failed and reported are not copied, so the copy starts uncreated
// and unreported.
Texture::Texture(const Texture& other)
    : ITexture(), size(other.size), raw(other.raw), file_name(other.file_name) {
    width = other.width;
    height = other.height;
    format = other.format;
    miplevels = other.miplevels;
    data = CopyOf(other.data, other.size);
}

Texture::~Texture() { delete[] data; }

bool Texture::Create(IRenderer* renderer) {
    // Created only when the renderer made the device texture. An image the renderer could not
    // make a texture of is asked for again only when it may fare better: after a release or
    // with the new bytes of its file, never at every pass, where a large image would cost its
    // whole decoding each frame. An image without bytes can never be decoded, so it is not
    // offered to the renderer at all.
    if (format == 0)
        format = renderer->GetDisplayFormat();
    // The format is filled in before either path, so a reread image also gets the display format.
    if (!raw) {
        if (failed)
            return false;
        // An image with no bytes fails without calling the renderer, is marked failed and logged
        // once.
        created = data && renderer->CreateTextureFromMemory(this, data, size);
        failed = !created;
        if (failed)
            ReportUnusable();
        return created;
    }
    created = renderer->CreateTexture(this);
    if (created && data) {
        // If locking fails the texture still counts as created, but its pixels are never written.
        if (void* texels = renderer->LockTexture(this)) {
            std::memcpy(texels, data, size);
            renderer->UnlockTexture(this);
        }
    }
    return created;
}

void Texture::ReportUnusable() {
    IClientFramework* framework = GetFramework();
    // reported is set only once a framework exists, so a call made without one does not use up the
    // single log line.
    if (reported || !framework)
        return;
    reported = true;
    const char* fault = data ? "the renderer cannot make a texture of it" : "it is empty";
    if (!file_name.empty())
        framework->Log(LogLevel::Error, "Texture %s cannot be used: %s", file_name.c_str(), fault);
    else
        framework->Log(LogLevel::Error, "A texture image in memory (%d bytes) cannot be used: %s", size, fault);
}

void Texture::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseTexture(this);
    created = false;
    // Clearing failed lets the next Create offer the image to the renderer again.
    failed = false;
}

bool Texture::Reread(const unsigned char* bytes, int length) {
    // Raw textures are never reread; equal length and equal bytes, or both empty, leave everything
    // as it was.
    if (raw || (length == size && (length == 0 || std::memcmp(bytes, data, length) == 0)))
        return false;
    delete[] data;
    data = CopyOf(bytes, length);
    size = data ? length : 0;
    // Zeroing the format makes the next Create take the display format again.
    width = height = miplevels = format = 0;
    failed = false;
    return true;
}

bool Shader::Create(IRenderer* renderer) {
    // Set before loading, so Release frees the shader even when compiling fails; a missing source
    // file is skipped, and CheckShader alone decides the result.
    created = true;
    const RendererInfo* info = renderer->GetInfo();
    IFileSystem* files = GetFramework() ? GetFramework()->GetFileSystem().get() : nullptr;
    if (info && files) {
        // Read as text: an editor's byte-order mark is no part of the source the compiler takes.
        if (std::shared_ptr<IFile> source = files->Open(name + info->vertex_shader_extension, false))
            renderer->CreateVertexShader(this, reinterpret_cast<const char*>(source->GetData()),
                                         source->GetSize());
        if (std::shared_ptr<IFile> source = files->Open(name + info->pixel_shader_extension, false))
            renderer->CreatePixelShader(this, reinterpret_cast<const char*>(source->GetData()),
                                        source->GetSize());
    }
    return renderer->CheckShader(this);
}

void Shader::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseShader(this);
    created = false;
}

RendererBuffer::RendererBuffer(int type_, const void* bytes, int length) {
    type = type_;
    // Without bytes the buffer never gets created, and Create returns false on every call.
    data = CopyOf(bytes, length);
    size = data ? length : 0;
}

RendererBuffer::~RendererBuffer() { delete[] data; }

bool RendererBuffer::Create(IRenderer* renderer) {
    // A buffer the renderer could not make stays uncreated and is tried again next frame.
    if (data)
        created = renderer->CreateBuffer(this);
    return created;
}

void RendererBuffer::Release(IRenderer* renderer) {
    if (created)
        renderer->ReleaseBuffer(this);
    created = false;
}

}  // namespace client

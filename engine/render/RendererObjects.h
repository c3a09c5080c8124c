// The engine's renderer objects: records of textures, shaders and vertex or index buffers that
// the launcher's renderer brings to life on the device. Each keeps its own copy of the bytes it
// is made from, so the device object can be made again after a ReleaseAll.
#pragma once
#include <memory>
#include <string>
#include "IRendererObjects.h"
#include "Resource.h"

namespace client {

// Bits per pixel of a Direct3D format code; 0 for a code without a fixed size.
int FormatBits(int format);

class Texture : public ITexture {
public:
    // An image file held in memory; the renderer decodes it.
    Texture(const void* data, int size);
    // Raw pixels of a known format, written into the texture after it is created.
    Texture(int width, int height, int format, const void* pixels);
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    bool Create(IRenderer* renderer) override;
    void Release(IRenderer* renderer) override;
    bool IsCreated() const override { return created; }

    const unsigned char* GetData() const { return data; }
    int GetSize() const { return size; }
    bool IsRaw() const { return raw; }

    // The file an image was read from, which names it in the log (images from memory have
    // none).
    void SetFileName(const std::string& name) { file_name = name; }
    const std::string& GetFileName() const { return file_name; }

    // Whether the renderer failed to make a texture of the image it holds. Such an image is
    // not offered again at each pass (a large one would cost its whole decoding every frame):
    // only once it is released (the device's objects made afresh) or given other bytes.
    bool HasFailed() const { return failed; }
    // The image's file read again: bytes that differ from those held replace them (the sizes
    // and format the old image gave are forgotten), and the texture is offered to the
    // renderer again at the next pass. False when the bytes are the same.
    bool Reread(const unsigned char* bytes, int length);

private:
    // One log line when an image cannot be made into a texture; the line is not repeated.
    void ReportUnusable();

    unsigned char* data = nullptr;
    int size = 0;
    bool created = false;
    bool raw = false;
    bool failed = false;
    bool reported = false;
    std::string file_name;
};

class Shader : public IShader, public IResource {
public:
    explicit Shader(const std::string& name) : name(name) {}

    bool Create(IRenderer* renderer) override;
    void Release(IRenderer* renderer) override;
    bool IsCreated() const override { return created; }
    const std::string& GetName() const override { return name; }

private:
    bool created = false;
    std::string name;
};

class RendererBuffer : public IRendererBuffer {
public:
    RendererBuffer(int type, const void* data, int size);
    RendererBuffer(const RendererBuffer&) = delete;
    RendererBuffer& operator=(const RendererBuffer&) = delete;
    ~RendererBuffer() override;

    bool Create(IRenderer* renderer) override;
    void Release(IRenderer* renderer) override;
    bool IsCreated() const override { return created; }
    const void* GetData() const override { return data; }
    int GetSize() const override { return size; }

private:
    unsigned char* data = nullptr;
    int size = 0;
    bool created = false;
};

}  // namespace client

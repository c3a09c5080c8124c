// Renderer objects (textures, shaders, buffers) and the manager that brings them to life on
// the renderer once per frame and releases the device objects nobody holds any more.
#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "IRendererObjectManager.h"
#include "IRendererObjects.h"
#include "Resource.h"

namespace client {

// Bits per pixel of a Direct3D format code; 0 for codes without a fixed size.
int FormatBits(int format);

class Texture : public ITexture {
public:
    // An encoded image file in memory; the renderer decodes it and sets the size.
    Texture(const void* data, int size);
    // A raw texture; the pixels (width x bits x height / 8 bytes) are written after creation.
    Texture(int width, int height, int format, const void* pixels);
    Texture(const Texture& other);

    bool Create(IRenderer* renderer) override;
    void Release(IRenderer* renderer) override;
    bool IsCreated() const override { return created; }

    const std::vector<unsigned char>& GetBytes() const { return data; }
    bool IsRaw() const { return raw; }

private:
    std::vector<unsigned char> data;
    bool created = false;
    bool raw = false;
};

// Both stages come from one source file: the name plus the renderer's shader extensions.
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

    bool Create(IRenderer* renderer) override;
    void Release(IRenderer* renderer) override;
    bool IsCreated() const override { return created; }
    const void* GetData() const override { return data.empty() ? nullptr : data.data(); }
    int GetSize() const override { return static_cast<int>(data.size()); }

private:
    std::vector<unsigned char> data;
    bool created = false;
};

// Textures from files and shaders are cached by name; everything else is kept unnamed. An
// object is in use while anyone but the manager holds it.
class RendererObjectManager : public IRendererObjectManager {
public:
    void Register(std::shared_ptr<IRendererObject> object) override;
    void Update(IRenderer* renderer) override;
    void ReleaseAll(IRenderer* renderer) override;
    void Clear(IRenderer* renderer) override;
    std::shared_ptr<IRendererBuffer> CreateBuffer(int type, const void* data, int size) override;
    std::shared_ptr<IShader> GetShader(const std::string& name) override;
    std::shared_ptr<ITexture> CopyTexture(const Texture& texture) override;
    std::shared_ptr<ITexture> CreateTextureFromMemory(const void* data, int size) override;
    std::shared_ptr<ITexture> GetTexture(const std::string& name) override;
    std::shared_ptr<ITexture> CreateTexture(int width, int height, int format, int pool, int usage,
                                            const void* pixels) override;
    std::shared_ptr<ITexture> CreateDynamicTexture(int width, int height) override;

private:
    std::map<std::string, std::shared_ptr<IRendererObject>> named;  // an entry may be empty
    std::list<std::shared_ptr<IRendererObject>> unnamed;
};

RendererObjectManager* CreateRendererObjectManager();

}  // namespace client

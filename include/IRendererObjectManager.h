// The renderer objects (textures, shaders, buffers) that the engine keeps on the device: a
// factory and cache that creates device objects lazily, once per frame, and releases the
// ones nobody holds any more. The engine makes it at start-up and hands it to the framework.
#pragma once
#include <memory>
#include <string>
#include "IObject.h"

struct IRenderer;
struct IRendererObject;
struct IRendererBuffer;
struct ITexture;
struct IShader;
namespace client {
class Texture;
}

struct IRendererObjectManager : IObject {
    // Keeps an object the caller made among the unnamed ones.
    virtual void Register(std::shared_ptr<IRendererObject> object) = 0;
    // One pass: objects only the manager still holds are released and dropped, the
    // others are created on the renderer when they are not yet.
    virtual void Update(IRenderer* renderer) = 0;
    // Releases every managed object on the device; they stay managed and are created
    // again by the next Update while still in use.
    virtual void ReleaseAll(IRenderer* renderer) = 0;
    // ReleaseAll, then forgets every object.
    virtual void Clear(IRenderer* renderer) = 0;
    // type 1 vertex buffer, 2 index buffer; the bytes are copied.
    virtual std::shared_ptr<IRendererBuffer> CreateBuffer(int type, const void* data, int size) = 0;
    virtual std::shared_ptr<IShader> GetShader(const std::string& name) = 0;
    virtual std::shared_ptr<ITexture> CopyTexture(const client::Texture& texture) = 0;
    // An encoded image file in memory, decoded by the renderer.
    virtual std::shared_ptr<ITexture> CreateTextureFromMemory(const void* data, int size) = 0;
    // A texture file by name, read once per name while anything holds it; empty when missing.
    virtual std::shared_ptr<ITexture> GetTexture(const std::string& name) = 0;
    virtual std::shared_ptr<ITexture> CreateTexture(int width, int height, int format, int pool,
                                                    int usage, const void* pixels) = 0;
    virtual std::shared_ptr<ITexture> CreateDynamicTexture(int width, int height) = 0;
};

// The renderer-object manager: the factory and cache of textures, shaders and buffers. Named
// objects (texture files, shaders) live in the map, everything else in the unnamed list; once
// per frame Update creates what is in use and drops what only the manager still holds.
#pragma once
#include <list>
#include <memory>
#include <string>
#include "IRendererObjectManager.h"
#include "IRendererObjects.h"
#include "Manager.h"

namespace client {

class RendererObjectManager : public IRendererObjectManager, public Manager<IRendererObject> {
public:
    void Register(std::shared_ptr<IRendererObject> object) override;
    void Update(IRenderer* renderer) override;
    void ReleaseAll(IRenderer* renderer) override;
    void Clear(IRenderer* renderer) override;
    std::shared_ptr<IRendererBuffer> CreateBuffer(int type, const void* data, int size) override;
    std::shared_ptr<IShader> GetShader(const std::string& name) override;
    std::shared_ptr<ITexture> CopyTexture(const client::Texture& texture) override;
    std::shared_ptr<ITexture> CreateTextureFromMemory(const void* data, int size) override;
    std::shared_ptr<ITexture> GetTexture(const std::string& name) override;
    std::shared_ptr<ITexture> CreateTexture(int width, int height, int format, int pool,
                                            int usage, const void* pixels) override;
    std::shared_ptr<ITexture> CreateDynamicTexture(int width, int height) override;

    // The name map's own operations: add keeps an existing entry unless told to replace it.
    bool Add(const std::string& name, std::shared_ptr<IRendererObject> object, bool replace);
    bool Remove(const std::string& name);

    std::size_t GetUnnamedCount() const { return unnamed.size(); }

private:
    std::list<std::shared_ptr<IRendererObject>> unnamed;
};

}  // namespace client

// Made once by the client at start-up and handed to the framework.
client::RendererObjectManager* CreateRendererObjectManager();

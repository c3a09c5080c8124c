// Materials: render states, an optional shader and texture layers, defined by name in
// "materials/materials.xml" or, for a name the list does not define, one layer showing the
// texture of that name. Fetched through the resource cache, which makes each name once.
#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRendererObjects.h"
#include "foundation/xml.h"

namespace client {

class Layer : public ILayer {
public:
    ITexture* GetTexture(int frame) const override;
    int GetTextureCount() const override { return static_cast<int>(textures.size()); }
    int GetWidth() const override;
    int GetHeight() const override;

    // The animation frames in order; an entry is empty when its file could not be read.
    std::vector<std::shared_ptr<ITexture>> textures;
};

class Material : public IMaterial, public IResource {
public:
    // The most frames one layer of the material list holds. Each frame is an entry of its
    // own, so a repeat count is bounded here: a few bytes asking for 2^31 repetitions would
    // otherwise take days and tens of gigabytes. At 60 frames a second this is over a minute
    // of animation; the repeats past it are left out, with one log line.
    static constexpr std::size_t kMaxLayerFrames = 4096;

    // The "material" elements of the material list, in document order.
    typedef std::list<shared::xml::XmlNodePtr> MaterialsList;
    typedef std::shared_ptr<ITexture> (*TextureLoader)(const std::string& file_name);

    // With a texture, every lookup of the texture named like the material takes that one
    // (the images embedded in model files). Throws when the name has neither a definition
    // nor a texture file.
    explicit Material(const std::string& name, std::shared_ptr<ITexture> texture = nullptr);

    const std::string& GetName() const override { return name; }
    IShader* GetShader() const override { return shader.get(); }
    ILayer* GetLayer(int index) const override;
    int GetLayerCount() const override { return static_cast<int>(layers.size()); }
    int width() const override;
    int height() const override;

    ILayer* AddLayer();
    // A layer showing the texture of that name (untextured when there is none).
    ILayer* AddLayer(const std::string& texture_name);
    // Gives layer i a copy of its own, so that changing it leaves other holders of the old
    // layer alone; false for an index outside the layers.
    bool CopyLayer(int index);
    bool LoadLayerTexture(ILayer* layer, const std::string& name, std::shared_ptr<ITexture> texture);

    std::shared_ptr<IShader> shader;
    std::vector<std::shared_ptr<ILayer>> layers;
    TextureLoader loader;
    std::shared_ptr<MaterialsList> definitions;

private:
    void Load(std::shared_ptr<ITexture> texture);
    bool LoadReserved(const std::string& reserved);
    void Apply(const shared::xml::XmlNode& element, const std::shared_ptr<ITexture>& texture);
    // Sets capped when the element's repeats ask for more frames than a layer holds.
    std::shared_ptr<ILayer> ReadLayer(const shared::xml::XmlNode& element,
                                      const std::shared_ptr<ITexture>& texture, bool& capped);
};

// Case-sensitive: "?" is any one character, "*" any run, the whole text must match.
bool WildcardMatch(const char* pattern, const char* text);

}  // namespace client

/*
 * Resolves one TXTR block into a material through the framework's resource cache: each BTMP leaf
 * yields a texture material keyed by the name read so far, and only when none did is the name
 * looked up as an existing material, which may gain a light-map layer.
 */
#include "render/BlockMaterial.h"
#include "IRendererObjectManager.h"
#include "Manager.h"
#include "foundation/framework.h"
#include "foundation/strings.h"
#include "render/Material.h"

namespace client {

const char* const kTextureFolder = "textures";

namespace {

// The light map multiplies what the first layer drew.
void AddLightMapLayer(Material& material) {
    // The base layer repeats while the light map clamps and takes its coordinates from the
    // vertices; source DESTCOLOR with destination ZERO makes the result the light map times the
    // colour already drawn.
    material.GetLayer(0)->addressing = ILayer::REPEAT;
    ILayer* layer = material.AddLayer();
    layer->addressing = ILayer::CLAMP;
    layer->type = ILayer::LIGHTMAP;
    layer->tcgen = ILayer::VERTEX;
    layer->src_blend = ILayer::DESTCOLOR;
    layer->dst_blend = ILayer::ZERO;
    layer->mag_filter = ILayer::LINEAR;
    layer->min_filter = ILayer::LINEAR;
    layer->mip_filter = ILayer::LINEAR;
    layer->fps = 0;
}

}  // namespace

std::shared_ptr<IMaterial> LoadBlockMaterial(const std::string& base,
                                             const shared::BlockFile::Block& block,
                                             bool lightmapped) {
    IClientFramework* framework = GetFramework();
    // Without a framework or its resource cache nothing is loaded or cached, and the result is
    // empty.
    std::shared_ptr<Manager<IResource>> resources = framework ? framework->GetResources() : nullptr;
    if (!resources)
        return nullptr;

    const std::uint32_t NAME = shared::BlockTag("NAME");
    const std::uint32_t BTMP = shared::BlockTag("BTMP");
    std::string name;
    std::shared_ptr<IMaterial> result;
    // The key uses the name read so far, so NAME must come before BTMP; with several images, the
    // material of the last one is returned.
    for (const shared::BlockFile::Block& child : block.children) {
        if (child.GetTag() == NAME) {
            name.assign(child.data.begin(), child.data.end());
        } else if (child.GetTag() == BTMP && child.IsLeaf()) {
            const std::string key = base + "/" + name;
            if (!resources->Contains(key)) {
                std::shared_ptr<IRendererObjectManager> objects = framework->GetRendererObjectManager();
                std::shared_ptr<ITexture> texture =
                    objects ? objects->CreateTextureFromMemory(child.GetData(), child.GetSize()) : nullptr;
                auto material = std::make_shared<Material>(key, texture);
                result = material;
                resources->Add(key, material);
            } else {
                result = resources->Get<Material>(key);
            }
        }
    }

    if (!result && !name.empty()) {
        // For example, a light-mapped file with NAME "stone" looks up "textures/stone", whatever
        // folder base lies in.
        const std::string key =
            (lightmapped ? std::string(kTextureFolder) : shared::GetFolder(base)) + "/" + name;
        std::shared_ptr<Material> material = resources->Get<Material>(key);
        // The cached material is shared: the layer is added by its first loader only, and
        // every other holder sees it.
        if (material && lightmapped && material->GetLayerCount() == 1)
            AddLightMapLayer(*material);
        result = material;
    }
    return result;
}

}  // namespace client

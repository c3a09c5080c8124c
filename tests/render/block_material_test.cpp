// TXTR blocks to materials: embedded images cached under the asset's base name, fallbacks by
// name beside the asset or in the texture folder, and the light-map layer added once.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "RenderFixture.h"
#include "render/BlockMaterial.h"
#include "render/Material.h"
#include "support/BlockWriter.h"

namespace {

using Block = shared::BlockFile::Block;

// "NAME x" is a NAME leaf, "BTMP" an image leaf.
Block Txtr(std::initializer_list<std::string> children) {
    // Each string that starts with "NAME" gives a NAME leaf holding the text after "NAME "; a bare
    // "NAME" gives an empty name, and any other string gives a BTMP leaf of 18 equal bytes.
    std::vector<test::Block> blocks;
    for (const std::string& c : children) {
        if (c.rfind("NAME", 0) == 0)
            blocks.push_back(test::Text("NAME", c.size() > 5 ? c.substr(5) : std::string()));
        else
            blocks.push_back(test::Text("BTMP", std::string(18, '\x02')));
    }
    // Written out and read back, so the loader gets a Block parsed the way a file would be parsed.
    return test::Node("TXTR", blocks).Read();
}

// Textures() counts the unnamed textures in the object manager, which are the ones decoded from
// BTMP bytes; fallback textures found by name are not counted.
class BlockMaterialTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // One stone image in each place a fallback looks: the texture folder, beside a model, and
        // "./" for a base that has no folder.
        for (const char* file : {"textures/stone.tga", "models/stone.tga", "./stone.tga"})
            files->Add(file, Tga(8, 8));
    }
    std::size_t Textures() const { return objects->GetUnnamedCount(); }
    Manager<IResource>& Cache() { return *framework.resources; }
};

// For example, base "meshes/hut" with NAME stone and a BTMP gives "meshes/hut/stone"; the
// backslash case shows "models\\hero" resolving beside the file to "models/stone".
struct Case {
    const char* what;
    const char* base;
    std::initializer_list<std::string> block;
    bool lightmapped;
    const char* material;  // the result's name; null for an empty result
    int layers;
    int textures_made;     // textures decoded from BTMP bytes
    const char* also = nullptr;  // another material the block leaves in the cache
};

// With two images the later name wins, but the earlier material stays cached and both images are
// decoded, which gives 2; an image that comes before any name is cached as "meshes/hut/" with an
// empty name.
TEST_F(BlockMaterialTest, EachKindOfBlockGivesItsMaterial) {
    const Case cases[] = {
        {"embedded image", "meshes/hut", {"NAME stone", "BTMP"}, true, "meshes/hut/stone", 1, 1},
        {"light-mapped fallback", "meshes/hut", {"NAME stone"}, true, "textures/stone", 2, 0},
        {"model fallback beside the file", "models/hero", {"NAME stone"}, false, "models/stone", 1, 0},
        {"model without a folder", "hero", {"NAME stone"}, false, "./stone", 1, 0},
        {"model with a backslash", "models\\hero", {"NAME stone"}, false, "models/stone", 1, 0},
        {"no children", "meshes/hut", {}, true, nullptr, 0, 0},
        {"empty name", "meshes/hut", {"NAME"}, false, nullptr, 0, 0},
        {"two images: the later wins", "meshes/hut", {"NAME a", "BTMP", "NAME b", "BTMP"}, false,
         "meshes/hut/b", 1, 2, "meshes/hut/a"},
        {"image before the name", "meshes/hut", {"BTMP", "NAME x"}, false, "meshes/hut/", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache and the textures are reset for each case; otherwise a material cached by an
        // earlier case would be reused and the counts would carry over.
        framework.resources = std::make_shared<Manager<IResource>>();
        objects->Clear(&renderer);
        std::shared_ptr<IMaterial> result = client::LoadBlockMaterial(c.base, Txtr(c.block), c.lightmapped);
        // This is checked before the null test, so the cases that give an empty result must also
        // decode nothing.
        EXPECT_EQ(static_cast<int>(Textures()), c.textures_made);
        if (!c.material) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->name, c.material);
        EXPECT_EQ(result->GetLayerCount(), c.layers);
        EXPECT_TRUE(Cache().Contains(c.material));
        // The cache holds IResource pointers, so the material is cast to compare identity with the
        // cached entry.
        EXPECT_EQ(Cache()[c.material].get(), dynamic_cast<IResource*>(result.get()))
            << "the result is the cached material";
        if (c.also) {
            EXPECT_TRUE(Cache().Contains(c.also));
        }
    }
}

TEST_F(BlockMaterialTest, AnotherFileOfTheSameBaseNameReusesTheEmbeddedMaterial) {
    std::shared_ptr<IMaterial> first = client::LoadBlockMaterial("meshes/hut", Txtr({"NAME stone", "BTMP"}), true);
    ASSERT_TRUE(first);
    EXPECT_EQ(Textures(), 1u);
    ITexture* texture = first->GetLayer(0)->GetTexture(0);
    ASSERT_NE(texture, nullptr);
    // Different bytes under the same key still take the cached material and its texture.
    Block again = Txtr({"NAME stone", "BTMP"});
    // Only the BTMP bytes are changed; the key, base plus name, stays the same.
    again.children.back().data.assign(40, 7);
    std::shared_ptr<IMaterial> second = client::LoadBlockMaterial("meshes/hut", again, false);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Textures(), 1u) << "no second texture was decoded";
    EXPECT_EQ(second->GetLayer(0)->GetTexture(0), texture);
}

TEST_F(BlockMaterialTest, TheLightMapLayerIsAddedOnceWithItsStates) {
    std::shared_ptr<IMaterial> m = client::LoadBlockMaterial("meshes/hut", Txtr({"NAME stone"}), true);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->GetLayerCount(), 2);
    EXPECT_EQ(m->GetLayer(0)->addressing, ILayer::REPEAT);
    const ILayer* l = m->GetLayer(1);
    EXPECT_EQ(l->addressing, ILayer::CLAMP);
    EXPECT_EQ(l->type, ILayer::LIGHTMAP);
    EXPECT_EQ(l->tcgen, ILayer::VERTEX);
    EXPECT_EQ(l->src_blend, ILayer::DESTCOLOR);
    EXPECT_EQ(l->dst_blend, ILayer::ZERO);
    EXPECT_EQ(l->mag_filter, ILayer::LINEAR);
    EXPECT_EQ(l->min_filter, ILayer::LINEAR);
    EXPECT_EQ(l->mip_filter, ILayer::LINEAR);
    EXPECT_EQ(l->fps, 0.0f);
    EXPECT_EQ(l->GetTextureCount(), 0);

    // A different base that falls back to the same name reaches the cached "textures/stone", and
    // its layer count stays 2.
    std::shared_ptr<IMaterial> again = client::LoadBlockMaterial("effects/fire", Txtr({"NAME stone"}), true);
    EXPECT_EQ(again, m);
    EXPECT_EQ(again->GetLayerCount(), 2) << "the second load changes nothing";
    // A model naming a light-mapped material's file never adds the layer.
    files->Add("textures/moss.tga", Tga(8, 8));
    // Loaded with lightmapped false, this texture-folder material keeps its single layer.
    std::shared_ptr<IMaterial> model = client::LoadBlockMaterial("textures/x", Txtr({"NAME moss"}), false);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetLayerCount(), 1);
}

// "nowhere" exists in none of the fallback places.
TEST_F(BlockMaterialTest, AMissingTextureThrowsTheMaterialsError) {
    EXPECT_THROW(client::LoadBlockMaterial("models/hero", Txtr({"NAME nowhere"}), false), std::runtime_error);
}

// A plain resource already under the embedded key blocks decoding and keeps its entry; the block
// then resolves by name to the texture folder.
TEST_F(BlockMaterialTest, ANameCachedAsAnotherKindIsNeitherReplacedNorTakenForAMaterial) {
    auto foreign = std::make_shared<shared::Resource>("meshes/hut/stone");
    Cache()["meshes/hut/stone"] = foreign;
    std::shared_ptr<IMaterial> m = client::LoadBlockMaterial("meshes/hut", Txtr({"NAME stone", "BTMP"}), true);
    EXPECT_EQ(Textures(), 0u);
    EXPECT_EQ(Cache()["meshes/hut/stone"], foreign);
    ASSERT_TRUE(m) << "the block falls back to its name";
    EXPECT_EQ(m->name, "textures/stone");
}

TEST(ResourceCache, ContainsAndAddNeverReplaceAResource) {
    Manager<IResource> cache;
    auto a = std::make_shared<shared::Resource>("a");
    auto b = std::make_shared<shared::Resource>("a");
    EXPECT_FALSE(cache.Contains("a"));
    EXPECT_TRUE(cache.Add("a", a));
    EXPECT_TRUE(cache.Contains("a"));
    EXPECT_FALSE(cache.Add("a", b));
    EXPECT_EQ(cache["a"], a);
    EXPECT_FALSE(cache.Add("n", nullptr));
    // The empty entry a failed load leaves behind holds nothing: it may be filled.
    cache["failed"];
    EXPECT_FALSE(cache.Contains("failed"));
    EXPECT_TRUE(cache.Add("failed", b));
    EXPECT_EQ(cache["failed"], b);
}

}  // namespace

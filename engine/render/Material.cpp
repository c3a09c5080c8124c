/*
 * Builds materials from a name in one of three ways. A reserved name sets fixed states. A name
 * matched by a wildcard pattern in the materials list takes that element's render states, shader
 * and layers. Any other name becomes one layer showing the texture file of that name. The parsed
 * list is shared through a weak pointer, so all materials alive at the same time use one copy, and
 * the file is read again only after every one of them is gone. Textures are found by trying each
 * known extension through the file system and handing the first existing file to the material's
 * loader. Keyword attributes go through the parsers tables, which leave a field unchanged when a
 * value does not match.
 */
#include "render/Material.h"
#include <stdexcept>
#include "IFileSystem.h"
#include "IRendererObjectManager.h"
#include "LogLevel.h"
#include "foundation/framework.h"
#include "render/MaterialKeywords.h"

namespace client {

namespace {

const char* const kMaterialsFile = "materials/materials.xml";
// Tried in this order by LoadLayerTexture, and the first file that exists wins, so a name with
// both a .tga and a .jpg file shows the .tga one.
const char* const kTextureExtensions[] = {".tga", ".jpg", ".jpeg", ".bmp"};

// The list currently shared by the living materials; read again once they are all gone.
std::weak_ptr<Material::MaterialsList>& CurrentList() {
    // A function-local static is constructed on first use, so it does not depend on the order in
    // which translation units are initialised.
    static std::weak_ptr<Material::MaterialsList> list;
    return list;
}

// The default loader of every Material; it yields null when there is no framework or no object
// manager.
std::shared_ptr<ITexture> LoadTexture(const std::string& file_name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IRendererObjectManager> objects =
        framework ? framework->GetRendererObjectManager() : nullptr;
    return objects ? objects->GetTexture(file_name) : nullptr;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // Two names are equal when neither sorts before the other under the case-ignoring order, so
    // "Material" and "MATERIAL" compare the same.
    return !ignorecase_less()(a, b) && !ignorecase_less()(b, a);
}

// Only direct children of the root named "material" (in any case) are kept, in document order. A
// missing file or one without a root yields an empty list, and every non-reserved name then falls
// through to the texture-file path.
std::shared_ptr<Material::MaterialsList> ReadMaterialsList() {
    auto list = std::make_shared<Material::MaterialsList>();
    shared::xml::XmlReader reader(kMaterialsFile);
    if (shared::xml::XmlNodePtr root = reader.GetRoot()) {
        for (const shared::xml::XmlNodePtr& child : root->GetChildren())
            if (SameIgnoringCase(child->GetName(), "material"))
                list->push_back(child);
    }
    return list;
}

std::string UpperCase(std::string text) {
    // ASCII only: bytes outside a-z pass through unchanged, which is enough for comparing against
    // the reserved names.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "FUNC" or "FUNC REF": the comparison and its 8-bit reference.
void ReadTest(const std::string& value, int& function, std::uint8_t& reference) {
    std::vector<std::string> words = parsers::Words(value);
    // Any other word count leaves both outputs untouched. With one word only the function changes,
    // so "LESS" keeps the earlier reference, while "LESS 300" sets the function and a reference of
    // 300 & 0xFF = 44.
    if (words.size() != 1 && words.size() != 2)
        return;
    parsers::Func.Lookup(words[0], function);
    if (words.size() == 2)
        reference = static_cast<std::uint8_t>(parsers::ReadInt(words[1]) & 0xFF);
}

}  // namespace

ITexture* Layer::GetTexture(int frame) const {
    if (textures.empty())
        return nullptr;
    int count = static_cast<int>(textures.size());
    // Frames wrap around in both directions: with 3 textures, frame 7 gives index 1, and frame -1
    // gives -1 % 3 = -1, which is corrected to 2.
    int index = frame % count;
    if (index < 0)
        index += count;
    return textures[index].get();
}

int Layer::GetWidth() const {
    // Falls back to 32 when the layer has no first texture or its first entry is empty.
    return !textures.empty() && textures[0] ? textures[0]->width : 32;
}

int Layer::GetHeight() const {
    return !textures.empty() && textures[0] ? textures[0]->height : 32;
}

Material::Material(const std::string& name_, std::shared_ptr<ITexture> texture)
    : loader(&LoadTexture) {
    // The name must be set before Load matches it against reserved names and patterns. Load may
    // throw, and then no Material is constructed.
    name = name_;
    Load(std::move(texture));
}

ILayer* Material::GetLayer(int index) const {
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return nullptr;
    return layers[index].get();
}

// A material without layers reports 1x1; otherwise it reports the first layer's size, which itself
// falls back to 32.
int Material::width() const { return layers.empty() ? 1 : layers[0]->GetWidth(); }

int Material::height() const { return layers.empty() ? 1 : layers[0]->GetHeight(); }

ILayer* Material::AddLayer() {
    // The new layer has no textures, so GetTexture returns null for it and its size reads 32x32.
    layers.push_back(std::make_shared<Layer>());
    return layers.back().get();
}

ILayer* Material::AddLayer(const std::string& texture_name) {
    ILayer* layer = AddLayer();
    LoadLayerTexture(layer, texture_name, nullptr);
    return layer;
}

bool Material::CopyLayer(int index) {
    if (index < 0 || index >= static_cast<int>(layers.size()))
        return false;
    // Only a concrete Layer is copied, and its texture pointers are shared by the copy rather than
    // duplicated. Any other ILayer stays as it was, and true is still returned.
    if (auto* layer = dynamic_cast<Layer*>(layers[index].get()))
        layers[index] = std::make_shared<Layer>(*layer);
    return true;
}

bool Material::LoadLayerTexture(ILayer* layer, const std::string& texture_name,
                                std::shared_ptr<ITexture> texture) {
    auto* target = dynamic_cast<Layer*>(layer);
    // An empty name never loads, even when a texture is supplied.
    if (!target || texture_name.empty())
        return false;
    // A supplied texture is taken as it is, with no file lookup.
    if (texture) {
        target->textures.push_back(std::move(texture));
        return true;
    }
    IClientFramework* framework = GetFramework();
    IFileSystem* files = framework ? framework->GetFileSystem().get() : nullptr;
    if (!files)
        return false;
    for (const char* extension : kTextureExtensions) {
        // For example, "walls/brick" tries walls/brick.tga, then .jpg, .jpeg and .bmp.
        const std::string file_name = texture_name + extension;
        if (files->CheckFile(file_name)) {
            // Whatever the loader returns is appended, an empty pointer included, and success is
            // reported as soon as the file exists.
            target->textures.push_back(loader(file_name));
            return true;
        }
    }
    return false;
}

void Material::Load(std::shared_ptr<ITexture> texture) {
    // Only the part after the last slash or backslash is checked against the reserved names, so
    // "fx/$blank" reads as "$BLANK".
    const std::size_t slash = name.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (LoadReserved(UpperCase(last)))
        return;

    // Reuses the list another living material holds, or else parses the file and publishes it.
    // Each material's own shared_ptr in definitions is what keeps the shared list alive.
    definitions = CurrentList().lock();
    if (!definitions) {
        definitions = ReadMaterialsList();
        CurrentList() = definitions;
    }

    // Patterns are matched against forward slashes only, so "a\b" matches a pattern written "a/b".
    // The match is case-sensitive.
    std::string normalised = name;
    for (char& c : normalised)
        if (c == '\\')
            c = '/';
    // The first matching element in document order wins, so a specific pattern has to come before
    // a broader one such as "*".
    for (const shared::xml::XmlNodePtr& element : *definitions) {
        const std::string pattern = element->GetAttribute("name");
        if (!pattern.empty() && WildcardMatch(pattern.c_str(), normalised.c_str())) {
            Apply(*element, texture);
            return;
        }
    }

    // Not defined by the list: the material gets exactly one layer, showing the texture file named
    // like the material or the supplied texture.
    auto layer = std::make_shared<Layer>();
    if (!LoadLayerTexture(layer.get(), name, texture))
        throw std::runtime_error("Error loading material " + name + ".");
    // The layer is added only after a successful load; on failure the exception leaves the
    // constructor with no layer pushed.
    layers.push_back(layer);
}

// Expects the upper-cased last part of the path. $BLANK and $DEPTHONLY get one empty layer each,
// while $NODRAW ends with no layers, so its width and height read 1.
bool Material::LoadReserved(const std::string& reserved) {
    if (reserved == "$BLANK") {
        AddLayer();
    } else if (reserved == "$NODRAW") {
        flags = NO_SHADOW;
    } else if (reserved == "$DEPTHONLY") {
        flags = NO_SHADOW;
        colour_write = false;
        AddLayer();
    } else {
        return false;
    }
    return true;
}

void Material::Apply(const shared::xml::XmlNode& element, const std::shared_ptr<ITexture>& texture) {
    // Flag words are ORed into flags and unknown words are skipped, so "NO_SHADOW BOGUS NO_LIGHT"
    // sets only the two known bits.
    for (const std::string& word : parsers::Words(element.GetAttribute("FLAGS"))) {
        int bit = 0;
        if (parsers::SurfaceFlags.Lookup(word, bit))
            flags |= bit;
    }
    // Each reader below leaves its field at its earlier value when the attribute is absent or does
    // not match.
    ReadTest(element.GetAttribute("STENCILFUNC"), stencil_func, stencil_ref);
    ReadTest(element.GetAttribute("ALPHAFUNC"), alpha_func, alpha_ref);
    parsers::Pass.Lookup(element.GetAttribute("RENDERPASS"), pass);
    parsers::CullFace.Lookup(element.GetAttribute("CULLFACE"), cull);
    parsers::Bool.Lookup(element.GetAttribute("COLORMASK"), colour_write);
    parsers::Bool.Lookup(element.GetAttribute("DEPTHMASK"), depth_write);
    parsers::Func.Lookup(element.GetAttribute("DEPTHFUNC"), depth_func);
    parsers::StencilOp.Lookup(element.GetAttribute("STENCILPASS"), stencil_pass);
    parsers::StencilOp.Lookup(element.GetAttribute("STENCILFAIL"), stencil_fail);

    const std::string shader_name = element.GetAttribute("SHADER");
    // Without a framework or an object manager, the shader stays unset rather than failing the
    // material.
    if (!shader_name.empty()) {
        IClientFramework* framework = GetFramework();
        if (auto objects = framework ? framework->GetRendererObjectManager() : nullptr)
            shader = objects->GetShader(shader_name);
    }

    bool capped = false;
    // Every child element becomes a layer, whatever its name.
    for (const shared::xml::XmlNodePtr& child : element.GetChildren())
        layers.push_back(ReadLayer(*child, texture, capped));
    // Only one log line is written per material, however many layers were capped.
    if (capped) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Error, "Material %s asks for more than %d frames in a layer; the rest are left out",
                           name.c_str(), static_cast<int>(kMaxLayerFrames));
    }
}

std::shared_ptr<ILayer> Material::ReadLayer(const shared::xml::XmlNode& element,
                                            const std::shared_ptr<ITexture>& texture,
                                            bool& capped) {
    auto layer = std::make_shared<Layer>();

    std::vector<std::string> blend = parsers::Words(element.GetAttribute("BLENDFUNC"));
    // One word names a blend mode that sets both factors, and two words set the source and
    // destination separately. Any other count leaves the layer's factors as they were.
    if (blend.size() == 1) {
        // Seeded with the current factors, so a failed lookup leaves them unchanged.
        parsers::BlendPair pair{layer->src_blend, layer->dst_blend};
        if (parsers::Blending.Lookup(blend[0], pair)) {
            layer->src_blend = pair.source;
            layer->dst_blend = pair.destination;
        }
    } else if (blend.size() == 2) {
        parsers::Blend.Lookup(blend[0], layer->src_blend);
        parsers::Blend.Lookup(blend[1], layer->dst_blend);
    }
    parsers::Addressing.Lookup(element.GetAttribute("ADDRESSING"), layer->addressing);
    // One attribute sets both filters: the list has no separate minification filter.
    if (parsers::Filter.Lookup(element.GetAttribute("MAGFILTER"), layer->mag_filter))
        layer->min_filter = layer->mag_filter;
    parsers::Filter.Lookup(element.GetAttribute("MIPFILTER"), layer->mip_filter);
    parsers::TcGen.Lookup(element.GetAttribute("TCGEN"), layer->tcgen);
    // A missing ANIMSPEED reads as 0, and so does text without a leading number.
    layer->fps = parsers::ReadFloat(element.get("ANIMSPEED", "0"));

    for (const shared::xml::XmlNodePtr& map : element.GetChildren()) {
        if (!SameIgnoringCase(map->GetName(), "map"))
            continue;
        // A count of 0 or below adds no frames for this map. For example, REPEAT="3" with a found
        // texture gives three entries that share one pointer.
        const int count = parsers::ReadInt(map->get("REPEAT", "1"));
        // A map without NAME is treated as $DEFAULT, which is the material's own texture.
        const std::string value = map->get("NAME", "$DEFAULT");
        bool appended = false;
        for (int i = 0; i < count; ++i) {
            // Checked before every frame, including the first frame of later maps, so the total
            // across all maps of the layer stays at most kMaxLayerFrames.
            if (layer->textures.size() >= kMaxLayerFrames) {
                capped = true;
                break;
            }
            if (i > 0) {
                // Every repetition would look up the same name and find the same texture, so
                // the first one's result is appended again; when it found none, none follow.
                if (!appended)
                    break;
                layer->textures.push_back(layer->textures.back());
                continue;
            }
            // Compared afterwards to learn whether this lookup appended anything at all.
            const std::size_t before = layer->textures.size();
            // $DEFAULT loads the material's own name or the supplied texture, $LIGHTMAP only sets
            // the type, and any other value is taken as a texture name.
            if (parsers::LayerType.Lookup(value, layer->type)) {
                if (layer->type == ILayer::DEFAULT)
                    LoadLayerTexture(layer.get(), name, texture);
            } else {
                LoadLayerTexture(layer.get(), value, nullptr);
            }
            appended = layer->textures.size() > before;
        }
    }
    // The MAP attribute counts only when no map child produced a frame, and it follows the same
    // keyword-or-name rule.
    if (layer->textures.empty()) {
        const std::string value = element.GetAttribute("MAP");
        if (!parsers::LayerType.Lookup(value, layer->type))
            LoadLayerTexture(layer.get(), value, nullptr);
    }
    // A DEFAULT layer that is still empty falls back to the material's own texture; a lightmap
    // layer stays empty.
    if (layer->textures.empty() && layer->type == ILayer::DEFAULT)
        LoadLayerTexture(layer.get(), name, texture);
    return layer;
}

// Example with "a*c" against "abc": 'a' matches; the star is recorded with resume at "bc"; 'c'
// fails on 'b', so text restarts at "c" with the pattern just after the star; 'c' then matches and
// both strings end.
bool WildcardMatch(const char* pattern, const char* text) {
    // Iterative matching with one backtrack point: the last "*" seen.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == '?' || *pattern == *text) {
            ++pattern;
            ++text;
        } else if (star) {
            // Lets the star absorb one more character and retries the rest of the pattern from
            // just after it.
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty remainder, so "ab*" matches "ab".
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

}  // namespace client

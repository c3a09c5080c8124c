/*
 * Builds a bitmap font from its XML descriptor at fonts/<name>.fnt, read through the resource
 * cache when the framework has one and directly otherwise. The info, common, chars and pages
 * elements are read in that order whatever their order in the file, so the page size from common
 * is known when each glyph's texture coordinates are computed. Numbers are clamped to 16 bits,
 * glyph and page ids outside the arrays are skipped, and each page's material is named "fonts/"
 * plus the page file without its extension.
 */
#include <algorithm>
#include <cstdlib>
#include "LogLevel.h"
#include "foundation/framework.h"
#include "foundation/xml.h"
#include "render/Material.h"
#include "render/Overlay.h"

namespace client {

namespace {

// Without a cache, the descriptor is read afresh on every call.
std::shared_ptr<shared::xml::XmlReader> ReadDescriptor(const std::string& path) {
    IClientFramework* framework = GetFramework();
    if (auto resources = framework ? framework->GetResources() : nullptr)
        return resources->Get<shared::xml::XmlReader>(path);
    return std::make_shared<shared::xml::XmlReader>(path);
}

std::shared_ptr<IMaterial> PageMaterial(const std::string& name) {
    IClientFramework* framework = GetFramework();
    if (auto resources = framework ? framework->GetResources() : nullptr)
        return resources->Get<Material>(name);
    return std::make_shared<Material>(name);
}

// The descriptor's figures are 16-bit in the font format (positions and sizes on the page
// unsigned, offsets and advances signed); a text descriptor can hold any number, and one far
// outside these would overflow the layout's arithmetic.
int Unsigned16(int value) { return std::clamp(value, 0, 0xFFFF); }
// For example, an xoffset of 40000 becomes 32767, and a width of -5 becomes 0.
int Signed16(int value) { return std::clamp(value, -0x8000, 0x7FFF); }

// Without a framework the message is dropped.
void Log(int level, const char* format, const std::string& a, const std::string& b) {
    if (IClientFramework* framework = GetFramework())
        framework->Log(level, format, a.c_str(), b.c_str());
}

}  // namespace

Overlay::Font2::Font2(const std::string& name) {
    // Every glyph starts at zero, so a character the descriptor lacks has no size or advance.
    for (Glyph& glyph : glyphs)
        glyph = Glyph{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0}, {0, 0}};

    const std::string path = "fonts/" + name + ".fnt";
    shared::xml::XmlNodePtr root = ReadDescriptor(path)->GetRoot();
    if (!root) {
        // Text in this font takes no room and shows nothing; the game runs on.
        Log(LogLevel::Error, "Font %s can't be read from %s", name, path);
        return;
    }
    // A missing element is logged, not fatal: the others are still read, and the fields it would
    // set keep their initial values.
    const char* const required[] = {"info", "common", "chars", "pages"};
    for (const char* element : required)
        if (!root->GetNode(element))
            Log(LogLevel::Error, "Font %s lacks the element %s", name, element);

    if (auto info = root->GetNode("info")) {
        // Clamped before abs, so the smallest value, -32768, becomes 32768 without overflow; a
        // size of -32 becomes 32.
        size = std::abs(Signed16(info->get("size", size)));
        outline = Signed16(info->get("outline", outline));
    }
    if (auto common = root->GetNode("common")) {
        // Each attribute falls back to the field's current value when it is missing.
        lineHeight = Unsigned16(common->get("lineHeight", lineHeight));
        base = Unsigned16(common->get("base", base));
        scaleW = Unsigned16(common->get("scaleW", scaleW));
        scaleH = Unsigned16(common->get("scaleH", scaleH));
    }
    if (auto chars = root->GetNode("chars")) {
        for (const shared::xml::XmlNodePtr& record : chars->GetChildren()) {
            Glyph glyph{record->get("id", 0),
                        Unsigned16(record->get("x", 0)),
                        Unsigned16(record->get("y", 0)),
                        Unsigned16(record->get("width", 0)),
                        Unsigned16(record->get("height", 0)),
                        Signed16(record->get("xoffset", 0)),
                        Signed16(record->get("yoffset", 0)),
                        Signed16(record->get("xadvance", 0)),
                        record->get("page", 0),
                        record->get("chnl", 0),
                        {0, 0},
                        {0, 0}};
            if (glyph.id < 0 || glyph.id >= kGlyphCount)
                continue;
            const float w = static_cast<float>(scaleW), h = static_cast<float>(scaleH);
            // For example, x 64 and width 16 on a page 256 wide give u from 0.25 to 0.3125.
            glyph.uv0 = math::Vector2(glyph.x / w, glyph.y / h);
            glyph.uv1 = math::Vector2((glyph.x + glyph.width) / w, (glyph.y + glyph.height) / h);
            glyphs[glyph.id] = glyph;
        }
    }
    if (auto list = root->GetNode("pages")) {
        for (const shared::xml::XmlNodePtr& page : list->GetChildren()) {
            const std::string file = page->GetAttribute("file");
            const int id = page->get("id", 0);
            if (id < 0 || id >= kPageCount)
                continue;
            // For example, the file "big_0.png" becomes the material "fonts/big_0"; a name without
            // a dot is kept whole.
            const std::size_t dot = file.rfind('.');
            pages[id] = PageMaterial("fonts/" + (dot == std::string::npos ? file : file.substr(0, dot)));
        }
    }
}

Overlay::Font2::~Font2() = default;

std::shared_ptr<IMaterial> Overlay::Font2::GetPage(int index) const {
    // An index outside the page array gives an empty pointer rather than reading past the array.
    return index >= 0 && index < kPageCount ? pages[index] : nullptr;
}

}  // namespace client

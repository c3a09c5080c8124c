/*
 * Keeps a text entity's glyph mesh in step with its text, font, size and alignment. Each setter
 * that changes one of these calls Layout, which asks the overlay for one surface of glyphs, lays
 * those flat positions into the entity's x-z plane at the chosen size and shifts them for
 * alignment. The render hook then recolours that mesh and sets its world matrix every frame, so
 * changes of colour or movement need no new layout.
 */
#include "render/Text.h"
#include <algorithm>
#include <new>
#include "IFramework.h"
#include "LogLevel.h"
#include "Manager.h"
#include "core/ScriptErrors.h"
#include "foundation/framework.h"
#include "render/Material.h"
#include "render/TextCharacters.h"

namespace client {

Text::Text(const std::string& id, const math::Vector3& position,
           const math::Quaternion& rotation, const math::Vector3& scale, const math::Color& color,
           const std::string& text_, const std::string& font_, Align align_, float size_)
    : Entity(id, position, rotation, scale, color), align(align_), text(text_), font(font_), size(size_) {
    render_hook = [this](IClientScene* scene) { RenderText(scene); };
    Layout();
}

Text::~Text() = default;

// A setter given what the text already holds lays nothing out again: scripts set the same
// words every frame.
void Text::SetText(const std::string& value) {
    if (value == text)
        return;
    {
        // The Making scope spans only the copy of the new text, one byte per character, and closes
        // before Layout opens its own.
        const Making making("Text.text", "characters for text " + GetId(), value.size(), 1);
        text = value;
    }
    Layout();
}

void Text::SetFontName(const std::string& value) {
    if (value == font)
        return;
    font = value;
    Layout();
}

void Text::SetAlign(Align value) {
    if (value == align)
        return;
    align = value;
    Layout();
}

void Text::SetSize(float value) {
    if (value == size)
        return;
    size = value;
    Layout();
}

// Pages that are not Materials come back as given. Without a framework or resource cache, each
// call makes a fresh copy, so texts share one copy only through the cache key built from the
// page's name.
std::shared_ptr<IMaterial> Text::WorldPage(const std::shared_ptr<IMaterial>& page) {
    auto* material = dynamic_cast<Material*>(page.get());
    if (!material)
        return page;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> resources = framework ? framework->GetResources() : nullptr;
    const std::string key = "text in the world:" + material->GetName();
    std::shared_ptr<Material> copy;
    if (resources && resources->Contains(key))
        copy = std::dynamic_pointer_cast<Material>((*resources)[key]);
    if (!copy) {
        copy = std::make_shared<Material>(*material);
        copy->pass = IMaterial::Alpha;
        copy->depth_func = IMaterial::LESSEQUAL;
        copy->depth_write = false;
        if (resources)
            resources->Add(key, copy);
    }
    return copy;
}

// Lays out what one surface can draw: a longer text shows its start, and says so once.
ISurface* Text::LayOutDrawable() {
    // drawn is the byte length that fits one surface; when it covers the whole text, the text is
    // laid out as it stands and no prefix is copied.
    const std::size_t drawn = DrawableStart(text, "Text", GetId()).size();
    const math::Color colour = GetWorldColor();
    const TextStyle style{Left, NORMAL, -1, 0, -1, 0, 0};
    // A surface's glyphs at most: the characters that draw nothing take no room.
    const std::string_view whole = text;
    const Making making("Text", "glyphs laid out for text " + GetId() + " of " +
                                    std::to_string(CountCharacters(whole)) + " characters",
                        std::min(CountCharacters(whole.substr(0, drawn)), MaxTextQuads),
                        4 * sizeof(vertex_t));
    try {
        const std::string start = drawn < text.size() ? text.substr(0, drawn) : std::string();
        return AddText(drawn < text.size() ? start : text, math::Matrix(), font, ColorPair{colour, colour},
                       ColorPair{math::Color(), math::Color()}, style, nullptr);
    } catch (const std::bad_alloc&) {
        Overlay::Clear();  // half a layout draws nothing
        throw;
    }
}

void Text::Layout() {
    // Clearing the overlay and resetting mesh and width first means every early return below
    // leaves no mesh, and RenderText then draws nothing.
    Overlay::Clear();
    mesh = nullptr;
    width = 0;
    ISurface* laid = LayOutDrawable();
    if (!laid)
        return;
    std::shared_ptr<Font2> face = GetFont(font);
    if (!face || !face->pages[0]) {
        // An unreadable font (the overlay logged it) lays out empty glyphs: nothing to draw.
        Overlay::Clear();
        return;
    }
    mesh = static_cast<surface::Mesh*>(laid);
    // A font without a size would turn every vertex into infinities: it shows nothing instead.
    const float k = face && face->size > 0 ? size / static_cast<float>(face->size) : 0.0f;
    const float half_line = face ? 0.5f * static_cast<float>(face->lineHeight) : 0.0f;
    for (vertex_t& v : mesh->vertices) {
        const float y = v.position.y - half_line;
        v.position.z = -y * k;
        v.position.y = 0;
        v.position.x *= k;
        width = std::max(width, v.position.x);
    }
    // width is the largest x reached and never below 0; with width 5, Center moves x from 0 to 5
    // onto -2.5 to 2.5, and Right onto -5 to 0.
    const float shift = align == Center ? 0.5f * width : align == Right ? width : 0.0f;
    if (shift != 0)
        for (vertex_t& v : mesh->vertices)
            v.position.x -= shift;
    mesh->use_world = true;
    if (mesh->material)
        mesh->material = WorldPage(mesh->material);
}

void Text::RenderText(IClientScene* scene) {
    if (!mesh || !scene)
        return;
    // Colour is pushed every frame, so a recoloured entity shows without a new layout.
    mesh->SetColor(GetWorldColor());
    mesh->SetWorld(GetWorldMatrix());
    scene->Draw(mesh, nullptr);
}

}  // namespace client

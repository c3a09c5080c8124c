// The text entity: a line or block of text lying in the entity's x-z plane (x to the right,
// following lines toward -z, the first line's middle on z = 0), laid out once whenever its
// text, font, size or alignment changes and drawn each frame with the entity's world matrix
// and colour. A text is one surface, and the renderer draws a surface whole or not at all: a
// text longer than one surface holds lays out its first glyphs only (and says so once).
//
// Watch: a text draws with its own copy of each font page material (one copy per page, shared
// by all texts), set to the alpha pass without depth writes. Changing the shared page instead
// would leak those states into the interface, and the interface's depth-off states into the
// world (3D text showing through walls while a widget uses the font).
#pragma once
#include <memory>
#include <string>
#include "core/Entity.h"
#include "render/Overlay.h"

namespace client {

class Text : public Entity, public Overlay {
public:
    Text(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
         const math::Vector3& scale, const math::Color& color, const std::string& text, const std::string& font,
         Align align, float size);
    ~Text() override;


    const std::string& GetText() const { return text; }
    const std::string& GetFontName() const { return font; }
    Align GetAlign() const { return align; }
    float GetSize() const { return size; }
    float GetWidth() const { return width; }
    void SetText(const std::string& value);
    void SetFontName(const std::string& value);
    void SetAlign(Align value);
    void SetSize(float value);

    // The mesh of the last layout, or null.
    surface::Mesh* GetMesh() const { return mesh; }
    void RenderText(IClientScene* scene);

    // The copy of a font page that texts in the world draw with.
    static std::shared_ptr<IMaterial> WorldPage(const std::shared_ptr<IMaterial>& page);

private:
    void Layout();
    ISurface* LayOutDrawable();

    Align align;
    std::string text;
    std::string font;
    surface::Mesh* mesh = nullptr;
    float size;
    float width = 0;
};

}  // namespace client

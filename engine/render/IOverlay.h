// Two-dimensional drawing: texts laid out in bitmap fonts and textured rectangles, the drawing
// base of widgets, text entities and the scene's statistics display.
#pragma once
#include <memory>
#include <string>
#include "IObject.h"
#include "foundation/math/Color.h"

namespace math {
class Matrix;
class Box2;
}  // namespace math

struct IRenderer;
struct ISurface;
struct IMaterial;

struct IOverlay : IObject {
    enum Align : int { Inherit = 0, Left = 1, Right = 2, Center = 3 };
    enum Whitespace { NORMAL = 0, NOWRAP = 1 };
    enum Repeat { ROUND = 1, REPEAT = 2, STRETCH = 3 };

    // The layout parameters of one text.
    struct TextStyle {
        int align;
        int white_space;
        int width;           // the box width; 0 or less: no wrapping, no right or centre alignment
        int line_height;     // 0: the font's line height times the scale
        int size;            // the wanted size; 0 or less: the font's own
        int letter_spacing;  // pixels after every glyph, may be negative
        float shuffle;       // vertical jitter of alternate glyphs, a fraction of the size
    };

    // The upper vertices of a glyph take top, the lower ones bottom.
    struct ColorPair {
        math::Color top;
        math::Color bottom;
    };

    // The new batch, or null when the text or the font name is empty. out_size, when given,
    // receives the width and the height of the laid-out block.
    virtual ISurface* AddText(const std::string& text, const math::Matrix& matrix,
                              const std::string& font, const ColorPair& colors,
                              const ColorPair& highlight, const TextStyle& style,
                              int* out_size) = 0;
    virtual ISurface* AddImage(std::shared_ptr<IMaterial> material, const math::Box2& rect,
                               const math::Box2& uv, const math::Color& color,
                               const math::Matrix* matrix) = 0;
    // Draws every batch at once, without depth test or depth writes.
    virtual void Render(IRenderer* renderer) = 0;
    virtual void Clear() = 0;
};

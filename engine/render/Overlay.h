// The overlay: batches of text glyph quads and image quads in overlay space (x right, y down,
// one unit per pixel at the font's own size), drawn at once or handed to the scene.
#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "foundation/strings.h"
#include "render/IOverlay.h"
#include "render/Mesh.h"

namespace client {

class Overlay : public IOverlay {
public:
    class Font2;

    // Fetches the font "system", which every game has.
    Overlay();
    ~Overlay() override;

    // Names are matched ignoring case within one overlay; a new name is fetched from the
    // resource cache by its exact text.
    std::shared_ptr<Font2> GetFont(const std::string& name);

    // The renderer draws a surface whole or not at all, and a text is one surface: AddText
    // makes at most this many glyph quads, and the quads past it are left out.
    static constexpr std::size_t MaxTextQuads = 4096;
    // The length in bytes of the longest start of text whose glyphs fit one surface; it ends
    // between two characters. Line breaks, character code 1, "~" and the character it escapes
    // draw nothing; a bold glyph draws twice. A caller that lays out only this start does no
    // work for glyphs it cannot show.
    static std::size_t DrawableLength(std::string_view text);
    // The drawable start of a text this overlay lays out; a longer text is named once in the
    // log, as "<kind> <id>".
    std::string_view DrawableStart(std::string_view text, const char* kind, const std::string& id);

    // Every character of the text, not every byte, takes a glyph (render/TextCharacters.h).
    ISurface* AddText(const std::string& text, const math::Matrix& matrix, const std::string& font,
                      const ColorPair& colors, const ColorPair& highlight, const TextStyle& style,
                      int* out_size) override;
    ISurface* AddImage(std::shared_ptr<IMaterial> material, const math::Box2& rect,
                       const math::Box2& uv, const math::Color& color,
                       const math::Matrix* matrix) override;
    // A piece of an image: where it goes, and what of the texture it shows.
    struct ImagePiece {
        math::Box2 rect, uv;
    };
    // Pieces of one image in one colour as one surface, drawn in the order given and each
    // placed as AddImage places a whole image: a border image of nine cells, or of hundreds of
    // tiles, is one surface rather than one each. count lies within 1..RenderLists::MaxBatchQuads,
    // the quads the renderer draws at once.
    ISurface* AddImagePieces(std::shared_ptr<IMaterial> material, const ImagePiece* pieces,
                             std::size_t count, const math::Color& color, const math::Matrix* matrix);
    void Render(IRenderer* renderer) override;
    void Clear() override;

    // The width of the widest line, breaking at "\n" and, when wrap is above 0, at the
    // last space before the line grows wider than wrap.
    int MeasureText(std::string_view text, const std::string& font, int size, int wrap,
                    int spacing);

    const std::list<surface::Mesh>& GetMeshes() const { return meshes; }

protected:
    // Turns the drawing order around; surfaces keep their addresses.
    void ReverseSurfaces() {
        meshes.reverse();
        reversed = !reversed;
    }

private:
    // A line of the text: a stretch of one paragraph. In a wrapped line the separators
    // between words stand for single spaces.
    struct LineRange {
        const char* begin;
        const char* end;
        bool joined;
    };

    surface::Mesh& NewMesh();
    // The font of a name, as GetFont gives it; the fonts map keeps it alive.
    const Font2& FontNamed(const std::string& name);
    // MeasureText with the font's advances already looked up.
    int Measure(std::string_view text, const int* advance, int wrap, int spacing);
    // A right or centred line's width, with the bold escapes it holds.
    int AlignedWidth(const LineRange& line, bool bold, int spacing) const;
    // Pen advances of the 256 codes and of kNoGlyph at a scale, kept while font and scale stay
    // the same.
    const int* Advances(const Font2& font, float scale);
    void SplitLines(const char* begin, const char* end, bool wrap, int width, int spacing);

    std::map<std::string, std::shared_ptr<Font2>, ignorecase_less> fonts;
    std::list<surface::Mesh> meshes;
    // Cleared meshes wait here with their arrays, so rebuilding the same text each frame
    // allocates nothing.
    std::list<surface::Mesh> spare;
    // Whether the meshes stand in the reverse of the order they were made in: they are spared
    // in that order, so that the same batches made again take the arrays they had.
    bool reversed = false;
    bool text_cut_logged = false;  // a text passed what one surface draws, and a line said so
    // What laying out and measuring text keeps between calls, made at the first: most
    // overlays (every widget is one) never hold a text.
    struct TextState;
    TextState& Text();
    std::unique_ptr<TextState> text_state;
};

class Overlay::Font2 : public IResource {
public:
    struct Glyph {
        int id, x, y, width, height, xoffset, yoffset, xadvance, page, chnl;
        math::Vector2 uv0, uv1;
    };
    static constexpr int kGlyphCount = 256;
    static constexpr int kPageCount = 32;

    // Reads "fonts/" + name + ".fnt"; a missing or incomplete descriptor is logged and
    // leaves the defaults.
    explicit Font2(const std::string& name);
    ~Font2() override;

    // A font is cached under the name it was asked for; its own resource name is empty.
    const std::string& GetName() const override { return resource_name; }
    std::shared_ptr<IMaterial> GetPage(int index) const;

    int size = 32;
    int outline = 0;
    int lineHeight = 32;
    int base = 32;
    int scaleW = 256;
    int scaleH = 256;
    Glyph glyphs[kGlyphCount];
    std::shared_ptr<IMaterial> pages[kPageCount];

private:
    std::string resource_name;
};

}  // namespace client

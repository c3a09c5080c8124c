// The overlay: bitmap fonts, text layout and line breaking, images, and drawing.
//
// Sections:
//   glyph placement
//   widths
//   fonts and meshes
//   line breaking
//   texts and images
//   drawing and measuring
#include "render/Overlay.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include "IFramework.h"
#include "IRenderer.h"
#include "LogLevel.h"
#include "core/RenderList.h"
#include "render/Surface.h"
#include "render/TextCharacters.h"
#include "foundation/framework.h"
#include "foundation/math/Scalar.h"

namespace client {

namespace {

// --- glyph placement -----------------------------------------------------------------------------
// The white space of the classic C locale; each one separates two words. It is ASCII, so a byte
// of it is always a whole character, and no other character's glyph code is one of these.
bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static_assert(Overlay::MaxTextQuads == RenderLists::MaxBatchQuads, "a text is one batch the renderer draws");

// What the start of a text draws: its length in bytes, of whole characters, and the glyph quads
// it makes.
struct QuadCount {
    std::size_t length = 0, quads = 0;
};

// Counts the quads the glyph step makes, up to the first character that would pass `most`:
// line breaks, code 1, "~" and the character it escapes make none, a bold glyph two. The
// escape belongs to its line, as in the layout; a wrapped text may leave out a separator at
// a line's end, so for it the count is an upper bound.
QuadCount CountQuads(std::string_view text, std::size_t most) {
    QuadCount count;
    bool escape = false, bold = false;
    const char* const end = text.data() + text.size();
    for (std::size_t length; count.length < text.size(); count.length += length) {
        const TextCharacter character = CharacterAt(text.data() + count.length, end);
        const int c = character.glyph;
        length = static_cast<std::size_t>(character.length);
        if (c == '\n' || c == '\r') {
            escape = false;
        } else if (c == 1) {
            continue;  // hides what follows, and leaves an escape waiting
        } else if (escape) {
            escape = false;
            bold = c == 'b' ? !bold : bold;
        } else if (c == '~') {
            escape = true;
        } else {
            const std::size_t quads = bold ? 2 : 1;
            if (count.quads + quads > most)
                break;
            count.quads += quads;
        }
    }
    return count;
}

// What a character with no place among a font's glyphs is laid out with: the all-zero record of
// a code the font does not hold, so it draws nothing and takes no room but the outline's and the
// letter spacing, exactly as such a code does.
const Overlay::Font2::Glyph kAbsentGlyph{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0, 0}, {0, 0}};
static_assert(kNoGlyph == Overlay::Font2::kGlyphCount, "the absent glyph follows the font's own");

// A font that says its size is 0 would scale every text to infinity: take it as scale 1.
float ScaleOf(const Overlay::Font2& font, int size) {
    return size > 0 && font.size > 0 ? static_cast<float>(size) / font.size : 1.0f;
}

// Overlay vertices lie in the plane z = 0, so the row vector (x, y, 0, 1) times the matrix
// needs only rows 0, 1 and 3; the division by w is skipped when the matrix is affine. A text
// squeezed into its box has its x scaled first, as the squeeze happens in overlay space.
class FlatPlacement {
public:
    FlatPlacement(const math::Matrix& matrix, float squeeze_)
        : m0(matrix.m[0]), m1(matrix.m[1]), m2(matrix.m[2]), m3(matrix.m[3]),
          m4(matrix.m[4]), m5(matrix.m[5]), m6(matrix.m[6]), m7(matrix.m[7]),
          m12(matrix.m[12]), m13(matrix.m[13]), m14(matrix.m[14]), m15(matrix.m[15]),
          affine(m3 == 0 && m7 == 0 && m15 == 1), squeeze(squeeze_) {}

    float3_t operator()(float x, float y) const {
        if (squeeze != 1)
            x *= squeeze;
        float3_t p{x * m0 + y * m4 + m12, x * m1 + y * m5 + m13, x * m2 + y * m6 + m14};
        if (!affine) {
            const float w = x * m3 + y * m7 + m15;
            p = {p.x / w, p.y / w, p.z / w};
        }
        return p;
    }

private:
    // Copied, so that the figures stay in registers while vertices are stored.
    float m0, m1, m2, m3, m4, m5, m6, m7, m12, m13, m14, m15;
    bool affine;
    float squeeze;
};

// The placement by a matrix that only moves (and a text not squeezed): the sums the full
// product makes, without its products by 1 and 0, which change no finite figure. A move by a
// negative zero would turn the sign of a zero the full product gives, so it takes the product.
class ShiftPlacement {
public:
    static bool Fits(const math::Matrix& matrix, float squeeze) {
        const float* m = matrix.m;
        auto plain = [](float t) { return t != 0 || !std::signbit(t); };
        return squeeze == 1 && m[0] == 1 && m[1] == 0 && m[2] == 0 && m[3] == 0 && m[4] == 0 &&
               m[5] == 1 && m[6] == 0 && m[7] == 0 && m[15] == 1 && plain(m[12]) &&
               plain(m[13]) && plain(m[14]);
    }
    explicit ShiftPlacement(const math::Matrix& matrix)
        : dx(matrix.m[12]), dy(matrix.m[13]), z(matrix.m[14]) {}

    float3_t operator()(float x, float y) const { return {x + dx, y + dy, z}; }

private:
    float dx, dy, z;
};

// A glyph quad in overlay space: corners upper left, upper right, lower right, lower left.
struct GlyphQuad {
    float x[4], y[4];
};

// Appends one placed quad with its two triangles: this runs for every glyph of every text,
// every frame, into room reserved for the whole text. The corners are placed first, so that
// the figures stay in registers; then each vertex is made in its place in the array and its
// own fields set there. Past one surface's quads a glyph still takes its room, but draws
// nothing.
template <class Placement>
inline void EmitQuad(surface::Mesh& mesh, const GlyphQuad& quad, const Overlay::Font2::Glyph& g,
                     std::uint32_t top, std::uint32_t bottom, const Placement& place) {
    std::vector<vertex_t>& vertices = mesh.vertices;
    if (vertices.size() >= 4 * Overlay::MaxTextQuads)
        return;
    const float3_t position[4] = {place(quad.x[0], quad.y[0]), place(quad.x[1], quad.y[1]),
                                  place(quad.x[2], quad.y[2]), place(quad.x[3], quad.y[3])};
    const float2_t uv[4] = {{g.uv0.x, g.uv0.y}, {g.uv1.x, g.uv0.y}, {g.uv1.x, g.uv1.y},
                            {g.uv0.x, g.uv1.y}};
    for (int k = 0; k < 4; ++k) {
        vertex_t& corner = vertices.emplace_back();
        corner.position = position[k];
        corner.colour = k < 2 ? top : bottom;
        corner.uv0 = uv[k];
    }
}

// The two triangles of every quad of a text's mesh, copied in at once when its glyphs are all
// placed: they depend only on the quads' number. A 16-bit index runs round after 16384 quads,
// and so does the table.
void AddQuadIndices(surface::Mesh& mesh) {
    constexpr std::size_t kTableQuads = 16384;
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> quads;
        quads.reserve(6 * kTableQuads);
        for (std::size_t q = 0; q < kTableQuads; ++q) {
            const auto n = static_cast<std::uint16_t>(4 * q);
            for (int corner : {0, 1, 2, 2, 3, 0})
                quads.push_back(static_cast<std::uint16_t>(n + corner));
        }
        return quads;
    }();
    std::vector<std::uint16_t>& indices = mesh.indices;
    std::size_t quads = mesh.vertices.size() / 4;
    indices.reserve(6 * quads);
    while (quads > 0) {
        const std::size_t run = std::min(quads, kTableQuads);
        indices.insert(indices.end(), table.data(), table.data() + 6 * run);
        quads -= run;
    }
}

// --- widths --------------------------------------------------------------------------------------
// MeasureText's width, taken one character's glyph at a time in the order of the text; a "~"
// takes the character after it, which adds nothing.
class WidthFold {
public:
    explicit WidthFold(const int* advance_, int spacing_) : advance(advance_), spacing(spacing_) {}

    void Take(int c) {
        if (skip) {
            skip = false;
        } else if (c == 1) {
            // Hides what follows and takes no room itself.
        } else if (c == '~') {
            skip = true;
        } else if (c == '\n') {
            widest = std::max(widest, w);
            w = 0;
        } else {
            w += advance[c] + spacing;
        }
    }
    int Width() const { return std::max(widest, w); }

private:
    const int* advance;
    int spacing;
    int widest = -1, w = 0;
    bool skip = false;
};

// Adds the characters from p to end to a wrapped line's width as it grows; its separators
// count as spaces.
void Widen(WidthFold& line, const char* p, const char* end) {
    while (p < end) {
        const TextCharacter character = CharacterAt(p, end);
        line.Take(IsBlank(character.glyph) ? ' ' : character.glyph);
        p += character.length;
    }
}

}  // namespace

struct Overlay::TextState {
    std::vector<LineRange> lines;
    std::string last_font_name;
    const Font2* last_font = nullptr;
    const Font2* advance_font = nullptr;
    float advance_scale = 0;
    int advances[Font2::kGlyphCount + 1] = {};  // the last for kNoGlyph
};

Overlay::Overlay() { GetFont("system"); }

std::size_t Overlay::DrawableLength(std::string_view text) {
    return CountQuads(text, MaxTextQuads).length;
}

std::string_view Overlay::DrawableStart(std::string_view text, const char* kind, const std::string& id) {
    const std::size_t drawn = DrawableLength(text);
    if (drawn < text.size() && !text_cut_logged) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Warning,
                           "%s %s: %zu characters are more than one surface draws; the first %zu are laid out",
                           kind, id.c_str(), CountCharacters(text), CountCharacters(text.substr(0, drawn)));
        text_cut_logged = true;
    }
    return text.substr(0, drawn);
}

Overlay::TextState& Overlay::Text() {
    if (!text_state)
        text_state = std::make_unique<TextState>();
    return *text_state;
}

// --- fonts and meshes ----------------------------------------------------------------------------
Overlay::~Overlay() {
    spare.clear();
    meshes.clear();
}

std::shared_ptr<Overlay::Font2> Overlay::GetFont(const std::string& name) {
    auto found = fonts.find(name);
    if (found != fonts.end())
        return found->second;
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Font2> font;
    if (auto resources = framework ? framework->GetResources() : nullptr)
        font = resources->Get<Font2>(name);
    // Without a cache, or with the name cached as something else, the font is this
    // overlay's own.
    if (!font)
        font = std::make_shared<Font2>(name);
    fonts.emplace(name, font);
    return font;
}

const Overlay::Font2& Overlay::FontNamed(const std::string& name) {
    // Texts come in runs of the same font: the last name is compared before the map is asked.
    TextState& text = Text();
    if (!text.last_font || name != text.last_font_name) {
        text.last_font = GetFont(name).get();
        text.last_font_name = name;
    }
    return *text.last_font;
}

surface::Mesh& Overlay::NewMesh() {
    if (spare.empty())
        meshes.emplace_back();
    else
        meshes.splice(meshes.end(), spare, spare.begin());
    return meshes.back();
}

void Overlay::Clear() {
    for (surface::Mesh& mesh : meshes)
        mesh.Reset();
    if (reversed) {
        meshes.reverse();
        reversed = false;
    }
    spare.splice(spare.end(), meshes);
}

const int* Overlay::Advances(const Font2& font, float scale) {
    TextState& text = Text();
    int* const advances = text.advances;
    if (text.advance_font != &font || text.advance_scale != scale) {
        // A font's figures are 16-bit, but a size asked for may scale them beyond what a line's
        // sum of advances can hold: no advance is taken as wider than a 16-bit page.
        auto advance = [&](int xadvance) {
            return static_cast<int>(std::clamp(std::ceil((double(xadvance) + font.outline) * scale),
                                               -65535.0, 65535.0));
        };
        for (int c = 0; c < Font2::kGlyphCount; ++c)
            advances[c] = advance(font.glyphs[c].xadvance);
        advances[kNoGlyph] = advance(0);  // as a code the font has no record for
        text.advance_font = &font;
        text.advance_scale = scale;
    }
    return advances;
}

// --- line breaking -------------------------------------------------------------------------------
int Overlay::AlignedWidth(const LineRange& line, bool bold, int spacing) const {
    const int* const advances = text_state->advances;  // set by the text's Advances
    int width = 0;
    for (const char* p = line.begin; p < line.end;) {
        const TextCharacter character = CharacterAt(p, line.end);
        p += character.length;
        if (character.glyph == 1)
            continue;
        if (character.glyph == '~') {
            // The character escaped is a whole one, and adds nothing.
            if (p < line.end) {
                bold = *p == 'b' ? !bold : bold;
                p += CharacterAt(p, line.end).length;
            }
            continue;
        }
        const int c = line.joined && IsBlank(character.glyph) ? ' ' : character.glyph;
        width += advances[c] + spacing + (bold ? 1 : 0);
    }
    return width;
}

void Overlay::SplitLines(const char* begin, const char* end, bool wrap, int width, int spacing) {
    std::vector<LineRange>& lines = Text().lines;
    const int* const advances = text_state->advances;
    lines.clear();
    const char* paragraph = begin;
    for (;;) {
        const char* stop = paragraph;
        while (stop < end && *stop != '\n' && *stop != '\r')
            ++stop;
        if (!wrap) {
            lines.push_back({paragraph, stop, false});
        } else {
            // Words follow each other after exactly one separator, so a line of whole words is
            // a stretch of the paragraph whose separators are read as spaces. Its width grows with
            // each word it takes: a character is measured once as the line grows and once more
            // only when its word starts the next line.
            LineRange line{paragraph, paragraph, true};
            const WidthFold no_width(advances, spacing);
            WidthFold line_width = no_width;
            const char* word = paragraph;
            for (;;) {
                const char* word_end = word;
                while (word_end < stop && !IsBlank(*word_end))
                    ++word_end;
                WidthFold candidate_width = no_width;
                LineRange candidate{word, word_end, true};
                if (line.begin != line.end) {
                    candidate.begin = line.begin;
                    candidate_width = line_width;
                    Widen(candidate_width, line.end, word_end);
                } else {
                    Widen(candidate_width, word, word_end);
                }
                if (static_cast<unsigned>(candidate_width.Width()) <= static_cast<unsigned>(width)) {
                    line = candidate;
                    line_width = candidate_width;
                } else {
                    lines.push_back(line);
                    line = {word, word_end, true};
                    line_width = no_width;
                    Widen(line_width, word, word_end);
                }
                if (word_end >= stop)
                    break;
                word = word_end + 1;
            }
            lines.push_back(line);
        }
        if (stop >= end)
            break;
        paragraph = stop + 1;
    }
}

// --- texts and images ----------------------------------------------------------------------------
ISurface* Overlay::AddText(const std::string& text, const math::Matrix& matrix,
                           const std::string& font_name, const ColorPair& colors,
                           const ColorPair& highlight, const TextStyle& style, int* out_size) {
    if (text.empty() || font_name.empty())
        return nullptr;
    const Font2& font = FontNamed(font_name);
    const float s = ScaleOf(font, style.size);
    const int* advance = Advances(font, s);
    const int spacing = style.letter_spacing;
    const bool nowrap = style.white_space == NOWRAP;
    const bool boxed = style.width > 0;
    const bool wrap = boxed && !nowrap;
    const bool aligned = boxed && (style.align == Right || style.align == Center);
    const char* const begin = text.data();
    const char* const end = begin + text.size();

    // A text squeezed into its box and then through the matrix is written once, so a box that
    // may squeeze needs the width before any glyph is placed. Wrapped text reports the width
    // MeasureText gives for the same wrap; a text without a box has its width measured while
    // it is laid out.
    int measured = 0;
    if (boxed && nowrap) {
        measured = Measure(text, advance, 0, spacing);
    } else if (wrap && out_size) {
        measured = Measure(text, advance, style.width, spacing);
    }
    float squeeze = 1;
    if (boxed && nowrap && static_cast<float>(measured) > style.width)
        squeeze = style.width / static_cast<float>(measured);
    WidthFold fold(advance, spacing);
    const bool folding = !boxed && out_size;

    if (wrap)
        SplitLines(begin, end, true, style.width, spacing);
    const std::vector<LineRange>& lines = Text().lines;
    surface::Mesh& mesh = NewMesh();
    // Room for the quads the text draws, not for its bytes: a text of line breaks needs none.
    const std::size_t quads = CountQuads(text, MaxTextQuads).quads;
    mesh.vertices.reserve(4 * quads);

    // The layout state of the whole call: escapes carry over from line to line.
    math::Color pairs[2][2] = {{colors.top, colors.bottom}, {highlight.top, highlight.bottom}};
    int pair = 0;
    bool italic = false, bold = false;
    int counter = 0;
    const float em = font.size * s;
    const bool shuffled = std::fabs(style.shuffle) > 0.001f;
    const int line_height =
        style.line_height != 0 ? style.line_height : math::SaturatedInt(font.lineHeight * s);

    int line_count = 0;
    float pen_x = 0, pen_y = 0;
    bool escape = false;
    // Starts a line at its first character: a right or centred line first needs its width.
    auto start_line = [&](const LineRange& line) {
        float x = 0;
        if (aligned) {
            const int width = AlignedWidth(line, bold, spacing);
            if (width < style.width)
                x = static_cast<float>(style.align == Right ? style.width - width
                                                            : (style.width - width) / 2);
        }
        pen_x = x;
        pen_y = static_cast<float>(line_height) * static_cast<float>(line_count++);
        escape = false;
    };
    // The end of an unwrapped line that starts at p.
    auto line_end = [end](const char* p) {
        while (p < end && *p != '\n' && *p != '\r')
            ++p;
        return p;
    };

    // The glyph loop, made for each kind of placement.
    auto lay = [&](const auto& place) {
        // Unwrapped text is one run whose line feeds and carriage returns start new lines; wrapped
        // text is a run per line, its separators read as spaces.
        const std::size_t runs = wrap ? lines.size() : 1;
        for (std::size_t r = 0; r < runs; ++r) {
            const LineRange run = wrap ? lines[r] : LineRange{begin, end, false};
            start_line(aligned && !wrap ? LineRange{begin, line_end(begin), false} : run);
            for (const char *p = run.begin, *next; p < run.end; p = next) {
                // An ASCII byte is a character and its glyph; a wider one takes what it decodes to.
                int c = static_cast<unsigned char>(*p);
                next = p + 1;
                if (c >= 0x80) {
                    const TextCharacter wide = WideCharacterAt(p, run.end);
                    c = wide.glyph;
                    next = p + wide.length;
                }
                if (folding)
                    fold.Take(c);
                if (c <= '\r' || c == '~' || escape) {
                    if (run.joined && IsBlank(c)) {
                        c = ' ';
                    } else if (!run.joined && (c == '\n' || c == '\r')) {
                        start_line(aligned ? LineRange{next, line_end(next), false}
                                           : LineRange{next, next, false});
                        continue;
                    }
                    if (c == 1) {
                        // Hidden from here on: the rest keeps its room but shows nothing.
                        for (auto& colour_pair : pairs)
                            for (math::Color& colour : colour_pair)
                                colour.internal &= 0x00FFFFFF;
                        continue;
                    }
                    if (escape) {
                        escape = false;
                        if (c == 'i')
                            italic = !italic;
                        else if (c == 'b')
                            bold = !bold;
                        else if (c == 'c')
                            pair = 1 - pair;
                        continue;
                    }
                    if (c == '~') {
                        escape = true;
                        continue;
                    }
                }
                const Font2::Glyph& g = c < Font2::kGlyphCount ? font.glyphs[c] : kAbsentGlyph;
                const float left = pen_x + g.xoffset * s, right = pen_x + (g.xoffset + g.width) * s;
                float top = pen_y + g.yoffset * s, bottom = pen_y + (g.yoffset + g.height) * s;
                if (shuffled) {
                    const float h = em * style.shuffle;
                    const float dy = counter % 2 == 0 ? -h : h;
                    top += dy;
                    bottom += dy;
                }
                GlyphQuad quad{{left, right, right, left}, {top, top, bottom, bottom}};
                if (italic) {
                    const float k = em * 0.1f;
                    quad.x[0] += k;
                    quad.x[1] += k;
                    quad.x[2] -= k;
                    quad.x[3] -= k;
                }
                const std::uint32_t upper = pairs[pair][0].internal, lower = pairs[pair][1].internal;
                EmitQuad(mesh, quad, g, upper, lower, place);
                if (bold) {
                    // The same glyph again one pixel to the right.
                    for (float& corner : quad.x)
                        corner += 1;
                    EmitQuad(mesh, quad, g, upper, lower, place);
                    pen_x += 1;
                }
                ++counter;
                pen_x += advance[c] + spacing;
            }
        }
    };
    if (ShiftPlacement::Fits(matrix, squeeze) && std::isfinite(style.shuffle))
        lay(ShiftPlacement(matrix));
    else
        lay(FlatPlacement(matrix, squeeze));

    AddQuadIndices(mesh);

    if (out_size) {
        float w = static_cast<float>(folding ? fold.Width() : measured);
        if (squeeze != 1)
            w = static_cast<float>(style.width);
        const float height = style.line_height != 0 ? static_cast<float>(style.line_height)
                                                    : font.lineHeight * s;
        out_size[0] = math::SaturatedInt(w);
        out_size[1] = math::SaturatedInt(height * static_cast<float>(line_count));
    }
    mesh.material = font.GetPage(0);
    mesh.use_world = false;
    return &mesh;
}

ISurface* Overlay::AddImage(std::shared_ptr<IMaterial> material, const math::Box2& rect,
                            const math::Box2& uv, const math::Color& color,
                            const math::Matrix* matrix) {
    const ImagePiece whole{rect, uv};
    return AddImagePieces(std::move(material), &whole, 1, color, matrix);
}

ISurface* Overlay::AddImagePieces(std::shared_ptr<IMaterial> material, const ImagePiece* pieces,
                                  std::size_t count, const math::Color& color,
                                  const math::Matrix* matrix) {
    surface::Mesh& mesh = NewMesh();
    mesh.vertices.reserve(4 * count);
    mesh.indices.reserve(6 * count);
    for (std::size_t i = 0; i < count; ++i) {
        // The unit square placed on the piece's rectangle, then moved by the matrix.
        const math::Box2& rect = pieces[i].rect;
        mesh.AddQuad(math::Box2(0, 0, 1, 1), pieces[i].uv, color);
        const math::Matrix placement(rect.max.x - rect.min.x, 0, 0, 0,  //
                                     0, rect.max.y - rect.min.y, 0, 0,  //
                                     0, 0, 0, 0,                        //
                                     rect.min.x, rect.min.y, 0, 1);
        for (vertex_t* v = &mesh.vertices[4 * i], *end = v + 4; v != end; ++v) {
            math::Vector3 p = FromFloat3(v->position) * placement;
            if (matrix)
                p *= *matrix;
            v->position = ToFloat3(p);
        }
    }
    mesh.material = std::move(material);
    mesh.use_world = false;
    return &mesh;
}

// --- drawing and measuring -----------------------------------------------------------------------
void Overlay::Render(IRenderer* renderer) {
    for (surface::Mesh& mesh : meshes) {
        IMaterial* material = mesh.material.get();
        if (!material) {
            renderer->Draw(&mesh);
            continue;
        }
        const int depth_func = material->depth_func;
        const bool depth_write = material->depth_write;
        material->depth_func = 0;
        material->depth_write = false;
        renderer->Draw(&mesh);
        material->depth_func = depth_func;
        material->depth_write = depth_write;
    }
}

int Overlay::MeasureText(std::string_view text, const std::string& font_name, int size,
                         int wrap, int spacing) {
    const Font2& font = FontNamed(font_name);
    return Measure(text, Advances(font, ScaleOf(font, size)), wrap, spacing);
}

int Overlay::Measure(std::string_view text, const int* advance, int wrap, int spacing) {
    int widest = -1, w = 0;
    std::size_t space = std::string::npos;
    int before_space = 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (std::size_t i = 0, length; i < text.size(); i += length) {
        const TextCharacter character = CharacterAt(begin + i, end);
        const int c = character.glyph;
        length = static_cast<std::size_t>(character.length);
        if (c == 1)
            continue;
        if (c == '~') {
            if (i + length < text.size())
                length += static_cast<std::size_t>(CharacterAt(begin + i + length, end).length);
            continue;
        }
        if (c == '\n') {
            widest = std::max(widest, w);
            w = 0;
            space = std::string::npos;
            continue;
        }
        if (c == ' ') {
            space = i;
            before_space = w;
        }
        w += advance[c] + spacing;
        if (wrap > 0 && w > wrap) {
            if (space != std::string::npos && w - before_space < wrap) {
                widest = std::max(widest, before_space);
                i = space;  // go on after the space, a byte of its own
                length = 1;
            } else {
                widest = std::max(widest, w);
            }
            w = 0;
            space = std::string::npos;
        }
    }
    return std::max(widest, w);
}

}  // namespace client

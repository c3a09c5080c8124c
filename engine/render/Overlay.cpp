#include "render/Overlay.h"
#include <algorithm>
#include <cmath>
#include "IRenderer.h"
#include "render/Surface.h"
#include "foundation/framework.h"

namespace client {

namespace {

const math::Color kWhite(0xFFFFFFFFu);

// The white space of the classic C locale; each one separates two words.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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
        : m(matrix.m), affine(m[3] == 0 && m[7] == 0 && m[15] == 1), squeeze(squeeze_) {}

    float3_t operator()(float x, float y) const {
        if (squeeze != 1)
            x *= squeeze;
        float3_t p{x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13],
                   x * m[2] + y * m[6] + m[14]};
        if (!affine) {
            const float w = x * m[3] + y * m[7] + m[15];
            p = {p.x / w, p.y / w, p.z / w};
        }
        return p;
    }

private:
    const float* m;
    bool affine;
    float squeeze;
};

// A glyph quad in overlay space: corners upper left, upper right, lower right, lower left.
struct GlyphQuad {
    float x[4], y[4];
};

// Appends one placed quad with its two triangles. Each vertex is made whole and stored once:
// this runs for every glyph of every text, every frame.
void EmitQuad(surface::Mesh& mesh, const GlyphQuad& quad, const math::Box2& uv,
              std::uint32_t top, std::uint32_t bottom, const FlatPlacement& place) {
    const auto n = static_cast<std::uint16_t>(mesh.vertices.size());
    const float u[4] = {uv.min.x, uv.max.x, uv.max.x, uv.min.x};
    const float v[4] = {uv.min.y, uv.min.y, uv.max.y, uv.max.y};
    mesh.vertices.resize(n + 4u);
    vertex_t* out = &mesh.vertices[n];
    for (int k = 0; k < 4; ++k) {
        out[k].position = place(quad.x[k], quad.y[k]);
        out[k].colour = k < 2 ? top : bottom;
        out[k].uv0 = {u[k], v[k]};
    }
    std::vector<std::uint16_t>& indices = mesh.indices;
    const std::size_t at = indices.size();
    indices.resize(at + 6);
    std::uint16_t* index = &indices[at];
    index[0] = index[5] = n;
    index[1] = static_cast<std::uint16_t>(n + 1);
    index[2] = index[3] = static_cast<std::uint16_t>(n + 2);
    index[4] = static_cast<std::uint16_t>(n + 3);
}

}  // namespace

Overlay::Overlay() { GetFont("system"); }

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
    if (!last_font || name != last_font_name) {
        last_font = GetFont(name).get();
        last_font_name = name;
    }
    return *last_font;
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
    spare.splice(spare.end(), meshes);
}

const int* Overlay::Advances(const Font2& font, float scale) {
    if (advance_font != &font || advance_scale != scale) {
        // A font's figures are 16-bit, but a size asked for may scale them beyond what a line's
        // sum of advances can hold: no advance is taken as wider than a 16-bit page.
        for (int c = 0; c < Font2::kGlyphCount; ++c)
            advances[c] = static_cast<int>(std::clamp(
                std::ceil((double(font.glyphs[c].xadvance) + font.outline) * scale), -65535.0,
                65535.0));
        advance_font = &font;
        advance_scale = scale;
    }
    return advances;
}

int Overlay::WrapWidth(const LineRange& line, int spacing) {
    int width = 0;
    for (const char* p = line.begin; p < line.end; ++p) {
        char c = *p;
        if (c == 1)
            continue;
        if (c == '~') {
            ++p;
            continue;
        }
        if (line.joined && IsBlank(c))
            c = ' ';
        width += advances[static_cast<unsigned char>(c)] + spacing;
    }
    return width;
}

int Overlay::AlignedWidth(const LineRange& line, bool bold, int spacing) const {
    int width = 0;
    for (const char* p = line.begin; p < line.end; ++p) {
        if (*p == 1)
            continue;
        if (*p == '~') {
            if (++p < line.end && *p == 'b')
                bold = !bold;
            continue;
        }
        const char c = line.joined && IsBlank(*p) ? ' ' : *p;
        width += advances[static_cast<unsigned char>(c)] + spacing + (bold ? 1 : 0);
    }
    return width;
}

void Overlay::SplitLines(const char* begin, const char* end, bool wrap, int width, int spacing) {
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
            // a stretch of the paragraph whose separators are read as spaces.
            LineRange line{paragraph, paragraph, true};
            const char* word = paragraph;
            for (;;) {
                const char* word_end = word;
                while (word_end < stop && !IsBlank(*word_end))
                    ++word_end;
                LineRange candidate{line.begin == line.end ? word : line.begin, word_end, true};
                if (static_cast<unsigned>(WrapWidth(candidate, spacing)) <=
                    static_cast<unsigned>(width)) {
                    line = candidate;
                } else {
                    lines.push_back(line);
                    line = {word, word_end, true};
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

    // The width is known before any glyph is placed, so a text squeezed into its box and then
    // through the matrix is written once.
    float w = static_cast<float>(Measure(text, advance, nowrap ? 0 : style.width, spacing));
    float squeeze = 1;
    if (style.width > 0 && nowrap && w > style.width) {
        squeeze = style.width / w;
        w = static_cast<float>(style.width);
    }
    const FlatPlacement place(matrix, squeeze);

    SplitLines(text.data(), text.data() + text.size(), style.width > 0 && !nowrap, style.width,
               spacing);
    surface::Mesh& mesh = NewMesh();
    mesh.vertices.reserve(4 * text.size());
    mesh.indices.reserve(6 * text.size());

    // The layout state of the whole call: escapes carry over from line to line.
    math::Color pairs[2][2] = {{colors.top, colors.bottom}, {highlight.top, highlight.bottom}};
    int pair = 0;
    bool italic = false, bold = false;
    int counter = 0;
    const float em = font.size * s;
    const bool shuffled = std::fabs(style.shuffle) > 0.001f;
    const int line_height =
        style.line_height != 0 ? style.line_height : static_cast<int>(font.lineHeight * s);

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineRange& line = lines[i];
        float x = 0;
        if (style.width > 0 && (style.align == Right || style.align == Center)) {
            const int width = AlignedWidth(line, bold, spacing);
            if (width < style.width)
                x = static_cast<float>(style.align == Right ? style.width - width
                                                            : (style.width - width) / 2);
        }
        float pen_x = x;
        const float pen_y = static_cast<float>(line_height) * static_cast<float>(i);
        bool escape = false;

        for (const char* p = line.begin; p < line.end; ++p) {
            const char c = line.joined && IsBlank(*p) ? ' ' : *p;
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
            const Font2::Glyph& g = font.glyphs[static_cast<unsigned char>(c)];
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
            const math::Box2 uv(g.uv0, g.uv1);
            const std::uint32_t upper = pairs[pair][0].internal, lower = pairs[pair][1].internal;
            EmitQuad(mesh, quad, uv, upper, lower, place);
            if (bold) {
                // The same glyph again one pixel to the right.
                for (float& corner : quad.x)
                    corner += 1;
                EmitQuad(mesh, quad, uv, upper, lower, place);
                pen_x += 1;
            }
            ++counter;
            pen_x += advance[static_cast<unsigned char>(c)] + spacing;
        }
    }

    if (out_size) {
        const float height = style.line_height != 0 ? static_cast<float>(style.line_height)
                                                    : font.lineHeight * s;
        out_size[0] = static_cast<int>(w);
        out_size[1] = static_cast<int>(height * static_cast<float>(lines.size()));
    }
    mesh.material = font.GetPage(0);
    mesh.use_world = false;
    return &mesh;
}

ISurface* Overlay::AddImage(std::shared_ptr<IMaterial> material, const math::Box2& rect,
                            const math::Box2& uv, const math::Color& color,
                            const math::Matrix* matrix) {
    surface::Mesh& mesh = NewMesh();
    mesh.AddQuad(math::Box2(0, 0, 1, 1), uv, kWhite);
    mesh.SetColor(color);
    mesh.material = std::move(material);
    const math::Matrix placement(rect.max.x - rect.min.x, 0, 0, 0,  //
                                 0, rect.max.y - rect.min.y, 0, 0,  //
                                 0, 0, 0, 0,                        //
                                 rect.min.x, rect.min.y, 0, 1);
    for (vertex_t& v : mesh.vertices) {
        math::Vector3 p = FromFloat3(v.position) * placement;
        if (matrix)
            p *= *matrix;
        v.position = ToFloat3(p);
    }
    mesh.use_world = false;
    return &mesh;
}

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

int Overlay::MeasureText(const std::string& text, const std::string& font_name, int size,
                         int wrap, int spacing) {
    const Font2& font = FontNamed(font_name);
    return Measure(text, Advances(font, ScaleOf(font, size)), wrap, spacing);
}

int Overlay::Measure(const std::string& text, const int* advance, int wrap, int spacing) {
    int widest = -1, w = 0;
    std::size_t space = std::string::npos;
    int before_space = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 1)
            continue;
        if (c == '~') {
            ++i;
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
                i = space;  // go on after the space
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

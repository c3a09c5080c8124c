// Cost of a page of overlay text per frame: N lines of 80 characters (100 unless told)
// cleared, laid out and drawn (to a renderer that takes the batches and does nothing), against
// plain code producing the same batches: per character the same glyph record looked up, the pen
// advanced by it, the line's translation added and four whole vertices and six indices written
// into arrays made ready beforehand. After the rounds both outputs are compared byte for byte;
// a difference ends the program with an error, as the figures would then compare unlike work.
//   text_bench [N] [frames=F] [rounds=R]   (F defaults to 20 000 / N, at least 5 and at most 200)
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <sstream>
#include <vector>
#include "IRenderer.h"
#include "ISurface.h"
#include "bench/common/BenchSupport.h"
#include "foundation/framework.h"
#include "render/Overlay.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/NullRenderer.h"

namespace {

int kLines = 100;
constexpr int kColumns = 80;
int kFrames = 200;  // frames per timing

// Takes every batch and only counts its vertices, so the figure is the engine's own.
class CountingRenderer : public NullRenderer {
public:
    long vertices = 0;
    void Draw(ISurface* surface) override { vertices += surface->GetVertexCount(); }
};

// An 8-pixel console face: every printable code in a 16-column page.
constexpr int kFirst = 32, kLast = 126, kGlyphSize = 8, kLineHeight = 10, kPageW = 256, kPageH = 64;
int GlyphX(int c) { return (c - kFirst) % 16 * 10; }
int GlyphY(int c) { return (c - kFirst) / 16 * 10; }

std::string Descriptor() {
    std::ostringstream out;
    out << "<font><info size=\"" << kGlyphSize << "\"/><common lineHeight=\"" << kLineHeight
        << "\" base=\"7\" scaleW=\"" << kPageW << "\" scaleH=\"" << kPageH
        << "\"/><pages><page id=\"0\" file=\"system_0.tga\"/></pages><chars>";
    for (int c = kFirst; c <= kLast; ++c)
        out << "<char id=\"" << c << "\" x=\"" << GlyphX(c) << "\" y=\"" << GlyphY(c)
            << "\" width=\"" << kGlyphSize << "\" height=\"" << kGlyphSize << "\" xadvance=\""
            << kGlyphSize << "\"/>";
    out << "</chars></font>";
    return out.str();
}

// The baseline's glyph table: each record's quad edges from the pen, its page corners and its
// advance, all ready to add.
struct PlainGlyph {
    float left, right, top, bottom;
    float2_t uv0, uv1;
    float advance;
};

std::vector<unsigned char> Page() {
    std::vector<unsigned char> tga(18 + 256 * 64 * 4, 0xFF);
    std::fill(tga.begin(), tga.begin() + 18, 0);
    tga[2] = 2, tga[12] = 0, tga[13] = 1, tga[14] = 64, tga[16] = 32;
    return tga;
}

template <class Body>
double MicrosecondsPerFrame(Body body) {
    return bench::MicrosecondsPerFrame(kFrames, body);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 100, 0);
    kLines = options.count;
    kFrames = options.frames ? options.frames : std::clamp(20000 / kLines, 5, 200);
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    files->Add("fonts/system.fnt", Descriptor());
    files->Add("fonts/system_0.tga", Page());
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    framework.renderer_objects.reset(CreateRendererObjectManager());
    SetFramework(&framework);

    // Printable text of every kind of character, one line per row.
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        for (int j = 0; j < kColumns; ++j)
            line += static_cast<char>(j % 9 == 8 ? ' ' : 33 + (i * 7 + j * 13) % 94);
        std::replace(line.begin(), line.end(), '~', '-');  // no escapes: every code a glyph
        lines.push_back(line);
    }

    client::Overlay overlay;
    CountingRenderer renderer;
    const IOverlay::ColorPair white{math::Color(), math::Color()};
    const IOverlay::TextStyle style{IOverlay::Left, IOverlay::NORMAL, 0, 0, 0, 0, 0};
    const std::string font = "system";
    int text_frames = 0;
    auto text_round = [&] {
        return MicrosecondsPerFrame([&](int) {
            overlay.Clear();
            math::Matrix place;
            for (int i = 0; i < kLines; ++i) {
                math::Matrix::Translation(place, 8, 8 + 10.0f * i, 0);
                overlay.AddText(lines[i], place, font, white, white, style, nullptr);
            }
            overlay.Render(&renderer);
            ++text_frames;
        });
    };

    // The baseline: the same batches written straight into arrays, one stretch per line.
    PlainGlyph glyphs[256] = {};
    for (int c = kFirst; c <= kLast; ++c) {
        const float w = kPageW, h = kPageH;
        glyphs[c] = {0, float(kGlyphSize), 0, float(kGlyphSize),
                     {GlyphX(c) / w, GlyphY(c) / h},
                     {(GlyphX(c) + kGlyphSize) / w, (GlyphY(c) + kGlyphSize) / h},
                     float(kGlyphSize)};
    }
    std::vector<vertex_t> vertices(std::size_t(kLines) * kColumns * 4);
    std::vector<std::uint16_t> indices(std::size_t(kLines) * kColumns * 6);
    std::vector<int> quads(kLines);
    volatile float left_margin = 8;  // read each frame, so that no frame's work can be kept
    float checksum = 0;
    auto plain_round = [&] {
        return MicrosecondsPerFrame([&](int frame) {
            const float tx = left_margin;
            const std::uint32_t colour = white.top.internal;
            vertex_t blank;  // weights, bones, normal and second uv as every vertex has them
            for (int i = 0; i < kLines; ++i) {
                const std::string& line = lines[i];
                const float ty = 8 + 10.0f * i;
                vertex_t* out = &vertices[std::size_t(i) * kColumns * 4];
                std::uint16_t* index = &indices[std::size_t(i) * kColumns * 6];
                float pen = 0;
                std::uint16_t n = 0;
                for (const char c : line) {
                    const PlainGlyph& g = glyphs[static_cast<unsigned char>(c)];
                    const float x0 = pen + g.left + tx, x1 = pen + g.right + tx;
                    const float y0 = g.top + ty, y1 = g.bottom + ty;
                    vertex_t v = blank;
                    v.colour = colour;
                    v.position = {x0, y0, 0}, v.uv0 = {g.uv0.x, g.uv0.y}, out[0] = v;
                    v.position = {x1, y0, 0}, v.uv0 = {g.uv1.x, g.uv0.y}, out[1] = v;
                    v.position = {x1, y1, 0}, v.uv0 = {g.uv1.x, g.uv1.y}, out[2] = v;
                    v.position = {x0, y1, 0}, v.uv0 = {g.uv0.x, g.uv1.y}, out[3] = v;
                    index[0] = index[5] = n;
                    index[1] = static_cast<std::uint16_t>(n + 1);
                    index[2] = index[3] = static_cast<std::uint16_t>(n + 2);
                    index[4] = static_cast<std::uint16_t>(n + 3);
                    out += 4, index += 6, n = static_cast<std::uint16_t>(n + 4);
                    pen += g.advance;
                }
                quads[i] = n / 4;
            }
            checksum += vertices[frame % vertices.size()].position.x;
        });
    };
    const bench::Medians m = bench::Interleave(options.rounds, text_round, plain_round);
    const double text_us = m.engine, plain_us = m.baseline;
    const long drawn = renderer.vertices;

    // Both sides must have made the same batches, or the ratio compares unlike work.
    int line = 0;
    for (const auto& mesh : overlay.GetMeshes()) {
        const vertex_t* plain = &vertices[std::size_t(line) * kColumns * 4];
        const std::uint16_t* plain_index = &indices[std::size_t(line) * kColumns * 6];
        const int n = quads[line++];
        if (mesh.GetVertexCount() != 4 * n || mesh.GetIndexCount() != 6 * n ||
            std::memcmp(mesh.GetVertices(), plain, sizeof(vertex_t) * 4 * n) != 0 ||
            std::memcmp(mesh.GetIndices(), plain_index, sizeof(std::uint16_t) * 6 * n) != 0) {
            std::fprintf(stderr, "text_bench: line %d: the baseline batch differs from the overlay one\n",
                         line - 1);
            SetFramework(nullptr);
            return 1;
        }
    }
    if (line != kLines) {
        std::fprintf(stderr, "text_bench: the overlay made %d batches for %d lines\n", line, kLines);
        SetFramework(nullptr);
        return 1;
    }

    std::printf("text layout and draw: %d lines of %d characters per frame, medians of %d rounds in turn of %d frames\n",
                kLines, kColumns, options.rounds, kFrames);
    std::printf("  overlay (clear, AddText x %d, Render): %9.1f us per frame  (%ld vertices drawn)\n",
                kLines, text_us, drawn / text_frames);
    std::printf("  baseline (same batches, plain code):   %9.1f us per frame  (checksum %.0f)\n",
                plain_us, checksum);
    std::printf("  ratio overlay / baseline: %.2f\n", text_us / plain_us);
    bench::PrintFigure(std::to_string(kLines) +
                           " lines of 80 characters laid out and drawn vs the same batches written by plain code",
                       "µs", text_us, plain_us);
    SetFramework(nullptr);
    return 0;
}

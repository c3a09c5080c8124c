// Cost of a page of overlay text per frame: N lines of 80 characters (100 unless told)
// cleared, laid out and drawn (to a renderer that takes the batches and does nothing), against
// a loop that only writes the same number of glyph quads into a vertex and an index array;
// both warmed up, then taken in turn each round, and the figures are the medians of the rounds.
//   text_bench [N] [frames=F] [rounds=R]   (F defaults to 20 000 / N, at least 5 and at most 200)
#include <algorithm>
#include <chrono>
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
std::string Descriptor() {
    std::ostringstream out;
    out << "<font><info size=\"8\"/><common lineHeight=\"10\" base=\"7\" scaleW=\"256\" "
           "scaleH=\"64\"/><pages><page id=\"0\" file=\"system_0.tga\"/></pages><chars>";
    for (int c = 32; c < 127; ++c)
        out << "<char id=\"" << c << "\" x=\"" << (c - 32) % 16 * 10 << "\" y=\""
            << (c - 32) / 16 * 10 << "\" width=\"8\" height=\"8\" xadvance=\"8\"/>";
    out << "</chars></font>";
    return out.str();
}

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

    // The baseline: the same quads written straight into arrays.
    std::vector<vertex_t> vertices(std::size_t(kLines) * kColumns * 4);
    std::vector<std::uint16_t> indices(std::size_t(kLines) * kColumns * 6);
    float checksum = 0;
    auto plain_round = [&] {
        return MicrosecondsPerFrame([&](int frame) {
            for (int i = 0; i < kLines; ++i)
                for (int j = 0; j < kColumns; ++j) {
                    const int q = i * kColumns + j;
                    const float x = 8.0f * j + frame % 2, y = 10.0f * i;
                    const float u = (lines[i][j] % 16) / 16.0f, v = (lines[i][j] / 16) / 8.0f;
                    vertex_t* quad = &vertices[4 * std::size_t(q)];
                    quad[0].position = {x, y, 0};
                    quad[1].position = {x + 8, y, 0};
                    quad[2].position = {x + 8, y + 8, 0};
                    quad[3].position = {x, y + 8, 0};
                    quad[0].uv0 = {u, v};
                    quad[1].uv0 = {u + 0.0625f, v};
                    quad[2].uv0 = {u + 0.0625f, v + 0.125f};
                    quad[3].uv0 = {u, v + 0.125f};
                    for (int k = 0; k < 4; ++k)
                        quad[k].colour = 0xFFFFFFFF;
                    const auto n = static_cast<std::uint16_t>((4 * q) & 0xFFFF);
                    std::uint16_t* index = &indices[6 * std::size_t(q)];
                    index[0] = n, index[1] = n + 1, index[2] = n + 2;
                    index[3] = n + 2, index[4] = n + 3, index[5] = n;
                }
            checksum += vertices[frame % vertices.size()].position.x;
        });
    };
    const bench::Medians m = bench::Interleave(options.rounds, text_round, plain_round);
    const double text_us = m.engine, plain_us = m.baseline;
    const long drawn = renderer.vertices;

    std::printf("text layout and draw: %d lines of %d characters per frame, medians of %d rounds in turn of %d frames\n",
                kLines, kColumns, options.rounds, kFrames);
    std::printf("  overlay (clear, AddText x %d, Render): %9.1f us per frame  (%ld vertices drawn)\n",
                kLines, text_us, drawn / text_frames);
    std::printf("  baseline (quads written into arrays):  %9.1f us per frame  (checksum %.0f)\n",
                plain_us, checksum);
    std::printf("  ratio overlay / baseline: %.2f\n", text_us / plain_us);
    bench::PrintFigure(std::to_string(kLines) + " lines of 80 characters laid out and drawn vs quads written into arrays",
                       "µs", text_us, plain_us);
    SetFramework(nullptr);
    return 0;
}

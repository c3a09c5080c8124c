// Cost of a full page of overlay text per frame: 100 lines of 80 characters cleared, laid
// out and drawn (to a renderer that takes the batches and does nothing), against a loop that
// only writes the same number of glyph quads into a vertex and an index array.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>
#include "IRenderer.h"
#include "ISurface.h"
#include "foundation/framework.h"
#include "render/Overlay.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"

namespace {

constexpr int kLines = 100;
constexpr int kColumns = 80;
constexpr int kFrames = 200;  // frames per timing
constexpr int kRuns = 5;      // the best run counts

// Takes every batch and only counts its vertices, so the figure is the engine's own.
class NullRenderer : public IRenderer {
public:
    long vertices = 0;
    bool Init(IWindow*) override { return true; }
    void SetFlag(bool) override {}
    void Screenshot() override {}
    void SetViewport(const rect_t&) override {}
    rect_t GetViewport() override { return {}; }
    void SetTransform(int, const float*) override {}
    void GetTransform(int, float*) override {}
    void Draw(ISurface* surface) override { vertices += surface->GetVertexCount(); }
    bool CreateBuffer(IRendererBuffer*) override { return true; }
    void ReleaseBuffer(IRendererBuffer*) override {}
    bool CreateTexture(ITexture*) override { return true; }
    bool ReleaseTexture(ITexture*) override { return true; }
    bool CreateTextureFromMemory(ITexture*, const void*, int) override { return true; }
    void* LockTexture(ITexture*) override { return nullptr; }
    void UnlockTexture(ITexture*) override {}
    bool CheckShader(IShader*) override { return true; }
    bool CreateVertexShader(IShader*, const char*, int) override { return true; }
    bool CreatePixelShader(IShader*, const char*, int) override { return true; }
    bool ReleaseShader(IShader*) override { return true; }
    int GetDisplayFormat() override { return 22; }
    dim_t GetVideoMode() override { return {1024, 768}; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void Clear(int, uint32, float, int) override {}
    bool SetFullscreen(bool) override { return false; }
    bool IsFullscreen() override { return false; }
    RendererInfo* GetInfo() override { return nullptr; }
    void SetScissor(const rect_t*, bool) override {}
    rect_t GetScissor() override { return {}; }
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
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFrames; ++frame)
            body(frame);
        std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / kFrames);
    }
    return best;
}

}  // namespace

int main() {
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

    double text_us = 0, plain_us = 0;
    long drawn = 0;
    {
        client::Overlay overlay;
        NullRenderer renderer;
        const IOverlay::ColorPair white{math::Color(), math::Color()};
        const IOverlay::TextStyle style{IOverlay::Left, IOverlay::NORMAL, 0, 0, 0, 0, 0};
        const std::string font = "system";
        text_us = MicrosecondsPerFrame([&](int) {
            overlay.Clear();
            math::Matrix place;
            for (int i = 0; i < kLines; ++i) {
                math::Matrix::Translation(place, 8, 8 + 10.0f * i, 0);
                overlay.AddText(lines[i], place, font, white, white, style, nullptr);
            }
            overlay.Render(&renderer);
        });
        drawn = renderer.vertices;
    }

    // The baseline: the same quads written straight into arrays.
    std::vector<vertex_t> vertices(kLines * kColumns * 4);
    std::vector<std::uint16_t> indices(kLines * kColumns * 6);
    float checksum = 0;
    plain_us = MicrosecondsPerFrame([&](int frame) {
        for (int i = 0; i < kLines; ++i)
            for (int j = 0; j < kColumns; ++j) {
                const int q = i * kColumns + j;
                const float x = 8.0f * j + frame % 2, y = 10.0f * i;
                const float u = (lines[i][j] % 16) / 16.0f, v = (lines[i][j] / 16) / 8.0f;
                vertex_t* quad = &vertices[4 * q];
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
                std::uint16_t* index = &indices[6 * q];
                index[0] = n, index[1] = n + 1, index[2] = n + 2;
                index[3] = n + 2, index[4] = n + 3, index[5] = n;
            }
        checksum += vertices[frame % vertices.size()].position.x;
    });

    std::printf("text layout and draw: %d lines of %d characters per frame\n", kLines, kColumns);
    std::printf("  overlay (clear, AddText x %d, Render): %9.1f us per frame  (%ld vertices drawn)\n",
                kLines, text_us, drawn / (kRuns * kFrames));
    std::printf("  baseline (quads written into arrays):  %9.1f us per frame  (checksum %.0f)\n",
                plain_us, checksum);
    std::printf("  ratio overlay / baseline: %.2f\n", text_us / plain_us);
    SetFramework(nullptr);
    return 0;
}

// Cost of a frame of an unchanged, styled 200-widget menu (Animate, then RenderTree into the
// scene's render lists) and of one UpdateStyle of the whole menu, each against the best plain
// code for the same output: a loop copying the menu's laid-out quads into one array. Then a
// frame of a chain of 10 000 nested widgets against one of 1 000: a frame costs the same per
// level however deep the chain is (the ratio per level stays near 1).
#include <Python.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "render/RendererObjectManager.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/NullRenderer.h"
#include "support/NullWindow.h"
#include "ui/Widget.h"

namespace {

constexpr int kPanels = 9, kButtonsPerPanel = 21;  // with the root, a title and the panels: 200
constexpr int kFrames = 200;
constexpr int kRuns = 5;
constexpr int kChainSmall = 1000, kChainLarge = 10000;

const char kSheet[] =
    "Widget { font-family: system; color: #FFF4E4C8; }\n"
    ".panel { padding: 8; border-width: 16; border-image: ui/panel STRETCH; }\n"
    ".button { width: 160; margin: 2 auto; padding: 4; border-width: 8;\n"
    "          border-image: ui/button STRETCH; text-align: center; background-color: #40000000; }\n"
    ".chain { padding-left: 1; background-color: #40102030; }\n";

std::vector<unsigned char> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::shared_ptr<client::Widget> Make(const std::string& id, const std::string& text,
                                     const std::string& classes, float w = 0, float h = 0) {
    auto widget = std::make_shared<client::Widget>(id, math::Vector2(0, 0), w, h, 0.0f,
                                                   math::Vector2(1, 1), math::Color(0xFFFFFFFFu),
                                                   text, nullptr);
    widget->SetClasses(classes);
    return widget;
}

}  // namespace

int main() {
    FakeFramework framework;
    auto files = std::make_shared<MemoryFileSystem>();
    const std::string game = std::string(LM_BUILD_DIR) + "/game/";
    for (const char* name : {"fonts/system.fnt", "fonts/system_0.tga", "materials/materials.xml",
                             "ui/panel.tga", "ui/button.tga"})
        files->Add(name, ReadFile(game + name));
    files->Add("ui/bench.css", kSheet);
    std::shared_ptr<client::RendererObjectManager> objects{CreateRendererObjectManager()};
    framework.file_system = files;
    framework.resources = std::make_shared<Manager<IResource>>();
    framework.renderer_objects = objects;
    framework.window = std::make_shared<NullWindow>();
    SetFramework(&framework);
    client::StartScriptSystem();

    auto scene = std::make_shared<client::Scene>();
    framework.scene = scene;
    scene->GetRenderLists().Allocate();

    auto root = Make("root", "", "", 1024, 768);
    root->LoadStyle("ui/bench.css");
    root->SetColumns(3);
    root->AddChild(Make("title", "A menu of two hundred widgets", ""));
    int widgets = 2;
    for (int p = 0; p < kPanels; ++p) {
        auto panel = Make("panel#", "", "panel");
        root->AddChild(panel);
        ++widgets;
        for (int b = 0; b < kButtonsPerPanel; ++b) {
            panel->AddChild(Make("button#", "Button " + std::to_string(b), "button"));
            ++widgets;
        }
    }
    // The first updates settle the style, the layout and the hover-ready flags.
    for (int i = 0; i < 3; ++i) {
        client::Widget::ResetUpdateOrder();
        root->Animate(0.016f);
    }

    // What the menu draws: every surface's vertices, gathered once for the baseline.
    std::vector<std::pair<const vertex_t*, std::size_t>> pieces;
    std::size_t vertices = 0, surfaces = 0;
    for (auto it = root->DepthBegin(); it != root->DepthEnd(); ++it)
        for (const auto& mesh : (*it)->GetMeshes()) {
            pieces.emplace_back(mesh.vertices.data(), mesh.vertices.size());
            vertices += mesh.vertices.size();
            ++surfaces;
        }
    std::vector<vertex_t> out(vertices);

    auto& lists = scene->GetRenderLists();
    const double frame = bench::BestMicrosecondsPerFrame(kRuns, kFrames, [&](int) {
        client::Widget::ResetUpdateOrder();
        lists.BeginCollection();
        root->Animate(0.016f);
        root->RenderTree(scene.get());
    });
    const double restyle = bench::BestMicrosecondsPerFrame(kRuns, 20, [&](int) { root->UpdateStyle(); });
    double sink = 0;
    const double plain = bench::BestMicrosecondsPerFrame(kRuns, kFrames, [&](int) {
        vertex_t* at = out.data();
        for (const auto& [data, count] : pieces) {
            std::memcpy(at, data, count * sizeof(vertex_t));
            at += count;
        }
        sink += out[vertices / 2].position.x;
    });

    std::printf("ui menu: %d widgets, %zu surfaces, %zu vertices\n", widgets, surfaces, vertices);
    std::printf("  unchanged frame (Animate + RenderTree): %9.1f us\n", frame);
    std::printf("  UpdateStyle of the whole menu:          %9.1f us\n", restyle);
    std::printf("  baseline, the same quads copied:        %9.1f us\n", plain);
    std::printf("  ratio frame / baseline:   %8.1f\n", frame / plain);
    std::printf("  ratio restyle / baseline: %8.1f\n", restyle / plain);
    if (sink == 12345.678) std::printf("%f\n", sink);

    // Chains of nested widgets, each with a background quad, under a root with a width.
    auto chain_frame = [&](int depth, double* build_ms) {
        const auto started = std::chrono::steady_clock::now();
        auto top = Make("top", "", "", 300, 0);
        top->LoadStyle("ui/bench.css");
        std::shared_ptr<client::Widget> w = top;
        for (int i = 0; i < depth; ++i) {
            auto child = Make("level", "", "chain");
            w->AddChild(child);
            w = child;
        }
        w->SetHeight(5);
        for (int i = 0; i < 3; ++i) {  // the first frames style, lay out and settle the chain
            client::Widget::ResetUpdateOrder();
            top->Animate(0.016f);
        }
        *build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                              started).count();
        const double us = bench::BestMicrosecondsPerFrame(kRuns, 20, [&](int) {
            client::Widget::ResetUpdateOrder();
            lists.BeginCollection();
            top->Animate(0.016f);
            top->RenderTree(scene.get());
        });
        return us;
    };
    double build_small = 0, build_large = 0;
    const double small = chain_frame(kChainSmall, &build_small);
    const double large = chain_frame(kChainLarge, &build_large);
    std::printf("ui chain: nested widgets, each drawing one quad\n");
    std::printf("  frame of %5d levels (baseline): %9.1f us (built and settled in %.0f ms)\n",
                kChainSmall, small, build_small);
    std::printf("  frame of %5d levels:            %9.1f us (built and settled in %.0f ms)\n",
                kChainLarge, large, build_large);
    std::printf("  ratio per level, %d / %d: %8.2f\n", kChainLarge, kChainSmall,
                (large / kChainLarge) / (small / kChainSmall));

    framework.scene.reset();
    scene.reset();
    root.reset();
    framework.resources.reset();
    NullRenderer renderer;
    objects->Clear(&renderer);
    SetFramework(nullptr);
    return 0;
}

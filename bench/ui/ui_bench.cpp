// Cost of a frame of an unchanged, styled menu of about N widgets (200 unless told: panels of
// 21 buttons; Animate, then RenderTree into the scene's render lists) and of one UpdateStyle
// of the whole menu, each against the best plain code for the same output: a loop copying the
// menu's laid-out quads into one array. All are warmed up, then taken in turn each round; the
// figures are the medians of the rounds.
//   ui_bench [N] [frames=F] [rounds=R]   (F defaults to 40 000 / N, at least 5 and at most 200)
#include <Python.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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

constexpr int kButtonsPerPanel = 21;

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

int main(int argc, char** argv) {
    const bench::Options options = bench::ParseOptions(argc, argv, 200, 0);
    // With the root, a title and the panels: 9 panels make 200 widgets.
    const int kPanels = std::max(1, (options.count - 2) / (kButtonsPerPanel + 1));
    const int kFrames = options.frames ? options.frames : std::clamp(40000 / options.count, 5, 200);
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
    auto frame_round = [&] {
        return bench::MicrosecondsPerFrame(kFrames, [&](int) {
            client::Widget::ResetUpdateOrder();
            lists.BeginCollection();
            root->Animate(0.016f);
            root->RenderTree(scene.get());
        });
    };
    auto restyle_round = [&] {
        return bench::MicrosecondsPerFrame(std::max(1, kFrames / 10), [&](int) { root->UpdateStyle(); });
    };
    double sink = 0;
    auto plain_round = [&] {
        return bench::MicrosecondsPerFrame(kFrames, [&](int) {
            vertex_t* at = out.data();
            for (const auto& [data, count] : pieces) {
                std::memcpy(at, data, count * sizeof(vertex_t));
                at += count;
            }
            sink += out[vertices / 2].position.x;
        });
    };
    std::vector<double> restyles;  // the first is the warm-up's
    const bench::Medians m = bench::Interleave(
        options.rounds,
        [&] {
            restyles.push_back(restyle_round());
            return frame_round();
        },
        plain_round);
    const double frame = m.engine, plain = m.baseline;
    const double restyle = bench::Median(std::vector<double>(restyles.begin() + 1, restyles.end()));

    std::printf("ui menu: %d widgets, %zu surfaces, %zu vertices\n", widgets, surfaces, vertices);
    std::printf("  unchanged frame (Animate + RenderTree): %9.1f us\n", frame);
    std::printf("  UpdateStyle of the whole menu:          %9.1f us\n", restyle);
    std::printf("  baseline, the same quads copied:        %9.1f us\n", plain);
    std::printf("  ratio frame / baseline:   %8.1f\n", frame / plain);
    std::printf("  ratio restyle / baseline: %8.1f\n", restyle / plain);
    if (sink == 12345.678) std::printf("%f\n", sink);
    bench::PrintFigure("an unchanged frame of a " + std::to_string(widgets) + "-widget styled menu vs its quads copied",
                       "µs", frame, plain);

    // Chains of nested widgets, 1 000 against 10 000 levels: a frame costs the same per level
    // however deep the chain is (the ratio per level stays near 1).
    constexpr int kChainSmall = 1000, kChainLarge = 10000;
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
        const double us = bench::BestMicrosecondsPerFrame(5, 20, [&](int) {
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
    bench::PrintFigure("a frame of a chain of 10 000 nested widgets vs ten times one of 1 000", "µs",
                       large, small * (kChainLarge / kChainSmall));

    framework.scene.reset();
    scene.reset();
    root.reset();
    framework.resources.reset();
    NullRenderer renderer;
    objects->Clear(&renderer);
    SetFramework(nullptr);
    return 0;
}

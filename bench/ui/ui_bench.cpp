// Cost of a frame of an unchanged, styled menu of about N widgets (200 unless told: panels of
// 21 buttons; Animate, then RenderTree into the scene's render lists) and of one UpdateStyle
// of the whole menu, each against the best plain code for the same output: a loop copying the
// menu's laid-out quads into one array. All are warmed up, then taken in turn each round; the
// figures are the medians of the rounds. Then a hover change on a menu of N widgets: the
// style application that follows one widget's state change, against a plain restyle of that
// widget. From 20 000 widgets on (or when named with only=siblings,rules), the parts at scale:
// the first frame of widgets all placed side by side in one parent's rows, at a tenth of S and
// at S (100 000 unless told), per widget against each other (and the frame at S once more, on a
// heap that no longer grows, and the pages the first one touched for the first time); and the
// styling of 500 widgets by a sheet of 100 000 rules against a plain restyle that finds each
// widget's rules by their classes.
//   ui_bench [N] [frames=F] [rounds=R] [siblings=S]   (F defaults to 40 000 / N, at least 5 and
//   at most 200)
//
// Sections:
//   reading the menu
//   the baseline's styling
//   the runs
#include <Python.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <strings.h>
#include <ctime>
#include <sys/resource.h>
#include <unordered_map>
#include <vector>
#include "bench/common/BenchSupport.h"
#include "core/Scene.h"
#include "core/ScriptSystem.h"
#include "foundation/framework.h"
#include "render/Material.h"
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
    ".chain { padding-left: 1; background-color: #40102030; }\n"
    ".button:hover { background-color: #80406080; color: #FFFFFFFF; }\n"
    ".panel:hover { background-color: #20FFFFFF; }\n";

// --- reading the menu ----------------------------------------------------------------------------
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

// --- the baseline's styling ----------------------------------------------------------------------
// The plain way to restyle one widget whose state changed: take over the parent's inherited
// values, match every rule of the sheet with a direct walk up the tree, write each value
// straight into its field through one table lookup, and centre the auto margins. The table
// holds the properties the menu's sheet writes (the same inputs as the engine's).
struct PlainStyle {
    int padding[4] = {0, 0, 0, 0}, margin[4] = {0, 0, 0, 0}, border_width[4] = {0, 0, 0, 0};
    int width = 0, align = 1, repeat = 3;
    std::string font_family;
    math::Color color_min{0xFFFFFFFFu}, color_max{0xFFFFFFFFu}, background{0u};
    std::shared_ptr<const IMaterial> border_image;
};

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool PlainPartMatches(const shared::css::SelectorPart& part, client::Widget& w) {
    if (part.element != "*" && !SameText(part.element, w.GetClassName())) return false;
    if (part.id != "*" && !SameText(part.id, w.GetId())) return false;
    for (const std::string& c : part.classes) {
        bool found = false;
        for (const std::string& mine : w.GetClasses()) found = found || SameText(mine, c);
        if (!found) return false;
    }
    for (const std::string& s : part.pseudos)
        if (!w.HasState(s)) return false;
    return true;
}

bool PlainMatches(const shared::css::Class& rule, client::Widget& widget) {
    auto part = rule.parts.begin();
    if (part == rule.parts.end() || !PlainPartMatches(*part, widget)) return false;
    ++part;
    for (client::Widget* w = widget.GetParent(); w && part != rule.parts.end(); w = w->GetParent())
        if (PlainPartMatches(*part, *w)) ++part;
    return part == rule.parts.end();
}

int PlainInt(const std::string& v) { return std::atoi(v.c_str()); }

using PlainSetter = void (*)(PlainStyle&, const std::string&);
const std::map<std::string, PlainSetter, ignorecase_less>& PlainSetters() {
    static const std::map<std::string, PlainSetter, ignorecase_less> table = {
        {"font-family", [](PlainStyle& s, const std::string& v) { s.font_family = v; }},
        {"color-min", [](PlainStyle& s, const std::string& v) { s.color_min = math::Color(v); }},
        {"color-max", [](PlainStyle& s, const std::string& v) { s.color_max = math::Color(v); }},
        {"background-color", [](PlainStyle& s, const std::string& v) { s.background = math::Color(v); }},
        {"padding-top", [](PlainStyle& s, const std::string& v) { s.padding[0] = PlainInt(v); }},
        {"padding-left", [](PlainStyle& s, const std::string& v) { s.padding[1] = PlainInt(v); }},
        {"padding-bottom", [](PlainStyle& s, const std::string& v) { s.padding[2] = PlainInt(v); }},
        {"padding-right", [](PlainStyle& s, const std::string& v) { s.padding[3] = PlainInt(v); }},
        {"margin-top", [](PlainStyle& s, const std::string& v) { s.margin[0] = PlainInt(v); }},
        {"margin-left", [](PlainStyle& s, const std::string& v) { s.margin[1] = PlainInt(v); }},
        {"margin-bottom", [](PlainStyle& s, const std::string& v) { s.margin[2] = PlainInt(v); }},
        {"margin-right", [](PlainStyle& s, const std::string& v) { s.margin[3] = PlainInt(v); }},
        {"border-top-width", [](PlainStyle& s, const std::string& v) { s.border_width[0] = PlainInt(v); }},
        {"border-left-width", [](PlainStyle& s, const std::string& v) { s.border_width[1] = PlainInt(v); }},
        {"border-bottom-width", [](PlainStyle& s, const std::string& v) { s.border_width[2] = PlainInt(v); }},
        {"border-right-width", [](PlainStyle& s, const std::string& v) { s.border_width[3] = PlainInt(v); }},
        {"width", [](PlainStyle& s, const std::string& v) { s.width = PlainInt(v); }},
        {"text-align", [](PlainStyle& s, const std::string& v) { s.align = SameText(v, "center") ? 3 : 1; }},
        {"border-image-repeat", [](PlainStyle& s, const std::string& v) { s.repeat = SameText(v, "round") ? 1 : 3; }},
        {"border-image-source",
         [](PlainStyle& s, const std::string& v) {
             s.border_image = GetFramework()->GetResources()->Get<client::Material>(v);
         }},
    };
    return table;
}

// A sheet's rules, or pointers to some of them.
const shared::css::Class& Deref(const shared::css::Class& rule) { return rule; }
const shared::css::Class& Deref(const shared::css::Class* rule) { return *rule; }

// The pages the process has touched for the first time so far.
long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The inherited properties, the ones a child takes over.
bool PlainInherited(const std::string& name) {
    static const std::set<std::string, ignorecase_less> reset = {
        "padding-top", "padding-left", "padding-bottom", "padding-right", "margin-top",
        "margin-left", "margin-bottom", "margin-right", "border-top-width", "border-left-width",
        "border-bottom-width", "border-right-width", "width", "background-color",
        "border-image-source", "border-image-repeat"};
    return !reset.count(name);
}

template <class Rules>
void PlainRestyle(client::Widget& w, const Rules& sheet,
                  shared::css::Class::Properties& computed, PlainStyle& out) {
    computed.clear();
    if (client::Widget* parent = w.GetParent())
        for (const auto& entry : parent->GetComputedStyle().properties)
            if (PlainInherited(entry.first)) computed.emplace_hint(computed.end(), entry);
    for (const auto& item : sheet) {
        const shared::css::Class& rule = Deref(item);
        if (PlainMatches(rule, w))
            for (const auto& property : rule.properties) computed[property.first] = property.second;
    }
    out = PlainStyle();
    bool auto_left = false, auto_right = false;
    for (const auto& [name, value] : computed) {
        if (SameText(value, "auto")) {
            auto_left = auto_left || SameText(name, "margin-left");
            auto_right = auto_right || SameText(name, "margin-right");
            continue;
        }
        auto setter = PlainSetters().find(name);
        if (setter != PlainSetters().end()) setter->second(out, value);
    }
    if (client::Widget* parent = w.GetParent(); parent && (auto_left || auto_right)) {
        const int outer = out.border_width[1] + out.padding[1] + out.width + out.padding[3] +
                          out.border_width[3] + out.margin[1] + out.margin[3];
        const int room = parent->GetWidth() / parent->GetColumns() - outer;
        if (auto_left && auto_right) out.margin[1] = out.margin[3] = room / 2;
        else if (auto_left) out.margin[1] = room;
        else out.margin[3] = room;
    }
}

}  // namespace

// --- the runs ------------------------------------------------------------------------------------
int main(int argc, char** argv) {
    // siblings=S is this benchmark's own word; the rest are every benchmark's.
    int sibling_count = 100000;
    std::vector<char*> words;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "siblings=", 9) == 0)
            sibling_count = std::max(10, std::atoi(argv[i] + 9));
        else
            words.push_back(argv[i]);
    }
    const bench::Options options = bench::ParseOptions(int(words.size()), words.data(), 200, 0);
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

    // A hover change: one widget's state changes, and the next frame's style application
    // restyles what the change reaches (the engine: ApplyStyle on the widget, as the frame's
    // walk comes to it, its own layout included) against the plain restyle of that widget
    // followed by the same layout. A menu of the same size as the one above (its own, so the
    // other figures' menu stays as it was); the hovered widgets take turns, each change on and
    // off. A button's change reaches the button; a panel's reaches the panel alone, since no
    // rule names a hovered panel above a widget.
    auto hover_figure = [&](int count, const char* kind) {
        const int panels = std::max(1, (count - 2) / (kButtonsPerPanel + 1));
        auto menu = Make("root", "", "", 1024, 768);
        menu->LoadStyle("ui/bench.css");
        menu->SetColumns(3);
        menu->AddChild(Make("title", "A menu", ""));
        std::vector<std::shared_ptr<client::Widget>> targets;
        int made = 2;
        for (int p = 0; p < panels; ++p) {
            auto panel = Make("panel#", "", "panel");
            menu->AddChild(panel);
            ++made;
            if (std::string(kind) == "panel") targets.push_back(panel);
            for (int b = 0; b < kButtonsPerPanel; ++b) {
                auto button = Make("button#", "Button " + std::to_string(b), "button");
                panel->AddChild(button);
                ++made;
                if (std::string(kind) == "button") targets.push_back(button);
            }
        }
        for (int i = 0; i < 3; ++i) {
            client::Widget::ResetUpdateOrder();
            menu->Animate(0.016f);
        }
        const auto sheet = menu->GetStyleSheet();
        constexpr int kChanges = 200;
        std::size_t turn = 0;
        auto change = [&](client::Widget& w, int i) {
            if (i % 2 == 0)
                w.AddState("hover");
            else
                w.RemoveState("hover");
        };
        auto engine_round = [&] {
            double total = 0;
            for (int i = 0; i < kChanges; ++i) {
                client::Widget& w = *targets[(turn + i / 2) % targets.size()];
                change(w, i);
                const auto started = std::chrono::steady_clock::now();
                w.ApplyStyle(false);
                total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
            }
            turn += kChanges / 2;
            for (auto it = menu->DepthBegin(); it != menu->DepthEnd(); ++it)
                if ((*it)->IsStyleDirty()) std::printf("  a widget was left dirty\n");
            return total / kChanges;
        };
        shared::css::Class::Properties computed;
        PlainStyle plain;
        auto plain_round = [&] {
            double total = 0;
            for (int i = 0; i < kChanges; ++i) {
                client::Widget& w = *targets[(turn + i / 2) % targets.size()];
                change(w, i);
                w.ApplyStyle(false);  // the engine's turn, untimed: the tree stays as styled
                const auto started = std::chrono::steady_clock::now();
                PlainRestyle(w, *sheet, computed, plain);
                w.Layout();
                total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
                sink += plain.margin[1];
            }
            turn += kChanges / 2;
            return total / kChanges;
        };
        const bench::Medians h = bench::Interleave(options.rounds, engine_round, plain_round);
        // What the placement read before it carried the cells along: the outer height of every
        // earlier sibling, for each change.
        double walk = 0;
        for (int i = 0; i < kChanges; ++i) {
            client::Widget& w = *targets[(turn + i / 2) % targets.size()];
            const auto started = std::chrono::steady_clock::now();
            for (const auto& sibling : w.GetParent()->GetChildren()) {
                if (sibling.get() == &w) break;
                sink += sibling->GetOuterHeight(false);
            }
            walk += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
        }
        std::printf("ui hover: %d widgets, a %s's hover state on and off\n", made, kind);
        std::printf("  style application after the change: %9.1f us\n", h.engine);
        std::printf("  baseline, plain restyle and layout:  %9.1f us\n", h.baseline);
        std::printf("  the reads of the placement before:   %9.1f us\n", walk / kChanges);
        bench::PrintFigure("hover change on a " + std::string(kind) + " of a " + std::to_string(made) +
                               "-widget menu: the next frame's style application vs a plain restyle of the widget",
                           "µs", h.engine, h.baseline);
    };
    for (const char* kind : {"button", "panel"}) hover_figure(options.count, kind);

    // Widgets side by side: one parent of four columns holding all of them, of assorted heights,
    // half of them with auto margins. The first frame styles, places and lays out every one;
    // a widget's cell follows from the cells before it, so the frame costs the same per widget
    // at any count (the ratio per widget stays near 1). The placement before walked every
    // earlier sibling for each widget: its reads alone are timed at the small count.
    auto at_scale = [&](const char* part) {
        return options.only.empty() ? options.count >= 20000 : options.Runs(part);
    };
    long fresh_pages = 0;  // the pages the last first frame touched for the first time
    auto siblings_frame = [&](int count, double* walk_ms, double* restyle_ms) {
        auto top = Make("side", "", "", 1024, 768);
        top->LoadStyle("ui/bench.css");
        top->SetColumns(4);
        for (int i = 0; i < count; ++i) {
            auto w = Make("item", "", i % 2 ? "button" : "chain");
            w->SetHeight(4 + i % 13);
            top->AddChild(w);
        }
        const long faults_before = MinorFaults();
        const double started = CpuMilliseconds();
        client::Widget::ResetUpdateOrder();
        lists.BeginCollection();
        top->Animate(0.016f);
        top->RenderTree(scene.get());
        const double ms = CpuMilliseconds() - started;
        fresh_pages = MinorFaults() - faults_before;
        // A forced restyle places every widget again, on a heap that no longer grows.
        const double restyle_started = CpuMilliseconds();
        top->ApplyStyle(true);
        *restyle_ms = CpuMilliseconds() - restyle_started;
        if (walk_ms) {
            const double walk_started = CpuMilliseconds();
            std::int64_t sum = 0;
            const auto& items = top->GetChildren();
            for (auto placed = items.begin(); placed != items.end(); ++placed)
                for (auto it = items.begin(); it != placed; ++it) sum += (*it)->GetOuterHeight(false);
            *walk_ms = CpuMilliseconds() - walk_started;
            sink += double(sum);
        }
        return ms;
    };
    if (at_scale("siblings")) {
        double old_walk = 0, few_restyle = 0, many_restyle = 0;
        siblings_frame(sibling_count / 10, nullptr, &few_restyle);  // warm-up
        const double many = siblings_frame(sibling_count, nullptr, &many_restyle);
        const long many_pages = fresh_pages;
        const double few = siblings_frame(sibling_count / 10, &old_walk, &few_restyle);
        // The tenth comes in memory the warm-up let go, while the first large tree takes pages
        // the process never had (each one's first touch is the system's work, and dear on some
        // machines): the large frame once more, in the memory the first large tree let go,
        // tells the engine's own work from that.
        double again_restyle = 0;
        const double again = siblings_frame(sibling_count, nullptr, &again_restyle);
        std::printf("ui siblings: widgets side by side in one parent, the first frame (CPU time)\n");
        std::printf("  %6d widgets (baseline): %9.1f ms\n", sibling_count / 10, few);
        std::printf("  %6d widgets:            %9.1f ms\n", sibling_count, many);
        std::printf("  ratio per widget, %d / %d: %8.2f\n", sibling_count, sibling_count / 10,
                    (many / sibling_count) / (few / (sibling_count / 10)));
        std::printf("  pages the %d widgets' frame touched first: %ld (%.0f bytes a widget)\n", sibling_count,
                    many_pages, 4096.0 * double(many_pages) / sibling_count);
        std::printf("  then a forced restyle, %6d widgets: %9.1f ms; %6d widgets: %9.1f ms (ratio per widget %.2f)\n",
                    sibling_count / 10, few_restyle, sibling_count, many_restyle,
                    (many_restyle / sibling_count) / (few_restyle / (sibling_count / 10)));
        std::printf("  the reads of the walk that placed %d widgets before: %9.1f ms\n",
                    sibling_count / 10, old_walk);
        std::printf("  %6d widgets again, in memory the first %d let go: %9.1f ms (ratio per widget %.2f)\n",
                    sibling_count, sibling_count, again,
                    (again / sibling_count) / (few / (sibling_count / 10)));
        bench::PrintFigure("the first frame of " + std::to_string(sibling_count) +
                               " sibling widgets vs ten times one of a tenth as many (CPU)",
                           "ms", many, few * 10);
        bench::PrintFigure("the first frame of " + std::to_string(sibling_count) +
                               " sibling widgets in memory the process had already used vs ten times one of a "
                               "tenth as many (CPU)",
                           "ms", again, few * 10);
        bench::PrintFigure("a forced restyle of " + std::to_string(sibling_count) +
                               " sibling widgets vs ten times one of a tenth as many (CPU)",
                           "ms", many_restyle, few_restyle * 10);
    }

    // A sheet of 100 000 rules, one class each, styling 500 widgets that each name one of them
    // (the engine's forced application, layouts included) against the plain code doing the same
    // with the rules found by a hash of their class names; and once, for the record, the plain
    // restyle trying every rule on every widget, as the application did before.
    constexpr int kRules = 100000, kStyled = 500;
    if (at_scale("rules")) {
        std::string text = "Widget { font-family: system; }\n.button { padding: 2; }\n";
        for (int r = 0; r < kRules; ++r)
            text += ".rule" + std::to_string(r) + " { padding-left: " + std::to_string(r % 9) +
                    "; background-color: #40" + std::to_string(100000 + r).substr(0, 6) + "; }\n";
        files->Add("ui/rules.css", text);
        auto styled = Make("styled", "", "", 1024, 768);
        styled->LoadStyle("ui/rules.css");
        styled->SetColumns(5);
        for (int i = 0; i < kStyled; ++i)
            styled->AddChild(Make("item", "", "button rule" + std::to_string(i * (kRules / kStyled))));
        for (int i = 0; i < 3; ++i) {
            client::Widget::ResetUpdateOrder();
            styled->Animate(0.016f);
        }
        const auto rules_sheet = styled->GetStyleSheet();
        std::vector<const shared::css::Class*> in_order;
        std::unordered_map<std::string, std::vector<std::size_t>> by_class;
        std::vector<std::size_t> unfiled, numbers;
        for (const shared::css::Class& rule : *rules_sheet) {
            const auto& part = rule.parts.front();
            if (part.classes.empty())
                unfiled.push_back(in_order.size());
            else
                by_class[part.classes.front()].push_back(in_order.size());
            in_order.push_back(&rule);
        }
        shared::css::Class::Properties rules_computed;
        PlainStyle rules_plain;
        std::vector<const shared::css::Class*> found;
        auto styled_engine = [&] {
            return bench::MicrosecondsPerFrame(3, [&](int) { styled->ApplyStyle(true); }) / 1000;
        };
        auto plain_styling = [&](int) {
            for (const auto& child : styled->GetChildren()) {
                numbers = unfiled;
                for (const std::string& c : child->GetClasses()) {
                    auto at = by_class.find(c);
                    if (at != by_class.end()) numbers.insert(numbers.end(), at->second.begin(), at->second.end());
                }
                std::sort(numbers.begin(), numbers.end());
                found.clear();
                for (std::size_t n : numbers) found.push_back(in_order[n]);
                PlainRestyle(*child, found, rules_computed, rules_plain);
                child->Layout();
                sink += rules_plain.padding[1];
            }
        };
        auto styled_plain = [&] { return bench::MicrosecondsPerFrame(3, plain_styling) / 1000; };
        const bench::Medians r = bench::Interleave(options.rounds, styled_engine, styled_plain);
        const double every_started = CpuMilliseconds();
        for (const auto& child : styled->GetChildren()) {
            PlainRestyle(*child, *rules_sheet, rules_computed, rules_plain);
            sink += rules_plain.padding[1];
        }
        const double every_rule = CpuMilliseconds() - every_started;
        std::printf("ui rules: %d widgets styled by a sheet of %d rules\n", kStyled, kRules);
        std::printf("  forced application of the widgets:           %9.2f ms\n", r.engine);
        std::printf("  baseline, plain restyle of the rules found:  %9.2f ms\n", r.baseline);
        std::printf("  plain restyle trying every rule (before):    %9.2f ms\n", every_rule);
        bench::PrintFigure("styling " + std::to_string(kStyled) + " widgets with a sheet of " +
                               std::to_string(kRules) + " rules vs a plain restyle finding their rules by class",
                           "ms", r.engine, r.baseline);
    }

    framework.scene.reset();
    scene.reset();
    root.reset();
    framework.resources.reset();
    NullRenderer renderer;
    objects->Clear(&renderer);
    SetFramework(nullptr);
    return 0;
}

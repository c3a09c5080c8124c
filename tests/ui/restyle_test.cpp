// Incremental restyling: a frame after a change restyles only the widgets the change reaches,
// and what it leaves is what a full restyle from scratch gives. One table of changes to a
// menu (hover on and off, classes, states on ancestors, ids, sheets, widgets added, removed
// and moved), each compared property by property with a fresh copy of the menu styled whole;
// and counts of the applications a few changes cause. (The grammar takes a pseudo-class after
// a selector's first simple selector as the end of the selector, so the rules that name an
// ancestor's state start with the element: "Widget.panel:hover .button".)
#include <functional>
#include <map>
#include <sstream>
#include "ui/UiHost.h"

using client::Widget;
using ui_test::Hex;
using ui_test::Name;
using ui_test::UiTest;

namespace {

using Style = Widget::Style;

// Every field of the style record, in one line.
std::string Dump(const Style& s) {
    std::ostringstream o;
    auto border = [&](const Widget::Border& b) { o << b.width << ' ' << b.style << ' ' << Hex(b.color) << '|'; };
    auto sides = [&](const Widget::Sides& x) { o << x.top << ' ' << x.left << ' ' << x.bottom << ' ' << x.right << '|'; };
    o << "font " << s.font.family << ' ' << s.font.size << ' ' << s.font.style << ' ' << s.font.variant << ' '
      << s.font.weight << "|text " << s.text.align << ' ' << s.text.decoration << ' ' << s.text.indent << ' '
      << s.text.transform << ' ' << s.text.shadow.h << ' ' << s.text.shadow.v << ' ' << Hex(s.text.shadow.color)
      << ' ' << s.text.outline.h << ' ' << s.text.outline.v << ' ' << Hex(s.text.outline.color) << "|borders ";
    border(s.borders.top);
    border(s.borders.left);
    border(s.borders.bottom);
    border(s.borders.right);
    o << Name(s.borders.image) << " repeat " << s.repeat << " margin ";
    sides(s.margin);
    o << "padding ";
    sides(s.padding);
    o << "background " << Hex(s.background_color) << ' ' << Name(s.background_image) << ' ' << s.background_padding
      << " widths " << s.max_width << ' ' << s.min_width << " sounds " << Name(s.sounds.mouseup) << ' '
      << Name(s.sounds.mousedown) << ' ' << Name(s.sounds.mouseenter) << ' ' << Name(s.sounds.mouseleave)
      << " spacing " << s.letter_spacing << ' ' << s.vertical_align << ' ' << s.white_space << ' ' << s.line_height
      << " colours " << Hex(s.highlight_color_min) << ' ' << Hex(s.highlight_color_max) << ' ' << Hex(s.color_min)
      << ' ' << Hex(s.color_max) << " direction " << s.direction << " position " << s.position << ' ' << s.top
      << ' ' << s.left << ' ' << s.width << ' ' << s.height << " float " << s.float_mode;
    return o.str();
}

// Every computed property, with its name as written, and the record.
std::string Computed(const Widget& w) {
    std::string out;
    for (const auto& [name, value] : w.GetComputedStyle().properties) out += name + "=" + value + ";";
    return out + "\n" + Dump(w.GetStyle());
}

const char kSheet[] =
    "* { font-family: system; }\n"
    ".menu { color: #FFC0C0C0; font-size: 12; padding: 4; text-shadow: 1 1 black; }\n"
    ".panel { padding: 2; border-width: 3; }\n"
    ".panel:hover { color: #FFFF0000; }\n"
    "Widget.panel:hover .button { background-color: #80FF0000; }\n"
    ".button { width: 80; margin: 1 auto; text-align: center; }\n"
    ".button:hover { background-color: #8000FF00; padding-left: 3; letter-spacing: 1; }\n"
    "Widget.button:focus .icon { width: 9; }\n"
    ".menu.open .title { letter-spacing: 2; }\n"
    ".alt .button { font-size: 14; }\n"
    "#side .button { min-width: 5; }\n"
    "Widget.desk:disabled .button { color: #FF808080; }\n"
    "Widget Widget .icon { height: 4; }\n"
    ".badge { position: fixed; width: 10; }\n"
    "Widget.panel:hover .badge { background-color: #80FFFF00; }\n"
    ".big { font-weight: bold; }\n";

// The same menu with other rules: every widget's inputs differ.
const char kOtherSheet[] =
    ".menu { font-size: 20; line-height: 3; }\n"
    ".panel .button:hover { padding: 5; }\n"
    ".button { width: 70; margin-left: auto; }\n";

// A sheet held below the root, whose selectors name the root's state.
const char kSideSheet[] =
    ".button { width: 40; }\n"
    "Widget.desk:hover .button { color: #FF0000FF; }\n"
    ".desk.wide .button { margin-left: 6; }\n";

struct RestyleTest : UiTest {
    struct Menu {
        std::shared_ptr<Widget> root;
        std::map<std::string, std::shared_ptr<Widget>> named;
        Widget& operator[](const std::string& name) { return *named.at(name); }
    };

    void SetUp() override {
        UiTest::SetUp();
        Sheet("ui/menu.css", kSheet);
        Sheet("ui/other.css", kOtherSheet);
        Sheet("ui/side.css", kSideSheet);
    }

    // root(.desk) > menu(.menu) > title, panel1 > b1 > icon, b2(.big), b3;
    // panel2(.alt) > b4, b5, badge; root > side(#side) > s1.
    Menu Build() {
        Menu m;
        auto add = [&m, this](const std::string& name, const std::string& parent, const std::string& classes,
                              const std::string& text = "") {
            auto w = Make(name, 0, 0, text);
            w->SetClasses(classes);
            m.named[name] = w;
            if (!parent.empty()) m.named.at(parent)->AddChild(w);
            return w;
        };
        m.root = add("root", "", "desk");
        m.root->SetSize(640, 480);
        m.root->LoadStyle("ui/menu.css");
        add("menu", "root", "menu");
        add("title", "menu", "title", "Options");
        add("panel1", "menu", "panel");
        add("b1", "panel1", "button", "Play");
        add("icon", "b1", "icon");
        add("b2", "panel1", "button big", "Load");
        add("b3", "panel1", "button", "Quit");
        add("panel2", "menu", "panel alt");
        add("b4", "panel2", "button", "Sound");
        add("b5", "panel2", "button", "Music");
        add("badge", "panel2", "badge");
        add("side", "root", "");
        m["side"].SetId("side");
        add("s1", "side", "button", "Back");
        return m;
    }

    // The frame: every widget's update applies what is dirty, from the top down.
    static void Frame(Menu& m) { m.root->Animate(0.0f); }

    // Each widget under the root with its computed style, in tree order.
    static std::vector<std::pair<std::string, std::string>> Styles(Widget& root) {
        std::vector<std::pair<std::string, std::string>> out{{root.GetId(), Computed(root)}};
        for (auto it = root.DepthBegin(); it != root.DepthEnd(); ++it)
            out.emplace_back((*it)->GetId(), Computed(**it));
        return out;
    }
};

TEST_F(RestyleTest, EveryChangeLeavesWhatAFullRestyleFromScratchGives) {
    struct Step {
        const char* what;
        std::function<void(Menu&)> change;
    };
    const Step steps[] = {
        {"a button hovered", [](Menu& m) { m["b1"].AddState("hover"); }},
        {"the button left", [](Menu& m) { m["b1"].RemoveState("hover"); }},
        {"a panel hovered: its buttons take its colour and an ancestor-state rule",
         [](Menu& m) { m["panel1"].AddState("hover"); }},
        {"a button of the hovered panel hovered too", [](Menu& m) { m["b2"].AddState("hover"); }},
        {"the panel left", [](Menu& m) { m["panel1"].RemoveState("hover"); }},
        // The badge asks nothing of its panel while it restyles (fixed, with a width of its own),
        // so the panel's change is still waiting when the badge is styled with it.
        {"a badge restyled at once while its panel's hover waits, then the hover gone",
         [](Menu& m) {
             m["panel2"].AddState("hover");
             m["badge"].UpdateStyle();
             m["panel2"].RemoveState("hover");
         }},
        {"a class added to an ancestor", [](Menu& m) { m["menu"].SetClasses("menu open"); }},
        {"a class taken from a button", [](Menu& m) { m["b2"].SetClasses("button"); }},
        {"a state on the root, two levels above the buttons",
         [](Menu& m) { m.root->AddState("disabled"); }},
        {"focus on a button whose child a rule names", [](Menu& m) { m["b1"].AddState("focus"); }},
        {"the focus gone", [](Menu& m) { m["b1"].RemoveState("focus"); }},
        {"an ancestor's id changed", [](Menu& m) { m["side"].SetId("aside"); }},
        {"and back", [](Menu& m) { m["side"].SetId("side"); }},
        {"a widget added", [](Menu& m) {
             auto w = Make("b6", 0, 0, "New");
             w->SetClasses("button");
             m.named["b6"] = w;
             m["panel2"].AddChild(w);
         }},
        {"a widget removed", [](Menu& m) { m["b4"].Detach(); }},
        {"a button moved to the other panel", [](Menu& m) { m["panel1"].AddChild(m.named.at("b5")); }},
        {"a widget with a child moved under another button",
         [](Menu& m) { m["b3"].AddChild(m.named.at("icon")); }},
        {"the focus on the icon's new button", [](Menu& m) { m["b3"].AddState("focus"); }},
        {"a text changed", [](Menu& m) { m["b2"].SetText("Load a game"); }},
        {"a sheet below the root", [](Menu& m) { m["side"].LoadStyle("ui/side.css"); }},
        {"the root hovered: the lower sheet's selectors name it",
         [](Menu& m) { m.root->AddState("hover"); }},
        {"a root class the lower sheet names", [](Menu& m) { m.root->SetClasses("desk wide"); }},
        {"the root left", [](Menu& m) { m.root->RemoveState("hover"); }},
        {"the sheet replaced", [](Menu& m) { m.root->LoadStyle("ui/other.css"); }},
        {"a button hovered under the new sheet", [](Menu& m) { m["b1"].AddState("hover"); }},
        {"a panel's columns", [](Menu& m) { m["panel1"].SetColumns(2); }},
        {"the first sheet back", [](Menu& m) { m.root->LoadStyle("ui/menu.css"); }},
        {"several changes in one frame", [](Menu& m) {
             m["panel2"].AddState("hover");
             m["b6"].AddState("hover");
             m["menu"].SetClasses("menu");
             m.root->RemoveState("disabled");
         }},
    };

    Menu live = Build();
    for (int i = 0; i < 3; ++i) Frame(live);
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].what);
        steps[k].change(live);
        Frame(live);

        // The same menu built anew with every change so far, then styled whole.
        Menu fresh = Build();
        for (std::size_t j = 0; j <= k; ++j) steps[j].change(fresh);
        fresh.root->UpdateStyle();

        const auto got = Styles(*live.root), want = Styles(*fresh.root);
        ASSERT_EQ(want.size(), got.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(want[i].first, got[i].first) << "the trees differ in shape";
            EXPECT_EQ(want[i].second, got[i].second) << "widget " << want[i].first;
        }
    }
}

TEST_F(RestyleTest, AChangeRestylesOnlyTheWidgetsItReaches) {
    // Every application of a widget loads its sound once: the loads count them.
    Sheet("ui/count.css",
          "* { snd-mouseup: sounds/tick.ogg; }\n"
          ".button:hover { color: red; }\n"
          ".panel:hover { background-color: red; }\n"
          "Widget.panel:focus .button { color: blue; }\n"
          ".menu.open { font-size: 3; }\n");
    Menu m = Build();
    m.root->LoadStyle("ui/count.css");
    for (int i = 0; i < 3; ++i) Frame(m);
    auto applications = [this] {
        const int n = sounds->loads;
        sounds->loads = 0;
        return n;
    };
    applications();
    struct Case {
        const char* what;
        std::function<void()> change;
        int restyled;
    };
    const Case cases[] = {
        {"a button hovered", [&] { m["b2"].AddState("hover"); }, 1},
        {"a panel hovered: no rule names a hovered ancestor", [&] { m["panel1"].AddState("hover"); }, 1},
        {"a panel focused: a rule names a focused ancestor, so its subtree follows",
         [&] { m["panel1"].AddState("focus"); }, 5},
        {"an inherited value changed on an ancestor: every widget below it",
         [&] { m["menu"].SetClasses("menu open"); }, 11},
        {"a state no rule names", [&] { m["title"].AddState("click"); }, 1},
        {"nothing changed", [] {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Frame(m);
        EXPECT_EQ(c.restyled, applications());
    }
}

}  // namespace

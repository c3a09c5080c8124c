// Which rules style a widget, for a table of selectors (ids, classes, elements, descendants at
// one and more levels, pseudo-states, the universal selector, compounds, names in other
// cases): each widget's computed properties equal those of trying every rule of the sheet in
// its order, and stay equal as the classes, states and ids the selectors name change.
#include <functional>
#include <iterator>
#include "ui/UiHost.h"

using client::Widget;
using ui_test::UiTest;

namespace {

// Every selector sets a property of its own and the one they all share ("content"), which the
// last matching rule gives; properties that widgets do not use are taken over by children
// whole, so each widget carries what matched it and its ancestors.
const char* const kOwn[] = {
    "azimuth", "elevation", "cue-after", "cue-before", "pause-after", "pause-before",
    "play-during", "speech-rate", "voice-family", "pitch", "pitch-range", "stress", "richness",
    "volume", "speak-header", "speak-numeral", "ascent", "bbox", "cap-height", "centerline",
    "definition-src", "descent", "font-stretch", "mathline", "panose-1", "slope", "src", "stemh",
    "stemv", "topline", "unicode-range", "units-per-em", "widths", "x-height", "behavior",
    "orphans", "widows", "quotes", "marks", "z-index"};

const char* const kSelectors[] = {
    "*",
    "*:hover",
    "#leaf",
    "#LEAF",
    "Widget#leaf",
    "#leaf.x",
    "#other",
    ".x",
    ".X",
    ".y.x",
    ".x:hover",
    ".x.missing",
    ".mid",
    ".mid .x",
    ".outer .x",
    ".outer .mid .leafy",
    "#top #leaf",
    "#top .mid #leaf:hover",
    "Widget",
    "widget",
    "Desktop",
    "Widget Widget",
    "Widget Widget Widget",
    "Widget Widget Widget Widget",
    "Menu Widget",
    ".outer *",
    "* .x",
    ".x .x",
    "Widget.x:hover",
    ".leafy",
    "*:focus",
    "#top .mid:hover .leafy",
    "#mid .y",
};

static_assert(std::size(kSelectors) <= std::size(kOwn), "a property for every selector");

std::string SheetText() {
    std::string text;
    int n = 0;
    for (const char* selector : kSelectors) {
        text += std::string(selector) + " { " + kOwn[n] + ": on; content: r" + std::to_string(n) +
                "; }\n";
        ++n;
    }
    return text;
}

struct RulesTest : UiTest {
    std::shared_ptr<Widget> top = Make("top", 640, 480), mid = Make("mid"), leaf = Make("leaf"),
                            other = Make("other"), deep = Make("deep");

    void SetUp() override {
        UiTest::SetUp();
        Sheet("ui/rules.css", SheetText());
        top->LoadStyle("ui/rules.css");
        top->SetClasses("outer");
        mid->SetClasses("mid x");
        leaf->SetClasses("x y leafy");
        other->SetClasses("X  X x");
        deep->SetClasses("leafy");
        top->AddChild(mid);
        mid->AddChild(leaf);
        mid->AddChild(other);
        leaf->AddChild(deep);
    }

    void Frame() { Frame(*top); }
    void Frame(Widget& root) {
        Widget::ResetUpdateOrder();
        root.Animate(0.016f);
    }

    // What trying every rule in the sheet's order gives each widget, from its parent's.
    void ExpectEveryRuleTried(const std::string& when) { ExpectEveryRuleTried(when, *top); }
    void ExpectEveryRuleTried(const std::string& when, Widget& root) {
        const auto sheet = root.GetStyleSheet();
        ASSERT_TRUE(sheet);
        std::map<const Widget*, shared::css::Class> expected;
        for (auto it = root.DepthBegin(); it != root.DepthEnd(); ++it) {
            Widget& w = **it;
            shared::css::Class mine = w.GetParent() ? expected[w.GetParent()] : shared::css::Class();
            for (const shared::css::Class& rule : *sheet) Widget::MatchStyleClass(w, mine, rule);
            EXPECT_EQ(mine.properties, w.GetComputedStyle().properties) << when << ": " << w.GetId();
            expected[&w] = mine;
        }
    }
};

TEST_F(RulesTest, AWidgetGetsTheRulesThatTryingEveryRuleGivesIt) {
    for (int i = 0; i < 3; ++i) Frame();
    ExpectEveryRuleTried("settled");
    // The selectors of the descendants see these changes in their ancestors.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the leaf hovered", [&] { leaf->AddState("hover"); }},
        {"the middle hovered", [&] { mid->AddState("Hover"); }},
        {"the middle's classes", [&] { mid->SetClasses("y"); }},
        {"the middle's id", [&] { mid->SetId("MID"); }},
        {"the top's classes", [&] { top->SetClasses("none"); }},
        {"the top's classes back", [&] { top->SetClasses("OUTER"); }},
        {"the leaf's id", [&] { leaf->SetId("other"); }},
        {"the leaf unhovered", [&] { leaf->RemoveState("hover"); }},
        {"the other focused", [&] { other->AddState("focus"); }},
        {"the other's classes emptied", [&] { other->SetClasses(""); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        Frame();
        ExpectEveryRuleTried(std::string("after ") + what);
    }
}

// The rules are filed once for each sheet: a sheet loaded anew (another text under the same
// name) is filed anew.
TEST_F(RulesTest, ASheetLoadedAgainIsFiledAgain) {
    for (int i = 0; i < 3; ++i) Frame();
    Sheet("ui/rules.css", ".leafy { volume: on; }\n#leaf { content: leaf; }\n");
    framework.resources->erase("ui/rules.css");
    top->LoadStyle("ui/rules.css");
    Frame();
    ExpectEveryRuleTried("with the new sheet");
    EXPECT_EQ("leaf", leaf->GetComputedStyle().properties.at("content"));
    EXPECT_EQ(0u, leaf->GetComputedStyle().properties.count(kOwn[0]));
}

// Widgets whose styling has the same inputs (the sheet, what the parent computed, the rules
// and the ancestor parts that match them) share what it works out; a widget whose inputs
// differ, in any of them, gets its own, and a change of one widget leaves its twins as they were.
TEST_F(RulesTest, TwinsShareTheirComputedStyleAndAChangeOfOneLeavesTheOthers) {
    std::shared_ptr<Widget> twins[] = {Make("twin"), Make("twin"), Make("twin")};
    for (const auto& twin : twins) {
        twin->SetClasses("leafy zz");
        mid->AddChild(twin);
    }
    // The same rules match both kids; their parents hand them different values.
    std::shared_ptr<Widget> kids[] = {Make("kid"), Make("kid")};
    leaf->AddChild(kids[0]);
    other->AddChild(kids[1]);
    for (int i = 0; i < 3; ++i) Frame();
    ExpectEveryRuleTried("settled");
    EXPECT_EQ(&twins[0]->GetComputedStyle(), &twins[1]->GetComputedStyle());
    EXPECT_EQ(&twins[0]->GetComputedStyle(), &twins[2]->GetComputedStyle());
    EXPECT_NE(kids[0]->GetComputedStyle().properties, kids[1]->GetComputedStyle().properties);

    twins[1]->AddState("hover");
    Frame();
    ExpectEveryRuleTried("one twin hovered");
    EXPECT_NE(&twins[0]->GetComputedStyle(), &twins[1]->GetComputedStyle());
    EXPECT_EQ(&twins[0]->GetComputedStyle(), &twins[2]->GetComputedStyle());
    twins[1]->RemoveState("hover");
    Frame();
    ExpectEveryRuleTried("the twin unhovered");
    EXPECT_EQ(&twins[0]->GetComputedStyle(), &twins[1]->GetComputedStyle());
}

// Two widgets that the same rules match but that match different ancestor parts do not share:
// each keeps the parts it matched, which tell when a change of it reaches its children.
TEST_F(RulesTest, WidgetsMatchingOtherAncestorPartsKeepTheirOwn) {
    Sheet("ui/frames.css", ".frame .label { content: framed; }\n");
    auto side = Make("side", 200, 100);
    side->LoadStyle("ui/frames.css");
    std::shared_ptr<Widget> boxes[] = {Make("a"), Make("b")};
    boxes[0]->SetClasses("frame");
    for (const auto& box : boxes) {
        side->AddChild(box);
        auto label = Make("label");
        label->SetClasses("label");
        box->AddChild(label);
    }
    for (int i = 0; i < 3; ++i) Frame(*side);
    ExpectEveryRuleTried("settled", *side);
    boxes[1]->SetClasses("frame");
    Frame(*side);
    ExpectEveryRuleTried("the second box framed", *side);
    EXPECT_EQ("framed", boxes[1]->GetChildren().front()->GetComputedStyle().properties.at("content"));
}

}  // namespace

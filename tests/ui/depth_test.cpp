// Hostile trees and sheets: a chain of widgets deeper than any call stack could recurse through
// is styled, sized, laid out, updated, drawn, flagged, selected and released; sizes that a
// sheet pushes past the 32-bit range stop at its ends; a number out of range is told once,
// with the file, line and property that wrote it.
#include <pthread.h>
#include <climits>
#include <string>
#include "support/CopyingScene.h"
#include "ui/UiHost.h"

using client::Widget;
using ui_test::UiTest;

namespace {

constexpr int kDepth = 30000;

// Counts what is drawn; the mouse stays at (0, 0).
struct CountingScene : test::RecordingScene {
    int drawn = 0;
    void Draw(ISurface*, const IMaterial*) override { ++drawn; }
};

struct DepthTest : UiTest {
    std::shared_ptr<Widget> root = Make("root", 300, 0);
    std::shared_ptr<CountingScene> scene = std::make_shared<CountingScene>();

    void SetUp() override {
        UiTest::SetUp();
        framework.scene = scene;
    }
    void TearDown() override {
        root.reset();
        framework.scene.reset();
        UiTest::TearDown();
    }

    void Styled(const std::string& name, const std::string& text) {
        Sheet(name, text);
        root->LoadStyle(name);
    }

    // A chain of kDepth widgets under the root; the deepest is returned.
    std::shared_ptr<Widget> Chain() {
        std::shared_ptr<Widget> w = root;
        for (int i = 0; i < kDepth; ++i) {
            std::shared_ptr<Widget> child = Make("level");
            w->AddChild(child);
            w = child;
        }
        return w;
    }

    int Logged(const std::string& text) const {
        int n = 0;
        for (const auto& line : framework.lines) n += line.text == text;
        return n;
    }
};

TEST_F(DepthTest, AChainOfThirtyThousandWidgetsWorksThroughEveryWalk) {
    Styled("ui/deep.css", "Widget { background-color: #FF102030; }");
    std::shared_ptr<Widget> deepest = Chain();
    deepest->SetHeight(5);

    // Sizes: the width comes down from the root, the height up from the deepest widget.
    EXPECT_EQ(deepest->GetWidth(), 300);
    EXPECT_EQ(root->GetHeight(), 5);
    EXPECT_EQ(root->GetFrameSize().height, 5);

    // Transform and colour pass through every level.
    root->SetPosition(7, 9);
    root->SetColor(math::Color(0x80FFFFFFu));
    const math::Vector3 at = deepest->GetWorldMatrix().GetTranslation();
    EXPECT_EQ(at.x, 7.0f);
    EXPECT_EQ(at.y, 9.0f);
    EXPECT_EQ(deepest->GetWorldColor().internal, 0x80FFFFFFu);

    // Frames: every widget updated and drawn (one background quad each).
    for (int frame = 0; frame < 3; ++frame) {
        Widget::ResetUpdateOrder();
        root->Animate(0.25f);
        scene->drawn = 0;
        root->RenderTree(scene.get());
    }
    EXPECT_EQ(Widget::GetUpdateOrderCounter(), kDepth + 1);
    EXPECT_FLOAT_EQ(deepest->time, 0.75f);
    EXPECT_EQ(scene->drawn, kDepth + 1);
    EXPECT_FALSE(deepest->IsHoverExcluded(false));

    // Flags and states reach the bottom, and hover exclusion follows a change at the top.
    root->SetFlag(Widget::Flags::NoHover, true);
    EXPECT_TRUE(deepest->IsHoverExcluded(false));
    root->SetFlag(Widget::Flags::Enabled, false);
    EXPECT_TRUE(deepest->HasState("disabled"));
    deepest->SetSelected(true);
    EXPECT_TRUE(deepest->IsSelected());
    root->SetSelected(false);
    EXPECT_FALSE(deepest->IsSelected());

    // A restyle of the whole chain, then its release.
    root->UpdateStyle();
    EXPECT_EQ(deepest->GetStyle().background_color.internal, 0xFF102030u);
    std::weak_ptr<Widget> gone = deepest;
    deepest.reset();
    root.reset();
    EXPECT_TRUE(gone.expired());
}

TEST_F(DepthTest, StyleSumsStopAtTheEndsOfTheRange) {
    Styled("ui/huge.css",
           ".huge { padding-left: 2147483647; padding-right: 10; }\n"
           ".low { margin-left: -2147483648; padding-left: -2147483648; }\n"
           ".tall { padding-top: 2147483647; margin-bottom: 2147483647; }\n");
    std::shared_ptr<Widget> huge = Make("huge", 100, 20), low = Make("low", 100, 20);
    std::shared_ptr<Widget> free = Make("free"), tall = Make("tall", 10, 10);
    huge->SetClasses("huge");
    low->SetClasses("low");
    free->SetClasses("low");
    tall->SetClasses("tall");
    for (auto& w : {huge, low, free, tall}) root->AddChild(w);

    EXPECT_EQ(huge->GetOuterWidth(), INT_MAX);
    EXPECT_EQ(huge->GetFrameSize().width, INT_MAX);
    EXPECT_EQ(low->GetOuterWidth(), INT_MIN);
    // The room left by the parent: 300 less two margins of -2^31 does not fit, stops at the
    // top end and is then limited as any width.
    EXPECT_EQ(free->GetWidth(), 9999);
    EXPECT_EQ(tall->GetOuterHeight(true), INT_MAX);
    // The root's height adds its children's rows.
    EXPECT_EQ(root->GetHeight(), INT_MAX);
}

TEST_F(DepthTest, ANumberOutOfRangeIsToldOnceWithItsFileLineAndProperty) {
    Styled("ui/range.css",
           "Widget { height: 4; }\n"
           ".far {\n"
           "  padding: 2147483648 3;\n"
           "  margin-left: -2147483649; width: 12px;\n"
           "  margin-right: -2147483648;\n"
           "}\n");
    std::shared_ptr<Widget> a = Make("a"), b = Make("b");
    a->SetClasses("far");
    b->SetClasses("far");
    root->AddChild(a);
    root->AddChild(b);
    root->UpdateStyle();
    a->GetWidth();
    b->GetWidth();

    // In an author's words: the conversion's own name its library.
    const std::string range = " is out of range (-2147483648 to 2147483647)";
    EXPECT_EQ(Logged("ui/range.css, line 3: padding-top 2147483648" + range), 1);
    EXPECT_EQ(Logged("ui/range.css, line 3: padding-bottom 2147483648" + range), 1);
    EXPECT_EQ(Logged("ui/range.css, line 4: margin-left -2147483649" + range), 1);
    // Not a number at all: told once too, with the value.
    EXPECT_EQ(Logged("ui/range.css, line 4: width 12px cannot be read: it takes a whole number (pixels), "
                     "written without a unit: 12, not 12px"),
              1);
    EXPECT_EQ(Logged("lexical"), 0);
    // The refused values leave their fields at the default; the rest of the rule applies.
    for (auto& w : {a, b}) {
        EXPECT_EQ(w->GetStyle().padding.top, 0);
        EXPECT_EQ(w->GetStyle().padding.bottom, 0);
        EXPECT_EQ(w->GetStyle().padding.left, 3);
        EXPECT_EQ(w->GetStyle().margin.left, 0);
        EXPECT_EQ(w->GetStyle().margin.right, INT_MIN);
        EXPECT_EQ(w->GetStyle().height, 4);
    }

    int n = 1;
    EXPECT_THROW(Widget::ParseInt(&n, "2147483648"), std::out_of_range);
    EXPECT_THROW(Widget::ParseNegatedInt(&n, "-99999999999"), std::out_of_range);
    EXPECT_EQ(n, 1);
    Widget::ParseInt(&n, "-2147483648");
    EXPECT_EQ(n, INT_MIN);
    EXPECT_THROW(Widget::ParseInt(&n, "+"), std::exception);
}

// Levels that hand their children nothing new share one computed style, however deep.
TEST_F(DepthTest, TheLevelsOfAChainShareOneComputedStyle) {
    Styled("ui/deep.css", "Widget { background-color: #FF102030; font-size: 3; }");
    std::shared_ptr<Widget> deepest = Chain();
    for (int frame = 0; frame < 2; ++frame) root->Animate(0.25f);
    const Widget& first = *root->GetChildren().front();
    EXPECT_EQ(&first.GetComputedStyle(), &deepest->GetComputedStyle());
    EXPECT_EQ(deepest->GetStyle().font.size, 3);
    EXPECT_EQ(deepest->GetStyle().background_color.internal, 0xFF102030u);
}

// When every level hands its children a value of its own, each computes its own style from
// the one above it and holds that one: the styles are released one at a time, not each inside
// the release of the one below it, so the chain goes on a stack far smaller than its depth
// would take.
TEST_F(DepthTest, AChainsStylesAreReleasedWithoutGoingDeeper) {
    Styled("ui/deep.css", ".odd { font-size: 1; }\n.even { font-size: 2; }\n");
    std::weak_ptr<Widget> deepest = Chain();
    int level = 0;
    for (Widget* w = deepest.lock().get(); w != root.get(); w = w->GetParent())
        w->SetClasses(++level % 2 ? "odd" : "even");
    for (int frame = 0; frame < 2; ++frame) root->Animate(0.25f);
    const Widget& second = *root->GetChildren().front()->GetChildren().front();
    ASSERT_NE(&second.GetComputedStyle(), &second.GetParent()->GetComputedStyle());
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t releaser;
    auto release = [](void* self) -> void* {
        static_cast<DepthTest*>(self)->root.reset();
        return nullptr;
    };
    ASSERT_EQ(0, pthread_create(&releaser, &attributes, release, this));
    pthread_join(releaser, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(deepest.expired());
}

}  // namespace

// The widget base the scene drives: identifiers, flags passed down the tree, disposal, focus,
// hover resolution on the root, the update and the drawing traversal.
#include <gtest/gtest.h>
#include <algorithm>
#include <new>
#include <utility>
#include "core/Desktop.h"
#include "support/SceneHost.h"
#include "support/MemoryFileSystem.h"

namespace bp = boost::python;
using client::Widget;
using namespace scene_test;

namespace {

std::shared_ptr<Widget> Make(const std::string& id, float x = 0, float y = 0, float w = 0, float h = 0) {
    return std::make_shared<Widget>(id, math::Vector2(x, y), w, h, 0.0f, math::Vector2(1, 1),
                                    math::Color(0xFFFFFFFF), "", nullptr);
}

struct WidgetTest : ::testing::Test {
    Host host;
};

// A handler that takes its victim out of its parent, which holds its last share. The victim is
// made in memory of the test's own, and its last share, let go of, destroys it and makes a new
// widget there at once, as the allocator may: a walk that went on over the freed widget
// reaches that one, which counts its VisibleChanged and keeps its selection, in place of
// reading freed memory that a crash may or may not show.
struct Drop {
    static Widget* victim;
    static int heard;
    static void Run(bp::object, bp::object) {
        if (victim) std::exchange(victim, nullptr)->Detach();
    }
    static void Hear(bp::object, bp::object) { ++heard; }
    // Events pass the sender and e by name.
    template <class F>
    static bp::object Handler(F f) {
        return bp::make_function(f, bp::default_call_policies(), (bp::arg("sender"), bp::arg("e")));
    }
};
Widget* Drop::victim = nullptr;
int Drop::heard = 0;

struct Reused {
    alignas(Widget) unsigned char memory[sizeof(Widget)];
    Widget* refill = nullptr;  // the widget made in the victim's memory once it is gone

    std::shared_ptr<Widget> Make(const std::string& id) {
        Widget* made = new (memory) Widget(id, math::Vector2(0, 0), 0, 0, 0.0f, math::Vector2(1, 1),
                                           math::Color(0xFFFFFFFF), "", nullptr);
        return std::shared_ptr<Widget>(made, [this](Widget* gone) {
            gone->~Widget();
            refill = new (memory) Widget("refill", math::Vector2(0, 0), 0, 0, 0.0f, math::Vector2(1, 1),
                                         math::Color(0xFFFFFFFF), "", nullptr);
            refill->VisibleChanged += Drop::Handler(&Drop::Hear);
        });
    }
    ~Reused() {
        if (refill) refill->~Widget();
    }
};

TEST_F(WidgetTest, EveryHashInTheIdentifierBecomesTheUniqueNumber) {
    auto w = Make("x");
    const std::string n = std::to_string(w->GetUid());
    w->SetId("button#");
    EXPECT_EQ("button" + n, w->GetId());
    w->SetId("a#b#");
    EXPECT_EQ("a" + n + "b" + n, w->GetId());
    EXPECT_EQ(shared::HashString(w->GetId().c_str()), w->GetIdHash());
}

TEST_F(WidgetTest, DisablingReachesTheWholeSubtreeAndLaterChildren) {
    auto a = Make("a"), b = Make("b"), c = Make("c");
    a->AddChild(b);
    b->AddChild(c);
    a->SetFlag(Widget::Flags::Enabled, false);
    for (auto& w : {a, b, c}) EXPECT_TRUE(w->HasState("disabled")) << w->GetId();
    auto late = Make("late");
    b->AddChild(late);
    EXPECT_FALSE(late->HasFlag(Widget::Flags::Enabled));
    a->SetFlag(Widget::Flags::Enabled, true);
    for (auto& w : {a, b, c}) EXPECT_FALSE(w->HasState("disabled")) << w->GetId();
}

TEST_F(WidgetTest, DisposedFiresOnceAndTheParentDropsTheChildAtItsNextUpdate) {
    bp::dict ns = Python("calls = []\ndef h(sender=None, e=None):\n    calls.append(e)\n");
    auto parent = Make("p"), child = Make("c");
    parent->AddChild(child);
    child->Disposed += ns["h"];
    child->Dispose();
    child->Dispose();
    EXPECT_EQ(1, bp::len(ns["calls"]));
    EXPECT_EQ(1u, parent->GetChildren().size());
    parent->Animate(0.1f);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(nullptr, child->GetParent());
}

// Children leave one step each through the places they keep: whatever the order and the way
// (detached, attached elsewhere or again, disposed), those left keep their order.
TEST_F(WidgetTest, ChildrenLeavingInAnyOrderKeepTheOthersInOrder) {
    enum How { Detach, Move, Reattach, Dispose };
    const struct {
        std::vector<int> leaving;
        How how;
    } cases[] = {{{0, 1, 2}, Detach}, {{9, 8, 7}, Detach}, {{4, 0, 9, 2}, Move}, {{5, 2, 7}, Reattach},
                 {{3, 8, 0, 6}, Dispose}};
    for (const auto& c : cases) {
        auto root = Make("root"), other = Make("other");
        std::vector<std::shared_ptr<Widget>> kids;
        for (int i = 0; i < 10; ++i) {
            kids.push_back(Make("k" + std::to_string(i)));
            root->AddChild(kids.back());
        }
        std::vector<Widget*> expected;
        for (int i = 0; i < 10; ++i)
            if (std::find(c.leaving.begin(), c.leaving.end(), i) == c.leaving.end()) expected.push_back(kids[i].get());
        for (int i : c.leaving) {
            if (c.how == Detach) {
                EXPECT_TRUE(kids[i]->Detach());
                EXPECT_FALSE(kids[i]->Detach());
            } else if (c.how == Move) {
                other->AddChild(kids[i]);
            } else if (c.how == Reattach) {
                root->AddChild(kids[i]);
                expected.push_back(kids[i].get());
            } else {
                kids[i]->Dispose();
            }
        }
        if (c.how == Dispose) root->Animate(0.1f);
        std::vector<Widget*> children;
        for (const auto& child : root->GetChildren()) children.push_back(child.get());
        EXPECT_EQ(children, expected) << "case of " << c.leaving.size() << " leaving, way " << c.how;
        // Those dropped for disposal, or moved, can be attached and detached again.
        for (int i : c.leaving) {
            root->AddChild(kids[i]);
            EXPECT_TRUE(kids[i]->Detach());
        }
        children.clear();
        for (const auto& child : root->GetChildren()) children.push_back(child.get());
        if (c.how != Reattach) {
            EXPECT_EQ(children, expected);
        }
    }
}

TEST_F(WidgetTest, SelectingOneWidgetDeselectsTheRestOfTheTree) {
    auto root = Make("root"), a = Make("a"), b = Make("b");
    root->AddChild(a);
    root->AddChild(b);
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(b->HasState("focus"));
    EXPECT_FALSE(a->HasState("focus"));
}

// A LostFocus handler of the widget that loses the focus lets go of the one that takes it: the
// walk holds it to its end, and selects it there, not a widget made in its memory.
TEST_F(WidgetTest, AFocusWalkHoldsTheWidgetItStartedFrom) {
    Reused reused;
    auto root = Make("root"), w = reused.Make("w"), a = Make("a");
    root->AddChild(w);
    root->AddChild(a);
    a->SetSelected(true);
    a->LostFocus += Drop::Handler(&Drop::Run);
    Drop::victim = w.get();
    Widget* const raw = w.get();
    std::weak_ptr<Widget> held = w;
    w.reset();
    raw->SetSelected(true);
    EXPECT_TRUE(held.expired()) << "the walk let go of it once done";
    EXPECT_FALSE(a->IsSelected());
    ASSERT_TRUE(reused.refill);
    EXPECT_FALSE(reused.refill->IsSelected()) << "the walk went on over the freed widget";
}

// A VisibleChanged handler on a child lets go of the widget the flag walk started from: the walk
// holds it, and fires its VisibleChanged, not that of a widget made in its memory.
TEST_F(WidgetTest, AFlagWalkHoldsTheWidgetItStartedFrom) {
    Reused reused;
    auto root = Make("root"), w = reused.Make("w"), child = Make("child");
    root->AddChild(w);
    w->AddChild(child);
    child->VisibleChanged += Drop::Handler(&Drop::Run);
    Drop::victim = w.get();
    Drop::heard = 0;
    Widget* const raw = w.get();
    std::weak_ptr<Widget> held = w;
    w.reset();
    raw->SetFlag(Widget::Flags::Visible | Widget::Flags::Enabled, false);
    EXPECT_TRUE(held.expired()) << "the walk let go of it once done";
    EXPECT_FALSE(child->HasFlag(Widget::Flags::Visible));
    ASSERT_TRUE(reused.refill);
    EXPECT_EQ(Drop::heard, 0) << "the walk went on over the freed widget";
}

TEST_F(WidgetTest, TheLaterOfTwoOverlappingWidgetsIsHoveredAndTheRootNever) {
    auto scene = std::make_shared<client::Scene>();
    host.framework.scene = scene;
    auto camera = std::make_shared<FakeCamera>();
    scene->SetCamera(camera);
    host.window->mouse = {50, 50};
    // Siblings stack in rows unless taken out of them.
    auto files = std::make_shared<MemoryFileSystem>();
    files->Add("ui.css", "* { position: absolute; }");
    host.framework.file_system = files;
    host.framework.resources = std::make_shared<Manager<IResource>>();
    auto desktop = std::make_shared<client::Desktop>();
    desktop->LoadStyle("ui.css");
    auto first = Make("first", 10, 10, 100, 100), second = Make("second", 20, 20, 100, 100);
    desktop->AddChild(first);
    desktop->AddChild(second);
    Widget::ResetUpdateOrder();
    desktop->Animate(0.1f);  // nothing is hover-ready before its first update
    EXPECT_EQ(nullptr, desktop->GetHoveredWidget());
    Widget::ResetUpdateOrder();
    desktop->Animate(0.1f);
    EXPECT_EQ(second, desktop->GetHoveredWidget());
    host.window->mouse = {5, 5};  // over the desktop alone
    Widget::ResetUpdateOrder();
    desktop->Animate(0.1f);
    EXPECT_EQ(nullptr, desktop->GetHoveredWidget());
    // A point on the right edge is outside.
    host.window->mouse = {120, 50};
    Widget::ResetUpdateOrder();
    desktop->Animate(0.1f);
    EXPECT_EQ(nullptr, desktop->GetHoveredWidget());
}

TEST_F(WidgetTest, ADelayedWidgetNeitherUpdatesNorDraws) {
    auto root = Make("root"), w = Make("w", 0, 0, 10, 10);
    root->AddChild(w);
    w->xdelay = 0.5f;
    FakeMaterial m("image");
    // The layout turns the image into the widget's one surface.
    w->SetImage(std::shared_ptr<IMaterial>(&m, [](IMaterial*) {}));
    auto scene = std::make_shared<client::Scene>();
    scene->GetRenderLists().Allocate();
    int drawn[4];
    float times[4];
    for (int frame = 0; frame < 4; ++frame) {
        root->Animate(0.2f);
        scene->GetRenderLists().BeginCollection();
        root->RenderTree(scene.get());
        drawn[frame] = scene->GetRenderLists().CurrentCount(1);
        times[frame] = w->time;
    }
    // Frames 1 and 2: delayed; frame 3: the delay runs out during the update, drawn; frame 4 on.
    EXPECT_EQ(0, drawn[0]);
    EXPECT_EQ(0, drawn[1]);
    EXPECT_EQ(1, drawn[2]);
    EXPECT_FLOAT_EQ(0.0f, times[2]);  // not updated in the third frame
    EXPECT_EQ(1, drawn[3]);
    EXPECT_FLOAT_EQ(0.2f, times[3]);
}

TEST_F(WidgetTest, ATransparentWidgetHidesItsChildren) {
    auto root = Make("root"), w = Make("w"), child = Make("child");
    root->AddChild(w);
    w->AddChild(child);
    FakeMaterial m("image");
    child->AddImage(std::shared_ptr<IMaterial>(&m, [](IMaterial*) {}), math::Box2(0, 0, 10, 10),
                    math::Box2(0, 0, 1, 1), math::Color(0xFFFFFFFF), nullptr);
    auto scene = std::make_shared<client::Scene>();
    scene->GetRenderLists().Allocate();
    w->SetTransparency(0);
    root->RenderTree(scene.get());
    EXPECT_EQ(0, scene->GetRenderLists().CurrentCount(1));
    w->SetTransparency(1);
    root->RenderTree(scene.get());
    EXPECT_EQ(1, scene->GetRenderLists().CurrentCount(1));
    EXPECT_EQ(int(child->GetFlags()), scene->GetRenderLists().CurrentEntry(1, 0)->flags);
}

TEST_F(WidgetTest, GetWindowIsTheAncestorUnderTheRootOrTheNearestWorkspace) {
    auto root = Make("root"), window = Make("window"), panel = Make("panel"), button = Make("button");
    root->AddChild(window);
    window->AddChild(panel);
    panel->AddChild(button);
    EXPECT_EQ(window.get(), button->GetWindow());
    panel->SetFlag(Widget::Flags::Workspace, true);
    EXPECT_EQ(panel.get(), button->GetWindow());
    EXPECT_EQ(root.get(), root->GetWindow());
}

}  // namespace

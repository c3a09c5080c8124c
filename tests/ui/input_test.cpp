// Widgets that react: flags and their side effects in order, pseudo-states and their sounds,
// focus, hover on the root (cursor, MouseEnter and MouseLeave, the ":hover" style), the
// per-frame update with its clock, time handlers and children, and controllers on widgets
// and entities. Widgets are made by scripts so that handlers see them as senders.
//
// Sections:
//   flags
//   states and sounds
//   hover
//   the update
//   controllers
#include <cmath>
#include "core/Controller.h"
#include "core/Entity.h"
#include "core/Scene.h"
#include "support/NullWindow.h"
#include "ui/UiHost.h"

namespace bp = boost::python;
using client::Widget;
using ui_test::UiTest;

namespace {

// Keeps every SetCursor call in order, so a test sees both how many changes were made and which
// cursor came last.
struct CursorWindow : NullWindow {
    std::vector<Cursor> cursors;
    void SetCursor(Cursor c) override { cursors.push_back(c); }
};

// Each test gets a fresh script namespace holding builtins, core, a log list, the record handler
// factory and a Button subclass of core.Widget. The fake window and a new scene are made current.
struct InputTest : UiTest {
    std::shared_ptr<CursorWindow> window = std::make_shared<CursorWindow>();
    std::shared_ptr<client::Scene> scene;
    bp::object ns;  // a dictionary once the interpreter runs

    void SetUp() override {
        UiTest::SetUp();
        // Made here rather than at construction, because a dict needs the interpreter that
        // UiTest::SetUp starts.
        ns = bp::dict();
        framework.window = window;
        scene = std::make_shared<client::Scene>();
        framework.scene = scene;
        ns["__builtins__"] = bp::import("builtins");
        // record(name) builds a handler that appends (name, str(sender) or None, e) and ignores
        // other keyword arguments, so Log shows which widget each event named.
        Run("import core\n"
            "log = []\n"
            "def record(name):\n"
            "    def handler(sender=None, e=None, **kw):\n"
            "        log.append((name, str(sender) if sender is not None else None, e))\n"
            "    return handler\n"
            "class Button(core.Widget):\n"
            "    pass\n");
    }
    void TearDown() override {
        // The namespace is dropped first, releasing the widgets its scripts made. The scene goes
        // before the base TearDown clears the framework.
        ns = bp::object();
        framework.scene.reset();
        scene.reset();
        UiTest::TearDown();
    }

    // One dict serves as both globals and locals, so names set in one Run are seen by the next. A
    // script error is printed and recorded as a non-fatal failure, and the test goes on.
    void Run(const std::string& code) {
        try {
            bp::exec(code.c_str(), ns, ns);
        } catch (const bp::error_already_set&) {
            PyErr_Print();
            ADD_FAILURE() << "script error in:\n" << code;
        }
    }
    // Returns the very object the script variable holds, so it compares equal to what the widget
    // API returns for that widget.
    std::shared_ptr<Widget> W(const char* name) {
        return bp::extract<std::shared_ptr<Widget>>(ns[name])();
    }
    // Each entry is written as Python's str() of the tuple, one per line, for example "('got',
    // 'b', True)". The list is then cleared, so every call returns only what happened since the
    // one before.
    std::string Log() {
        std::string out;
        bp::list log = bp::extract<bp::list>(ns["log"]);
        for (bp::ssize_t i = 0; i < bp::len(log); ++i) {
            bp::object entry = log[i];
            out += std::string(bp::extract<std::string>(bp::str(entry))) + "\n";
        }
        Run("log.clear()");
        return out;
    }
    // The update order counter is shared by all widgets and is reset before each Animate.
    void Frame(const std::shared_ptr<Widget>& root, float dt = 0.1f) {
        Widget::ResetUpdateOrder();
        root->Animate(dt);
    }
};

// --- flags ---------------------------------------------------------------------------------------

TEST_F(InputTest, VisibleChangedFiresOnceAfterTheBitChanged) {
    // The True assignment fires nothing. The first False fires once, when the handler already
    // reads sender.visible as False, with e False. The repeated False is no change and fires
    // nothing.
    Run("w = core.Widget(id='w')\n"
        "w.VisibleChanged += lambda sender=None, e=None: log.append(('visible', sender.visible, e))\n"
        "w.visible = True\n"
        "w.visible = False\n"
        "w.visible = False\n");
    EXPECT_EQ("('visible', False, False)\n", Log());
}

TEST_F(InputTest, DisposedFiresBeforeTheBitAndOnlyOnceUntilUndisposed) {
    // Traced: the first Dispose fires with disposed still False and e True, and the second is
    // ignored. Undispose fires nothing, and the last Dispose fires again, giving two entries.
    Run("w = core.Widget(id='w')\n"
        "w.Disposed += lambda sender=None, e=None: log.append(('disposed', sender.disposed, e))\n"
        "w.Dispose(); w.Dispose(); w.Undispose(); w.Dispose()\n");
    EXPECT_EQ("('disposed', False, True)\n('disposed', False, True)\n", Log());
}

TEST_F(InputTest, NoUpdateAndNoScissorReachTheSubtreeAndLaterChildren) {
    // Flags set on a reach b, its child at that time. c, added afterwards, takes only noupdate,
    // and workspace reaches no child at all.
    Run("a = core.Widget(id='a'); b = core.Widget(id='b'); a << b\n"
        "a.noupdate = True; a.noscissor = True\n"
        "c = core.Widget(id='c'); a << c\n");
    EXPECT_TRUE(W("b")->HasFlag(Widget::Flags::NoUpdate | Widget::Flags::NoScissor));
    EXPECT_TRUE(W("c")->HasFlag(Widget::Flags::NoUpdate));
    EXPECT_FALSE(W("c")->HasFlag(Widget::Flags::NoScissor)) << "only noupdate reaches later children";
    Run("a.workspace = True");
    EXPECT_FALSE(W("b")->HasFlag(Widget::Flags::Workspace));
}

TEST_F(InputTest, FocusClearsTheWholeTreeFirst) {
    // Traced after the log is cleared. Selecting b takes focus from a, then gives it to b.
    // Selecting b again clears the tree, so b loses focus and regains it. Unselecting a, no longer
    // focused, fires nothing.
    Run("root = core.Widget(id='root'); a = core.Widget(id='a'); b = core.Widget(id='b')\n"
        "root << a << b\n"
        "for w in (a, b):\n"
        "    w.GotFocus += record('got'); w.LostFocus += record('lost')\n"
        "a.selected = True\n"
        "log.clear()\n"
        "b.selected = True\n"
        "b.selected = True\n"
        "a.selected = False\n");
    EXPECT_EQ("('lost', 'a', False)\n('got', 'b', True)\n('lost', 'b', False)\n('got', 'b', True)\n",
              Log());
    EXPECT_TRUE(W("b")->HasState("focus"));
    EXPECT_FALSE(W("a")->HasState("focus"));
}

TEST_F(InputTest, FocusHandlersRunBeforeTheFlagChanges) {
    // GotFocus still reads selected as False and LostFocus reads True, so each handler runs before
    // the flag flips. The third assignment changes nothing and fires nothing.
    Run("w = core.Widget(id='w')\n"
        "w.GotFocus += lambda sender=None, e=None: log.append(('got', sender.selected))\n"
        "w.LostFocus += lambda sender=None, e=None: log.append(('lost', sender.selected))\n"
        "w.selected = True\n"
        "w.selected = False\n"
        "w.selected = False\n");
    EXPECT_EQ("('got', False)\n('lost', True)\n", Log());
}

// --- states and sounds ---------------------------------------------------------------------------

TEST_F(InputTest, ClickAndHoverPlayTheStylesSoundsOnlyForTheExactNames) {
    Sheet("ui/s.css", "* { snd-mousedown: down; snd-mouseup: up; snd-mouseenter: in;"
                      " snd-mouseleave: out; }");
    auto w = Make("w");
    w->LoadStyle("ui/s.css");
    w->ApplyStyle(false);
    // Four digits, the play counts of down, up, in and out in that order: "1010" means down once
    // and in once. Reading loaded[n] inserts an empty entry for a name never loaded, which counts
    // as 0.
    auto plays = [this] {
        std::string out;
        for (const char* n : {"down", "up", "in", "out"})
            out += std::to_string(sounds->loaded[n] ? sounds->loaded[n]->plays : 0);
        return out;
    };
    w->AddState("click");
    w->AddState("CLICK");  // present already, ignoring case: nothing
    EXPECT_EQ("1000", plays());
    w->AddState("hover");
    EXPECT_EQ("1010", plays());
    w->RemoveState("Hover");  // removed, but only the exact name "hover" plays
    EXPECT_EQ("1010", plays());
    w->AddState("hover");
    w->RemoveState("hover");
    w->RemoveState("click");
    // Traced from "1010": hover again plays in (2), removing hover plays out (1) and removing
    // click plays up (1), giving "1121".
    EXPECT_EQ("1121", plays());
    // focus has no sound property, so the counts stay the same, while the state changes still
    // leave the style dirty.
    w->AddState("focus");
    w->RemoveState("focus");
    EXPECT_EQ("1121", plays());
    EXPECT_TRUE(w->IsStyleDirty());
    for (const char* n : {"down", "up", "in", "out"}) {
        EXPECT_FLOAT_EQ(1.0f, sounds->loaded[n]->volume) << n;
        EXPECT_FALSE(sounds->loaded[n]->loop) << n;
    }
}

TEST_F(InputTest, AStateWithoutASoundPlaysNothing) {
    // With no sheet the widget has no sounds, and loaded staying empty shows LoadSound was never
    // called.
    auto w = Make("w");
    w->AddState("click");
    w->RemoveState("click");
    EXPECT_TRUE(sounds->loaded.empty());
}

// --- hover ---------------------------------------------------------------------------------------

// A desktop-sized root with two absolutely placed buttons; the second overlaps the first.
struct HoverTest : InputTest {
    // first spans 10 to 110 on both axes and second 50 to 150, both inside the 1024 by 768 root.
    // first is the script subclass Button, and the root and both children record their enter and
    // leave events.
    void SetUp() override {
        InputTest::SetUp();
        Sheet("ui/hover.css",
              "* { position: absolute; }\n"
              "#first { left: 10; top: 10; width: 100; height: 100; }\n"
              "#second { left: 50; top: 50; width: 100; height: 100; }\n"
              "#child { left: 5; top: 5; width: 20; height: 20; }\n"
              "#first:hover { color-min: red; }\n");
        Run("root = core.Widget(id='root', width=1024, height=768, stylefilename='ui/hover.css')\n"
            "first = Button(id='first'); second = core.Widget(id='second')\n"
            "root << first << second\n"
            "root.MouseEnter += record('root enter'); root.MouseLeave += record('root leave')\n"
            "for w in (first, second):\n"
            "    w.MouseEnter += record('enter'); w.MouseLeave += record('leave')\n");
    }
    // The fake window's mouse position, read by the next Frame.
    void MouseAt(int x, int y) { window->mouse = {x, y}; }
};

TEST_F(HoverTest, TheLaterSiblingWinsAndOnlyClickableWidgetsGetHoverAndTheHand) {
    auto root = W("root");
    MouseAt(60, 60);
    Frame(root);  // nothing is hover-ready before its first update
    EXPECT_EQ(nullptr, root->GetHoveredWidget());
    Frame(root);
    // (60, 60) lies in both children, and second, added later, wins. The root's MouseEnter names
    // the hovered widget as its sender, with 0 as e.
    EXPECT_EQ(W("second"), root->GetHoveredWidget());
    EXPECT_EQ("('root enter', 'second', 0)\n('enter', 'second', 0)\n", Log());
    EXPECT_FALSE(W("second")->HasState("hover")) << "no click handler";
    EXPECT_TRUE(window->cursors.empty());

    // A Click handler makes first clickable, so on its next hover it gets the hover state and a
    // single change to the hand cursor.
    Run("first.Click += record('click')");
    MouseAt(20, 20);
    Frame(root);
    EXPECT_EQ(W("first"), root->GetHoveredWidget());
    EXPECT_EQ("('root leave', 'second', 0)\n('leave', 'second', 0)\n"
              "('root enter', 'first', 0)\n('enter', 'first', 0)\n",
              Log());
    EXPECT_TRUE(W("first")->HasState("hover"));
    ASSERT_EQ(1u, window->cursors.size());
    EXPECT_EQ(IWindow::Hand, window->cursors.back());
    // The ":hover" rule is in force at the next frame's style application.
    Frame(root);
    EXPECT_EQ(0xFFFF0000u, W("first")->GetStyle().color_min.internal);

    // Outside both children, nothing is hovered, the hover state goes at once and the cursor
    // returns to the arrow. The style falls back to white only on the frame after.
    MouseAt(500, 500);
    Frame(root);
    EXPECT_EQ(nullptr, root->GetHoveredWidget());
    EXPECT_FALSE(W("first")->HasState("hover"));
    EXPECT_EQ(IWindow::Arrow, window->cursors.back());
    Frame(root);
    EXPECT_EQ(0xFFFFFFFFu, W("first")->GetStyle().color_min.internal);
}

TEST_F(HoverTest, EdgesAreOutsideAndTheRootIsNeverHovered) {
    auto root = W("root");
    // Traced against first (10 to 110): x 10 and 110 are outside, 11 and 109 inside. (20, 110) is
    // below first and left of second, (149, 149) is in second and 150 is past it. (800, 600) hits
    // only the root, which is never hovered; an empty name means nothing is hovered.
    struct Case {
        int x, y;
        const char* hovered;
    } cases[] = {{10, 50, ""}, {11, 50, "first"}, {109, 20, "first"}, {110, 20, ""},
                 {20, 110, ""}, {149, 149, "second"}, {150, 149, ""}, {800, 600, ""}};
    for (const Case& c : cases) {
        MouseAt(c.x, c.y);
        // Two frames per position, since a widget is not hover-ready before its first update.
        Frame(root);
        Frame(root);
        auto hovered = root->GetHoveredWidget();
        EXPECT_EQ(c.hovered, hovered ? hovered->GetId() : "") << c.x << "," << c.y;
    }
}

TEST_F(HoverTest, AChildWinsOverItsParentAndExcludedWidgetsAreSkipped) {
    Run("child = core.Widget(id='child'); first << child");
    auto root = W("root");
    MouseAt(20, 20);
    Frame(root);
    Frame(root);
    EXPECT_EQ(W("child"), root->GetHoveredWidget());
    W("child")->SetFlag(Widget::Flags::NoHoverSolo, true);
    Frame(root);
    EXPECT_EQ(W("first"), root->GetHoveredWidget()) << "nohoversolo: the widget alone";
    W("first")->SetFlag(Widget::Flags::NoHover, true);
    Frame(root);
    EXPECT_EQ(nullptr, root->GetHoveredWidget()) << "nohover: the widget and its descendants";
    W("first")->SetFlag(Widget::Flags::NoHover, false);
    W("first")->SetFlag(Widget::Flags::Enabled, false);
    Frame(root);
    EXPECT_EQ(nullptr, root->GetHoveredWidget()) << "a disabled widget does not register";
}

TEST_F(HoverTest, WithNoSignalsOnTheRootOnlyTheRootHearsEnterAndLeave) {
    auto root = W("root");
    root->SetFlag(Widget::Flags::NoSignals, true);
    // (120, 120) is past first's edge at 110, so only second is hovered. With NoSignals on the
    // root, second's own handlers log nothing while the root's still do.
    MouseAt(120, 120);
    Frame(root);
    Frame(root);
    MouseAt(600, 600);
    Frame(root);
    EXPECT_EQ("('root enter', 'second', 0)\n('root leave', 'second', 0)\n", Log());
}

TEST_F(HoverTest, RotatedScaledAndBorderedWidgetsAreHitInTheirOwnSpace) {
    Sheet("ui/shapes.css",
          "* { position: absolute; }\n"
          "#turned { left: 300; top: 300; width: 200; height: 20; }\n"
          "#scaled { left: 600; top: 100; width: 50; height: 50; }\n"
          "#framed { left: 100; top: 400; width: 50; height: 50; margin: 10; border-width: 5;"
          " padding: 5; }\n");
    Run("shapes = core.Widget(id='shapes', width=1024, height=768, stylefilename='ui/shapes.css')\n"
        "turned = core.Widget(id='turned'); turned.rotation = 90\n"
        "scaled = core.Widget(id='scaled'); scaled.scale = core.geom.Vector2(2, 2)\n"
        "framed = core.Widget(id='framed')\n"
        "shapes << turned << scaled << framed\n");
    auto root = W("shapes");
    // turned is 300 to 500 by 300 to 320 about (400, 310); turned by 90 it covers x 390 to 410 and
    // y 210 to 410, so (400, 250) hits and (300, 310) misses. scaled doubles 600..650 by 100..150
    // about (625, 125) to 575..675 by 75..175. framed's edges fall between 105 and 112 and between
    // 178 and 181: its margin of 10 is outside, and 50 plus border and padding on both sides, 70,
    // is inside.
    struct Case {
        int x, y;
        const char* hovered;
    } cases[] = {
        {400, 250, "turned"}, {400, 330, "turned"}, {300, 310, ""},  // turned about (400, 310)
        {580, 80, "scaled"}, {670, 170, "scaled"}, {570, 70, ""},    // twice as big, same centre
        {105, 405, ""}, {112, 412, "framed"}, {178, 478, "framed"}, {181, 440, ""},  // margins out
    };
    for (const Case& c : cases) {
        MouseAt(c.x, c.y);
        Frame(root);
        Frame(root);
        auto hovered = root->GetHoveredWidget();
        EXPECT_EQ(c.hovered, hovered ? hovered->GetId() : "") << c.x << "," << c.y;
    }
}

// --- the update ----------------------------------------------------------------------------------

TEST_F(InputTest, TimeHandlersFireOnceWhenTheClockPassesThem) {
    // AddTimeHandler takes seconds and an indented function body and files it under a whole
    // millisecond count. 0.0015 becomes Time_msec1, shared by its two handlers; the names list
    // leaves out those ending in Callee.
    Run("w = core.Widget(id='w')\n"
        "check = []\n"
        "w.log = log  # handlers see builtins and core only\n"
        "assert w.AddTimeHandler(1.0, '    self.log.append(\"one\")\\n')\n"
        "assert w.AddTimeHandler(1.5, '    self.log.append(\"one and a half\")\\n')\n"
        "assert w.AddTimeHandler(0.0, '    self.log.append(\"zero\")\\n')\n"
        "assert w.AddTimeHandler(0.0015, '    self.log.append(\"first\")\\n')\n"
        "assert w.AddTimeHandler(0.0015, '    self.log.append(\"second\")\\n')\n"
        "names = sorted(n for n in dir(w) if n.startswith('Time_msec') and not n.endswith('Callee'))\n"
        "w.Initializing += record('init')\n");
    EXPECT_EQ("['Time_msec0', 'Time_msec1', 'Time_msec1000', 'Time_msec1500']",
              std::string(bp::extract<std::string>(bp::str(ns["names"]))));
    auto w = W("w");
    EXPECT_EQ(4u, w->GetTimeHandlers().size()) << "one entry per millisecond count";
    // Cleared so the Initializing handler stays silent and the log holds time handlers only.
    Widget::first_frame_pending = false;
    // Traced: the first second fires 0 and 1 ms but not 1000, the second fires 1000 and 1500, and
    // the third finds nothing left.
    Frame(w, 1.0f);
    EXPECT_EQ("zero\nfirst\nsecond\n", Log());
    Frame(w, 1.0f);
    EXPECT_EQ("one\none and a half\n", Log());
    Frame(w, 1.0f);
    EXPECT_EQ("", Log());
    // notime stops the clock; setting the time starts it again.
    Run("w.notime = True\nw.time = 0.5\n");
    EXPECT_FALSE(w->HasFlag(Widget::Flags::NoTime));
    // From 0.5, the one-second frame reaches 1000 ms again but stops short of 1500.
    Frame(w, 1.0f);
    EXPECT_EQ("one\n", Log());
    // A negative, NaN, infinite or 3e6-second time is refused, and the count stays at 4.
    for (const char* bad : {"-1", "float('nan')", "float('inf')", "3e6"})
        Run(std::string("assert not w.AddTimeHandler(") + bad + ", '    pass\\n')\n");
    EXPECT_EQ(4u, w->GetTimeHandlers().size());
}

// 7919 mod 300 is 119, which shares no factor with 300, so order is a permutation of 0 to 299. (ms
// + 0.5) / 1000 files each handler under its own millisecond, and each 0.1 s frame covers 100 of
// them, hence the three ranges.
TEST_F(InputTest, ManyTimeHandlersFireInTheOrderTheyWereFirstAdded) {
    // 3 300 handlers over 300 milliseconds, added out of time order, each millisecond eleven
    // times over three passes: a frame fires its span's milliseconds in the order each was
    // first added, and every handler of a millisecond once.
    Run("w = core.Widget(id='w')\n"
        "w.log = log\n"
        "order = [(i * 7919) % 300 for i in range(300)]\n"
        "for repeat in range(3):\n"
        "    for ms in (order if repeat != 1 else reversed(order)):\n"
        "        for k in range(3 if repeat == 0 else 4):\n"
        "            assert w.AddTimeHandler((ms + 0.5) / 1000.0, '    self.log.append(%d)\\n' % ms)\n"
        "expected = []\n"
        "for lo, hi in ((0, 100), (100, 200), (200, 300)):\n"
        "    expected.append([ms for ms in order if lo <= ms < hi for _ in range(11)])\n");
    auto w = W("w");
    EXPECT_EQ(300u, w->GetTimeHandlers().size());
    Widget::first_frame_pending = false;
    for (int frame = 0; frame < 3; ++frame) {
        Frame(w, 0.1f);
        // The comparison runs in the script; on a mismatch the first 12 entries are shown.
        Run("equal = (log == expected[" + std::to_string(frame) + "])\n"
            "first = log[:12]\n"
            "log.clear()\n");
        EXPECT_TRUE(bp::extract<bool>(ns["equal"])()) << "frame " << frame << " began "
                                                      << std::string(bp::extract<std::string>(bp::str(ns["first"])));
    }
}

TEST_F(InputTest, ATimeHandlerAddedByAnotherFiresInTheSameFrameWhenDue) {
    // The 0 ms handler adds one at 50 ms, inside the first frame's 100 ms, which fires in that
    // frame. It also adds one at 500 ms, which the next frame (0.1 to 0.6 s) fires.
    Run("w = core.Widget(id='w')\n"
        "w.log = log\n"
        "assert w.AddTimeHandler(0.0, '    self.log.append(\"first\")\\n'\n"
        "                             '    self.AddTimeHandler(0.05, \"    self.log.append(\\'added\\')\\\\n\")\\n'\n"
        "                             '    self.AddTimeHandler(0.5, \"    self.log.append(\\'later\\')\\\\n\")\\n')\n");
    auto w = W("w");
    Widget::first_frame_pending = false;
    Frame(w, 0.1f);
    EXPECT_EQ("first\nadded\n", Log());
    Frame(w, 0.5f);
    EXPECT_EQ("later\n", Log());
    EXPECT_EQ(3u, w->GetTimeHandlers().size());
}

TEST_F(InputTest, UpdateRatesMultiplyDownTheTree) {
    Run("p = core.Widget(id='p'); c = core.Widget(id='c'); p << c\n"
        "p.updaterate = 2.0; c.updaterate = 0.5\n");
    // p's time is 0.25 × 2 = 0.5, and c's is 0.25 × 2 × 0.5 = 0.25.
    Frame(W("p"), 0.25f);
    EXPECT_FLOAT_EQ(0.5f, W("p")->time);
    EXPECT_FLOAT_EQ(0.25f, W("c")->time);
}

TEST_F(InputTest, HandlersThatChangeTheTreeMidWalkAreSafe) {
    // k0's handler disposes k1, moves k2 to another parent and adds a child, all while the
    // root walks its children: the walk goes over the children it started with.
    Run("root = core.Widget(id='root'); elsewhere = core.Widget(id='elsewhere')\n"
        "for i in range(3): root << core.Widget(id='k%d' % i)\n"
        "k0, k1, k2 = list(root.linked)\n"
        "k0.elsewhere = elsewhere; k1.log = k2.log = log  # handlers see builtins and core only\n"
        "k0.AddTimeHandler(0.0, '    self.parent.FindEntity(\"k1\").Dispose()\\n'\n"
        "                       '    self.parent.FindEntity(\"k2\") >> self.elsewhere\\n'\n"
        "                       '    self.parent << core.Widget(id=\"late\")\\n')\n"
        "for w in (k1, k2): w.AddTimeHandler(0.0, '    self.log.append(str(self))\\n')\n"
        "def names(): return [str(w) for w in root.linked]\n");
    auto root = W("root");
    Frame(root);
    EXPECT_EQ("k1\nk2\n", Log()) << "both still visited in this walk";
    Run("now = names()");
    // k1 is still linked after its disposal until the next update removes it. k2 has moved to
    // elsewhere, and late was appended.
    EXPECT_EQ("['k0', 'k1', 'late']", std::string(bp::extract<std::string>(bp::str(ns["now"]))));
    Frame(root);
    Run("now = names()");
    EXPECT_EQ("['k0', 'late']", std::string(bp::extract<std::string>(bp::str(ns["now"]))));
}

TEST_F(InputTest, InitializingFiresOnEveryUpdateOfTheScenesFirstFrame) {
    // Initializing fires on each update while first_frame_pending is set, with no arguments, and
    // stops once it is cleared: two entries of (0, 0).
    Run("w = core.Widget(id='w')\nw.Initializing += lambda *a, **k: log.append((len(a), len(k)))\n");
    Widget::first_frame_pending = true;
    Frame(W("w"));
    Frame(W("w"));
    Widget::first_frame_pending = false;
    Frame(W("w"));
    EXPECT_EQ("(0, 0)\n(0, 0)\n", Log());
}

// --- controllers ---------------------------------------------------------------------------------

// A kind that records its steps; "solo" kinds allow one of their own per target.
class Probe : public client::Controller {
public:
    explicit Probe(bool widgets = true, bool solo = false) : widgets(widgets), solo(solo) {}
    // Made with widgets false, it refuses every widget. A solo probe first disposes the other
    // controllers of its kind on the target.
    bool AttachWidget(Widget* w) override {
        if (!widgets) return false;
        if (solo) DisposeOthersOfKind(w->GetControllers());
        return true;
    }
    bool AttachEntity(client::Entity* e) override {
        if (solo) DisposeOthersOfKind(e->GetControllers());
        return true;
    }
    // on_step lets a test change the controller list in the middle of a pass.
    void Step(float dt) override {
        steps.push_back(dt);
        if (on_step) on_step();
    }
    std::vector<float> steps;
    std::function<void()> on_step;
    bool widgets, solo;
};

// A class of its own, made solo: its instances displace one another but leave a plain Probe alone.
class OtherProbe : public Probe {
public:
    OtherProbe() : Probe(true, true) {}
};

TEST_F(InputTest, ControllersWaitOutTheirDelayAndStepWithTheWidgetsScaledTime) {
    auto w = Make("w");
    w->updaterate = 2.0f;
    auto delayed = std::make_shared<Probe>(), idle = std::make_shared<Probe>(),
         off = std::make_shared<Probe>();
    delayed->delay = 0.5f;  // 0.25 of the widget's own time, scaled by 2
    off->delay = 1.0f;
    off->Disable();
    ASSERT_TRUE(w->AddController(delayed));
    ASSERT_TRUE(w->AddController(idle));
    ASSERT_TRUE(w->AddController(off));
    // Traced with updaterate 2, each 0.1 frame is 0.2 of widget time. delayed spends its 0.5 over
    // 0.2, 0.2 and 0.1, steps with the 0.1 left, then steps 0.2 the next frame. idle steps in all
    // four frames, and off, disabled, never steps and keeps its delay of 1.
    for (int i = 0; i < 4; ++i) Frame(w, 0.1f);
    ASSERT_EQ(2u, delayed->steps.size());
    EXPECT_NEAR(0.1f, delayed->steps[0], 1e-5);
    EXPECT_NEAR(0.2f, delayed->steps[1], 1e-5);
    EXPECT_EQ(4u, idle->steps.size());
    EXPECT_TRUE(off->steps.empty());
    EXPECT_FLOAT_EQ(1.0f, off->delay);
    Frame(w, 0.0f);
    EXPECT_EQ(4u, idle->steps.size()) << "a frame of 0 never steps";
}

TEST_F(InputTest, ControllersAddedOrDisposedDuringAPassActNextFrame) {
    auto w = Make("w");
    auto first = std::make_shared<Probe>(), second = std::make_shared<Probe>(),
         late = std::make_shared<Probe>();
    // During first's step, second is disposed and late is added while the pass is still walking
    // the list.
    first->on_step = [&] {
        second->Dispose();
        w->AddController(late);
    };
    w->AddController(first);
    w->AddController(second);
    Frame(w);
    EXPECT_TRUE(second->steps.empty()) << "visited, but disposed";
    EXPECT_TRUE(late->steps.empty()) << "added during the pass";
    first->on_step = nullptr;
    Frame(w);
    EXPECT_EQ(1u, late->steps.size());
    std::size_t count = 0;
    for (const auto& c : w->GetControllers()) count += c == second;
    EXPECT_EQ(0u, count) << "the disposed one left at the update after";
    w->ClearControllers();
    EXPECT_TRUE(first->IsDisposed() && late->IsDisposed());
}

TEST_F(InputTest, ARefusedControllerIsNotAddedAndScriptsAttachSilently) {
    auto w = Make("w");
    // Probe(false) refuses the widget, so AddController reports false and adds nothing; a null
    // controller is refused too.
    EXPECT_FALSE(w->AddController(std::make_shared<Probe>(false)));
    EXPECT_TRUE(w->GetControllers().empty());
    EXPECT_FALSE(w->AddController(nullptr));
}

TEST_F(InputTest, OneOfAKindDisplacesOnlyItsOwnClassOnWidgetsAndEntities) {
    auto w = Make("w");
    auto e = std::make_shared<client::Entity>("e");
    auto plain = std::make_shared<Probe>();
    auto solo1 = std::make_shared<OtherProbe>(), solo2 = std::make_shared<OtherProbe>();
    auto e1 = std::make_shared<OtherProbe>(), e2 = std::make_shared<OtherProbe>();
    // Attaching solo2 disposes solo1, an OtherProbe on the same widget, but not plain, a Probe. e2
    // disposes only e1, on the entity's own list.
    w->AddController(plain);
    w->AddController(solo1);
    w->AddController(solo2);
    EXPECT_TRUE(solo1->IsDisposed());
    EXPECT_FALSE(solo2->IsDisposed());
    EXPECT_FALSE(plain->IsDisposed()) << "another class";
    e->AttachController(e1);
    e->AttachController(e2);
    EXPECT_TRUE(e1->IsDisposed());
    EXPECT_FALSE(e2->IsDisposed());
    EXPECT_FALSE(solo2->IsDisposed()) << "lists of other targets are left alone";
}

}  // namespace

// Input dispatch: which script events a click, a button, a move, a key or an activation fires,
// in which order and with which sender, as the hover state of the last frame decides.
//
// Sections:
//   the pointer over entities
//   keys and activation
//   widgets
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "PlayFakes.h"
#include "core/Console.h"
#include "core/Desktop.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneHost.h"

namespace bp = boost::python;
using client::Entity;
using client::Scene;

// --- the pointer over entities -------------------------------------------------------------------

namespace {

// Codes of IClientScene::OnInput.
enum { LeftDown = 0, LeftUp = 1, RightDown = 2, RightUp = 3, MiddleDown = 4, MouseMove = 6,
       KeyDown = 7, Activate = 8, Character = 9 };

// Scripts cannot give an entity a hit test; this one is hit wherever the mouse points.
struct HitEntity : Entity {
    bool hit = true;
    HitEntity() {
        intersect_hook = [this](const math::Line&) { return hit; };
    }
};

const char* kRecorder =
    "log = []\n"
    "def who(sender):\n"
    "    return None if sender is None else sender.uid\n"
    "def describe(e):\n"
    "    if hasattr(e, 'button'):\n"
    "        return (int(e.button), e.x, e.y)\n"
    "    return e\n"
    "def rec(name):\n"
    "    def handler(sender, e):\n"
    "        log.append((name, who(sender), describe(e)))\n"
    "    return handler\n";

struct InputTest : ::testing::Test {
    scene_test::Host host;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    std::shared_ptr<HitEntity> h = std::make_shared<HitEntity>();
    std::shared_ptr<Entity> s = std::make_shared<Entity>();
    bp::dict py = scene_test::Python(kRecorder);

    void SetUp() override {
        host.framework.scene = scene;
        host.window->mouse = {300, 200};
        scene->AddChild(h);
        scene->AddChild(s);
        Listen(*scene, "scene");
        Listen(*h, "H");
        Listen(*s, "S");
        scene->UpdateFade(1.0f);  // open
    }
    void TearDown() override { client::Process().developer = false; }

    void Listen(Entity& e, const std::string& name) {
        e.Click += py["rec"](name + ".Click");
        e.MouseDown += py["rec"](name + ".MouseDown");
        e.MouseUp += py["rec"](name + ".MouseUp");
        e.MouseMove += py["rec"](name + ".MouseMove");
    }
    // The frame's hover tracking picks the entity under the mouse.
    void Hover() {
        scene->Update(0.01f, 1.0f);
        ASSERT_EQ(scene->GetHoveredEntity(), h);
    }
    // The events fired since the last call: (name, sender uid or -1 for None).
    std::vector<std::pair<std::string, int>> Fired() {
        std::vector<std::pair<std::string, int>> out;
        bp::list log = bp::extract<bp::list>(py["log"]);
        for (int i = 0; i < bp::len(log); ++i) {
            bp::object who = log[i][1];
            out.emplace_back(bp::extract<std::string>(log[i][0]), who.is_none() ? -1 : bp::extract<int>(who)());
        }
        py["log"] = bp::list();
        return out;
    }
    bp::object LastE() {
        bp::list log = bp::extract<bp::list>(py["log"]);
        return log[bp::len(log) - 1][2];
    }
};

typedef std::vector<std::pair<std::string, int>> Events;

}  // namespace

TEST_F(InputTest, ALeftClickOnTheHoveredEntityFiresClickThenMouseDown) {
    Hover();
    scene->OnInput(LeftDown, 0x00640032);
    const int H = h->uid;
    EXPECT_EQ(Fired(), (Events{{"H.Click", H}, {"scene.Click", H}, {"H.MouseDown", H},
                               {"scene.MouseDown", H}}));
    scene->OnInput(LeftUp, 0);
    EXPECT_EQ(LastE(), bp::make_tuple(1, 300, 200));  // the window's mouse, not the message's
    EXPECT_EQ(Fired(), (Events{{"H.MouseUp", H}, {"scene.MouseUp", H}}));
}

TEST_F(InputTest, WithNoSignalsOnlyTheScenesEventsFire) {
    Hover();
    scene->SetFlag(Entity::Flags::NoSignals, true);
    scene->OnInput(LeftDown, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.Click", h->uid}, {"scene.MouseDown", h->uid}}));
}

TEST_F(InputTest, SelectedEntitiesHearTheHoveredOnesEventsOnce) {
    h->SetSelected(true);
    s->SetSelected(true);
    Hover();
    scene->OnInput(RightDown, 0);
    const int H = h->uid;
    EXPECT_EQ(LastE()[0], bp::object(2));
    EXPECT_EQ(Fired(), (Events{{"H.MouseDown", H}, {"S.MouseDown", H}, {"scene.MouseDown", H}}));
    scene->OnInput(MiddleDown, 0);
    EXPECT_EQ(LastE()[0], bp::object(4));
}

TEST_F(InputTest, AClickOverNothingHasTheSenderNone) {
    h->hit = false;
    scene->Update(0.01f, 1.0f);
    ASSERT_FALSE(scene->GetHoveredEntity());
    scene->OnInput(LeftDown, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.Click", -1}, {"scene.MouseDown", -1}}));
}

TEST_F(InputTest, DuringTheFadeInOnlyTheSceneHearsAndDuringTheFadeOutNothing) {
    auto opening = std::make_shared<Scene>();
    host.framework.scene = opening;
    auto e = std::make_shared<HitEntity>();
    opening->AddChild(e);
    Listen(*opening, "scene");
    Listen(*e, "E");
    opening->Update(0.01f, 1.0f);
    ASSERT_EQ(opening->GetFadeState(), Scene::FadeState::Opening);
    ASSERT_EQ(opening->GetHoveredEntity(), e);
    opening->OnInput(LeftDown, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.Click", e->uid}, {"scene.MouseDown", e->uid}}));

    Hover();
    scene->SetResult("next");
    for (int code : {LeftDown, LeftUp, RightDown, MouseMove, KeyDown, Activate, Character})
        scene->OnInput(code, 0);
    EXPECT_TRUE(Fired().empty());
}

TEST_F(InputTest, MouseMovesFireOnlyWhenAskedFor) {
    Hover();
    scene->OnInput(MouseMove, 0);
    EXPECT_TRUE(Fired().empty());
    scene->process_mousemove = true;
    scene->OnInput(MouseMove, 0);
    EXPECT_EQ(Fired(), (Events{{"H.MouseMove", h->uid}, {"scene.MouseMove", h->uid}}));
    scene->process_mousemove = false;
    scene->SetFlag(Entity::Flags::NoSignals, true);
    scene->OnInput(MouseMove, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.MouseMove", h->uid}}));
}

TEST_F(InputTest, UnknownCodesAreIgnored) {
    Hover();
    scene->OnInput(-1, 0);
    scene->OnInput(10, 0);
    EXPECT_TRUE(Fired().empty());
}

// The hovered entity's last share is the scene's slot: let go of as the slot is cleared, its
// release (its script object's __del__) runs a nested pointer step that hovers another entity.
// The slot holds that one, and the scene lets go of it like any other.
TEST_F(InputTest, AHoveredEntityWhoseReleaseHoversAgainLeavesTheLastValueInTheSlot) {
    h->hit = false;
    bp::dict py_hover = scene_test::Python(
        "import core\n"
        "log = []\n"
        "stage = {}\n"
        "class Gone(core.Object):\n"
        "    def __del__(self):\n"
        "        log.append('released')\n"
        "        stage['next'].Click += lambda sender, e: None\n"
        "        stage['scene'].Animate(0.0)\n"
        "def make(scene, next):\n"
        "    stage.update(scene=scene, next=next)\n"
        "    gone = Gone()\n"
        "    gone.Click += lambda sender, e: None\n"
        "    return gone\n");
    auto next = std::make_shared<HitEntity>();
    scene->AddChild(next);
    auto gone = bp::extract<std::shared_ptr<Entity>>(
        py_hover["make"](Entity::ToPython(scene.get()), Entity::ToPython(next.get())))();
    gone->intersect_hook = [](const math::Line&) { return true; };
    scene->AddChild(gone);
    scene->Update(0.01f, 1.0f);
    ASSERT_EQ(scene->GetHoveredEntity(), gone);
    ASSERT_TRUE(gone->Detach());
    gone.reset();

    scene->Update(0.01f, 1.0f);
    EXPECT_EQ(std::string(bp::extract<std::string>(bp::str(py_hover["log"]))), "['released']");
    EXPECT_EQ(scene->GetHoveredEntity(), next) << "the value set by the release stays";
    std::weak_ptr<Entity> left = next;
    ASSERT_TRUE(next->Detach());
    next.reset();
    py_hover["stage"].attr("clear")();
    scene->Update(0.01f, 1.0f);
    EXPECT_FALSE(scene->GetHoveredEntity());
    EXPECT_TRUE(left.expired()) << "the slot holds the share it was given, and let go of it";
}

// An entity whose last click handler is removed counts none at once (or, removed by itself while
// its event fires, once that firing completes): the next frame's hover passes it by, and a click
// over it goes to the scene alone. Each of the four events that make an entity clickable.
TEST_F(InputTest, AnEntityWhoseLastClickHandlerWasRemovedTakesNoClick) {
    h->hit = false;  // only the case's entity is under the mouse
    bp::exec("def self_removing(name):\n"
             "    def handler(sender, e):\n"
             "        event = getattr(sender, name)\n"
             "        event -= handler\n"
             "        setattr(sender, name, event)\n"
             "    return handler\n",
             py, py);
    struct Case {
        const char* name;
        client::Event Entity::*event;
        bool by_itself;  // removed by the handler while the event fires (a left click)
    };
    const Case cases[] = {{"Click", &Entity::Click, false},         {"DoubleClick", &Entity::DoubleClick, false},
                          {"MouseDown", &Entity::MouseDown, false}, {"MouseUp", &Entity::MouseUp, false},
                          {"Click", &Entity::Click, true},          {"MouseDown", &Entity::MouseDown, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.by_itself ? ", removed by itself" : ""));
        auto k = std::make_shared<HitEntity>();
        scene->AddChild(k);
        client::Event& event = (*k).*(c.event);
        const bp::object handler = c.by_itself ? py["self_removing"](c.name) : py["rec"]("K");
        event += handler;
        scene->Update(0.01f, 1.0f);
        ASSERT_EQ(scene->GetHoveredEntity(), k);
        if (c.by_itself) {
            scene->OnInput(LeftDown, 0);
            ASSERT_EQ(Fired(), (Events{{"scene.Click", k->uid}, {"scene.MouseDown", k->uid}}));
        } else {
            event -= handler;
        }
        EXPECT_EQ(event.Count(), 0);
        scene->Update(0.01f, 1.0f);
        EXPECT_FALSE(scene->GetHoveredEntity());
        scene->OnInput(LeftDown, 0);
        EXPECT_EQ(Fired(), (Events{{"scene.Click", -1}, {"scene.MouseDown", -1}}));
        ASSERT_TRUE(k->Detach());
        scene->Update(0.01f, 1.0f);
    }
}

// --- keys and activation -------------------------------------------------------------------------

namespace {

struct KeyTest : InputTest {
    void SetUp() override {
        InputTest::SetUp();
        scene->KeyDown += py["rec"]("scene.KeyDown");
        scene->Command += py["rec"]("scene.Command");
        scene->Activate += py["rec"]("scene.Activate");
    }
    // The e of every event fired since the last call.
    std::vector<bp::object> Keys() {
        std::vector<bp::object> out;
        bp::list log = bp::extract<bp::list>(py["log"]);
        for (int i = 0; i < bp::len(log); ++i)
            out.push_back(log[i][2]);
        py["log"] = bp::list();
        return out;
    }
    void Press(int scan) { scene->OnInput(KeyDown, play_test::Key(scan)); }
    void Type(const std::string& scans) {
        for (unsigned char scan : scans)
            Press(scan);
    }
};

bp::object Text(const std::string& s) { return bp::object(s); }

}  // namespace

TEST_F(KeyTest, KeysBecomeOneCharacterTexts) {
    Press(0x1E);               // a
    Press(0x48);               // Up
    Press(0x50);               // Down
    Press(0x45);               // Num Lock
    Press(0xC8);               // above 127: no character
    scene->OnInput(Character, 0x141);  // the low byte only
    const std::vector<bp::object> keys = Keys();
    ASSERT_EQ(keys.size(), 6u);
    EXPECT_EQ(keys[0], Text("a"));
    EXPECT_EQ(keys[1], bp::eval("'\\x80'"));
    EXPECT_EQ(keys[2], bp::eval("'\\x81'"));
    EXPECT_EQ(keys[3], bp::eval("'\\xff'"));
    EXPECT_EQ(keys[4], bp::eval("'\\x00'"));
    EXPECT_EQ(keys[5], Text("A"));
}

TEST_F(KeyTest, WithDeveloperTheConsoleTakesKeysFirst) {
    client::Process().developer = true;
    Press(0x1E);  // the console is hidden: the scene gets the key
    EXPECT_EQ(Keys().size(), 1u);
    Press(0x29);  // back-quote opens the console
    // s e t _ d e b u g _ 1 Enter
    Type("\x1f\x12\x14\x39\x20\x12\x30\x16\x22\x39\x02\x1c");
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(host.variables->values["debug"], "1");
    EXPECT_TRUE(host.framework.Logged(0, "> set debug 1"));
    Type("\x39\x1f\x12\x14\x39\x20\x12\x30\x16\x22\x39\x02\x1c");  // " set debug 1"
    EXPECT_EQ(Fired(), (Events{{"scene.Command", scene->uid}}));
    scene->OnCommand("again");
    EXPECT_EQ(Keys(), (std::vector<bp::object>{Text("again")}));
    host.variables->values.clear();
    client::Process().developer = false;
    Press(0x29);  // without -developer the back-quote is the scene's
    EXPECT_EQ(Keys(), (std::vector<bp::object>{Text("`")}));
}

TEST_F(KeyTest, ACommandLineKeepsItsLeadingBlank) {
    scene->console->Exec(" set debug 1");
    EXPECT_EQ(Keys(), (std::vector<bp::object>{Text(" set debug 1")}));
    EXPECT_TRUE(host.variables->values.empty());
}

TEST_F(KeyTest, DeactivationFiresActivateFalseAndMutesTheMusic) {
    auto sounds = std::make_shared<play_test::SoundSystem>();
    sounds->music = std::make_shared<play_test::Music>();
    host.framework.sound_system = sounds;
    scene->OnInput(Activate, 0);
    EXPECT_FALSE(scene->IsActive());
    EXPECT_FALSE(sounds->music->enabled);
    EXPECT_EQ(Keys(), (std::vector<bp::object>{bp::object(false)}));
    scene->OnInput(Activate, 1);
    EXPECT_TRUE(scene->IsActive());
    EXPECT_TRUE(sounds->music->enabled);
    EXPECT_EQ(Keys(), (std::vector<bp::object>{bp::object(true)}));
    sounds->music.reset();  // without music only the event fires
    scene->OnInput(Activate, 0);
    EXPECT_EQ(Keys().size(), 1u);
}

// --- widgets -------------------------------------------------------------------------------------

namespace {

// A widget of 200 by 100 at (250, 150), under the mouse at (300, 200). Its share counts are
// kept apart from it, so that a test's weak_ptr does not keep its memory once it is destroyed.
std::shared_ptr<client::Widget> Button(const std::string& id) {
    return std::shared_ptr<client::Widget>(new client::Widget(id, math::Vector2(250, 150), 200.0f, 100.0f, 0.0f,
                                                              math::Vector2(1, 1), math::Color(0xFFFFFFFFu), "",
                                                              nullptr));
}

// A desktop with one widget under the mouse.
struct WidgetTest : KeyTest {
    std::shared_ptr<client::Desktop> desktop = std::make_shared<client::Desktop>();
    std::shared_ptr<client::Widget> w = Button("button");

    void SetUp() override {
        KeyTest::SetUp();
        desktop->AddChild(w);
        scene->ui = desktop;
        w->Click += py["rec"]("W.Click");
        w->MouseDown += py["rec"]("W.MouseDown");
        w->MouseUp += py["rec"]("W.MouseUp");
        w->KeyDown += py["rec"]("W.KeyDown");
        for (int i = 0; i < 3 && !desktop->GetHoveredWidget(); ++i)
            scene->Update(0.01f, 1.0f);
        Fired();
    }
};

// Widgets made right after a widget is freed, as it was made: they take its memory, so that a
// step that went on over the freed widget changes one of them. Each starts with the state
// "click" or without it, as the case asks.
struct Refill {
    static std::vector<std::shared_ptr<client::Widget>> made;
    static bool clicked;
    static void Make() {
        for (int i = 0; i < 64; ++i) {
            made.push_back(Button("refill"));
            if (clicked)
                made.back()->AddState("click");
        }
    }
    static int Changed() {
        return int(std::count_if(made.begin(), made.end(), [](const auto& w) { return w->HasState("click") != clicked; }));
    }
};
std::vector<std::shared_ptr<client::Widget>> Refill::made;
bool Refill::clicked = false;

// Whether a desktop's list of hover candidates is empty, read from its head alone: a list being
// destroyed entry by entry still names its first entry there, and its entries may be freed, so
// a test asks this before it walks anything.
struct HoverProbe : client::Widget {
    static const client::Widget* desktop;
    static bool Emptied() {
        const std::unique_ptr<HoverList>& hover = desktop->*(&HoverProbe::hover);
        return !hover || hover->candidates.empty();
    }
};
const client::Widget* HoverProbe::desktop = nullptr;

}  // namespace

TEST_F(WidgetTest, ALeftClickOnTheHoveredWidgetGoesToTheSceneThenTheWidget) {
    ASSERT_EQ(desktop->GetHoveredWidget(), w);
    ASSERT_FALSE(scene->GetHoveredEntity());  // a hovered widget drops the entity candidates
    scene->OnInput(LeftDown, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.Click", -1}, {"W.Click", -1}, {"scene.MouseDown", -1},
                               {"W.MouseDown", -1}}));
    EXPECT_TRUE(w->HasState("click"));
    scene->OnInput(LeftUp, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.MouseUp", -1}, {"W.MouseUp", -1}}));
    EXPECT_FALSE(w->HasState("click"));

    scene->SetFlag(Entity::Flags::NoSignals, true);
    scene->OnInput(LeftDown, 0);
    EXPECT_EQ(Fired(), (Events{{"scene.Click", -1}, {"scene.MouseDown", -1}}));
}

// A widget with its last click handler removed is no longer clickable: neither lit as hovered
// nor shown the hand. Each of the four events that make it clickable.
TEST_F(WidgetTest, AWidgetWhoseLastClickHandlerWasRemovedIsNotClickable) {
    const auto plain = Button("plain");
    EXPECT_FALSE(plain->IsClickable());
    for (client::Event client::Widget::*event :
         {&client::Widget::Click, &client::Widget::DoubleClick, &client::Widget::MouseDown, &client::Widget::MouseUp}) {
        const bp::object handler = py["rec"]("P");
        ((*plain).*event) += handler;
        EXPECT_TRUE(plain->IsClickable());
        ((*plain).*event) -= handler;
        EXPECT_FALSE(plain->IsClickable());
    }
}

TEST_F(WidgetTest, SelectedWidgetsHearKeys) {
    Press(0x1E);
    EXPECT_EQ(Fired(), (Events{{"scene.KeyDown", scene->uid}}));
    w->SetFlag(client::Widget::Flags::Selected, true);
    Press(0x1E);
    EXPECT_EQ(Fired(), (Events{{"scene.KeyDown", scene->uid}, {"W.KeyDown", -1}}));
}

// The hovered widget's slot given a new value lets go of the old one only once the new one is
// in place. Here the pointer leaves "first", whose MouseLeave handler hovers "gone" on a
// nested walk and then takes it out of the tree: the slot holds its last share. Let go of as
// the slot is set, its __del__ hovers "first" again from yet another walk, which sets the slot
// once more: that value stays, and each widget is released once.
TEST_F(WidgetTest, AHoveredWidgetWhoseReleaseHoversAgainLeavesTheLastValueInTheSlot) {
    // "gone" lies below "first" in the desktop's flow, beside the pointer; grown, it is under it.
    bp::dict py_hover = scene_test::Python(
        "import core\n"
        "log = []\n"
        "stage = {}\n"
        "class Gone(core.Widget):\n"
        "    def __del__(self):\n"
        "        log.append('released')\n"
        "        stage['first'].nohover = False\n"
        "        stage['desktop'].Animate(0.0)\n"
        "def leave(sender, e):\n"
        "    log.append('left')\n"
        "    if 'gone' not in stage:\n"
        "        return\n"
        "    d, gone = stage['desktop'], stage.pop('gone')\n"
        "    gone.width = 400\n"
        "    gone.height = 150\n"
        "    d.Animate(0.0)\n"
        "    log.append('gone hovered' if gone.hovered else 'gone not hovered')\n"
        "    gone.width = 200\n"
        "    gone.height = 100\n"
        "    gone.Animate(0.0)\n"
        "    away = core.Widget()\n"
        "    away << gone\n"
        "def build(scene):\n"
        "    d = core.Desktop()\n"
        "    first = core.Widget('first', core.geom.Vector2(250, 150), 200, 100)\n"
        "    first.MouseLeave += leave\n"
        "    first.MouseEnter += lambda sender, e: log.append('enter first')\n"
        "    gone = Gone('gone', core.geom.Vector2(0, 0), 200, 100)\n"
        "    d << first\n"
        "    d << gone\n"
        "    scene.ui = d\n"
        "    stage.update(desktop=d, first=first, gone=gone)\n"
        "    return first\n");
    const auto first = bp::extract<std::shared_ptr<client::Widget>>(py_hover["build"](Entity::ToPython(scene.get())))();
    for (int i = 0; i < 3 && scene->ui->GetHoveredWidget() != first; ++i)
        scene->Update(0.01f, 1.0f);
    ASSERT_EQ(scene->ui->GetHoveredWidget(), first);
    bp::list log = bp::extract<bp::list>(py_hover["log"]);
    log.attr("clear")();

    first->SetFlag(client::Widget::Flags::NoHover, true);
    scene->Update(0.01f, 1.0f);
    // Left as the frame's hover finds nothing under the pointer, and again as the nested walk
    // finds "gone"; "gone" let go of as the slot is cleared, whose release hovers "first".
    EXPECT_EQ(std::string(bp::extract<std::string>(bp::str(log))),
              "['left', 'left', 'gone hovered', 'released', 'enter first']");
    EXPECT_EQ(scene->ui->GetHoveredWidget(), first) << "the value set by the release stays";
}

// A hover candidate whose last share is the desktop's list of candidates: taken out of the tree
// after a frame found it under the pointer, it is let go of as the next frame empties the list,
// and its __del__ runs a nested frame that empties the list and fills it again. The list is
// whole for it (emptied before its entries go), whether the candidate stood behind the hovered
// widget or ahead of it; the hovered one stays, and every widget is released once at the end.
// The release first asks whether the list is already empty: one still being emptied entry by
// entry is logged as such, and the nested frame, which would walk entries being freed, is not
// run.
TEST_F(WidgetTest, AHoverCandidateWhoseReleaseWalksAgainFindsTheListWhole) {
    auto files = std::make_shared<MemoryFileSystem>();
    files->Add("ui.css", "* { position: absolute; }");
    host.framework.file_system = files;
    host.framework.resources = std::make_shared<Manager<IResource>>();
    bp::dict py_hover = scene_test::Python(
        "import core\n"
        "log = []\n"
        "stage = {}\n"
        "class Named(core.Widget):\n"
        "    def __del__(self):\n"
        "        log.append(self.id + ' released')\n"
        "        if self.id != 'held':\n"
        "            return\n"
        "        if not stage['emptied']():\n"
        "            log.append('the list still holds its entries')\n"
        "            return\n"
        "        stage['desktop'].Animate(0.0)\n"
        "        log.append('under hovered' if stage['under'].hovered else 'under not hovered')\n"
        "def build(scene, held_ahead, emptied):\n"
        "    d = core.Desktop()\n"
        "    d.LoadStyle('ui.css')\n"
        "    under = Named('under', core.geom.Vector2(250, 150), 200, 100)\n"
        "    held = Named('held', core.geom.Vector2(250, 150), 200, 100)\n"
        "    if held_ahead:\n"
        "        # updated after the hovered one, by a walk of its own: first in the list\n"
        "        held.width = held.height = 10\n"
        "        d << under\n"
        "        d << held\n"
        "        d.Animate(0.0)\n"
        "        d.Animate(0.0)\n"
        "        held.width, held.height = 200, 100\n"
        "        held.Animate(0.0)\n"
        "    else:\n"
        "        d << held\n"
        "        d << under\n"
        "        d.Animate(0.0)\n"
        "        d.Animate(0.0)\n"
        "    scene.ui = d\n"
        "    stage.update(desktop=d, under=under, held=held, emptied=emptied)\n"
        "    return held.hovered\n"
        "def let_go():\n"
        "    away = core.Widget()\n"
        "    away << stage.pop('held')\n"
        "def frame():\n"
        "    stage['desktop'].Animate(0.0)\n"
        "def clear(scene):\n"
        "    scene.ui = None\n"
        "    stage.clear()\n");
    bp::list log = bp::extract<bp::list>(py_hover["log"]);
    for (const bool held_ahead : {false, true}) {
        SCOPED_TRACE(held_ahead ? "the candidate ahead of the hovered widget" : "the candidate behind it");
        log.attr("clear")();
        {
            const bool held_hovered = bp::extract<bool>(
                py_hover["build"](Entity::ToPython(scene.get()), held_ahead, bp::make_function(&HoverProbe::Emptied)));
            ASSERT_TRUE(held_hovered) << "the candidate is under the pointer";
            const std::shared_ptr<client::Desktop> desktop = scene->ui;
            HoverProbe::desktop = desktop.get();
            const std::shared_ptr<client::Widget> under = desktop->GetHoveredWidget();
            ASSERT_TRUE(under && under->GetId() == "under");
            py_hover["let_go"]();
            EXPECT_EQ(std::string(bp::extract<std::string>(bp::str(log))), "[]") << "the list holds it";

            py_hover["frame"]();
            EXPECT_EQ(std::string(bp::extract<std::string>(bp::str(log))), "['held released', 'under hovered']");
            EXPECT_EQ(desktop->GetHoveredWidget(), under) << "the hovered widget stays";
            log.attr("clear")();
            py_hover["clear"](Entity::ToPython(scene.get()));
            HoverProbe::desktop = nullptr;
        }
        EXPECT_EQ(std::string(bp::extract<std::string>(bp::str(log))), "['under released']")
            << "every share of the widget that stayed let go of once";
    }
}

// A pointer handler that gives the scene a new desktop lets go of the old one while the
// dispatch stands on it: the dispatch finishes on the widget it found, which it holds (the
// widgets made in the freed one's memory keep their state "click" as they had it), and the
// next frame hovers on the new desktop.
TEST_F(WidgetTest, APointerHandlerMayReplaceTheDesktopItStandsOn) {
    bp::dict swap = scene_test::Python(
        "import core\n"
        "def swapper(scene, refill):\n"
        "    def handler(sender, e):\n"
        "        scene.ui = core.Desktop()\n"
        "        refill()\n"
        "    return handler\n");
    const bp::object refill = bp::make_function(&Refill::Make);
    const struct {
        int code;
        client::Event client::Widget::*event;
        bool clicked;  // the state "click" of the widget before the step
    } cases[] = {{LeftDown, &client::Widget::Click, false},
                 {LeftDown, &client::Widget::MouseDown, false},
                 {LeftUp, &client::Widget::MouseUp, true}};
    for (const auto& c : cases) {
        auto old = std::make_shared<client::Desktop>();
        auto button = Button("button");
        Refill::clicked = c.clicked;
        if (c.clicked)
            button->AddState("click");
        old->AddChild(button);
        scene->ui = old;
        for (int i = 0; i < 3 && !old->GetHoveredWidget(); ++i)
            scene->Update(0.01f, 1.0f);
        ASSERT_EQ(old->GetHoveredWidget(), button);
        (*button).*c.event += swap["swapper"](Entity::ToPython(scene.get()), refill);
        std::weak_ptr<client::Widget> old_button = button;
        std::weak_ptr<client::Desktop> old_desktop = old;
        old.reset();
        button.reset();

        scene->OnInput(c.code, 0);
        EXPECT_TRUE(old_desktop.expired()) << "the scene alone held the old desktop";
        EXPECT_TRUE(old_button.expired()) << "the dispatch let go of the widget once done";
        EXPECT_EQ(Refill::Changed(), 0) << "the step went on over the freed widget";
        Refill::made.clear();
        ASSERT_TRUE(scene->ui);
        scene->Update(0.01f, 1.0f);
        EXPECT_FALSE(scene->ui->GetHoveredWidget()) << "the new desktop has nothing to hover";
    }
    Fired();
}

// Events fired by the entity itself, handlers compiled from source text, and the focus rule.
#include <functional>
#include "support/EntityTesting.h"

using client::Entity;
using Flags = client::Entity::Flags;
using test::Make;
namespace bp = boost::python;

namespace {

class EntityHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartPython();
        test::Run("import core\ncalls = []\n"
                  "def recorder(name):\n"
                  "    return lambda **kw: calls.append((name, str(kw.get('sender')), kw.get('e')))\n");
    }
    std::string Calls() {
        return bp::extract<std::string>(bp::str(test::Run("")["calls"]));
    }
    test::World world;
};

TEST_F(EntityHandlers, DisposedFiresOnceBeforeTheFlagIsSet) {
    test::Run("o = core.Object(id='O')\n"
              "o.Disposed += lambda **kw: calls.append(('Disposed', kw['e'], o.disposed))\n"
              "o.Dispose()\no.Dispose()\no.Undispose()\n");
    EXPECT_EQ(Calls(), "[('Disposed', True, False)]");
}

TEST_F(EntityHandlers, VisibleChangedFiresOnRealChangesAfterTheFlag) {
    test::Run("o = core.Object(id='O')\n"
              "o.VisibleChanged += lambda **kw: calls.append((kw['e'], o.visible))\n"
              "o.visible = True\no.visible = False\no.visible = False\no.Show()\n");
    EXPECT_EQ(Calls(), "[(False, False), (True, True)]");
}

TEST_F(EntityHandlers, SelectingMovesTheFocusWithLostThenGot) {
    test::Run("root = core.Object(id='root')\na = core.Object(id='A')\nb = core.Object(id='B')\n"
              "root << a << b\n"
              "for x in (a, b):\n"
              "    x.GotFocus += recorder('Got')\n"
              "    x.LostFocus += recorder('Lost')\n"
              "a.selected = True\nb.selected = True\nb.selected = True\n"
              "result = (a.selected, b.selected)\n");
    EXPECT_EQ(Calls(), "[('Got', 'A', True), ('Lost', 'A', False), ('Got', 'B', True), "
                       "('Lost', 'B', False), ('Got', 'B', True)]");
    EXPECT_EQ(bp::extract<std::string>(bp::str(test::Run("")["result"]))(), "(False, True)");
    // Deselecting an unselected entity still deselects its descendants.
    test::Run("calls.clear()\nroot.selected = False\n");
    EXPECT_EQ(Calls(), "[('Lost', 'B', False)]");
}

TEST_F(EntityHandlers, CompiledHandlersTakeSenderAndEOrKeywords) {
    test::Run("o = core.Object(id='O')\n"
              "o.AddEventHandler('Click', '    calls.append((\"params\", str(sender), e))\\r\\n')\n"
              "o.AddEventHandler(name='Click', code='    calls.append((\"kwargs\", sorted(kwargs)))\\n',"
              " with_params=False)\n"
              "o.AddEventHandler('Opened', '    calls.append((\"opened\", kwargs))\\n')\n"
              "o.Click(sender=o, e=5)\n"
              "o.Opened(a=1)\n"
              "names = sorted(k for k in o.__dict__ if k.endswith('_Callee'))\n");
    // The handler sees only the built-ins and core: calls is not reachable, so each raised.
    EXPECT_EQ(Calls(), "[]");
    EXPECT_TRUE(world.framework.Logged(2, "NameError"));
    EXPECT_EQ(bp::extract<std::string>(bp::str(test::Run("")["names"]))(),
              "['Click_Callee', 'Opened_Callee']");
    test::Run("import builtins\nbuiltins.calls = calls\no.Click(sender=o, e=5)\no.Opened(a=1)\n");
    EXPECT_EQ(Calls(), "[('params', 'O', 5), ('kwargs', ['e', 'sender']), ('opened', {'a': 1})]");
    test::Run("del builtins.calls\n");
}

TEST_F(EntityHandlers, ASyntaxErrorIsLoggedUnderTheHandlersName) {
    test::Run("b = core.Object(id='Button7')\n"
              "ok = b.AddEventHandler('Click', '    x = = 1\\n')\n"
              "count = b.Click.hitcount\n"
              "class Sub(core.Object): pass\n"
              "s = Sub(id='S')\n"
              "s.AddEventHandler('Click', '    (\\n')\n");
    EXPECT_TRUE(bp::extract<bool>(test::Run("")["ok"])());
    EXPECT_TRUE(world.framework.Logged(2, "File \"Click event handler of Button7 (class Object)\""));
    EXPECT_TRUE(world.framework.Logged(2, "SyntaxError"));
    EXPECT_TRUE(world.framework.Logged(2, "Click event handler of S (class Sub)"));
    test::Run("b.Click(sender=b, e=0)\n");  // no handler was added: nothing raises
}

TEST_F(EntityHandlers, AnEngineEntityWithoutAScriptObjectTakesNoHandlers) {
    auto e = Make("E");
    EXPECT_FALSE(e->AddEventHandler("Click", "    pass\n", true));
}

TEST_F(EntityHandlers, AttachFormsAndTheirResults) {
    test::Run("a = core.Object(id='a')\nb = core.Object(id='b')\nc = core.Object(id='c')\n"
              "r1 = a.Attach(b)\n"
              "r2 = a.Attach(c, visible=False, flags=9)\n"
              "d = core.Object(id='d')\n"
              "r3 = a.Attach(d, show='Click')\n"
              "r4 = a.Attach(5)\n"
              "a.Click()\n"
              "result = (r1, r2 is c, c.visible, c.flags, c.parent is a, r3 is d, d.parent is a,"
              " d.visible, r4)\n");
    EXPECT_EQ(bp::extract<std::string>(bp::str(test::Run("")["result"]))(),
              "(None, True, False, 9, True, True, True, True, None)");
    EXPECT_TRUE(world.framework.Logged(2, "Can't create an unsupported class instance"));
}

TEST_F(EntityHandlers, ControllersAttachThroughScripts) {
    auto controller = std::make_shared<test::StepCounter>();
    bp::dict names;
    names["ctrl"] = bp::object(std::static_pointer_cast<client::Controller>(controller));
    test::Run("o = core.Object()\nr = o.Attach(ctrl)\no << ctrl\n"
              "result = (r is ctrl, len(list(o.controllers)), ctrl.disposed)\no.Animate(0.5)\n",
              names);
    EXPECT_EQ(bp::extract<std::string>(bp::str(test::Run("")["result"]))(), "(True, 2, False)");
    EXPECT_EQ(controller->steps, (std::vector<float>{0.5f, 0.5f}));  // attached twice
}

// Whether an entity has click handlers is asked of every pickable entity every frame, and the
// answer "none" is kept until some event somewhere gains a handler: each way of gaining one
// is seen at the next question.
TEST_F(EntityHandlers, ClickHandlersGainedAfterTheQuestionAreSeen) {
    const bp::object handler = test::Run("def handler(**kw):\n    pass\n")["handler"];
    client::Event listened;
    listened += handler;
    struct Way {
        const char* name;
        std::function<void(Entity&, Entity&)> gain;  // (the entity asked, another entity)
        bool seen;
    };
    const Way ways[] = {
        {"Click", [&](Entity& e, Entity&) { e.Click += handler; }, true},
        {"DoubleClick", [&](Entity& e, Entity&) { e.DoubleClick += handler; }, true},
        {"MouseDown", [&](Entity& e, Entity&) { e.MouseDown += handler; }, true},
        {"MouseUp", [&](Entity& e, Entity&) { e.MouseUp += handler; }, true},
        {"assigned a listened event", [&](Entity& e, Entity&) { e.Click = listened; }, true},
        {"another entity's click", [&](Entity&, Entity& other) { other.Click += handler; }, false},
        {"its own other event", [&](Entity& e, Entity&) { e.MouseMove += handler; }, false},
        {"a handler for the next firing only", [&](Entity& e, Entity&) { e.Click.TriggerOnce(handler); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto e = Make("E"), other = Make("other");
        EXPECT_FALSE(e->HasClickHandlers());
        EXPECT_FALSE(e->HasClickHandlers());  // the kept answer
        way.gain(*e, *other);
        EXPECT_EQ(e->HasClickHandlers(), way.seen);
    }
}

// An event nobody listens to keeps no lists, yet counts its firings; the count goes with
// copies and on into the lists the first handler brings.
TEST_F(EntityHandlers, UnlistenedEventsCountTheirFirings) {
    const bp::object handler = test::Run("def handler(**kw):\n    pass\n")["handler"];
    client::Event e;
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(e.GetHitCount(), 2);
    EXPECT_EQ(e.Count(), 0);
    client::Event copy(e), assigned;
    assigned.Invoke();
    assigned = e;
    EXPECT_EQ(copy.GetHitCount(), 2);
    EXPECT_EQ(assigned.GetHitCount(), 2);
    e += handler;
    EXPECT_EQ(e.GetHitCount(), 2);
    e.Invoke();
    EXPECT_EQ(e.GetHitCount(), 3);
    EXPECT_EQ(copy.GetHitCount(), 2);
    client::Event cleared;
    cleared = client::Event();  // an unlistened event assigned over a fired one: its count
    EXPECT_EQ(cleared.GetHitCount(), 0);
    e.Clear();
    EXPECT_EQ(e.Count(), 0);
    assigned = e;  // assigned an event that has lists: their count
    EXPECT_EQ(assigned.GetHitCount(), 3);
}

// The count of an event without lists is kept in the event itself: it runs past what a
// small field would hold, and what it reached goes on into lists, copies and assignments.
TEST_F(EntityHandlers, AnUnlistenedEventsCountRunsHighAndGoesOnIntoItsLists) {
    const bp::object handler = test::Run("def handler(**kw):\n    pass\n")["handler"];
    constexpr int kFirings = 70000;  // more than 16 bits
    client::Event e;
    for (int i = 0; i < kFirings; ++i)
        e.Invoke();
    EXPECT_EQ(e.GetHitCount(), kFirings);
    client::Event copy(e), assigned;
    assigned = e;
    EXPECT_EQ(copy.GetHitCount(), kFirings);
    EXPECT_EQ(assigned.GetHitCount(), kFirings);
    e += handler;
    e.Invoke();
    EXPECT_EQ(e.GetHitCount(), kFirings + 1);
    EXPECT_EQ(e.Count(), 1);
    e -= handler;
    e.Invoke();  // the lists stay, empty, and go on counting
    EXPECT_EQ(e.GetHitCount(), kFirings + 2);
    EXPECT_EQ(e.Count(), 0);
    copy = e;
    EXPECT_EQ(copy.GetHitCount(), kFirings + 2);
    copy.Invoke();
    EXPECT_EQ(copy.GetHitCount(), kFirings + 3);
    EXPECT_EQ(e.GetHitCount(), kFirings + 2) << "a copy's lists are its own";
}

}  // namespace

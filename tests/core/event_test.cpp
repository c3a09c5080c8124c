// client::Event as engine code uses it: the entry count, engine firings, and handlers that
// destroy, clear or refire the event they are called from (run these under AddressSanitizer
// too: a walk over freed entries shows there, not as a wrong result).
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <boost/python.hpp>
#include "support/ClientHost.h"
#include "core/Event.h"

namespace bp = boost::python;

namespace {

struct Owner {
    client::Event Click;
};

Owner* live_owner = nullptr;
client::Event* live_event = nullptr;

void DestroyOwner() {
    delete live_owner;
    live_owner = nullptr;
}
void ClearEvent() { live_event->Clear(); }
void ReassignEvent() { *live_event = client::Event(); }
void FireEvent() { live_event->Invoke(); }
void RemoveFromEvent(bp::object handler) { *live_event -= handler; }

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        client.reset(host.Create());
        bp::import("core");  // sys.stderr is the error writer from now on: tracebacks are logged
        globals = bp::dict(bp::import("__main__").attr("__dict__"));  // a copy: tests stay apart
        globals["DestroyOwner"] = bp::make_function(&DestroyOwner);
        globals["ClearEvent"] = bp::make_function(&ClearEvent);
        globals["ReassignEvent"] = bp::make_function(&ReassignEvent);
        globals["FireEvent"] = bp::make_function(&FireEvent);
        globals["RemoveFromEvent"] = bp::make_function(&RemoveFromEvent);
        Run("calls = []\n"
            "def Recorder(name):\n"
            "    return lambda *args, **kw: calls.append(name)\n"
            "class Listener:\n"
            "    def Method(self, **kw):\n"
            "        calls.append('method')\n"
            "class NoWeak:\n"
            "    __slots__ = ()\n"
            "    def Method(self, **kw):\n"
            "        calls.append('noweak')\n");
    }
    void TearDown() override {
        delete live_owner;
        live_owner = nullptr;
        live_event = nullptr;
    }

    bp::object Run(const char* code) {
        try {
            return bp::exec(code, globals, globals);
        } catch (const bp::error_already_set&) {
            PyErr_Print();
            ADD_FAILURE() << "script failed: " << code;
            return bp::object();
        }
    }
    bp::object Eval(const char* expression) { return bp::eval(expression, globals, globals); }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        bp::object calls = globals["calls"];
        for (long i = 0; i < bp::len(calls); ++i)
            out.push_back(bp::extract<std::string>(calls[i]));
        Run("del calls[:]\n");
        return out;
    }

    test::Host host;
    std::unique_ptr<IClient> client;
    bp::object globals;  // made in SetUp: the interpreter starts with the client
};

using Names = std::vector<std::string>;

TEST_F(Events, CountDropsARemovedEntryAtOnceAndADeadOneAtTheNextFiring) {
    client::Event event;
    Run("listener = Listener()\n");
    event += Eval("listener.Method");
    bp::object f = Eval("Recorder('f')");
    event += f;
    event.TriggerOnce(Eval("Recorder('once')"));
    EXPECT_EQ(event.Count(), 2);  // the single-firing handler is not counted

    event -= f;
    EXPECT_EQ(event.Count(), 1);  // no firing under way: erased at once
    Run("del listener\n");
    EXPECT_EQ(event.Count(), 1);  // dead, not erased yet
    event.Invoke();
    EXPECT_EQ(Calls(), (Names{"once"}));
    EXPECT_EQ(event.Count(), 0);
    EXPECT_EQ(event.GetHitCount(), 1);
}

TEST_F(Events, EngineFiringPassesSenderAndE) {
    client::Event event;
    event += Eval("lambda sender, e: calls.append('%s=%d' % (sender, e))");
    event.Invoke(bp::str("score"), bp::object(5));
    EXPECT_EQ(Calls(), (Names{"score=5"}));
}

// The arguments of a firing are made once and shared by every handler: each handler, plain
// or bound, must still see exactly what was fired, and a bound method's self in front.
TEST_F(Events, EveryHandlerSeesTheFiredArgumentsAndAMethodItsSelf) {
    Run("class Named:\n"
        "    def __init__(self, name): self.name = name\n"
        "    def Show(self, *args, **kw):\n"
        "        calls.append(self.name + repr((args, sorted(kw.items()))))\n"
        "def show(*args, **kw):\n"
        "    calls.append('f' + repr((args, sorted(kw.items()))))\n"
        "named = Named('m')\n");
    client::Event event;
    event += Eval("show");
    event += Eval("named.Show");
    event.TriggerOnce(Eval("named.Show"));

    struct Firing {
        std::function<void()> fire;
        std::string seen;  // what each handler records, after its own mark
    };
    const Firing firings[] = {
        {[&] { event.Invoke(); }, "((), [])"},
        {[&] { event.Invoke(bp::str("s"), bp::object(5)); }, "((), [('e', 5), ('sender', 's')])"},
        {[&] { event.Invoke(bp::make_tuple(1, "two"), bp::dict(Eval("{'k': 3}"))); }, "((1, 'two'), [('k', 3)])"},
        // More values than the firing's buffer on the stack holds.
        {[&] { event.Invoke(bp::tuple(Eval("tuple(range(9))")), bp::dict(Eval("{'a': 1, 'b': 2}"))); },
         "((0, 1, 2, 3, 4, 5, 6, 7, 8), [('a', 1), ('b', 2)])"},
    };
    bool first = true;
    for (const Firing& firing : firings) {
        firing.fire();
        Names expected{"f" + firing.seen, "m" + firing.seen};
        if (first)
            expected.push_back("m" + firing.seen);  // the single-firing handler, once
        first = false;
        EXPECT_EQ(Calls(), expected);
    }
    EXPECT_EQ(event.GetHitCount(), 4);
}

TEST_F(Events, AMethodWhoseObjectDiesDuringTheFiringIsCalledWithNone) {
    Run("class Doomed:\n"
        "    def Method(self, **kw):\n"
        "        calls.append(repr(self))\n"
        "doomed = Doomed()\n"
        "def killer(**kw):\n"
        "    global doomed\n"
        "    del doomed\n");
    client::Event event;
    event += Eval("killer");
    event += Eval("doomed.Method");
    event.Invoke(bp::object(), bp::object());
    EXPECT_EQ(Calls(), (Names{"None"}));
    EXPECT_EQ(event.Count(), 2);
    event.Invoke();
    EXPECT_EQ(event.Count(), 1);  // the dead entry is erased by the next firing
}

TEST_F(Events, ARaisingPlainHandlerLeavesTheFiringUndone) {
    client::Event event;
    live_event = &event;
    bp::object f = Eval("Recorder('f')");
    globals["f"] = f;
    event += Eval("lambda **kw: RemoveFromEvent(f)");  // marks f: the firing is under way
    event += f;
    event += Eval("lambda **kw: 1 / 0");
    event += Eval("Recorder('after')");
    event.TriggerOnce(Eval("Recorder('once')"));
    event.Invoke();
    EXPECT_EQ(Calls(), Names{});
    EXPECT_EQ(event.GetHitCount(), 0);
    EXPECT_EQ(event.Count(), 4);  // the marked entry waits for a completed firing
    EXPECT_TRUE(host.framework.Logged(2, "ZeroDivisionError"));

    // The single-firing handler still waits: fire again without the raising handler.
    client::Event copy(event);
    copy.Clear();
    copy.Invoke();
    EXPECT_EQ(Calls(), (Names{"once"}));
    EXPECT_EQ(copy.GetHitCount(), 1);
}

TEST_F(Events, AMethodOfAnObjectWithoutWeakReferencesIsRefusedQuietly) {
    client::Event event;
    Run("odd = NoWeak()\n");
    EXPECT_NO_THROW(event += Eval("odd.Method"));
    EXPECT_NO_THROW(event.TriggerOnce(Eval("odd.Method")));
    EXPECT_NO_THROW(event -= Eval("odd.Method"));
    EXPECT_EQ(PyErr_Occurred(), nullptr);
    EXPECT_EQ(event.Count(), 0);
    EXPECT_TRUE(host.framework.Logged(2, "TypeError"));
    event.Invoke();
    EXPECT_EQ(Calls(), Names{});
    EXPECT_EQ(event.GetHitCount(), 1);
}

TEST_F(Events, CopiesShareHandlersButNotTheirLists) {
    client::Event event;
    event += Eval("Recorder('a')");
    event.Invoke();
    client::Event copy = event;
    copy += Eval("Recorder('b')");
    EXPECT_EQ(copy.GetHitCount(), 1);
    event.Invoke();
    copy.Invoke();
    EXPECT_EQ(Calls(), (Names{"a", "a", "a", "b"}));
    client::Event& same = copy;
    copy = same;  // assigning an event to itself changes nothing
    copy.Invoke();
    EXPECT_EQ(Calls(), (Names{"a", "b"}));
}

struct ReentryCase {
    const char* name;
    const char* acting;          // the first handler: what it does to the firing event
    Names expected;              // the handlers called by one outer firing
    int count_after;             // Count of the event object afterwards (-1: it is gone)
};

void PrintTo(const ReentryCase& c, std::ostream* out) { *out << c.name; }

class Reentry : public Events, public ::testing::WithParamInterface<ReentryCase> {};

// The acting handler runs first; two more regular handlers and one single-firing handler
// follow. Nothing may run after the event was cleared, replaced or destroyed.
TEST_P(Reentry, HandlersMayChangeTheEventTheyAreCalledFrom) {
    const ReentryCase& c = GetParam();
    live_owner = new Owner;
    client::Event& event = live_owner->Click;
    live_event = &event;
    Run((std::string("depth = [0]\n"
                     "def acting(**kw):\n"
                     "    calls.append('acting')\n"
                     "    depth[0] += 1\n"
                     "    if depth[0] == 1:\n"
                     "        ") + c.acting + "()\n").c_str());
    event += Eval("acting");
    event += Eval("Recorder('second')");
    event += Eval("Recorder('third')");
    event.TriggerOnce(Eval("Recorder('once')"));
    Owner* owner = live_owner;

    owner->Click.Invoke();
    EXPECT_EQ(Calls(), c.expected);
    if (c.count_after < 0) {
        EXPECT_EQ(live_owner, nullptr);
        return;
    }
    EXPECT_EQ(event.Count(), c.count_after);
    event.Invoke();  // whatever is left runs normally, and the single-firing handler is gone
    Names again = Calls();
    EXPECT_EQ(std::count(again.begin(), again.end(), "once"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Events, Reentry,
    ::testing::Values(
        ReentryCase{"DestroyTheOwner", "DestroyOwner", {"acting"}, -1},
        ReentryCase{"Clear", "ClearEvent", {"acting", "once"}, 0},
        ReentryCase{"Reassign", "ReassignEvent", {"acting"}, 0},
        // The inner firing runs everything once; the outer one goes on with the rest.
        ReentryCase{"FireAgain", "FireEvent",
                    {"acting", "acting", "second", "third", "once", "second", "third"}, 3}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

}  // namespace

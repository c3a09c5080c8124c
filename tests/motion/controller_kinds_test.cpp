// The controller kinds on owners without script objects: widgets and plain entities, the
// one-of-a-kind rule on both lists, and targets that die while a script keeps the controller.
#include <Python.h>
#include <boost/python.hpp>
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include "core/Entity.h"
#include "core/ScriptObject.h"
#include "foundation/blockpool.h"
#include "motion/Animator.h"
#include "motion/Timer.h"
#include "motion/Transition.h"
#include "support/EntityTesting.h"
#include "ui/Widget.h"

namespace {

namespace bp = boost::python;
using client::controller::Animator;
using client::controller::Timer;
using client::controller::Transition;

using test::StartPython;

// The widget's scale argument (2, 3) is the base scale the animator tests expect back after
// Finalize.
std::shared_ptr<client::Widget> MakeWidget() {
    return std::make_shared<client::Widget>("w", math::Vector2(0, 0), 10, 10, 0.0f, math::Vector2(2, 3),
                                            math::Color(0xFF808080), "", nullptr);
}

// The entity starts with scale (2, 2, 2) and a default colour; the tween test checks that this
// colour stays 0xFFFFFFFF.
std::shared_ptr<client::Entity> MakeEntity() {
    return std::make_shared<client::Entity>("e", math::Vector3(0, 0, 0), math::Quaternion(),
                                            math::Vector3(2, 2, 2), math::Color());
}

// A handler that counts its calls, as a script would connect one.
struct Counter {
    // Each call of the handler appends one item to this list, so the list's length is the call
    // count.
    bp::object list = bp::list();
    bp::object handler = list.attr("append");
    void Connect(client::Event& event) {
        // The wrapper takes no arguments, matching how the event calls its handlers, and passes 1
        // to append on each call.
        bp::object lambda = bp::eval("lambda f: (lambda: f(1))");
        event += lambda(handler);
    }
    long Count() const { return bp::len(list); }
};

// Over 0.5 s the pulse scales the widget by 1.5 (2 to 3 and 3 to 4.5), and Finalize restores the
// base scale. The rotate animator at 0.125 turns a second adds 0.0625 of 360 degrees, 22.5, to the
// starting roll of 10. Finalize then restores 10.
TEST(ControllerKinds, AnimatorPulsesTurnsAndRestoresAWidget) {
    StartPython();
    auto widget = MakeWidget();
    widget->SetRotation(10);
    auto pulse = std::make_shared<Animator>();
    pulse->type = Animator::Pulse;
    ASSERT_TRUE(widget->AddController(pulse));
    widget->Animate(0.5f);
    EXPECT_NEAR(widget->GetScale().x, 3.0f, 1e-4);
    EXPECT_NEAR(widget->GetScale().y, 4.5f, 1e-4);
    pulse->Finalize();
    EXPECT_FLOAT_EQ(widget->GetScale().x, 2.0f);
    EXPECT_FLOAT_EQ(widget->GetScale().y, 3.0f);

    auto turn = std::make_shared<Animator>();
    turn->type = Animator::Rotate;
    turn->speed = 0.125f;
    ASSERT_TRUE(widget->AddController(turn));
    widget->Animate(0.5f);
    EXPECT_NEAR(widget->GetRotation().GetRoll(), 10 + 22.5f, 1e-3);
    turn->Finalize();
    EXPECT_NEAR(widget->GetRotation().GetRoll(), 10, 1e-3);
}

// The colour's RGB bits must stay 0x404040. The alpha 0x80 (128) is scaled by the same 1.5 as the
// pulse: 128 / 255 * 1.5 * 255 = 192.
TEST(ControllerKinds, AlphaPulseScalesOnlyAlpha) {
    StartPython();
    auto widget = MakeWidget();
    widget->SetColor(math::Color(0x80404040));
    auto a = std::make_shared<Animator>();
    a->type = Animator::AlphaPulse;
    ASSERT_TRUE(widget->AddController(a));
    widget->Animate(0.5f);
    EXPECT_EQ(widget->GetColor().internal & 0x00FFFFFFu, 0x00404040u);
    EXPECT_EQ(widget->GetColor().internal >> 24, static_cast<std::uint32_t>(0x80 / 255.0f * 1.5f * 255));
}

// Kind 0 adds to a widget's list and kind 1 to an entity's. In both, the second Animator disposes
// the first, and the Transition added between them is kept.
TEST(ControllerKinds, OneAnimatorPerTargetOnEitherList) {
    StartPython();
    auto widget = MakeWidget();
    auto entity = MakeEntity();
    for (int kind = 0; kind < 2; ++kind) {
        auto first = std::make_shared<Animator>();
        auto tween = std::make_shared<Transition>();
        auto second = std::make_shared<Animator>();
        if (kind == 0) {
            widget->AddController(first), widget->AddController(tween), widget->AddController(second);
        } else {
            entity->AttachController(first), entity->AttachController(tween), entity->AttachController(second);
        }
        EXPECT_TRUE(first->IsDisposed()) << kind;
        EXPECT_FALSE(tween->IsDisposed()) << kind;
        EXPECT_FALSE(second->IsDisposed()) << kind;
    }
}

// Timers and tweens are accepted on widgets and entities alike, and attaching to a null owner is
// refused.
TEST(ControllerKinds, TweensTimersAndAnimatorsAttachToBothOwners) {
    StartPython();
    auto widget = MakeWidget();
    auto entity = MakeEntity();
    EXPECT_TRUE(widget->AddController(std::make_shared<Transition>()));
    EXPECT_TRUE(widget->AddController(std::make_shared<Timer>()));
    EXPECT_TRUE(entity->AttachController(std::make_shared<Transition>()));
    EXPECT_TRUE(entity->AttachController(std::make_shared<Timer>()));
    EXPECT_FALSE(Timer().AttachEntity(nullptr));
    EXPECT_FALSE(Timer().AttachWidget(nullptr));
}

// The tween has no script object to write "transparency" to, so the colour is untouched. With a
// time of 1, the three steps of 0.25 leave it alive, and the fourth ends it and fires Finished
// exactly once.
TEST(ControllerKinds, ATweenWithoutAScriptObjectAppliesNothingAndStillFinishes) {
    StartPython();
    auto entity = MakeEntity();
    auto tween = std::make_shared<Transition>();
    tween->Add<float>("transparency", 0.0f);
    tween->time = 1;
    Counter finished;
    finished.Connect(tween->Finished);
    entity->AttachController(tween);
    for (int i = 0; i < 3; ++i)
        entity->Animate(0.25f);
    EXPECT_FALSE(tween->IsDisposed());
    entity->Animate(0.25f);
    EXPECT_TRUE(tween->IsDisposed());
    EXPECT_EQ(finished.Count(), 1);
    EXPECT_EQ(entity->GetColor().internal, 0xFFFFFFFFu);
}

// An entity whose script object comes later, as one made by the engine before a script
// takes it up.
struct LateScriptEntity : client::Entity {
    LateScriptEntity()
        : Entity("late", math::Vector3(0, 0, 0), math::Quaternion(), math::Vector3(1, 1, 1), math::Color()) {}
    // This returns null until the test sets self, which is how the tween meets a target without a
    // script object.
    PyObject* GetPyObject() const override { return self ? self->ptr() : nullptr; }
    std::unique_ptr<bp::object> self;
};

// The tween finds its target's script object once it has one, and keeps assigning to it.
TEST(ControllerKinds, ATweenReachesAScriptObjectTheTargetGainsLater) {
    StartPython();
    bp::object holder = bp::eval("type('Holder', (), {'v': 0.0})")();
    auto entity = std::make_shared<LateScriptEntity>();
    auto tween = std::make_shared<Transition>();
    tween->Add<float>("v", 8.0f);
    tween->time = 1;
    entity->AttachController(tween);
    // The object is not there yet, so this step writes nothing to the holder.
    entity->Animate(0.25f);
    EXPECT_EQ(bp::extract<float>(holder.attr("v"))(), 0.0f);
    entity->self = std::make_unique<bp::object>(holder);
    entity->Animate(0.25f);  // k at 0.25 of the way: the start value read now, 0
    EXPECT_FLOAT_EQ(bp::extract<float>(holder.attr("v"))(), 2.0f);
    entity->Animate(0.25f);
    EXPECT_FLOAT_EQ(bp::extract<float>(holder.attr("v"))(), 4.0f);
    entity->Animate(0.25f);
    // The last step reaches the end value 8 exactly and disposes the tween.
    EXPECT_FLOAT_EQ(bp::extract<float>(holder.attr("v"))(), 8.0f);
    EXPECT_TRUE(tween->IsDisposed());
    // The entity's Python reference is dropped here while the interpreter is still running.
    entity->self.reset();
}

// Tweens a script makes one after another lie in the controllers' pool in the order made, so
// that an owner's walk over them reads memory in order.
TEST(ControllerKinds, TweensMadeInTurnLieInOrderInThePool) {
    StartPython();
    // The pool is looked up by the size of the script-side tween. Fifty tweens made from Python
    // must add exactly fifty blocks.
    const std::size_t size = sizeof(client::ScriptObject<Transition>);
    const std::size_t before = shared::GetBlockPoolFigures(size).blocks;
    bp::list tweens;
    for (int i = 0; i < 50; ++i)
        tweens.append(bp::import("core.mod").attr("Tween")());
    EXPECT_EQ(shared::GetBlockPoolFigures(size).blocks, before + 50);
    std::uintptr_t last = 0;
    for (int i = 0; i < 50; ++i) {
        // Each address must sit on the pool's block alignment and lie above the one before it.
        const Transition* t = bp::extract<Transition*>(tweens[i]);
        const auto at = reinterpret_cast<std::uintptr_t>(t);
        EXPECT_EQ(at % shared::kBlockAlignment, 0u);
        EXPECT_GT(at, last) << "tween " << i << " lies below the one made before it";
        last = at;
    }
    // Replacing the list drops the last references to the tweens, so their blocks go back and the
    // count returns to where it started.
    tweens = bp::list();
    EXPECT_EQ(shared::GetBlockPoolFigures(size).blocks, before);
}

// The entity dies at the end of the inner block, while the animator and timer are still held here.
TEST(ControllerKinds, ATargetThatDiesLeavesTheControllerWithoutOne) {
    StartPython();
    auto animator = std::make_shared<Animator>();
    animator->type = Animator::Pulse;
    auto timer = std::make_shared<Timer>();
    {
        auto entity = MakeEntity();
        entity->AttachController(animator);
        entity->AttachController(timer);
        entity->Animate(0.25f);
    }
    // Nothing to restore or pass: no access to the freed entity (the sanitized build checks it).
    animator->Step(0.25f);
    animator->Finalize();
    bp::object got = bp::list();
    // After the target is gone, the single expiry asserted below passes None as its target.
    timer->SetCallback(got.attr("append"));
    timer->SetTime(0.5f);
    timer->Step(1.0f);
    ASSERT_EQ(bp::len(got), 1);
    EXPECT_TRUE(bp::object(got[0]).is_none());
}

}  // namespace

namespace {

// Periods too small to count and rates without end: each step makes a bounded number of calls
// and leaves a progress that is a fraction of the period.
TEST(ControllerKinds, ATimerCatchesUpABoundedNumberOfTimesAFrame) {
    // Every case sets repeats to 0, and the timer must still be alive after both steps. A period
    // of 1e-30 and a 10 s stall at 0.001 both owe far more calls than the cap allows, so each step
    // stops at kMaxExpiriesPerStep. A 0.5 s period over a 1 s frame makes 2 calls.
    StartPython();
    const struct {
        const char* what;
        float time, rate, dt;
        long calls;  // in each of two steps
    } cases[] = {
        {"a period of 1e-30", 1e-30f, 1, 0.016f, Timer::kMaxExpiriesPerStep},
        {"a stall owing 10000 calls", 0.001f, 1, 10, Timer::kMaxExpiriesPerStep},
        {"an infinite rate", 1, INFINITY, 0.016f, 1},
        {"a period that is no number", NAN, 1, 0.016f, 0},
        {"an ordinary long frame", 0.5f, 1, 1.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto entity = MakeEntity();
        auto timer = std::make_shared<Timer>();
        timer->SetTime(c.time);
        timer->SetRepeats(0);
        timer->rate = c.rate;
        Counter calls;
        // This wrapper accepts the target argument the timer passes to its callback and counts one
        // call.
        timer->SetCallback(bp::eval("lambda f: (lambda target: f(1))")(calls.handler));
        ASSERT_TRUE(entity->AttachController(timer));
        entity->Animate(c.dt);
        EXPECT_EQ(calls.Count(), c.calls);
        entity->Animate(c.dt);
        EXPECT_EQ(calls.Count(), 2 * c.calls) << "as many in the next step";
        EXPECT_FALSE(timer->IsDisposed());
        // A NaN period gives no meaningful progress, so only numeric periods have their value
        // checked to lie in [0, 1).
        if (!std::isnan(c.time)) {
            EXPECT_GE(timer->GetValue(), 0);
            EXPECT_LT(timer->GetValue(), 1);
        }
    }
}

// The timer a release below reads back.
Timer* read_back = nullptr;
// These plain functions are handed to Python so that a __del__ can read the timer's slots through
// the global pointer.
bp::object ReadCallback() { return read_back->GetCallback(); }
bp::object ReadCondition() { return read_back->GetCondition(); }

// Each Release object's __del__ reads back the slot that held its owner and records whether that
// slot was already None.
TEST(ControllerKinds, ATimerLetGoOfByTheCollectorEmptiesItsSlotsBeforeTheReleasesRun) {
    StartPython();
    auto timer = std::make_shared<Timer>();
    read_back = timer.get();
    bp::dict names;
    names["read_callback"] = bp::make_function(&ReadCallback);
    names["read_condition"] = bp::make_function(&ReadCondition);
    bp::object space = test::Run(R"PY(
seen = []
class Release:
    def __init__(self, read):
        self.read = read
    def __del__(self):
        seen.append(self.read() is None)
class Script:
    def __call__(self, *args):
        return True
callback, condition = Script(), Script()
callback.release, condition.release = Release(read_callback), Release(read_condition)
)PY", names);
    timer->SetCallback(space["callback"]);
    timer->SetCondition(space["condition"]);
    // Once the script's names are deleted, the timer holds the only references to the two
    // callables.
    test::Run("del callback, condition");
    // Clearing the script drops those references and runs both __del__ methods. Each must find its
    // slot already empty, so seen gets two True entries.
    timer->ClearScript();
    EXPECT_EQ(bp::len(space["seen"]), 2);
    EXPECT_TRUE(bp::extract<bool>(bp::eval("all(seen)", space)))
        << "a release read back the callback or condition being let go of";
    // The global pointer is cleared so that no later read can reach a timer that is gone.
    read_back = nullptr;
}

}  // namespace

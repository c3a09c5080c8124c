// The entity tree: pruned traversal lists, searches, the per-frame update, triggers, hover and
// the render and debug walks.
//
// Sections:
//   the tree
//   the update
//   rendering
//   with the interpreter: events of the traversals
#include <algorithm>
#include <functional>
#include "support/EntityTesting.h"
#include "support/DropDuringWalk.h"

using client::Entity;
using Flags = client::Entity::Flags;
using test::Make;
using test::Probe;
namespace bp = boost::python;

namespace {

// --- the tree ------------------------------------------------------------------------------------
bool Lists(const client::EntityList& list, const std::shared_ptr<Entity>& e) {
    return std::find(list.begin(), list.end(), e.get()) != list.end();
}

TEST(EntityTree, ChildrenWithHooksAreLinkedUpToTheFirstListedAncestor) {
    auto root = Make(), middle = Make();
    root->AddChild(middle);
    middle->AddChild(Make());  // plain: nothing to do below it
    EXPECT_TRUE(root->GetRenderChildren().empty());
    EXPECT_TRUE(middle->GetRenderChildren().empty());
    EXPECT_TRUE(middle->GetUpdateChildren().empty());

    auto drawn = Make<Probe>(Probe::Render);
    middle->AddChild(drawn);
    EXPECT_TRUE(Lists(middle->GetRenderChildren(), drawn));
    EXPECT_TRUE(Lists(root->GetRenderChildren(), middle));
    EXPECT_TRUE(root->GetUpdateChildren().empty());
    auto second = Make<Probe>(Probe::Render);
    middle->AddChild(second);
    EXPECT_EQ(root->GetRenderChildren().size(), 1u);  // middle is listed once

    auto updated = Make<Probe>(Probe::Intersect);
    middle->AddChild(updated);
    EXPECT_TRUE(Lists(root->GetUpdateChildren(), middle));

    // Detaching unlinks each ancestor that has nothing left of the kind.
    drawn->Detach();
    EXPECT_TRUE(Lists(root->GetRenderChildren(), middle));  // second still draws
    second->Detach();
    EXPECT_TRUE(middle->GetRenderChildren().empty());
    EXPECT_TRUE(root->GetRenderChildren().empty());
    EXPECT_FALSE(drawn->GetParent());
}

// Children leave their parent's children and lists in one step each: whatever the order they
// leave in (and by whichever way: detached, attached elsewhere, disposed and dropped at the
// update, or re-attached to the same parent), those left keep their order everywhere.
TEST(EntityTree, ChildrenLeavingInAnyOrderKeepTheOthersInOrder) {
    struct Case {
        const char* name;
        std::vector<int> leaving;  // indices of the children that leave, in turn
        enum How { Detach, Reattach, Move, Dispose } how;
    };
    const Case cases[] = {
        {"first ones, detached", {0, 1, 2}, Case::Detach},
        {"last ones, detached", {9, 8, 7}, Case::Detach},
        {"every other, detached", {1, 3, 5, 7, 9}, Case::Detach},
        {"scattered, attached elsewhere", {4, 0, 9, 2}, Case::Move},
        {"scattered, attached again to the same parent", {5, 2, 7}, Case::Reattach},
        {"scattered, disposed", {3, 8, 0, 6}, Case::Dispose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = Make(), other = Make();
        std::vector<std::shared_ptr<Entity>> kids;
        for (int i = 0; i < 10; ++i) {
            kids.push_back(Make<Probe>(Probe::Render | Probe::Update));
            root->AddChild(kids.back());
        }
        std::vector<Entity*> expected;
        for (int i = 0; i < 10; ++i)
            if (std::find(c.leaving.begin(), c.leaving.end(), i) == c.leaving.end())
                expected.push_back(kids[i].get());
        for (int i : c.leaving) {
            switch (c.how) {
            case Case::Detach:
                EXPECT_TRUE(kids[i]->Detach());
                EXPECT_FALSE(kids[i]->Detach());  // a second time: no longer anywhere
                break;
            case Case::Move:
                other->AddChild(kids[i]);
                break;
            case Case::Reattach:
                root->AddChild(kids[i]);
                expected.push_back(kids[i].get());  // now last
                break;
            case Case::Dispose:
                kids[i]->SetFlag(Flags::Disposed, true);
                break;
            }
        }
        if (c.how == Case::Dispose)
            root->Animate(0.016f);
        std::vector<Entity*> children;
        for (const auto& child : root->GetChildren())
            children.push_back(child.get());
        EXPECT_EQ(children, expected);
        EXPECT_EQ(std::vector<Entity*>(root->GetRenderChildren().begin(), root->GetRenderChildren().end()), expected);
        EXPECT_EQ(std::vector<Entity*>(root->GetUpdateChildren().begin(), root->GetUpdateChildren().end()), expected);
        // Those that left by detaching can go on and come back, and leave again.
        if (c.how == Case::Detach || c.how == Case::Move) {
            for (int i : c.leaving)
                root->AddChild(kids[i]);
            for (int i : c.leaving)
                EXPECT_TRUE(kids[i]->Detach());
            children.clear();
            for (const auto& child : root->GetChildren())
                children.push_back(child.get());
            EXPECT_EQ(children, expected);
        }
    }
}

// The traversal lists are walked every frame: children attached one after another must lie in
// order in memory, close together, not wherever each child's own allocations left the heap.
TEST(EntityTree, ChildrenAttachedInTurnLieInOrderInTheTraversalLists) {
    auto root = Make<Probe>(Probe::Update);
    std::vector<std::shared_ptr<Probe>> children;
    for (int i = 0; i < 64; ++i) {
        children.push_back(Make<Probe>(Probe::Render | Probe::Update));
        root->AddChild(children.back());
    }
    for (const client::EntityList* list : {&root->GetRenderChildren(), &root->GetUpdateChildren()}) {
        ASSERT_EQ(list->size(), 64u);
        std::vector<std::uintptr_t> at;
        for (Entity* const& child : *list)
            at.push_back(reinterpret_cast<std::uintptr_t>(&child));
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
        EXPECT_LT(at.back() - at.front(), 64u * 3 * 32);  // a node of each list per child
    }
}

TEST(EntityTree, AttachingAnAncestorIsRefused) {
    FakeFramework framework;
    SetFramework(&framework);
    auto root = Make();
    auto child = Make<Probe>(Probe::Render);
    root->AddChild(child);
    child->AddChild(root);
    child->AddChild(child);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(child->GetChildren().empty());
    EXPECT_TRUE(child->GetRenderChildren().empty());
    EXPECT_TRUE(framework.Logged(2, "can't be attached"));
    root->AddChild(nullptr);
    EXPECT_EQ(root->GetChildren().size(), 1u);
    SetFramework(nullptr);
}

TEST(EntityTree, AttachedChildInheritsNoUpdateAndDisabledButIsNotReEnabled) {
    auto frozen = Make(), disabled = Make(), enabled = Make();
    frozen->SetFlag(Flags::NoUpdate, true);
    disabled->SetFlag(Flags::Enabled, false);
    auto a = Make(), b = Make(), c = Make();
    frozen->AddChild(a);
    disabled->AddChild(b);
    c->SetFlag(Flags::Enabled, false);
    enabled->AddChild(c);
    EXPECT_TRUE(a->HasFlag(Flags::NoUpdate));
    EXPECT_FALSE(b->HasFlag(Flags::Enabled));
    EXPECT_FALSE(c->HasFlag(Flags::Enabled));
}

TEST(EntityTree, FindShowHide) {
    auto root = Make("root");
    auto a = Make("a"), a1 = Make("x"), b = Make("x");
    root->AddChild(a);
    a->AddChild(a1);
    root->AddChild(b);
    EXPECT_EQ(root->FindEntity("x"), a1);  // a child's descendants before its next sibling
    EXPECT_EQ(root->FindEntity("root"), nullptr);
    EXPECT_EQ(root->FindEntity("none"), nullptr);
    EXPECT_TRUE(root->Hide("a"));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(root->Hide("none"));
    EXPECT_TRUE(root->Show("a"));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(root->Hide(""));
    EXPECT_FALSE(root->IsVisible());
    EXPECT_TRUE(root->Show(""));
    EXPECT_TRUE(root->IsVisible());
}

// --- the update ----------------------------------------------------------------------------------
TEST(EntityUpdate, ADelayCountsDownWithTheUnscaledStep) {
    auto root = Make<Probe>(Probe::Update);
    auto child = Make<Probe>(Probe::Update);
    auto controller = std::make_shared<test::StepCounter>();
    root->AddChild(child);
    root->AttachController(controller);
    root->xdelay = 0.5f;
    root->updaterate = 2;
    for (int i = 0; i < 3; ++i)
        root->Animate(0.2f);
    EXPECT_NEAR(root->xdelay, -0.1f, 1e-5);
    EXPECT_EQ(root->updates, 0);
    EXPECT_EQ(child->updates, 0);
    EXPECT_TRUE(controller->steps.empty());
    root->Animate(0.2f);
    EXPECT_EQ(root->updates, 1);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(controller->steps.size(), 1u);
}

TEST(EntityUpdate, TheTimeStepIsScaledOnTheWayDown) {
    auto root = Make<Probe>(Probe::Update), middle = Make<Probe>(Probe::Update);
    auto leaf = Make<Probe>(Probe::Update);
    root->AddChild(middle);
    middle->AddChild(leaf);
    root->updaterate = 2;
    middle->updaterate = 0.5f;
    root->Animate(0.1f);
    EXPECT_FLOAT_EQ(root->last_step, 0.2f);
    EXPECT_FLOAT_EQ(middle->last_step, 0.1f);
    EXPECT_FLOAT_EQ(leaf->last_step, 0.1f);
    root->SetFlag(Flags::NoUpdate, true);
    root->Animate(0.1f);
    EXPECT_EQ(root->updates, 1);
    EXPECT_EQ(leaf->updates, 1);  // passed down the tree
}

TEST(EntityUpdate, DisposedChildIsDroppedAtTheNextUpdateButKeepsAWeakParentLink) {
    auto root = Make<Probe>(Probe::Update);
    auto stays = Make<Probe>(Probe::Render), goes = Make<Probe>(Probe::Render);
    root->AddChild(stays);
    root->AddChild(goes);
    stays->SetFlag(Flags::Disposed, true);
    stays->SetFlag(Flags::Disposed, false);  // undisposed before the update
    goes->SetFlag(Flags::Disposed, true);
    root->Animate(0.1f);
    ASSERT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(root->GetChildren().front(), stays);
    EXPECT_EQ(root->GetRenderChildren().size(), 1u);
    EXPECT_EQ(goes->GetParent(), root.get());  // not told
    // A child that comes disposed leaves at the next update too.
    auto late = Make();
    late->SetFlag(Flags::Disposed, true);
    root->AddChild(late);
    root->Animate(0.1f);
    EXPECT_EQ(root->GetChildren().size(), 1u);
    EXPECT_EQ(goes->GetParentPtr(), root);
    root.reset();
    EXPECT_EQ(goes->GetParent(), nullptr);  // never reaches the destroyed parent
    EXPECT_EQ(goes->GetParentPtr(), nullptr);
    EXPECT_EQ(goes->GetRoot(), goes.get());
    goes->SetPosition(math::Vector3(1, 0, 0));
    EXPECT_EQ(goes->GetWorldMatrix().GetTranslation(), math::Vector3(1, 0, 0));
}

// A dropped child keeps its parent link, but it is no longer among the children: whatever it
// gains to do afterwards (a controller, a child with a hook, a trigger) must not list it in its
// former parent's lists again, where it would outlive its place once let go of.
TEST(EntityUpdate, ADroppedChildThatGainsWorkIsNotListedByItsFormerParent) {
    test::World world;
    const std::pair<const char*, std::function<void(Entity&)>> cases[] = {
        {"a controller", [](Entity& e) { EXPECT_TRUE(e.AttachController(std::make_shared<test::StepCounter>())); }},
        {"a child with an update hook", [](Entity& e) { e.AddChild(Make<Probe>(Probe::Update | Probe::Debug)); }},
        {"a trigger", [](Entity& e) { e.AddTrigger(Make()); }},
    };
    for (const auto& [what, gain] : cases) {
        SCOPED_TRACE(what);
        auto root = Make<Probe>(Probe::Update);
        auto dropped = Make();
        dropped->AddChild(Make<Probe>(Probe::Render));
        root->AddChild(dropped);
        ASSERT_TRUE(Lists(root->GetRenderChildren(), dropped));
        dropped->SetFlag(Flags::Disposed, true);
        root->Animate(0.1f);
        ASSERT_TRUE(root->GetChildren().empty());
        ASSERT_EQ(dropped->GetParent(), root.get());
        gain(*dropped);
        EXPECT_FALSE(Lists(root->GetUpdateChildren(), dropped));
        EXPECT_FALSE(Lists(root->GetRenderChildren(), dropped));
        EXPECT_FALSE(Lists(root->GetDebugChildren(), dropped));
        dropped.reset();
        root->Animate(0.1f);
        root->RenderTree(nullptr);
        EXPECT_EQ(root->updates, 2);
    }
}

// A dropped child's link up to its former parent stays, though that parent no longer has it
// among its children: attaching the former parent, or anything above it, below the dropped
// child would close a loop of parent links that every walk up the tree would follow forever.
TEST(EntityUpdate, NothingAboveADroppedChildCanBeAttachedBelowIt) {
    test::World world;
    enum Below { TheDroppedChild, ItsChild };
    enum Above { TheFormerParent, TheFormerParentsParent };
    const struct {
        const char* what;
        Below below;
        Above above;
    } cases[] = {
        {"the former parent under the dropped child", TheDroppedChild, TheFormerParent},
        {"the former parent under the dropped child's child", ItsChild, TheFormerParent},
        {"the former parent's parent under the dropped child", TheDroppedChild, TheFormerParentsParent},
        {"the former parent's parent under the dropped child's child", ItsChild, TheFormerParentsParent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto top = Make<Probe>(Probe::Update), parent = Make<Probe>(Probe::Update);
        auto dropped = Make<Probe>(Probe::Update), below = Make<Probe>(Probe::Update);
        top->AddChild(parent);
        parent->AddChild(dropped);
        dropped->AddChild(below);
        dropped->SetFlag(Flags::Disposed, true);
        top->Animate(0.1f);
        ASSERT_TRUE(parent->GetChildren().empty());
        ASSERT_EQ(dropped->GetParent(), parent.get());
        Entity* target = c.below == TheDroppedChild ? dropped.get() : below.get();
        const std::shared_ptr<Entity> moved = c.above == TheFormerParent ? std::shared_ptr<Entity>(parent) : top;
        Entity* const had = moved->GetParent();
        target->AddChild(moved);
        ASSERT_EQ(moved->GetParent(), had) << "attached: the parent links now go round in a loop";
        EXPECT_EQ(below->GetRoot(), top.get());
        top->Animate(0.1f);
        below->GetWorldMatrix();
        EXPECT_EQ(below->GetWorldColor().internal, dropped->GetWorldColor().internal);
        // Once the dropped child is attached elsewhere, its old link is gone, and attaching its
        // former parent below it is an ordinary attach again.
        auto elsewhere = Make();
        elsewhere->AddChild(dropped);
        target->AddChild(moved);
        EXPECT_EQ(moved->GetParent(), target);
        EXPECT_EQ(below->GetRoot(), elsewhere.get());
    }
}

// A controller whose release detaches the entity it belonged to: it goes at the entity's update,
// after which the entity has nothing left to update but still stands in its parent's list until
// the end of its step. Detached there, it must leave that list all the same.
class DetachOnRelease : public client::Controller {
public:
    ~DetachOnRelease() override {
        if (auto e = owner.lock())
            e->Detach();
    }
    bool AttachEntity(Entity*) override { return true; }
    void Step(float) override {}
    std::weak_ptr<Entity> owner;
};

TEST(EntityUpdate, AnEntityDetachedAfterItsLastControllerWentLeavesItsParentsList) {
    test::World world;
    auto root = Make<Probe>(Probe::Update);
    auto holder = Make();
    root->AddChild(holder);
    {
        auto controller = std::make_shared<DetachOnRelease>();
        controller->owner = holder;
        ASSERT_TRUE(holder->AttachController(controller));
        controller->Dispose();
    }
    ASSERT_TRUE(Lists(root->GetUpdateChildren(), holder));
    root->Animate(0.1f);
    EXPECT_EQ(holder->GetParent(), nullptr);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_FALSE(Lists(root->GetUpdateChildren(), holder));
    holder.reset();
    root->Animate(0.1f);
    EXPECT_EQ(root->updates, 2);
}

// An update hook that drops a later sibling's last owner does not free it under the walk: the
// sibling still gets its update and goes only when the walk is over.
TEST(EntityUpdate, ASiblingDroppedDuringTheWalkLivesUntilTheWalkEnds) {
    auto root = Make<Probe>(Probe::Update);
    test::DropDuringWalk siblings;
    siblings.AttachTo(*root);
    root->Animate(0.1f);
    EXPECT_FALSE(siblings.gone_at_drop);
    EXPECT_EQ(siblings.dropped_updates, 1);
    EXPECT_TRUE(siblings.gone);
    EXPECT_EQ(root->GetChildren().size(), 1u);
}

// A hook that takes its own parent out of the tree, while nothing else owns that parent: the
// parent, and the later sibling it alone owns, live until the walk ends, whether the parent is
// detached or dropped for disposal by an update nested in the walk.
TEST(EntityUpdate, AParentDroppedByItsChildsHookLivesUntilTheWalkEnds) {
    // Its updates and its going are counted outside it: it is gone when they are read.
    struct Mortal : client::Entity {
        bool* gone;
        int* updates;
        std::function<void()> step;
        Mortal(bool* flag, int* count) : gone(flag), updates(count) {
            update_hook = [this](float) {
                ++*updates;
                if (step)
                    step();
            };
        }
        ~Mortal() override { *gone = true; }
    };
    // Detached, or dropped for disposal by an update nested in the walk; or detached, after
    // which the hook churns through many more entities than the walk has, attaching and
    // detaching them in frames of its own (say, a loop of frames in a handler): those must not
    // all wait for the walk's end, while the parent and its children still must.
    enum Way { Detached, Disposed, Churned };
    constexpr int kChurn = 6000;
    for (Way way : {Detached, Disposed, Churned}) {
        SCOPED_TRACE(way == Detached ? "detached" : way == Disposed ? "disposed" : "churned");
        std::vector<std::weak_ptr<Entity>> churned;
        auto churned_live = [&] {
            return std::count_if(churned.begin(), churned.end(), [](auto& e) { return !e.expired(); });
        };
        long churned_live_after = -1;
        auto root = Make<Probe>(Probe::Update);
        bool parent_gone = false, dropper_gone = false, later_gone = false, gone_at_drop = true;
        int parent_updates = 0, dropper_updates = 0, later_updates = 0;
        auto parent = std::make_shared<Mortal>(&parent_gone, &parent_updates);
        auto dropper = std::make_shared<Mortal>(&dropper_gone, &dropper_updates);
        auto later = std::make_shared<Mortal>(&later_gone, &later_updates);
        root->AddChild(parent);
        parent->AddChild(dropper);
        parent->AddChild(later);
        later.reset();
        dropper->step = [&] {
            if (!parent)
                return;
            if (way == Disposed) {
                parent->SetFlag(Flags::Disposed, true);
                root->Animate(0.1f);  // the nested update drops the disposed parent
            } else {
                parent->Detach();
            }
            parent.reset();
            if (way == Churned) {
                for (int i = 0; i < kChurn; ++i) {
                    auto e = Make();
                    churned.push_back(e);
                    root->AddChild(e);
                    if (i % 100 == 0)
                        root->Animate(0.1f);
                    e->Detach();
                }
                churned_live_after = churned_live();
            }
            gone_at_drop = parent_gone || later_gone;
        };
        dropper.reset();
        root->Animate(0.1f);
        EXPECT_FALSE(gone_at_drop);
        EXPECT_EQ(later_updates, 1);
        EXPECT_TRUE(parent_gone);
        EXPECT_TRUE(dropper_gone);
        EXPECT_TRUE(later_gone);
        EXPECT_TRUE(root->GetChildren().empty());
        if (way == Churned) {
            EXPECT_GE(churned_live_after, 0);
            EXPECT_LT(churned_live_after, kChurn / 2);
        }
        EXPECT_EQ(churned_live(), 0);
    }
}

// A hook that throws leaves the walk, and the walk leaves nothing of itself behind: a later
// update that drops more entities than it walks gives every entry still to be reached a share
// of its own, and must not find any of the thrown walk's, which would then live on (or, had
// their tree gone first, be reached freed).
TEST(EntityUpdate, AHookThatThrowsLeavesNothingOfItsWalkBehind) {
    auto thrown = Make<Probe>(Probe::Update);
    auto thrower = Make<Probe>(Probe::Update);
    thrower->update_hook = [](float) { throw std::runtime_error("hook"); };
    thrown->AddChild(thrower);
    thrower->AddChild(Make<Probe>(Probe::Update));
    for (int i = 0; i < 3; ++i)
        thrown->AddChild(Make<Probe>(Probe::Update));
    std::vector<std::weak_ptr<Entity>> walked{thrown};
    for (auto it = thrown->DepthBegin(), end = thrown->DepthEnd(); it != end; ++it)
        walked.push_back(*it);
    EXPECT_THROW(thrown->Animate(0.1f), std::runtime_error);

    auto root = Make<Probe>(Probe::Update);
    auto churner = Make<Probe>(Probe::Update);
    auto later = Make<Probe>(Probe::Update);
    root->AddChild(churner);
    root->AddChild(later);
    churner->update_hook = [](float) {
        auto other = Make<Probe>(Probe::Update);
        for (int i = 0; i < 3000; ++i) {
            auto e = Make<Probe>(Probe::Update);
            other->AddChild(e);
            e->Detach();
        }
        other->Animate(0.1f);  // a frame of its own: what was kept goes here
    };
    root->Animate(0.1f);
    EXPECT_EQ(later->updates, 1);
    thrown.reset();
    thrower.reset();
    for (const std::weak_ptr<Entity>& entity : walked)
        EXPECT_TRUE(entity.expired());
    root->Animate(0.1f);
    EXPECT_EQ(later->updates, 2);
}

TEST(EntityUpdate, ControllersRunUnlessPausedAndLeaveWhenDisposed) {
    test::World world;
    auto root = Make<Probe>(Probe::Update);
    auto holder = Make();
    root->AddChild(holder);
    auto first = std::make_shared<test::StepCounter>(), second = std::make_shared<test::StepCounter>();
    auto refusing = std::make_shared<test::StepCounter>();
    refusing->refuse = true;
    EXPECT_FALSE(holder->AttachController(refusing));
    EXPECT_TRUE(holder->GetControllers().empty());
    EXPECT_TRUE(root->GetUpdateChildren().empty());

    EXPECT_TRUE(holder->AttachController(first));
    EXPECT_TRUE(holder->AttachController(second));
    EXPECT_TRUE(Lists(root->GetUpdateChildren(), holder));
    root->Animate(0.1f);
    EXPECT_EQ(first->steps.size(), 1u);

    world.scene->paused = true;
    root->Animate(0.1f);
    EXPECT_EQ(first->steps.size(), 1u);
    EXPECT_EQ(root->updates, 2);  // hooks and children still run
    holder->SetFlag(Flags::NoPause, true);
    root->Animate(0.1f);
    EXPECT_EQ(first->steps.size(), 2u);
    world.scene->paused = false;

    first->Dispose();
    root->Animate(0.1f);
    EXPECT_EQ(first->steps.size(), 2u);
    EXPECT_EQ(holder->GetControllers().size(), 1u);
    holder->ClearControllers();
    EXPECT_TRUE(second->IsDisposed());
    root->Animate(0.1f);
    // With nothing left to update, the holder leaves its parent's update list.
    EXPECT_TRUE(holder->GetControllers().empty());
    EXPECT_TRUE(root->GetUpdateChildren().empty());
}

// The controllers' walk: one attached during a step first runs at the next update; one
// disposed during a step stays in the list, and alive, until an update that is not nested in
// the walk (a nested update of the same entity used to free it under the walk).
TEST(EntityUpdate, ControllersAttachedOrDisposedDuringAStep) {
    test::World world;
    struct Hook : test::StepCounter {
        std::function<void()> step;
        void Step(float dt) override {
            StepCounter::Step(dt);
            if (step) step();
        }
    };
    struct Mortal : test::StepCounter {
        bool* gone;
        explicit Mortal(bool* flag) : gone(flag) {}
        ~Mortal() override { *gone = true; }
    };
    auto holder = Make();
    auto first = std::make_shared<Hook>();
    auto late = std::make_shared<test::StepCounter>();
    bool gone = false;
    auto second = std::make_shared<Mortal>(&gone);
    Mortal* watched = second.get();
    ASSERT_TRUE(holder->AttachController(first));
    ASSERT_TRUE(holder->AttachController(second));
    second.reset();

    first->step = [&] { holder->AttachController(late); };
    holder->Animate(0.1f);
    EXPECT_TRUE(late->steps.empty());
    EXPECT_EQ(watched->steps.size(), 1u);
    first->step = nullptr;
    holder->Animate(0.1f);
    EXPECT_EQ(late->steps.size(), 1u);

    bool gone_in_walk = true, nested = false;
    first->step = [&] {
        if (nested)
            return;
        nested = true;
        watched->Dispose();
        holder->Animate(0.1f);  // nested: its own walk runs, nothing leaves the list
        gone_in_walk = gone;
    };
    holder->Animate(0.1f);
    EXPECT_FALSE(gone_in_walk);
    EXPECT_FALSE(gone);
    EXPECT_EQ(holder->GetControllers().size(), 3u);
    EXPECT_EQ(first->steps.size(), 4u);  // the nested update stepped it once more
    first->step = nullptr;
    holder->Animate(0.1f);
    EXPECT_TRUE(gone);
    EXPECT_EQ(holder->GetControllers().size(), 2u);
}

// Many attached during one step move the list the walk reads: every controller there before
// still steps once, in order, and the new ones wait for the next update.
TEST(EntityUpdate, ControllersAttachedInBulkDuringAStepLeaveTheWalkWhole) {
    test::World world;
    std::vector<int> order;
    struct Logged : test::StepCounter {
        std::vector<int>* order;
        int id;
        std::function<void()> step;
        Logged(std::vector<int>* o, int i) : order(o), id(i) {}
        void Step(float dt) override {
            StepCounter::Step(dt);
            order->push_back(id);
            if (step) step();
        }
    };
    auto holder = Make();
    std::vector<std::shared_ptr<Logged>> before, added;
    for (int i = 0; i < 6; ++i) {
        before.push_back(std::make_shared<Logged>(&order, i));
        ASSERT_TRUE(holder->AttachController(before.back()));
    }
    before[1]->step = [&] {
        for (int i = 0; i < 100; ++i) {
            added.push_back(std::make_shared<Logged>(&order, 100 + i));
            holder->AttachController(added.back());
        }
    };
    holder->Animate(0.1f);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    before[1]->step = nullptr;
    order.clear();
    holder->Animate(0.1f);
    ASSERT_EQ(order.size(), 106u);
    for (int i = 0; i < 106; ++i)
        EXPECT_EQ(order[i], i < 6 ? i : 100 + i - 6);
}

TEST(EntityUpdate, AnimateWorksWithoutAFrameworkOrScene) {
    SetFramework(nullptr);
    auto root = Make<Probe>(Probe::Update | Probe::Intersect);
    root->Animate(0.1f);
    EXPECT_EQ(root->updates, 1);
    EXPECT_FALSE(root->HasFlag(Flags::Hovered));
}

// An entity is finished (its hover brought up to date) once its subtree is done, even when it
// had nothing to finish as its update began and a hook below it gave it a hover list.
TEST(EntityUpdate, AnEntityGivenAHoverListBelowItIsFinishedAfterItsSubtree) {
    struct Hoverable : Probe {
        std::shared_ptr<Entity> target = Make();
        Hoverable() : Probe(Probe::Update) {}
        void Hover() { MakeContacts().hover_list.push_back(target); }
    };
    for (int depth : {1, 3}) {
        auto root = Make();
        auto hoverable = Make<Hoverable>();
        root->AddChild(hoverable);
        std::shared_ptr<Entity> above = hoverable;
        for (int i = 0; i < depth; ++i) {
            auto below = Make<Probe>(Probe::Update);
            if (i == depth - 1)
                below->update_hook = [h = hoverable.get()](float) { h->Hover(); };
            above->AddChild(below);
            above = below;
        }
        above->AddChild(Make<Probe>(Probe::Update));  // the hook runs before a subtree of its own
        root->Animate(0.1f);
        EXPECT_EQ(hoverable->GetHoveredEntity(), hoverable->target) << depth;
    }
}

// --- rendering -----------------------------------------------------------------------------------
TEST(EntityRender, InvisibleTransparentAndNoRenderSubtrees) {
    auto root = Make<Probe>(Probe::Render | Probe::Debug);
    auto hidden = Make<Probe>(Probe::Render | Probe::Debug), under_hidden = Make<Probe>(Probe::Render | Probe::Debug);
    auto clear = Make<Probe>(Probe::Render), under_clear = Make<Probe>(Probe::Render);
    auto skipped = Make<Probe>(Probe::Render), under_skipped = Make<Probe>(Probe::Render);
    root->AddChild(hidden);
    hidden->AddChild(under_hidden);
    root->AddChild(clear);
    clear->AddChild(under_clear);
    root->AddChild(skipped);
    skipped->AddChild(under_skipped);
    hidden->SetFlag(Flags::Visible, false);
    clear->SetTransparency(0);
    under_clear->SetFlag(Flags::NoColor, true);
    skipped->SetFlag(Flags::NoRender, true);

    root->RenderTree(nullptr);
    EXPECT_EQ(root->renders, 1);
    EXPECT_EQ(hidden->renders + under_hidden->renders, 0);
    EXPECT_EQ(clear->renders + under_clear->renders, 0);
    EXPECT_EQ(skipped->renders, 0);
    EXPECT_EQ(under_skipped->renders, 1);

    root->DebugDrawTree(nullptr);
    EXPECT_EQ(root->debug_draws, 1);
    EXPECT_EQ(hidden->debug_draws, 0);

    // A background entity is drawn only in the background pass.
    root->background = true;
    root->RenderTree(nullptr);
    EXPECT_EQ(root->renders, 1);
    Entity::background_pass = true;
    root->RenderTree(nullptr);
    Entity::background_pass = false;
    EXPECT_EQ(root->renders, 2);
}

// --- with the interpreter: events of the traversals ----------------------------------------------

class EntityEvents : public ::testing::Test {
protected:
    void SetUp() override { test::StartPython(); }
    test::World world;
    // Records every firing of the entity's events named in the list into calls.
    void Record(const std::shared_ptr<Entity>& e, const std::string& name, const char* events) {
        bp::dict names;
        names["obj"] = Entity::ToPython(e.get());
        test::Run("if 'calls' not in globals(): calls = []\n"
                  "for event in '" + std::string(events) + "'.split():\n"
                  "    getattr(obj, event).__iadd__((lambda ev: lambda **kw: calls.append(('" + name +
                      "', ev, str(kw['sender']) if 'sender' in kw else None, kw.get('e'))))(event))\n",
                  names);
    }
    // A watcher "W" with the given hooks and a box 2 units wide about its origin, attached to
    // parent when given, then watching "M" 5 units off, its trigger events recorded.
    struct Watch {
        std::shared_ptr<Probe> watcher;
        std::shared_ptr<Entity> mover;
    };
    Watch MakeWatch(int hooks, Entity* parent = nullptr) {
        Watch w{Make<Probe>(hooks, "W"), Make("M", math::Vector3(5, 0, 0))};
        w.watcher->box = math::Box3(-1, -1, -1, 1, 1, 1);
        if (parent)
            parent->AddChild(w.watcher);
        w.watcher->AddTrigger(w.mover);
        Record(w.watcher, "W", "TriggerEnter TriggerLeave");
        return w;
    }
    // Expects one TriggerEnter, then one TriggerLeave, both sent by "W".
    void ExpectEnterThenLeave() {
        const std::vector<std::string> calls = Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_NE(calls[0].find("'TriggerEnter', 'W'"), std::string::npos);
        EXPECT_NE(calls[1].find("'TriggerLeave', 'W'"), std::string::npos);
    }
    std::vector<std::string> Calls() {
        bp::object globals = test::Run("");
        std::vector<std::string> out;
        bp::list calls(globals["calls"]);
        for (bp::ssize_t i = 0; i < bp::len(calls); ++i)
            out.push_back(bp::extract<std::string>(bp::str(calls[i])));
        return out;
    }
};

TEST_F(EntityEvents, TriggerEnterFiresOnceAndLeaveOnExit) {
    const auto [watcher, mover] = MakeWatch(Probe::Update);
    watcher->Animate(0.1f);
    mover->SetPosition(math::Vector3(0.5f, 0, 0));
    watcher->Animate(0.1f);
    watcher->Animate(0.1f);  // staying inside fires nothing
    mover->SetPosition(math::Vector3(1, 0, 0));  // on a face: outside
    watcher->Animate(0.1f);
    ExpectEnterThenLeave();
    bp::object globals = test::Run("");
    EXPECT_EQ(bp::extract<std::string>(bp::str(globals["calls"][0][3]))(), "M");
}

// A watcher that has nothing else to update (a static mesh, say) is still walked for its
// triggers when its parent is updated.
TEST_F(EntityEvents, AWatcherWithNothingElseToUpdateFiresItsTriggersUnderItsParent) {
    auto root = Make<Probe>(Probe::Update, "R");
    const auto [watcher, mover] = MakeWatch(Probe::Render, root.get());
    root->Animate(0.1f);
    mover->SetPosition(math::Vector3(0.5f, 0, 0));
    root->Animate(0.1f);
    mover->SetPosition(math::Vector3(3, 0, 0));
    root->Animate(0.1f);
    ExpectEnterThenLeave();
}

TEST_F(EntityEvents, HoverPrefersTheNearerUnlessTheOtherIsTopmost) {
    world.camera->SetPosition(math::Vector3(0, 0, 0));
    auto root = Make("root");
    auto far = Make("far", math::Vector3(0, 0, -5)), near = Make("near", math::Vector3(0, 0, -3));
    root->AddChild(far);
    root->AddChild(near);
    far->SetFlag(Flags::Hovered, true);
    near->SetFlag(Flags::Hovered, true);
    EXPECT_EQ(root->GetHoverList().front(), near);
    far->SetFlag(Flags::Hovered, false);
    near->SetFlag(Flags::Hovered, false);
    far->topmost = true;
    near->SetFlag(Flags::Hovered, true);
    far->SetFlag(Flags::Hovered, true);
    EXPECT_EQ(root->GetHoverList().front(), far);
}

TEST_F(EntityEvents, HoverChangeFiresLeaveThenEnterOnRootAndEntities) {
    auto root = Make<Probe>(Probe::Update, "root");
    auto a = Make<Probe>(Probe::Intersect, "A"), b = Make<Probe>(Probe::Intersect, "B");
    root->AddChild(a);
    root->AddChild(b);
    for (auto& e : {a, b}) {
        bp::dict names;
        names["obj"] = Entity::ToPython(e.get());
        test::Run("obj.Click += lambda **kw: None\n", names);
    }
    Record(root, "root", "MouseEnter MouseLeave");
    Record(a, "A", "MouseEnter MouseLeave");
    Record(b, "B", "MouseEnter MouseLeave");
    a->hit = true;
    root->Animate(0.1f);
    a->hit = false;
    b->hit = true;
    root->Animate(0.1f);
    const std::vector<std::string> expected = {
        "('root', 'MouseEnter', 'A', 0)", "('A', 'MouseEnter', 'A', 0)",
        "('root', 'MouseLeave', 'A', 0)", "('A', 'MouseLeave', 'A', 0)",
        "('root', 'MouseEnter', 'B', 0)", "('B', 'MouseEnter', 'B', 0)"};
    EXPECT_EQ(Calls(), expected);
    EXPECT_EQ(world.window->cursors,
              (std::vector<IWindow::Cursor>{IWindow::Hand, IWindow::Arrow, IWindow::Hand}));
    EXPECT_EQ(root->GetHoveredEntity(), b);

    // nosignals on the root: only the root hears of the change.
    root->SetFlag(Flags::NoSignals, true);
    b->hit = false;
    root->Animate(0.1f);
    EXPECT_EQ(Calls().back(), "('root', 'MouseLeave', 'B', 0)");
}

TEST_F(EntityEvents, NoHoverBlocksTheSubtreeAndNoHoverSoloOnlyTheEntity) {
    auto root = Make<Probe>(Probe::Update, "root");
    auto group = Make<Probe>(Probe::Intersect, "G"), inner = Make<Probe>(Probe::Intersect, "I");
    root->AddChild(group);
    group->AddChild(inner);
    for (auto& e : {group, inner}) {
        e->hit = true;
        bp::dict names;
        names["obj"] = Entity::ToPython(e.get());
        test::Run("obj.Click += lambda **kw: None\n", names);
    }
    group->SetFlag(Flags::NoHoverSolo, true);
    root->Animate(0.1f);
    EXPECT_FALSE(group->HasFlag(Flags::Hovered));
    EXPECT_TRUE(inner->HasFlag(Flags::Hovered));
    group->SetFlag(Flags::NoHover, true);
    root->Animate(0.1f);
    EXPECT_FALSE(inner->HasFlag(Flags::Hovered));
    EXPECT_EQ(root->GetHoveredEntity(), nullptr);
}

TEST_F(EntityEvents, CreatedOnceParentChangedAtEveryAttachAndInitializingInANewScene) {
    auto first = Make("first"), second = Make("second");
    auto child = Make<Probe>(Probe::Update, "child");
    Record(child, "child", "Created ParentChanged Initializing");
    first->AddChild(child);
    second->AddChild(child);
    Entity::new_scene = true;
    child->Animate(0.1f);
    Entity::new_scene = false;
    child->Animate(0.1f);
    const std::vector<std::string> expected = {"('child', 'Created', 'child', True)",
                                               "('child', 'ParentChanged', None, None)",
                                               "('child', 'ParentChanged', None, None)",
                                               "('child', 'Initializing', None, None)"};
    EXPECT_EQ(Calls(), expected);
}

}  // namespace

// What an entity inherits from its ancestors is kept between changes: after every kind of
// change it equals what a walk up to the root gives. And every walk of the tree (update, render,
// world transform and colour, hover and intersect, flags, selection, debug drawing, release)
// goes through a chain deeper than any call stack could recurse through, each in one pass.
#include <functional>
#include <string>
#include <vector>
#include "support/EntityTesting.h"

using client::Entity;
using Flags = client::Entity::Flags;
using test::Make;
using test::Probe;
namespace bp = boost::python;

namespace {

// --- inherited values ----------------------------------------------------------------------------

// The world colour and hover blocking as the definitions give them, walked up to the root.
math::Color WalkedColor(Entity* e) {
    std::vector<Entity*> path;
    for (; e; e = e->GetParent()) {
        path.push_back(e);
        if (e->HasFlag(Flags::NoColor))
            break;
    }
    math::Color c = path.back()->GetColor();
    for (auto it = path.rbegin() + 1; it != path.rend(); ++it)
        c = (*it)->GetColor() * c;
    return c;
}
bool WalkedBlocked(Entity* e) {
    for (; e; e = e->GetParent())
        if (e->HasFlag(Flags::NoHover) || !e->HasFlag(Flags::Visible))
            return true;
    return false;
}

// root > a > b > c, and a second root with a child: every entity's values asked for (and a
// render walk taken) before each change, so each change finds them all kept.
struct Forest {
    std::shared_ptr<Probe> root = Make<Probe>(Probe::Render, "root"), a = Make<Probe>(Probe::Render, "a"),
                           b = Make<Probe>(Probe::Render, "b"), c = Make<Probe>(Probe::Render, "c"),
                           other = Make<Probe>(Probe::Render | Probe::Update, "other"),
                           leaf = Make<Probe>(Probe::Render, "leaf");
    Forest() {
        root->SetColor(math::Color(0xFF8040C0u));
        a->SetColor(math::Color(0x80FFFFFFu));
        b->SetColor(math::Color(0xFF20FF60u));
        c->SetColor(math::Color(0xC0FFFF80u));
        other->SetColor(math::Color(0x40A0A0A0u));
        leaf->SetColor(math::Color(0xFFFF0000u));
        root->AddChild(a);
        a->AddChild(b);
        b->AddChild(c);
        other->AddChild(leaf);
    }
    std::vector<Probe*> All() const { return {root.get(), a.get(), b.get(), c.get(), other.get(), leaf.get()}; }
    void Ask() {
        for (Probe* e : All()) {
            e->GetWorldColor();
            e->IsHoverBlocked(true);
        }
        root->RenderTree(nullptr);
        other->RenderTree(nullptr);
    }
};

struct Change {
    const char* what;
    std::function<void(Forest&)> apply;
};

TEST(EntityInherited, KeptValuesEqualTheWalkedOnesAfterEveryKindOfChange) {
    const Change changes[] = {
        {"a root's colour", [](Forest& f) { f.root->SetColor(math::Color(0xFF102030u)); }},
        {"a middle transparency", [](Forest& f) { f.a->SetTransparency(0.25f); }},
        {"a transparency of 0", [](Forest& f) { f.b->SetTransparency(0); }},
        {"nocolor set", [](Forest& f) { f.b->SetFlag(Flags::NoColor, true); }},
        {"nocolor set and cleared",
         [](Forest& f) {
             f.b->SetFlag(Flags::NoColor, true);
             f.Ask();
             f.b->SetFlag(Flags::NoColor, false);
         }},
        {"nohover on an ancestor", [](Forest& f) { f.a->SetFlag(Flags::NoHover, true); }},
        {"an ancestor hidden", [](Forest& f) { f.root->SetFlag(Flags::Visible, false); }},
        {"an ancestor shown again",
         [](Forest& f) {
             f.a->SetFlag(Flags::Visible, false);
             f.Ask();
             f.a->SetFlag(Flags::Visible, true);
         }},
        {"reparented under another tree", [](Forest& f) { f.other->AddChild(f.b); }},
        {"reparented under its grandparent", [](Forest& f) { f.root->AddChild(f.c); }},
        {"detached", [](Forest& f) { f.b->Detach(); }},
        {"its parent destroyed while it lives on",
         [](Forest& f) {
             f.other->AddChild(f.a);  // a's former parent is destroyed below; a keeps b and c
             f.Ask();
             std::shared_ptr<Probe> keep = f.b;
             f.a->Detach();
             f.a.reset();
         }},
        {"disposed, dropped, then its parent gone",
         [](Forest& f) {
             f.leaf->SetFlag(Flags::Disposed, true);
             f.other->Animate(0.1f);  // drops the leaf, which keeps a weak link to its parent
             f.Ask();
             f.other.reset();
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Forest f;
        f.Ask();
        change.apply(f);
        for (Probe* e : f.All()) {
            if (!e)
                continue;
            SCOPED_TRACE(e->GetId());
            EXPECT_EQ(e->GetWorldColor().internal, WalkedColor(e).internal);
            EXPECT_EQ(e->IsHoverBlocked(true), WalkedBlocked(e));
        }
        // The render walk draws by the same values: an entity is drawn when it and all above it
        // are visible and its world colour is not transparent.
        for (Probe* e : f.All())
            if (e)
                e->renders = 0;
        for (Probe* e : f.All())
            if (e && !e->GetParent())
                e->RenderTree(nullptr);
        for (Probe* e : f.All()) {
            if (!e)
                continue;
            SCOPED_TRACE(e->GetId());
            bool shown = true;
            for (Entity* up = e; up; up = up->GetParent())
                shown = shown && up->HasFlag(Flags::Visible) && (WalkedColor(up).internal >> 24) != 0;
            EXPECT_EQ(e->renders, shown ? 1 : 0);
        }
    }
}

// --- any depth -----------------------------------------------------------------------------------

constexpr int kDepth = 200000;

// A chain of kDepth entities below a root; the bottom one draws, updates and is hit.
struct Chain {
    std::shared_ptr<Probe> root = Make<Probe>(Probe::Update, "root");
    std::shared_ptr<Probe> bottom = Make<Probe>(Probe::Render | Probe::Update | Probe::Intersect | Probe::Debug | Probe::Transform, "bottom");
    std::vector<std::weak_ptr<Entity>> levels;
    Chain() {
        std::shared_ptr<Entity> at = root;
        for (int i = 0; i < kDepth; ++i) {
            auto next = Make();
            at->AddChild(next);
            levels.push_back(next);
            at = next;
        }
        at->AddChild(bottom);
    }
};

TEST(EntityDepth, AChainOfTwoHundredThousandGoesThroughEveryWalk) {
    test::World world;
    Chain chain;
    Probe& bottom = *chain.bottom;

    // Transform and colour through every level, asked from the bottom first.
    chain.root->SetPosition(math::Vector3(7, 9, 0));
    chain.root->SetColor(math::Color(0x80FFFFFFu));
    EXPECT_EQ(bottom.GetWorldMatrix().GetTranslation(), math::Vector3(7, 9, 0));
    EXPECT_EQ(bottom.GetWorldColor().internal, 0x80FFFFFFu);
    chain.root->SetPosition(math::Vector3(1, 2, 3));
    chain.root->UpdateWorldTransform(true);
    EXPECT_EQ(bottom.GetWorldMatrix().GetTranslation(), math::Vector3(1, 2, 3));

    // Frames: updated and drawn.
    for (int frame = 0; frame < 3; ++frame) {
        chain.root->Animate(0.25f);
        chain.root->RenderTree(world.scene.get());
    }
    EXPECT_EQ(bottom.updates, 3);
    EXPECT_EQ(bottom.renders, 3);
    chain.root->DebugDrawTree(nullptr);
    EXPECT_EQ(bottom.debug_draws, 1);

    // A hidden top hides the bottom from the render walk and from hover.
    chain.root->SetFlag(Flags::Visible, false);
    EXPECT_TRUE(bottom.IsHoverBlocked(false));
    chain.root->SetFlag(Flags::Visible, true);
    EXPECT_FALSE(bottom.IsHoverBlocked(false));

    // Intersection in the bottom's space; flags and selection down the whole chain.
    bottom.hit = true;
    EXPECT_TRUE(bottom.Entity::Intersect(math::Line(math::Vector3(0, 0, 10), math::Vector3(0, 0, -10))));
    chain.root->SetFlag(Flags::Enabled, false);
    EXPECT_FALSE(bottom.HasFlag(Flags::Enabled));
    chain.root->SetFlag(Flags::Enabled, true);
    bottom.SetFlag(Flags::Selected, true);
    chain.root->SetSelected(false);
    EXPECT_FALSE(bottom.HasFlag(Flags::Selected));

    // Released level by level without going deeper; the bottom, still held, becomes a root.
    chain.root.reset();
    for (const std::weak_ptr<Entity>& level : chain.levels)
        ASSERT_TRUE(level.expired());
    EXPECT_EQ(bottom.GetParent(), nullptr);
    EXPECT_EQ(bottom.GetWorldColor().internal, 0xFFFFFFFFu);
}

// Every entity of a deep chain with a hit test and a click handler is tested for hover each
// frame: each asks whether an ancestor keeps hover from it, which is kept rather than walked.
TEST(EntityDepth, AChainOfClickableEntitiesIsHoverTestedInOnePass) {
    test::StartPython();
    test::World world;
    auto root = Make<Probe>(Probe::Update, "root");
    std::vector<std::shared_ptr<Probe>> chain;
    bp::list objects;
    std::shared_ptr<Entity> at = root;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(Make<Probe>(Probe::Intersect));
        at->AddChild(chain.back());
        at = chain.back();
        objects.append(Entity::ToPython(at.get()));
    }
    bp::dict names;
    names["objects"] = objects;
    test::Run("for o in objects:\n    o.Click += lambda **kw: None\nobjects = None\n", names);
    // Only the last is hit.
    chain.back()->hit = true;
    root->Animate(0.1f);
    EXPECT_TRUE(chain.back()->HasFlag(Flags::Hovered));
    EXPECT_EQ(root->GetHoveredEntity(), chain.back());
    chain.front()->SetFlag(Flags::NoHover, true);
    root->Animate(0.1f);
    EXPECT_FALSE(chain.back()->HasFlag(Flags::Hovered));
    EXPECT_EQ(root->GetHoveredEntity(), nullptr);
}

}  // namespace

/*
 * Tests the generic Tree node: the order of depth walks, how attaching moves nodes and refuses
 * cycles, what Detach returns, and what happens to parent links when a parent dies. Each test runs
 * with a FakeFramework installed, so refused attachments logged at level 2 can be read back from
 * its lines. The same behaviour is checked on two node kinds: one with the default children
 * container and one that keeps its children in a vector.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "IObject.h"
#include "foundation/framework.h"
#include "foundation/tree.h"
#include "support/FakeFramework.h"

namespace {

// Smallest node that can be tested: a name for Walk and Names to print, and IObject as the tree
// needs.
struct Node : Tree<Node>, IObject {
    explicit Node(std::string name) : name(std::move(name)) {}
    std::string name;
};
typedef std::shared_ptr<Node> NodePtr;

// Animation nodes keep their children in a vector; the behaviour must not change with it.
struct VecNode : Tree<VecNode, std::shared_ptr<VecNode>, std::vector<std::shared_ptr<VecNode>>>, IObject {
    explicit VecNode(std::string name) : name(std::move(name)) {}
    std::string name;
};

NodePtr Make(const char* name) { return std::make_shared<Node>(name); }

// Joins the names in DepthBegin..DepthEnd order with single spaces; the node the walk starts from
// is not part of it.
template <class N>
std::string Walk(N& root) {
    std::string out;
    for (auto it = root.DepthBegin(); it != root.DepthEnd(); ++it)
        out += (out.empty() ? "" : " ") + (*it)->name;
    return out;
}

template <class N>
std::string Names(const N& node) {
    std::string out;
    for (const auto& c : node.GetChildren())
        out += (out.empty() ? "" : " ") + c->name;
    return out;
}

// SetUp installs the fake so that messages logged during a test land in framework.lines; TearDown
// removes it again so that no later code reaches this destroyed object.
class TreeTest : public ::testing::Test {
protected:
    void SetUp() override { SetFramework(&framework); }
    void TearDown() override { SetFramework(nullptr); }
    FakeFramework framework;
};

// Builds R(A(A1 A2) B(B1)); a pre-order walk from R gives "A A1 A2 B B1".
template <class N>
void BuildSample(std::shared_ptr<N>& r) {
    auto a = std::make_shared<N>("A"), b = std::make_shared<N>("B");
    r->AddChild(a);
    r->AddChild(b);
    a->AddChild(std::make_shared<N>("A1"));
    a->AddChild(std::make_shared<N>("A2"));
    b->AddChild(std::make_shared<N>("B1"));
}

TEST_F(TreeTest, DepthWalkIsPreOrderWithoutTheStartNode) {
    auto r = Make("R");
    // A node with no children: the walk is empty from the start.
    EXPECT_TRUE(r->DepthBegin() == r->DepthEnd());
    BuildSample(r);
    EXPECT_EQ(Walk(*r), "A A1 A2 B B1");

    auto v = std::make_shared<VecNode>("R");
    BuildSample(v);
    EXPECT_EQ(Walk(*v), "A A1 A2 B B1");
}

TEST_F(TreeTest, DeepChainIsWalkedCompletely) {
    auto root = Make("0");
    NodePtr at = root;
    for (int i = 1; i <= 200; ++i) {
        auto next = Make(std::to_string(i).c_str());
        at->AddChild(next);
        at = next;
    }
    int count = 0;
    std::string last;
    // The root is not visited, so a chain of 201 nodes yields 200 steps, ending at "200".
    for (auto it = root->DepthBegin(); it != root->DepthEnd(); ++it, ++count)
        last = (*it)->name;
    EXPECT_EQ(count, 200);
    EXPECT_EQ(last, "200");
}

TEST_F(TreeTest, AttachingMovesAndNeverDuplicates) {
    auto a = Make("a"), b = Make("b"), x = Make("x"), y = Make("y");
    a->AddChild(x);
    a->AddChild(y);
    a->AddChild(x);  // again: moves to the end, listed once
    EXPECT_EQ(Names(*a), "y x");
    EXPECT_EQ(x->GetParent(), a.get());

    b->AddChild(x);  // from a to b
    EXPECT_EQ(Names(*a), "y");
    EXPECT_EQ(Names(*b), "x");
    EXPECT_EQ(x->GetParentPtr(), b);

    // A null child is ignored and leaves the list as it was.
    a->AddChild(nullptr);
    EXPECT_EQ(Names(*a), "y");
}

TEST_F(TreeTest, DetachKeepsTheNodeAliveUntilItIsDone) {
    auto root = Make("root");
    auto child = Make("child");
    std::weak_ptr<Node> watch = child;
    root->AddChild(child);
    // From here on, the parent's list is the only owner, so Detach removes the last reference to
    // the very node it is running on.
    child.reset();
    EXPECT_TRUE(root->GetChildren().front()->Detach());
    EXPECT_TRUE(watch.expired());  // destroyed after Detach, once nobody held it
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST_F(TreeTest, DetachResultsAndParentLinks) {
    auto p = Make("p"), c = Make("c"), stray = Make("stray");
    p->AddChild(c);
    EXPECT_TRUE(c->Detach());
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(c->GetParentPtr(), nullptr);
    EXPECT_TRUE(p->GetChildren().empty());
    EXPECT_FALSE(c->Detach());

    // A parent pointer set by hand, with no entry in the parent's list: false, nothing changes.
    stray->SetParent(p.get());
    EXPECT_FALSE(stray->Detach());
    EXPECT_EQ(stray->GetParent(), p.get());
}

TEST_F(TreeTest, CyclesAreRefusedAndLogged) {
    auto a = Make("a"), b = Make("b"), c = Make("c");
    a->AddChild(b);
    b->AddChild(c);
    // Two self-attachments and two ancestors placed under their own descendants; the lines are
    // cleared before each case so that every refusal has to log its own message.
    struct Case { NodePtr parent, child; } cases[] = {{a, a}, {c, a}, {c, b}, {b, b}};
    for (auto& k : cases) {
        framework.lines.clear();
        k.parent->AddChild(k.child);
        EXPECT_TRUE(framework.Logged(2, "attached to itself")) << k.parent->name << " <- " << k.child->name;
    }
    EXPECT_EQ(Walk(*a), "b c");  // unchanged, and the walk ends
    EXPECT_EQ(a->GetParent(), nullptr);
}

TEST_F(TreeTest, ChildOutlivingItsParentBecomesARoot) {
    auto child = Make("child");
    {
        auto parent = Make("parent");
        parent->AddChild(child);
        EXPECT_EQ(child->GetParentPtr(), parent);
    }
    // The parent was destroyed when its block ended, so the surviving child now reports no parent.
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetParentPtr(), nullptr);
    EXPECT_FALSE(child->Detach());
}

// A node whose destructor asks its children for their parent, as an entity unregistering its
// children might: by then the parent is dying, and the children must not hand it out.
struct Watcher : Tree<Watcher>, IObject {
    // Asks each child for its parent while the parent is being destroyed; the test expects null.
    ~Watcher() override {
        for (auto& c : children)
            seen_parent.push_back(c->GetParent() != nullptr);
    }
    static std::vector<bool> seen_parent;
};
std::vector<bool> Watcher::seen_parent;

TEST_F(TreeTest, DyingParentIsNotReachedFromItsChildren) {
    // The record is static and outlives each test, so it is cleared before use.
    Watcher::seen_parent.clear();
    auto kept = std::make_shared<Watcher>();
    {
        auto parent = std::make_shared<Watcher>();
        parent->AddChild(kept);
    }
    // kept was the parent's only child, so exactly one answer was recorded.
    ASSERT_EQ(Watcher::seen_parent.size(), 1u);
    EXPECT_FALSE(Watcher::seen_parent[0]);
    EXPECT_EQ(kept->GetParent(), nullptr);
}

TEST_F(TreeTest, UnownedNodesRaiseBadWeakPtr) {
    // Built on the stack and never owned by a shared_ptr, so both calls have no owner to hand out
    // and throw.
    Node loose("loose");
    EXPECT_THROW(loose.SharedFromThis(), std::bad_weak_ptr);
    EXPECT_THROW(loose.SharedFromThisConst(), std::bad_weak_ptr);
}

}  // namespace

// The one parent/child structure of the engine: XML elements, entities, widgets and animation
// nodes are all Trees. Parents own their children; a child only points back at its parent.
#pragma once
#include <algorithm>
#include <list>
#include <memory>
#include <vector>
#include "LogLevel.h"
#include "foundation/framework.h"

template <class T, class Ptr = std::shared_ptr<T>, class Container = std::list<Ptr>>
class Tree : public std::enable_shared_from_this<T> {
public:
    using pointer = Ptr;
    using container = Container;
    class DepthIterator;

    Tree() = default;
    // A copy would list the same children under two parents.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    virtual ~Tree();

    // Every call the template makes to these goes through the virtual slot, so the overrides of
    // entities, widgets and their script wrappers are honoured inside the template too.
    virtual void AddChild(Ptr child);
    virtual bool Detach();
    virtual T* GetParent() const;
    virtual Ptr GetParentPtr() const;
    virtual std::shared_ptr<const T> SharedFromThisConst() const;
    virtual Ptr SharedFromThis();
    // A share of the node's ownership, empty when nothing owns it (a node on the stack). A
    // walk that runs handlers holds what it stands on with it; for a script's node it is a
    // share of the Python object, so the node never outlives that object.
    Ptr ShareIfOwned() {
        try {
            return SharedFromThis();
        } catch (const std::bad_weak_ptr&) {
            return Ptr();
        }
    }
    virtual void SetParent(T* parent);

    Container& GetChildren() { return children; }
    const Container& GetChildren() const { return children; }

    // Pre-order walk over every descendant; the node itself is not visited.
    DepthIterator DepthBegin();
    DepthIterator DepthEnd() { return DepthIterator(); }

protected:
    Container children;

    // How many nodes of this kind keep a parent link that their parent does not answer with a
    // child (an entity dropped for disposal keeps its link): while there are any, a node's
    // ancestors are not all found through children, and the attach check follows the links.
    static std::size_t& UnansweredLinks() {
        static std::size_t count = 0;
        return count;
    }

private:
    bool IsSelfOrAncestor(const T* node) const;

    T* parent = nullptr;
    // The weak link lets a child notice that its parent is already being destroyed (its
    // derived parts torn down before this base clears the children's parent pointers). A parent
    // that no shared pointer owned when the link was made can only be followed by the plain
    // pointer, which its destructor clears.
    std::weak_ptr<T> parent_link;
    bool parent_shared = false;
};

template <class T, class Ptr, class Container>
class Tree<T, Ptr, Container>::DepthIterator {
public:
    DepthIterator() = default;

    Ptr& operator*() const { return *stack.back().at; }
    Ptr* operator->() const { return &*stack.back().at; }

    DepthIterator& operator++() {
        T* current = stack.back().at->get();
        Container& below = static_cast<Tree*>(current)->children;
        if (!below.empty()) {
            stack.push_back(Frame{&below, below.begin(), below.end()});
            return *this;
        }
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (++top.at != top.end)
                break;
            stack.pop_back();
        }
        return *this;
    }

    bool operator==(const DepthIterator& other) const {
        if (stack.empty() || other.stack.empty())
            return stack.empty() && other.stack.empty();
        return stack.back().items == other.stack.back().items &&
               stack.back().at == other.stack.back().at;
    }
    bool operator!=(const DepthIterator& other) const { return !(*this == other); }

private:
    friend class Tree;
    struct Frame {
        Container* items;
        typename Container::iterator at;
        typename Container::iterator end;
    };
    // An explicit stack, reserved once: deep trees neither recurse nor reallocate in ordinary walks.
    std::vector<Frame> stack;
};

template <class T, class Ptr, class Container>
Tree<T, Ptr, Container>::~Tree() {
    // Children that live on elsewhere become roots instead of pointing at a dead parent.
    for (Ptr& child : children)
        if (child)
            child->SetParent(nullptr);
    children.clear();
}

template <class T, class Ptr, class Container>
bool Tree<T, Ptr, Container>::IsSelfOrAncestor(const T* node) const {
    const T* self = static_cast<const T*>(this);
    // A link without its child may lead up to the node from outside its subtree: only the whole
    // way up tells then.
    if (UnansweredLinks()) {
        for (const T* up = self; up; up = up->GetParent())
            if (up == node)
                return true;
        return false;
    }
    const Container& below = static_cast<const Tree*>(node)->children;
    // A node without children is an ancestor of nothing: the usual attach of a new leaf.
    if (below.empty())
        return node == self;
    // Otherwise up from here and through the node's subtree in turns, stopping with whichever
    // ends first: either walk alone would make building a deep chain, at its bottom or at its
    // top, cost the square of its depth.
    std::vector<const T*> down{node};
    for (const T* up = self;;) {
        if (!up)
            return false;
        if (up == node)
            return true;
        up = up->GetParent();
        if (down.empty())
            return false;
        const T* d = down.back();
        down.pop_back();
        if (d == self)
            return true;
        for (const Ptr& child : static_cast<const Tree*>(d)->children)
            if (child)
                down.push_back(child.get());
    }
}

template <class T, class Ptr, class Container>
void Tree<T, Ptr, Container>::AddChild(Ptr child) {
    if (!child)
        return;
    // A node below itself would make every walk of the tree endless.
    if (IsSelfOrAncestor(child.get())) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Error, "A node can't be attached to itself or to one of its descendants");
        return;
    }
    child->Detach();
    child->SetParent(static_cast<T*>(this));
    children.push_back(child);
}

template <class T, class Ptr, class Container>
bool Tree<T, Ptr, Container>::Detach() {
    T* p = GetParent();
    if (!p)
        return false;
    // Holding ourselves keeps this node alive until Detach is done with it, even when the
    // parent was its only owner.
    Ptr self = SharedFromThis();
    Container& siblings = static_cast<Tree*>(p)->children;
    auto at = std::find_if(siblings.begin(), siblings.end(),
                           [&](const Ptr& c) { return c.get() == self.get(); });
    if (at == siblings.end())
        return false;
    siblings.erase(at);
    SetParent(nullptr);
    return true;
}

template <class T, class Ptr, class Container>
T* Tree<T, Ptr, Container>::GetParent() const {
    if (parent_shared && parent_link.expired())
        return nullptr;
    return parent;
}

template <class T, class Ptr, class Container>
Ptr Tree<T, Ptr, Container>::GetParentPtr() const {
    T* p = GetParent();
    return p ? p->SharedFromThis() : Ptr();
}

template <class T, class Ptr, class Container>
std::shared_ptr<const T> Tree<T, Ptr, Container>::SharedFromThisConst() const {
    return this->shared_from_this();
}

template <class T, class Ptr, class Container>
Ptr Tree<T, Ptr, Container>::SharedFromThis() {
    return this->shared_from_this();
}

template <class T, class Ptr, class Container>
void Tree<T, Ptr, Container>::SetParent(T* p) {
    parent = p;
    parent_link = p ? p->weak_from_this() : std::weak_ptr<T>();
    parent_shared = !parent_link.expired();
}

template <class T, class Ptr, class Container>
typename Tree<T, Ptr, Container>::DepthIterator Tree<T, Ptr, Container>::DepthBegin() {
    DepthIterator it;
    if (!children.empty()) {
        it.stack.reserve(128);
        it.stack.push_back(typename DepthIterator::Frame{&children, children.begin(), children.end()});
    }
    return it;
}

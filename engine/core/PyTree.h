// The tree of the engine's node classes (entities, widgets) that scripts can subclass. A
// parent that a Python object wraps is handed back to scripts as that very object, with its
// script attributes, and never as a new wrapper.
#pragma once
#include <Python.h>
#include <iterator>
#include <memory>
#include <vector>
#include "IObject.h"
#include "foundation/tree.h"

namespace client {

// The mark of an engine object that a Python subclass can wrap.
struct IWrapper : IObject {
    // The wrapping Python object (borrowed), null while none is attached.
    virtual PyObject* GetPyObject() const = 0;
};

template <class T>
class tree_with_python_objects : public Tree<T> {
public:
    // The node classes' shared slot: does nothing, nothing calls it and no subclass overrides
    // it.
    virtual void EmptyHook(void*) {}

    // A child keeps its place in its parent's children and leaves through it: taking many
    // children off a parent costs no more than putting them on, whatever the order.
    void AddChild(std::shared_ptr<T> child) override {
        Tree<T>::AddChild(child);
        if (child && child->GetParent() == static_cast<T*>(this)) {
            child->place = std::prev(this->children.end());
            child->placed = true;
        }
    }
    bool Detach() override {
        std::shared_ptr<T> share;
        return DetachTaking(share);
    }

    ~tree_with_python_objects() override { Answer(); }

    void SetParent(T* p) override {
        // A new parent (or none) means a new place, which AddChild notes once it has one, and
        // answers a link kept since the node was dropped.
        placed = false;
        Answer();
        // The template keeps a weak link besides the plain pointer: a child that outlives its
        // parent (say, one dropped for disposal) never reaches the destroyed parent.
        Tree<T>::SetParent(p);
        const IWrapper* wrapper = p ? dynamic_cast<const IWrapper*>(p) : nullptr;
        parent_object = wrapper ? wrapper->GetPyObject() : nullptr;
    }

    // A wrapped parent's Tree::SharedFromThis is taken from its Python object, so the pointer
    // given here converts back to that object.
    std::shared_ptr<T> GetParentPtr() const override {
        T* p = this->GetParent();
        return p ? p->SharedFromThis() : std::shared_ptr<T>();
    }

protected:
    // Detach, with the parent's share handed to the caller rather than let go of here: it is
    // the one a script's child shares with its Python object, so keeping it keeps both.
    bool DetachTaking(std::shared_ptr<T>& share) {
        T* p = this->GetParent();
        if (!p || !placed)
            return Tree<T>::Detach();
        // The share is taken out before the entry goes, and let go of last (by the caller):
        // it may be the only one.
        share = std::move(*place);
        static_cast<tree_with_python_objects*>(p)->children.erase(place);
        this->SetParent(nullptr);
        return true;
    }

    // For the node's destructor: the children go now rather than with the tree part, each
    // becoming a root (and told by on_orphan), and those that nobody else holds are released
    // by the outermost destructor's loop, not each inside its parent's destructor: a chain of
    // any length is released without going deeper. The list is never destroyed: nodes held by
    // other static objects may go after it.
    template <class OnOrphan>
    void ReleaseChildren(OnOrphan on_orphan) {
        static auto* const orphans = new std::vector<std::shared_ptr<T>>;
        static bool releasing = false;
        for (std::shared_ptr<T>& child : this->children)
            if (child) {
                child->SetParent(nullptr);
                on_orphan(*child);
                orphans->push_back(std::move(child));
            }
        this->children.clear();
        if (releasing)
            return;
        releasing = true;
        while (!orphans->empty()) {
            std::shared_ptr<T> last = std::move(orphans->back());
            orphans->pop_back();
            last.reset();
        }
        releasing = false;
    }

    // Taken out of its parent's children some other way (dropped for disposal with its parent
    // link kept): it has no place there any more, and its link is one that no child answers
    // (Tree::UnansweredLinks) until it gets a new parent or goes.
    void Unplace() {
        placed = false;
        if (!unanswered) {
            unanswered = true;
            ++Tree<T>::UnansweredLinks();
        }
    }
    // Whether this node stands among its parent's children.
    bool IsPlaced() const { return placed; }

    // Borrowed: only meaningful while GetParent answers the parent.
    PyObject* parent_object = nullptr;

private:
    void Answer() {
        if (unanswered) {
            unanswered = false;
            --Tree<T>::UnansweredLinks();
        }
    }

    // Where this node stands in its parent's children, while placed.
    typename Tree<T>::container::iterator place;
    bool placed = false;
    bool unanswered = false;
};

}  // namespace client

// The tree of the engine's node classes (entities, widgets) that scripts can subclass. A
// parent that a Python object wraps is handed back to scripts as that very object, with its
// script attributes, and never as a new wrapper.
#pragma once
#include <Python.h>
#include <memory>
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

    void SetParent(T* p) override {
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
    // Borrowed: only meaningful while GetParent answers the parent.
    PyObject* parent_object = nullptr;
};

}  // namespace client

// What a controller acts on: one entity or one widget, held weakly. A script may keep a
// controller after its target is gone; the controller then acts as if it had none instead
// of reaching freed memory.
#pragma once
#include <boost/python/object.hpp>
#include <memory>
#include "core/Entity.h"
#include "ui/Widget.h"

namespace client::controller {

class ControllerTarget {
public:
    // Each attach overwrites the target of its kind; the entity wins over the widget.
    void SetEntity(Entity* e) {
        entity = e ? e->weak_from_this() : std::weak_ptr<Entity>();
        entity_at = e;
        entity_script = nullptr;
    }
    void SetWidget(Widget* w) {
        widget = w ? w->weak_from_this() : std::weak_ptr<Widget>();
        widget_at = w;
        widget_script = nullptr;
    }

    std::shared_ptr<Entity> GetEntity() const { return entity.lock(); }
    std::shared_ptr<Widget> GetWidget() const { return widget.lock(); }

    // The target's own script object (an entity first, else the widget); null when the
    // target has none or is gone. Asked every step of every tween: the weak references are
    // only asked whether they expired, which takes no count, and a target's script object,
    // once it has one, is kept here (it stays the same while the target lives), so the step
    // need not reach into the target itself.
    PyObject* GetScriptObject() const {
        if (!entity.expired())
            return entity_script ? entity_script : (entity_script = entity_at->GetPyObject());
        if (!widget.expired())
            return widget_script ? widget_script : (widget_script = widget_at->GetPyObject());
        return nullptr;
    }
    // Asks the processor for what GetScriptObject and a step read beyond this object: the
    // counts the weak references ask and the script object. Only hints: a prefetch of any
    // address is harmless, so the count block's address is read from where the standard
    // library keeps it beside the pointer, without relying on it for anything else.
    void Prefetch() const {
        PrefetchCounts(&entity);
        PrefetchCounts(&widget);
        if (PyObject* script = entity_script ? entity_script : widget_script)
            __builtin_prefetch(script, 1);
    }
    // The target as a script object made from its shared pointer; None when gone.
    boost::python::object ToPython() const;

private:
    template <class T>
    static void PrefetchCounts(const std::weak_ptr<T>* weak) {
        static_assert(sizeof(std::weak_ptr<T>) == 2 * sizeof(void*), "a weak pointer is a pointer and its counts");
        if (const void* counts = reinterpret_cast<const void* const*>(weak)[1])
            __builtin_prefetch(counts, 0);
    }

    // What each step reads first, then the targets' addresses, read only until the script
    // object is known.
    std::weak_ptr<Entity> entity;
    std::weak_ptr<Widget> widget;
    mutable PyObject* entity_script = nullptr;
    mutable PyObject* widget_script = nullptr;
    Entity* entity_at = nullptr;
    Widget* widget_at = nullptr;
};

}  // namespace client::controller

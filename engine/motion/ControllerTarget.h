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
    }
    void SetWidget(Widget* w) {
        widget = w ? w->weak_from_this() : std::weak_ptr<Widget>();
        widget_at = w;
    }

    std::shared_ptr<Entity> GetEntity() const { return entity.lock(); }
    std::shared_ptr<Widget> GetWidget() const { return widget.lock(); }

    // Whether the target is still there, without taking a count; and where it is, which
    // only that answer makes safe to follow.
    bool EntityLives() const { return !entity.expired(); }
    bool WidgetLives() const { return !widget.expired(); }
    Entity* EntityAt() const { return entity_at; }
    Widget* WidgetAt() const { return widget_at; }

    // The target as a script object made from its shared pointer; None when gone.
    boost::python::object ToPython() const;

private:
    std::weak_ptr<Entity> entity;
    std::weak_ptr<Widget> widget;
    Entity* entity_at = nullptr;
    Widget* widget_at = nullptr;
};

}  // namespace client::controller

// The base of everything that changes an entity or a widget over time. A controller never
// runs by itself: its owner keeps it in a list and calls Update once per frame.
#pragma once
#include <list>
#include <memory>

namespace client {

class Entity;
class Widget;

class Controller {
public:
    virtual ~Controller() = default;

    // Binds the controller to its target; false means this kind can't drive such a target
    // and the owner does not add it.
    virtual bool AttachWidget(Widget* widget);
    virtual bool AttachEntity(Entity* entity);
    // The per-frame entry, one implementation for every kind: waits out the delay, then steps.
    virtual void Update(float dt);
    virtual void Finalize();
    virtual float GetValue();
    virtual void SetValue(float value);
    virtual void Step(float dt) = 0;

    // Owners drop a disposed controller at their next update.
    bool IsDisposed() const { return disposed; }
    // Nothing else runs: a disposed controller never steps again.
    void Dispose() { disposed = true; }
    void Enable() { enabled = true; }
    void Disable() { enabled = false; }

    // One of a kind: a kind that allows a single instance per target calls this on the
    // target's list while attaching, disposing the others of its own class. It is not in
    // the list yet, so it never disposes itself.
    void DisposeOthersOfKind(const std::list<std::shared_ptr<Controller>>& list) const;

    float delay = 0;
    float rate = 1.0f;
    bool enabled = true;
    bool disposed = false;
};

}  // namespace client

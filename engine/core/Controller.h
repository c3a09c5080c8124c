// The base of everything that changes an entity or a widget over time. A controller never
// runs by itself: its owner keeps it in a list and calls Update once per frame.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace client {

class Entity;
class Widget;
class Controller;

// An owner's controllers, in the order attached: one array, so a frame's walk reads them in
// order from memory.
using ControllerList = std::vector<std::shared_ptr<Controller>>;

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
    // Asks the processor for what the next Update of this controller reads beyond the
    // controller itself (its target, say), a few controllers before a walk reaches it.
    virtual void Prefetch() const {}

    // Updates the controllers of list from begin up to end, in order, asking the processor
    // for each a few places ahead: a frame may step tens of thousands, each in memory of its
    // own. Each is reached through the list anew, so the list may grow (and move) while they
    // run; nothing may take from it below end meanwhile.
    static void UpdateEach(const ControllerList& list, std::size_t begin, std::size_t end, float dt);

    // Owners drop a disposed controller at their next update.
    bool IsDisposed() const { return disposed; }
    // Nothing else runs: a disposed controller never steps again.
    void Dispose() { disposed = true; }
    void Enable() { enabled = true; }
    void Disable() { enabled = false; }

    // One of a kind: a kind that allows a single instance per target calls this on the
    // target's list while attaching, disposing the others of its own class. It is not in
    // the list yet, so it never disposes itself.
    void DisposeOthersOfKind(const ControllerList& list) const;

    float delay = 0;
    float rate = 1.0f;
    bool enabled = true;
    bool disposed = false;
};

}  // namespace client

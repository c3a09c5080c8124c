// The base of everything that changes an entity or a widget over time. A controller never
// runs by itself: its owner keeps it in a list and calls Update once per frame.
#pragma once
#include <Python.h>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>
#include "core/ScriptRef.h"
#include "foundation/blockpool.h"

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

    // Controllers are made from pooled blocks (foundation/blockpool.h), so that those made
    // together lie together and an owner's walk over thousands reads memory in order. No kind
    // asks for more than a cache line's alignment.
    static void* operator new(std::size_t size) { return shared::AllocateBlock(size); }
    static void* operator new(std::size_t size, std::align_val_t) { return shared::AllocateBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { shared::FreeBlock(block, size); }
    static void operator delete(void* block, std::size_t size, std::align_val_t) noexcept {
        shared::FreeBlock(block, size);
    }

    // Binds the controller to its target; false means this kind can't drive such a target
    // and the owner does not add it.
    virtual bool AttachWidget(Widget* widget);
    virtual bool AttachEntity(Entity* entity);
    // The per-frame entry: waits out the delay, then steps. Every kind does it as UpdateWith
    // does; a kind stepped by the ten thousand overrides it only to step without another call.
    virtual void Update(float dt);
    virtual void Finalize();
    virtual float GetValue();
    virtual void SetValue(float value);
    virtual void Step(float dt) = 0;
    // An owner tells each controller when it takes it into its list (true) and when it lets it
    // go (false: dropped once disposed, or the owner itself going away). While its target holds
    // it, the target lives, so a controller stepped every frame need not ask each time.
    virtual void HeldBy(const Entity* owner, bool held);
    virtual void HeldBy(const Widget* owner, bool held);

    // Updates the controllers of list from begin up to end, in order. Each is reached through
    // the list anew, so the list may grow (and move) while they run; nothing may take from it
    // below end meanwhile.
    static void UpdateEach(const ControllerList& list, std::size_t begin, std::size_t end, float dt);
    // Takes the disposed controllers out of an owner's list, telling each it is let go.
    template <class Owner>
    static void DropDisposed(ControllerList& list, const Owner* owner);
    // Tells every controller of a list that its owner is going away.
    template <class Owner>
    static void ReleaseAll(const ControllerList& list, const Owner* owner) {
        for (const std::shared_ptr<Controller>& c : list)
            c->HeldBy(owner, false);
    }

    // The script objects the controller holds for scripts (its events' handlers, callbacks),
    // for the cycle collector (core/ScriptTraversal.h); a kind that holds any answers them.
    virtual int TraverseScript(visitproc visit, void* arg);
    virtual void ClearScript();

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

protected:
    // Update's rule, with step standing for Step: nothing runs while disposed or disabled, and
    // only the time left after the delay ran out is stepped, so a frame of dt 0 never steps.
    template <class StepFunction>
    void UpdateWith(float dt, StepFunction step) {
        if (disposed || !enabled)
            return;
        delay -= dt;
        if (delay < 0) {
            step(-delay);
            delay = 0;
        }
    }

public:
    float delay = 0;
    float rate = 1.0f;
    bool enabled = true;
    bool disposed = false;
};

template <class Owner>
void Controller::DropDisposed(ControllerList& list, const Owner* owner) {
    // The disposed ones are let go of once the list is whole again: the last share of one may
    // free its script object, which may run script code that reaches this list.
    ControllerList leaving;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i]->IsDisposed()) {
            list[i]->HeldBy(owner, false);
            leaving.push_back(std::move(list[i]));
        } else if (kept++ != i) {
            list[kept - 1] = std::move(list[i]);
        }
    }
    list.resize(kept);
    PopDownTo(leaving, 0);
}

}  // namespace client

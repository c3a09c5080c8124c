// The tween (script class "Tween"): carries named script attributes of an entity or a widget
// from the values they have when it starts to end values, along an easing curve. Each
// attribute is one worker typed by its value; workers reach the target only through its
// script object, so anything a script can assign can be tweened. A frame may step tens of
// thousands of tweens, so a step reads two lines of the tween's memory (its state with its
// target's script object, then its first worker) and takes no count.
#pragma once
#include <boost/python/object.hpp>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include "core/Controller.h"
#include "core/Event.h"
#include "foundation/math/Easing.h"
#include "motion/ControllerTarget.h"

namespace client::controller {

class Transition : public Controller {
    // The largest value a worker carries (a Box3).
    static constexpr std::size_t kValueBytes = 24;

    // One tweened attribute, kept by value: its name, its start and end values in place, and
    // the two functions of its type. A step reaches it without a pointer of its own. What a
    // step reads comes first, so a value of up to 16 bytes lies on the line of its name.
    struct Worker {
        using ApplyFunction = void (*)(Worker& worker, PyObject* target, float k);
        using FinalizeFunction = void (*)(const Worker& worker, const boost::python::object& target);
        ApplyFunction apply = nullptr;
        boost::python::object name;  // interned once: every step assigns through it
        bool started = false;
        alignas(8) unsigned char start[kValueBytes] = {};
        alignas(8) unsigned char end[kValueBytes] = {};
        FinalizeFunction finalize = nullptr;
    };

public:
    // The first line, after the controller's own state: what a step reads before it writes.
    float elapsed = 0;
    float time = 0;
    math::EaseFlags flags = math::EaseFlags::InOut;

private:
    const math::Easing* easer = &math::GetEasing(math::InterpolationType::Linear);
    // The target's script objects once known (they stay the same while it lives), and
    // whether the target holds this tween in its list: while it does it lives, and a step
    // need not ask the weak reference.
    mutable PyObject* entity_script = nullptr;
    mutable PyObject* widget_script = nullptr;
    bool entity_holds = false;
    bool widget_holds = false;
    // Kept here though the cold fields below could answer them, so a step need not read
    // those: an entity was attached (it wins over a widget), and more is set.
    bool has_entity = false;
    bool has_more = false;
    // Set while Finalize runs.
    bool finalizing = false;
    // The second line: the first worker, most tweens' only one.
    alignas(64) Worker first;
    ControllerTarget target;

public:
    bool AttachWidget(Widget* widget) override;
    bool AttachEntity(Entity* entity) override;
    // Only the target's own word counts: the tween may sit in other lists besides.
    void HeldBy(const Entity* owner, bool held) override {
        if (owner == target.EntityAt())
            entity_holds = held;
    }
    void HeldBy(const Widget* owner, bool held) override {
        if (owner == target.WidgetAt())
            widget_holds = held;
    }
    // Writes every end value, fires Finished and disposes. A script error of a worker
    // reaches the caller.
    void Finalize() override;
    float GetValue() override;
    void SetValue(float value) override;
    void Update(float dt) final;
    void Step(float dt) override;

    template <class T>
    void Add(const std::string& name, const T& end);

    // The curve of an interpolation type; the getter always answers Linear.
    void SetEaser(math::InterpolationType type) { easer = &math::GetEasing(type); }
    math::InterpolationType GetEaser() const { return math::InterpolationType::Linear; }

    Event Finished;

    int TraverseScript(visitproc visit, void* arg) override { return Finished.Traverse(visit, arg); }
    void ClearScript() override { Finished.ReleaseHandlers(); }

private:
    template <class T>
    struct Typed;
    // The worker whose attribute could not be moved, kept for the note its error gets.
    static const Worker* failed_worker;
    // A worker's end value as a script reads it, found by the type its functions are made for.
    template <class T, class... More>
    static boost::python::object EndValue(const Worker& w);

    // k at the current elapsed time; a form other than In, Out, InOut gives 0.
    float Fraction() const {
        switch (flags) {
            case math::EaseFlags::In: return easer->In(elapsed, 0, 1, time);
            case math::EaseFlags::Out: return easer->Out(elapsed, 0, 1, time);
            case math::EaseFlags::InOut: return easer->InOut(elapsed, 0, 1, time);
        }
        return 0;
    }
    // The step itself, which Update reaches without a virtual call.
    void StepTween(float dt);
    // Names the tween, its target and the attribute it could not move on the pending error.
    void NoteFailure();
    // The target's own script object (an entity first, else the widget); null when the
    // target has none or is gone.
    PyObject* ScriptTarget() const {
        if (entity_holds)
            return EntityScript();
        if (widget_holds && !has_entity)
            return WidgetScript();
        if (target.EntityLives())
            return EntityScript();
        if (target.WidgetLives())
            return WidgetScript();
        return nullptr;
    }
    PyObject* EntityScript() const {
        return entity_script ? entity_script : (entity_script = target.EntityAt()->GetPyObject());
    }
    PyObject* WidgetScript() const {
        return widget_script ? widget_script : (widget_script = target.WidgetAt()->GetPyObject());
    }
    boost::python::object Target() const;
    // Every worker in the order added: the first is held in the tween itself, as most tweens
    // have only that one. A worker added meanwhile (by a script the assignment ran) waits for
    // the next step, and those walked stay where they are.
    template <class F>
    void ForEachWorker(F f) {
        if (!first.apply)
            return;
        const std::size_t count = has_more ? more->size() : 0;
        f(first);
        for (std::size_t i = 0; i < count; ++i) {
            Worker* w = (*more)[i].get();
            f(*w);
        }
    }

    // The others, made with the second: adding one moves none of them, and a tween of one
    // worker spends a pointer on them, which keeps a script's tween within four lines.
    std::unique_ptr<std::vector<std::unique_ptr<Worker>>> more;
};

}  // namespace client::controller

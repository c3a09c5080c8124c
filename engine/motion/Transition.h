// The tween (script class "Tween"): carries named script attributes of an entity or a widget
// from the values they have when it starts to end values, along an easing curve. Each
// attribute is one worker typed by its value; workers reach the target only through its
// script object, so anything a script can assign can be tweened. The workers are kept in the
// tween itself and the target is reached without taking a count, since a frame may step
// tens of thousands of tweens.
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

class Transition : public Controller, public std::enable_shared_from_this<Transition> {
    // The largest value a worker carries (a Box3).
    static constexpr std::size_t kValueBytes = 24;

    // One tweened attribute, kept by value: its name, its start and end values in place, and
    // the two functions of its type. A step reaches it without a pointer of its own. What a
    // step reads comes first, so a small value's start and end share the line of its name.
    struct Worker {
        using ApplyFunction = void (*)(Worker& worker, const boost::python::object& target, float k);
        using FinalizeFunction = void (*)(const Worker& worker, const boost::python::object& target);
        ApplyFunction apply = nullptr;
        boost::python::object name;  // interned once: every step assigns through it
        bool started = false;
        alignas(8) unsigned char start[kValueBytes] = {};
        alignas(8) unsigned char end[kValueBytes] = {};
        FinalizeFunction finalize = nullptr;
    };

public:
    // A step reads these first: they lie together after the controller's own state.
    float elapsed = 0;
    float time = 0;
    math::EaseFlags flags = math::EaseFlags::InOut;

private:
    bool has_first = false;
    const math::Easing* easer = &math::GetEasing(math::InterpolationType::Linear);
    ControllerTarget target;
    Worker first;

public:
    bool AttachWidget(Widget* widget) override;
    bool AttachEntity(Entity* entity) override;
    // Writes every end value, fires Finished and disposes. A script error of a worker
    // reaches the caller.
    void Finalize() override;
    float GetValue() override;
    void SetValue(float value) override;
    void Step(float dt) override;
    void Prefetch() const override;

    template <class T>
    void Add(const std::string& name, const T& end);

    // The curve of an interpolation type; the getter always answers Linear.
    void SetEaser(math::InterpolationType type) { easer = &math::GetEasing(type); }
    math::InterpolationType GetEaser() const { return math::InterpolationType::Linear; }

    Event Finished;

private:
    template <class T>
    struct Typed;

    // k at the current elapsed time; a form other than In, Out, InOut gives 0.
    float Fraction() const;
    boost::python::object Target() const;
    // Every worker in the order added: the first is held in the tween itself, as most tweens
    // have only that one. A worker added meanwhile (by a script the assignment ran) waits for
    // the next step, and those walked stay where they are.
    template <class F>
    void ForEachWorker(F f) {
        if (!has_first)
            return;
        const std::size_t count = more.size();
        f(first);
        for (std::size_t i = 0; i < count; ++i) {
            Worker* w = more[i].get();
            f(*w);
        }
    }

    std::vector<std::unique_ptr<Worker>> more;  // adding one moves none of the others
};

}  // namespace client::controller

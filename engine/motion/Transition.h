// The tween (script class "Tween"): carries named script attributes of an entity or a widget
// from the values they have when it starts to end values, along an easing curve. Each
// attribute is one worker typed by its value; workers reach the target only through its
// script object, so anything a script can assign can be tweened.
#pragma once
#include <boost/python/object.hpp>
#include <memory>
#include <string>
#include <vector>
#include "core/Controller.h"
#include "core/Event.h"
#include "foundation/math/Easing.h"
#include "motion/ControllerTarget.h"

namespace client::controller {

class Transition : public Controller, public std::enable_shared_from_this<Transition> {
public:
    // One tweened attribute. Workers are deleted through this base.
    class IWorker {
    public:
        virtual ~IWorker() = default;
        virtual void Apply(const boost::python::object& target, float k) = 0;
        virtual void Finalize(const boost::python::object& target) = 0;
    };

    template <class T, class Name = std::string>
    class Worker;

    bool AttachWidget(Widget* widget) override;
    bool AttachEntity(Entity* entity) override;
    // Writes every end value, fires Finished and disposes. A script error of a worker
    // reaches the caller.
    void Finalize() override;
    float GetValue() override;
    void SetValue(float value) override;
    void Step(float dt) override;

    template <class T>
    void Add(const std::string& name, const T& end);

    // The curve of an interpolation type; the getter always answers Linear.
    void SetEaser(math::InterpolationType type) { easer = &math::GetEasing(type); }
    math::InterpolationType GetEaser() const { return math::InterpolationType::Linear; }

    Event Finished;
    float elapsed = 0;
    float time = 0;
    math::EaseFlags flags = math::EaseFlags::InOut;

private:
    // k at the current elapsed time; a form other than In, Out, InOut gives 0.
    float Fraction() const;
    boost::python::object Target() const;

    ControllerTarget target;
    std::vector<std::unique_ptr<IWorker>> workers;
    const math::Easing* easer = &math::GetEasing(math::InterpolationType::Linear);
};

}  // namespace client::controller

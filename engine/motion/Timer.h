// The timer (script class "Timer"): calls a script callback with its target every "time"
// seconds, a number of times or for as long as a script condition holds, then fires Finished.
#pragma once
#include <boost/python/object.hpp>
#include <cfloat>
#include "core/Controller.h"
#include "core/Event.h"
#include "motion/ControllerTarget.h"

namespace client::controller {

class Timer : public Controller {
public:
    bool AttachWidget(Widget* widget) override;
    bool AttachEntity(Entity* entity) override;
    // Calls the callback once, fires Finished and disposes; a script error reaches the caller.
    void Finalize() override;
    float GetValue() override { return value; }
    void SetValue(float x) override;
    void Step(float dt) override;

    // Keeps the progress fraction across a change of period.
    void SetTime(float x);
    float GetTime() const { return time; }
    // Restarts the count; a one-shot timer with a condition runs without limit.
    void SetRepeats(int n);
    int GetRepeats() const { return repeats; }
    void SetCallback(const boost::python::object& f);
    boost::python::object GetCallback() const { return callback; }
    void SetCondition(const boost::python::object& f);
    boost::python::object GetCondition() const { return condition; }

    Event Finished;

    int TraverseScript(visitproc visit, void* arg) override;
    void ClearScript() override;

    // The most expiries one step calls back for: a frame that owes more (a long stall, a period
    // far below the frame time) makes that many calls and drops the rest.
    static constexpr int kMaxExpiriesPerStep = 256;

private:
    // Calls the callback, when there is one, with the target's script object.
    void CallBack(const boost::python::object& object);
    // Whether the condition ends the timer after an expiry.
    bool ConditionEnds(const boost::python::object& object) const;
    // Names the timer, the target and the callback or condition called on the pending error
    // (its note), and raises it.
    [[noreturn]] void Failed(const char* note, const boost::python::object& called,
                             const boost::python::object& object) const;

    ControllerTarget target;
    boost::python::object callback;
    boost::python::object condition;
    float elapsed = 0;
    float time = FLT_MAX;
    int count = 0;
    int repeats = 1;
    float value = 0;
    // Set while the callback runs: an update nested in it (the callback runs the scene's
    // frames) passes this timer by, so it never calls back from inside its own call.
    bool calling = false;
};

}  // namespace client::controller

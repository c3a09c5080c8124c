#include "motion/Timer.h"
#include <boost/python.hpp>
#include <cmath>
#include "core/FlagScope.h"
#include "core/ScriptCallers.h"
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace client::controller {

namespace {

bool IsTrue(const bp::object& o) {
    int truth = PyObject_IsTrue(o.ptr());
    if (truth < 0)
        bp::throw_error_already_set();
    return truth != 0;
}

}  // namespace

bool Timer::AttachWidget(Widget* widget) {
    target.SetWidget(widget);
    return widget != nullptr;
}

bool Timer::AttachEntity(Entity* entity) {
    target.SetEntity(entity);
    return entity != nullptr;
}

void Timer::SetValue(float x) {
    value = x;
    elapsed = x * time;
}

void Timer::SetTime(float x) {
    elapsed = value * x;
    time = x;
}

void Timer::SetRepeats(int n) {
    if (n == 1 && IsTrue(condition))
        n = 0;
    count = 0;
    repeats = n;
}

void Timer::SetCallback(const bp::object& f) { ReplaceShare(callback, f); }

void Timer::SetCondition(const bp::object& f) {
    ReplaceShare(condition, f);
    SetRepeats(repeats);
}

void Timer::CallBack(const bp::object& object) {
    // The callback asked is the one called, and held across its call: asking (__bool__) and
    // the call itself run script code, which may set another.
    const bp::object call = callback;
    if (!IsTrue(call))
        return;
    PyObject* result = PyObject_CallOneArg(call.ptr(), object.ptr());
    if (!result)
        Failed("timer_callback", call, object);
    Py_DECREF(result);
}

void Timer::Failed(const char* note, const bp::object& called, const bp::object& object) const {
    NoteScriptCaller(note, {object.ptr(), called.ptr(), calling ? Py_True : Py_False});
    throw bp::error_already_set();
}

bool Timer::ConditionEnds(const bp::object& object) const {
    // The condition asked is the one called: asking runs script code (__bool__), which may set
    // another.
    const bp::object asked = condition;
    if (!IsTrue(asked))
        return false;
    PyObject* result = PyObject_CallOneArg(asked.ptr(), object.ptr());
    if (!result)
        Failed("timer_condition", asked, object);
    const bp::object answer{bp::handle<>(result)};
    PyObject* a = answer.ptr();
    if (a == Py_None)
        return true;
    if (PyBool_Check(a) || PyLong_Check(a))
        return !IsTrue(answer);
    PyErr_Format(PyExc_TypeError, "a timer's condition must answer a bool, an int or None, not %s",
                 Py_TYPE(a)->tp_name);
    Failed("timer_condition", asked, object);
}

void Timer::Step(float dt) {
    if (calling)
        return;
    const FlagScope scope(calling);
    elapsed += rate * dt;
    try {
        int expiries = 0;
        while (time <= elapsed) {
            bp::object object = target.ToPython();
            CallBack(object);
            // A callback that disposed of its timer ends its calls: nothing runs once disposed.
            if (IsDisposed())
                break;
            ++count;
            const bool finished = count < repeats || repeats <= 0 ? ConditionEnds(object) : true;
            if (finished) {
                Finished.Invoke(EventSource{object.ptr(), "Finished", "Timer"});
                Dispose();
                break;
            }
            // A period of 0 or less would expire forever: once a step is all it gets.
            if (time <= 0) {
                elapsed -= time;
                break;
            }
            // A period too small to change elapsed counts as the smallest one that does.
            const float period = elapsed - time != elapsed ? time : elapsed - std::nextafter(elapsed, 0.0f);
            elapsed -= period;
            if (++expiries >= kMaxExpiriesPerStep && time <= elapsed) {
                // A frame owes more calls than one step makes: the rest are dropped, and the
                // timer keeps only its progress into the current period.
                elapsed = std::isfinite(elapsed) ? std::fmod(elapsed, time) : 0.0f;
                break;
            }
        }
    } catch (const bp::error_already_set&) {
        PrintScriptError();
        Dispose();
    }
    // An elapsed time that is no number any more (an infinite rate) owes nothing further.
    if (!std::isfinite(elapsed))
        elapsed = 0;
    value = time == 0 ? 0 : elapsed / time;
}

int Timer::TraverseScript(visitproc visit, void* arg) {
    Py_VISIT(callback.ptr());
    Py_VISIT(condition.ptr());
    return Finished.Traverse(visit, arg);
}

void Timer::ClearScript() {
    ReplaceShare(callback, bp::object());
    ReplaceShare(condition, bp::object());
    Finished.ReleaseHandlers();
}

void Timer::Finalize() {
    const bp::object object = target.ToPython();
    CallBack(object);
    Finished.Invoke(EventSource{object.ptr(), "Finished", "Timer"});
    Dispose();
}

}  // namespace client::controller

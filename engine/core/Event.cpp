#include "core/Event.h"
#include <boost/python/errors.hpp>
#include <boost/python/handle.hpp>
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace client {

// The lists live apart from the event: a firing holds them while it walks, so a handler that
// clears, reassigns or destroys the event leaves the walk on valid entries. While any firing
// of these lists is under way nothing is erased; entries are only marked, and the outermost
// firing erases them when it completes.
struct Event::State {
    int hitcount = 0;
    int firing = 0;
    std::list<Handler> handlers;        // declared first so the TriggerOnce list dies first
    std::list<Handler> once_handlers;
};

namespace {

struct FiringGuard {
    explicit FiringGuard(int& depth) : depth(depth) { ++depth; }
    ~FiringGuard() { --depth; }
    int& depth;
};

// (function, weak self) for a bound method, (handler, None) for anything else.
Event::Handler MakeHandler(const bp::object& handler) {
    PyObject* p = handler.ptr();
    if (Py_TYPE(p) == &PyMethod_Type && PyMethod_GET_SELF(p)) {
        PyObject* weak = PyWeakref_NewRef(PyMethod_GET_SELF(p), nullptr);
        if (!weak)
            bp::throw_error_already_set();
        Event::Handler entry;
        entry.callable = bp::object(bp::handle<>(bp::borrowed(PyMethod_GET_FUNCTION(p))));
        entry.weak_self = bp::object(bp::handle<>(weak));
        return entry;
    }
    Event::Handler entry;
    entry.callable = handler;
    return entry;
}

bool Dead(const Event::Handler& entry) {
    return !entry.weak_self.is_none() && PyWeakref_GetObject(entry.weak_self.ptr()) == Py_None;
}

bool Equal(const bp::object& a, const bp::object& b) {
    const int result = PyObject_RichCompareBool(a.ptr(), b.ptr(), Py_EQ);
    if (result < 0)
        bp::throw_error_already_set();
    return result == 1;
}

void MarkAll(std::list<Event::Handler>& list) {
    for (Event::Handler& entry : list)
        entry.removed = true;
}

template <class Predicate>
void EraseOrMark(std::list<Event::Handler>& list, bool may_erase, Predicate predicate) {
    for (auto it = list.begin(); it != list.end();) {
        if (!predicate(*it)) {
            ++it;
        } else if (may_erase) {
            it = list.erase(it);
        } else {
            it->removed = true;
            ++it;
        }
    }
}

// Calls every unmarked entry; false when a plain handler raised, which ends the firing.
bool Walk(std::list<Event::Handler>& list, PyObject* args, PyObject* kwargs) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->removed)
            continue;
        bp::object callable = it->callable;  // held across the call
        if (!it->weak_self.is_none()) {
            // An object that died during this firing is reached as None.
            PyObject* self = PyWeakref_GetObject(it->weak_self.ptr());
            PyObject* bound = PyMethod_New(callable.ptr(), self);
            PyObject* result = bound ? PyObject_Call(bound, args, kwargs) : nullptr;
            Py_XDECREF(bound);
            if (result)
                Py_DECREF(result);
            else
                PrintScriptError();
        } else {
            PyObject* result = PyObject_Call(callable.ptr(), args, kwargs);
            if (!result) {
                PrintScriptError();
                return false;
            }
            Py_DECREF(result);
        }
    }
    return true;
}

}  // namespace

Event::Event() : state(std::make_shared<State>()) {}

Event::Event(const Event& other) : state(std::make_shared<State>()) {
    state->hitcount = other.state->hitcount;
    state->handlers = other.state->handlers;
    state->once_handlers = other.state->once_handlers;
}

Event& Event::operator=(const Event& other) {
    if (this == &other || state == other.state)
        return *this;
    std::shared_ptr<State> copy = std::make_shared<State>();
    copy->hitcount = other.state->hitcount;
    copy->handlers = other.state->handlers;
    copy->once_handlers = other.state->once_handlers;
    // A firing of the old lists may still be walking them: nothing of them runs any more.
    MarkAll(state->handlers);
    MarkAll(state->once_handlers);
    state = copy;
    return *this;
}

Event::~Event() {
    MarkAll(state->handlers);
    MarkAll(state->once_handlers);
}

Event& Event::operator+=(const bp::object& handler) {
    try {
        state->handlers.push_back(MakeHandler(handler));
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
    return *this;
}

Event& Event::operator-=(const bp::object& handler) {
    try {
        const Handler wanted = MakeHandler(handler);
        for (Handler& entry : state->handlers) {
            if (!entry.removed && Equal(entry.callable, wanted.callable) &&
                Equal(entry.weak_self, wanted.weak_self)) {
                entry.removed = true;
                break;
            }
        }
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
    return *this;
}

void Event::TriggerOnce(const bp::object& handler) {
    try {
        state->once_handlers.push_back(MakeHandler(handler));
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

void Event::Clear() {
    if (state->firing)
        MarkAll(state->handlers);
    else
        state->handlers.clear();
}

bp::object Event::Invoke(const bp::tuple& args, const bp::dict& kwargs) {
    std::shared_ptr<State> lists = state;  // `this` may be gone when a handler returns
    {
        const bool outermost = lists->firing == 0;
        EraseOrMark(lists->handlers, outermost, Dead);
        EraseOrMark(lists->once_handlers, outermost, Dead);

        FiringGuard guard(lists->firing);
        if (!Walk(lists->handlers, args.ptr(), kwargs.ptr()) ||
            !Walk(lists->once_handlers, args.ptr(), kwargs.ptr()))
            return bp::object();

        // Completed: the single-firing handlers have had their call.
        MarkAll(lists->once_handlers);
        if (outermost) {
            EraseOrMark(lists->handlers, true, [](const Handler& h) { return h.removed; });
            lists->once_handlers.clear();
        }
        ++lists->hitcount;
    }
    return bp::object();
}

void Event::Invoke() { Invoke(bp::tuple(), bp::dict()); }

void Event::Invoke(const bp::object& sender, const bp::object& e) {
    bp::dict kwargs;
    kwargs["sender"] = sender;
    kwargs["e"] = e;
    Invoke(bp::tuple(), kwargs);
}

int Event::Count() const { return static_cast<int>(state->handlers.size()); }

int Event::GetHitCount() const { return state->hitcount; }

}  // namespace client

// A counted share of a script object, for code that keeps one across script calls. A walk that
// may run script code holds the script object of each node it will still visit beside the
// node itself: the node's own share keeps the engine object, not the script object that its
// tweens and handlers reach, and a handler may drop the last script reference meanwhile.
#pragma once
#include <Python.h>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace client {

class ScriptRef {
public:
    ScriptRef() = default;
    explicit ScriptRef(PyObject* object) : object(object) { Py_XINCREF(object); }
    ScriptRef(ScriptRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ScriptRef& operator=(ScriptRef&& other) noexcept {
        if (this != &other)
            Reset(std::exchange(other.object, nullptr));
        return *this;
    }
    ScriptRef(const ScriptRef&) = delete;
    ScriptRef& operator=(const ScriptRef&) = delete;
    ~ScriptRef() { Reset(nullptr); }

    PyObject* Get() const { return object; }

private:
    // The object is let go of last: its release may run script code that holds others anew.
    void Reset(PyObject* next) {
        PyObject* before = std::exchange(object, next);
        Py_XDECREF(before);
    }

    PyObject* object = nullptr;  // owned
};

// Lets go of a walk stack's entries above base one at a time, the last first: letting go may
// free an object whose release runs script code, which may walk (and push) anew. Entries that
// own nothing go at once.
template <class T>
void PopDownTo(std::vector<T>& stack, std::size_t base) {
    if constexpr (std::is_trivially_destructible_v<T>) {
        if (stack.size() > base)
            stack.resize(base);
    } else {
        while (stack.size() > base) {
            T last = std::move(stack.back());
            stack.pop_back();
        }
    }
}

// Stores value in slot, and only then lets go of what slot held. A plain assignment lets go of
// the old value while the slot still names it: when that release runs script code (the last
// share of a script's object, a script object's __del__) which reads or writes the same slot,
// it finds a value already being freed, and frees it twice; or it sets the slot, and the
// assignment then overwrites what it set and leaks it. Every setter of a slot that owns what a
// script may hold last (a shared pointer, a script object, a handler, a variable's value)
// stores through here.
template <class T, class V>
void ReplaceShare(T& slot, V&& value) {
    T old = std::exchange(slot, std::forward<V>(value));
}

}  // namespace client

// The engine's one event type: Python handlers fired by engine code or scripts.
#pragma once
#include <Python.h>
#include <boost/python/dict.hpp>
#include <boost/python/object.hpp>
#include <boost/python/tuple.hpp>
#include <cstdint>
#include <list>
#include <memory>
#include "core/ScriptCallers.h"

namespace client {

struct FiringArguments;

// A bound method is held through a weak reference to its object, so listening to another
// object's event never keeps the listener alive. Removal erases the entry at once, unless a
// firing is walking the lists: then it only marks the entry, and the firing erases what is
// marked once it completes. Handlers may add, remove, clear, fire again or destroy the event's
// owner from inside a firing: the lists being walked outlive the walk.
class Event {
public:
    struct Handler {
        boost::python::object callable;    // the function of a bound method, else the handler
        boost::python::object weak_self;   // weak reference to the method's self, else None
        bool removed = false;
    };

    Event();
    Event(const Event& other);
    Event& operator=(const Event& other);
    ~Event();

    Event& operator+=(const boost::python::object& handler);
    Event& operator-=(const boost::python::object& handler);
    // A handler called at the next firing only, after the regular ones.
    void TriggerOnce(const boost::python::object& handler);
    // A scene's frame begins: an event whose firing met the recursion limit in an earlier frame
    // fires again (see Event.cpp, Overflow).
    static void BeginFrame();
    // Drops the regular handlers; the ones waiting for a single firing stay.
    void Clear();

    // Fires the event. Errors of handlers are printed to sys.stderr, never raised.
    boost::python::object Invoke(const boost::python::tuple& args, const boost::python::dict& kwargs);
    // The same for a script's call: args a tuple, kwargs a dict or null.
    void InvokeFromScript(PyObject* args, PyObject* kwargs);
    // The engine's firings. A handler whose call fails is named in the log with the event and
    // its owner (see ScriptCallers.h): the sender, unless the source says otherwise.
    void Invoke();
    void Invoke(const EventSource& source);
    void Invoke(const boost::python::object& sender, const boost::python::object& e);
    void Invoke(const EventSource& source, const boost::python::object& sender, const boost::python::object& e);

    // The cycle collector's two questions of an event's owner: every script object the
    // handlers hold is visited; and the handlers are let go of, those of a firing under way
    // when it completes.
    int Traverse(visitproc visit, void* arg) const;
    void ReleaseHandlers();

    // Regular entries, counting dead ones and those removed during a firing that no completed
    // firing has erased yet.
    int Count() const;
    int GetHitCount() const;

    // Grows whenever any event anywhere gains regular entries (an added handler, a copy of a
    // listened event). While it stands still, an event that counted none still counts none.
    static std::uint64_t Growth() { return growth; }

private:
    struct State;
    class Hold;

    void Fire(const FiringArguments& arguments);
    State* Lists() const;  // null while there are none
    State& MakeLists();    // made when the first handler comes
    int IdleHits() const;
    // Fresh lists with the other's entries and count; none when the other has none.
    static State* CopyLists(const Event& other);
    static std::uintptr_t IdleWord(int hits) { return (std::uintptr_t(unsigned(hits)) << 1) | 1; }

    // The lists, or while there are none the firings completed so far, shifted left with the
    // low bit set: most events of most objects are never listened to, and an object holds
    // many events, so an event is one word and asking whether it has handlers reads nothing
    // beyond it.
    std::uintptr_t word = IdleWord(0);

    static std::uint64_t growth;
};

enum MouseButtons : int {
    MouseNone = 0,
    MouseLeft = 1,
    MouseRight = 2,
    MouseMiddle = 4,
    MouseXButton1 = 8,
    MouseXButton2 = 16,
};

// The "e" of mouse events.
struct MouseEventArgs {
    MouseButtons button = MouseNone;
    int clicks = 0;
    int delta = 0;
    int x = 0;
    int y = 0;
};

}  // namespace client

// An event: the handlers scripts add, and their firing.
//
// Sections:
//   the lists and a firing's arguments
//   handlers and their calls
//   copies, the collector and the lists
//   handlers added and removed
//   firing
#include "core/Event.h"
#include <boost/python/errors.hpp>
#include <boost/python/handle.hpp>
#include <algorithm>
#include <iterator>
#include <vector>
#include "core/ScriptRef.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace client {

// --- the lists and a firing's arguments ----------------------------------------------------------

// The lists live apart from the event: a firing holds them while it walks, so a handler that
// clears, reassigns or destroys the event leaves the walk on valid entries. While any firing
// of these lists is under way nothing is erased; entries are only marked, and the outermost
// firing erases them when it completes. Outside a firing, removal erases at once.
namespace {
std::uint64_t frames_begun = 0;
}

void Event::BeginFrame() { ++frames_begun; }

// The recursion limit stopped a handler of a firing under way: the event's firings return at
// once until the outermost walk of its lists (a firing, or a removal's comparisons) is over, or
// the next frame begins. A handler that fires its own event twice would otherwise go down to
// the limit again from every level above it, twice as often at each; and a handler that runs a
// scene of its own (a pause menu) whose frames fire the event would find it silent until the
// menu ends, though the firing that overflowed ended long before.
struct Overflow {
    bool set = false;
    std::uint64_t frame = 0;

    void Mark() {
        set = true;
        frame = frames_begun;
    }
    bool Stops() const { return set && frame == frames_begun; }
    void Clear() { set = false; }
};

struct Event::State {
    int holders = 1;  // the event, and every firing under way
    int hitcount = 0;
    int firing = 0;
    Overflow overflowed;
    std::list<Handler> handlers;        // declared first so the TriggerOnce list dies first
    std::list<Handler> once_handlers;
};

// The arguments of one firing, made once and handed to every handler through the
// interpreter's vector call. `args` has one writable slot before it: a bound method's self is
// put there so its function is called without making a method object per handler.
struct FiringArguments {
    PyObject** args;
    Py_ssize_t count;           // the positional ones; one value per keyword name follows them
    PyObject* kwnames;          // a tuple of the keyword names, or null
    const EventSource* source;  // who fires, read only when a call fails; null for a script
};

// A firing's share of the lists: `this` may be gone when a handler returns.
class Event::Hold {
public:
    explicit Hold(State* state) : state(state) { ++state->holders; }
    ~Hold() { Release(state); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    State* operator->() const { return state; }

    static void Release(State* state) {
        if (--state->holders == 0)
            delete state;
    }

private:
    State* state;
};

// --- handlers and their calls --------------------------------------------------------------------

namespace {

// Counts a walk of the lists while it runs. The outermost one, whatever walk it is, ends an
// overflow: the mark stops the walks nested in it, never the event's later firings.
struct FiringGuard {
    FiringGuard(int& depth, Overflow& overflowed) : depth(depth), overflowed(overflowed) { ++depth; }
    ~FiringGuard() {
        if (--depth == 0)
            overflowed.Clear();
    }
    FiringGuard(const FiringGuard&) = delete;
    FiringGuard& operator=(const FiringGuard&) = delete;
    int& depth;
    Overflow& overflowed;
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

// Erased entries are let go of once the walk is over: letting go of a handler may run script
// code (its object's __del__) that adds to or clears this list. Most firings find nothing to
// erase, and pay for no list of erased entries.
template <class Predicate>
void EraseOrMark(std::list<Event::Handler>& list, bool may_erase, Predicate predicate) {
    auto it = std::find_if(list.begin(), list.end(), predicate);
    if (it == list.end())
        return;
    std::list<Event::Handler> erased;
    while (it != list.end()) {
        if (!predicate(*it)) {
            ++it;
        } else if (may_erase) {
            erased.splice(erased.end(), list, it++);
        } else {
            it->removed = true;
            ++it;
        }
    }
}

PyObject* Call(const Event::Handler& entry, const FiringArguments& a) {
    PyObject* callable = entry.callable.ptr();
    if (entry.weak_self.ptr() == Py_None)
        return PyObject_Vectorcall(callable, a.args, a.count | PY_VECTORCALL_ARGUMENTS_OFFSET, a.kwnames);
    // An object that died during this firing is reached as None.
    PyObject* self = PyWeakref_GetObject(entry.weak_self.ptr());
    Py_INCREF(self);  // held across the call, as a method object would hold it
    PyObject** with_self = a.args - 1;
    PyObject* saved = with_self[0];
    with_self[0] = self;
    PyObject* result = PyObject_Vectorcall(callable, with_self, a.count + 1, a.kwnames);
    with_self[0] = saved;
    Py_DECREF(self);
    return result;
}

// The failed call's error names the event and what it passes; kept out of the walk, whose
// calls that succeed then pay nothing for it.
[[gnu::noinline]] void NoteFailure(const Event::Handler& entry, const FiringArguments& a, const void* event) {
    static const EventSource unknown;
    NoteFailedHandler(a.source ? *a.source : unknown, event, entry.callable.ptr(), a.count, a.kwnames, !a.source);
}

// Calls every unmarked entry; false when a plain handler raised, which ends the firing. `event`
// is only compared, never reached: the event may be gone when a handler returns.
bool Walk(std::list<Event::Handler>& list, const FiringArguments& a, Overflow& overflowed, const void* event) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->removed)
            continue;
        bp::object callable = it->callable;  // held across the call
        PyObject* result = Call(*it, a);
        if (result) {
            Py_DECREF(result);
        } else {
            if (PyErr_ExceptionMatches(PyExc_RecursionError))
                overflowed.Mark();
            NoteFailure(*it, a, event);
            PrintScriptError();
            if (it->weak_self.ptr() == Py_None)
                return false;
        }
    }
    return true;
}

// The keyword names of engine firings, made once: interned names let the interpreter match
// them to the handler's parameters by identity.
PyObject* SenderAndE() {
    static PyObject* const names = [] {
        PyObject* sender = PyUnicode_InternFromString("sender");
        PyObject* e = PyUnicode_InternFromString("e");
        PyObject* tuple = (sender && e) ? PyTuple_Pack(2, sender, e) : nullptr;
        Py_XDECREF(sender);
        Py_XDECREF(e);
        if (!tuple)
            bp::throw_error_already_set();
        return tuple;
    }();
    return names;
}

PyObject* last_keyword_names = nullptr;

// The interpreter frees the kept tuple with everything else when it ends; one started later
// makes its own.
void ForgetKeywordNames() { last_keyword_names = nullptr; }

// The names of a script firing's keywords as the vector call takes them, a tuple, with their
// values written to `values` in the same order. A place in a script fires with the same names
// every time, so the last tuple made is kept and handed out again while the names are the very
// same objects in the same order (the tuple holds them, so none can be another name at a
// reused address); only other names make a new one.
bp::object KeywordNames(PyObject* kwargs, PyObject** values) {
    PyObject*& last = last_keyword_names;
    const Py_ssize_t count = PyDict_GET_SIZE(kwargs);
    bool same = last && PyTuple_GET_SIZE(last) == count;
    Py_ssize_t position = 0, i = 0;
    PyObject *key, *value;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
        same = same && PyTuple_GET_ITEM(last, i) == key;
        values[i++] = value;
    }
    if (same)
        return bp::object(bp::handle<>(bp::borrowed(last)));
    bp::object names(bp::handle<>(PyTuple_New(count)));
    position = 0;
    i = 0;
    while (PyDict_Next(kwargs, &position, &key, &value)) {
        Py_INCREF(key);
        PyTuple_SET_ITEM(names.ptr(), i++, key);
    }
    if (!last && Py_AtExit(&ForgetKeywordNames) != 0)
        return names;  // no way to learn of the interpreter's end: keep nothing
    Py_XDECREF(last);
    last = names.ptr();
    Py_INCREF(last);
    return names;
}

}  // namespace

// --- copies, the collector and the lists ---------------------------------------------------------

std::uint64_t Event::growth = 1;

Event::Event() = default;

Event::Event(const Event& other) {
    State* copy = CopyLists(other);
    word = copy ? reinterpret_cast<std::uintptr_t>(copy) : IdleWord(other.IdleHits());
}

Event& Event::operator=(const Event& other) {
    if (this == &other || (Lists() && Lists() == other.Lists()))
        return *this;
    State* copy = CopyLists(other);
    State* old = Lists();
    // The new lists are in place before the old ones go: letting go of a handler may run script
    // code that reaches this event again.
    word = copy ? reinterpret_cast<std::uintptr_t>(copy) : IdleWord(other.IdleHits());
    // A firing of the old lists may still be walking them: nothing of them runs any more.
    if (old) {
        MarkAll(old->handlers);
        MarkAll(old->once_handlers);
        Hold::Release(old);
    }
    return *this;
}

Event::State* Event::CopyLists(const Event& other) {
    const State* lists = other.Lists();
    if (!lists)
        return nullptr;
    State* copy = new State;
    copy->hitcount = lists->hitcount;
    copy->handlers = lists->handlers;
    copy->once_handlers = lists->once_handlers;
    if (!copy->handlers.empty())
        ++growth;
    return copy;
}

Event::~Event() {
    State* lists = Lists();
    if (!lists)
        return;
    MarkAll(lists->handlers);
    MarkAll(lists->once_handlers);
    Hold::Release(lists);
}

int Event::Traverse(visitproc visit, void* arg) const {
    const State* lists = Lists();
    if (!lists)
        return 0;
    for (const std::list<Handler>* list : {&lists->handlers, &lists->once_handlers})
        for (const Handler& entry : *list) {
            Py_VISIT(entry.callable.ptr());
            Py_VISIT(entry.weak_self.ptr());
        }
    return 0;
}

void Event::ReleaseHandlers() {
    State* lists = Lists();
    if (!lists)
        return;
    // A firing under way holds its own share of the lists and lets go of them when it ends.
    word = IdleWord(lists->hitcount);
    MarkAll(lists->handlers);
    MarkAll(lists->once_handlers);
    Hold::Release(lists);
}

Event::State* Event::Lists() const {
    return (word & 1) ? nullptr : reinterpret_cast<State*>(word);
}

int Event::IdleHits() const { return static_cast<int>(static_cast<unsigned>(word >> 1)); }

Event::State& Event::MakeLists() {
    if (State* lists = Lists())
        return *lists;
    State* lists = new State;
    lists->hitcount = IdleHits();
    word = reinterpret_cast<std::uintptr_t>(lists);
    return *lists;
}

// --- handlers added and removed ------------------------------------------------------------------

Event& Event::operator+=(const bp::object& handler) {
    try {
        Handler entry = MakeHandler(handler);
        MakeLists().handlers.push_back(std::move(entry));
        ++growth;
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
    return *this;
}

Event& Event::operator-=(const bp::object& handler) {
    // The entry taken out is let go of last, when nothing walks the lists any more: its release
    // may run script code (a closure's or an object's __del__) that reaches this event again.
    std::list<Handler> erased;
    try {
        const Handler wanted = MakeHandler(handler);
        if (!Lists())
            return *this;
        // Comparing runs script code (__eq__), which may clear, fire or destroy this event:
        // the walk holds the lists as a firing does, so entries are only marked meanwhile.
        Hold lists(Lists());
        auto found = lists->handlers.end();
        {
            FiringGuard walking(lists->firing, lists->overflowed);
            for (auto it = lists->handlers.begin(); it != lists->handlers.end(); ++it) {
                if (!it->removed && Equal(it->callable, wanted.callable) && Equal(it->weak_self, wanted.weak_self)) {
                    it->removed = true;
                    found = it;
                    break;
                }
            }
        }
        // Unless a firing is walking the list, the entry goes now, and with it everything its
        // handler holds: an event that is seldom or never fired would otherwise keep every
        // removed handler, and Count would go on counting it.
        if (found != lists->handlers.end() && lists->firing == 0)
            erased.splice(erased.end(), lists->handlers, found);
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
    return *this;
}

void Event::TriggerOnce(const bp::object& handler) {
    try {
        Handler entry = MakeHandler(handler);
        MakeLists().once_handlers.push_back(std::move(entry));
    } catch (const bp::error_already_set&) {
        PrintScriptError();
    }
}

void Event::Clear() {
    State* lists = Lists();
    if (!lists)
        return;
    if (lists->firing)
        MarkAll(lists->handlers);
    else
        ReplaceShare(lists->handlers, std::list<Handler>());
}

// --- firing --------------------------------------------------------------------------------------

bp::object Event::Invoke(const bp::tuple& args, const bp::dict& kwargs) {
    InvokeFromScript(args.ptr(), kwargs.ptr());
    return bp::object();
}

void Event::InvokeFromScript(PyObject* args, PyObject* kwargs) {
    // The positional values, then the keyword values, each held by the firing (a dict of
    // keywords may be the script's own, which a handler can empty); a script's firing rarely
    // passes more than a few, so they fit the buffer on the stack.
    const Py_ssize_t positional = PyTuple_GET_SIZE(args);
    const Py_ssize_t keywords = kwargs ? PyDict_GET_SIZE(kwargs) : 0;
    const std::size_t size = static_cast<std::size_t>(1 + positional + keywords);
    PyObject* buffer[8];
    std::vector<PyObject*> large;
    PyObject** stack = buffer;
    if (size > std::size(buffer)) {
        large.resize(size);
        stack = large.data();
    }
    stack[0] = Py_None;  // the writable slot before the arguments
    for (Py_ssize_t i = 0; i < positional; ++i)
        stack[1 + i] = PyTuple_GET_ITEM(args, i);
    bp::object kwnames;
    if (keywords)
        kwnames = KeywordNames(kwargs, stack + 1 + positional);
    for (std::size_t i = 1; i < size; ++i)
        Py_INCREF(stack[i]);
    Fire(FiringArguments{stack + 1, positional, keywords ? kwnames.ptr() : nullptr, nullptr});
    for (std::size_t i = 1; i < size; ++i)
        Py_DECREF(stack[i]);
}

void Event::Invoke() { Invoke(EventSource()); }

void Event::Invoke(const EventSource& source) {
    PyObject* slot[1] = {Py_None};
    Fire(FiringArguments{slot + 1, 0, nullptr, &source});
}

void Event::Invoke(const bp::object& sender, const bp::object& e) {
    PyObject* stack[3] = {Py_None, sender.ptr(), e.ptr()};
    const EventSource source{sender.ptr()};
    Fire(FiringArguments{stack + 1, 0, SenderAndE(), &source});
}

void Event::Invoke(const EventSource& source, const bp::object& sender, const bp::object& e) {
    PyObject* stack[3] = {Py_None, sender.ptr(), e.ptr()};
    Fire(FiringArguments{stack + 1, 0, SenderAndE(), &source});
}

void Event::Fire(const FiringArguments& arguments) {
    if (!Lists()) {
        // Nobody ever listened: nothing runs, and the firing completes.
        word = IdleWord(IdleHits() + 1);
        return;
    }
    Hold lists(Lists());
    if (lists->overflowed.Stops())
        return;
    const bool outermost = lists->firing == 0;
    EraseOrMark(lists->handlers, outermost, Dead);
    EraseOrMark(lists->once_handlers, outermost, Dead);

    // The owner a failed handler's note names is held while the handlers run: one of them may
    // let go of it.
    PyObject* const source = arguments.source && arguments.source->owner ? arguments.source->owner : Py_None;
    const bp::object owner(bp::handle<>(bp::borrowed(source)));
    FiringGuard guard(lists->firing, lists->overflowed);
    const bool completed = Walk(lists->handlers, arguments, lists->overflowed, this) &&
                           Walk(lists->once_handlers, arguments, lists->overflowed, this);
    // The outermost firing's own walk is over: what the release of erased entries runs below
    // may fire the event again, and that firing runs.
    if (outermost)
        lists->overflowed.Clear();
    if (!completed)
        return;

    // Completed: the single-firing handlers have had their call.
    MarkAll(lists->once_handlers);
    if (outermost) {
        EraseOrMark(lists->handlers, true, [](const Handler& h) { return h.removed; });
        if (!lists->once_handlers.empty())
            ReplaceShare(lists->once_handlers, std::list<Handler>());
    }
    ++lists->hitcount;
}

int Event::Count() const {
    const State* lists = Lists();
    return lists ? static_cast<int>(lists->handlers.size()) : 0;
}

int Event::GetHitCount() const {
    const State* lists = Lists();
    return lists ? lists->hitcount : IdleHits();
}

}  // namespace client

// Who called a script's code, told in a note on the error of a failed call: the notes'
// namespace (Python, run once), and the calls that add its notes to a pending error.
#include "core/ScriptCallers.h"
#include <boost/python.hpp>
#include <cstdint>
#include <cstring>
#include "core/Event.h"
#include "core/ScriptErrors.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace {

// Each note function takes the error first and adds its note with add_note, once: a script
// that raises the same exception object again and again would otherwise collect copies.
const char* const kNotes = R"PY(
def _text(value):
    """A value's repr; a math value of core, whose repr is the default one, by its numbers."""
    text = repr(value)
    if not text.startswith("<") or not type(value).__module__.startswith("core"):
        return text
    for fields in (("red", "green", "blue", "alpha"), ("x", "y", "z", "w"), ("x", "y", "z"), ("x", "y"),
                   ("min", "max")):
        try:
            parts = [getattr(value, field) for field in fields]
        except Exception:
            continue
        return "(%s)" % ", ".join("%g" % p if isinstance(p, float) else _text(p) for p in parts)
    return text


def _shown(value):
    """What a script gave: its type and a short repr (its type alone when the repr raises)."""
    if value is None:
        return "None"
    try:
        text = _text(value)
    except Exception:
        return type(value).__name__
    if len(text) > 40:
        text = text[:37] + "..."
    return "%s %s" % (type(value).__name__, text)


def describe(obj):
    """An object as a script knows it: its class, and its id where it has one."""
    if obj is None:
        return "None"
    try:
        ident = getattr(obj, "id", None)
    except Exception:
        ident = None
    name = type(obj).__name__
    return "%s '%s'" % (name, ident) if isinstance(ident, str) and ident else name


def _callee(function):
    """A handler as a script wrote it: its function's name (a method's with its class; one made
    inside another function's without the enclosing ones), or the value that is none."""
    name = getattr(function, "__qualname__", None)
    if not isinstance(name, str) or not callable(function):
        return _shown(function)
    return name.rsplit(".<locals>.", 1)[-1]


def _event_name(owner, address):
    """The name of the owner's event attribute that is the event at address."""
    for cls in type(owner).__mro__:
        for key, value in list(vars(cls).items()):
            if not isinstance(value, property) or "-> Event :" not in (getattr(value.fget, "__doc__", "") or ""):
                continue
            try:
                if _address(value.fget(owner)) == address:
                    return key
            except Exception:
                continue
    return None


def _passes(count, kwnames):
    words = ["%d positional value%s" % (count, "" if count == 1 else "s")] if count else []
    words += list(kwnames or ())
    if not words:
        return "no arguments"
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


def _where_fired():
    """The script's line that fired the event."""
    import sys
    frame = sys._getframe(1)
    while frame is not None and frame.f_globals is globals():
        frame = frame.f_back
    if frame is None:
        return "by a script"
    import os
    return "at %s, line %d," % (os.path.basename(frame.f_code.co_filename), frame.f_lineno)


def _add(error, text):
    if text not in (getattr(error, "__notes__", None) or ()):
        error.add_note(text)


def handler(error, owner, address, name, controller, variable, function, count, kwnames, by_script):
    callee = _callee(function)
    passes = _passes(count, kwnames)
    if by_script:
        _add(error, "an event fired %s with %s called %s" % (_where_fired(), passes, callee))
        return
    if variable:
        _add(error, "the change of the variable %s of Lib.vars called %s: its handlers are called with "
                    "sender (the variable's name) and e (its new value)" % (name, callee))
        return
    event = name or (_event_name(owner, address) if owner is not None else None)
    if controller:
        whose = "the %s on %s" % (controller, describe(owner))
    else:
        whose = describe(owner) if owner is not None else None
    if whose:
        what = "%s of %s" % (event, whose) if event else "an event of %s" % whose
    else:
        what = event or "an event"
    _add(error, "%s called %s: its handlers are called with %s" % (what, callee, passes))


def _ending(stepping, kind):
    return "; the %s ends here, and its Finished does not fire" % kind if stepping else ""


def timer_callback(error, target, function, stepping):
    _add(error, "the Timer on %s called its callback %s: a timer's callback is called with one value, "
                "the timer's target%s" % (describe(target), _callee(function), _ending(stepping, "timer")))


def timer_condition(error, target, function, stepping):
    _add(error, "the Timer on %s asked its condition %s: a timer's condition is called with one value, the "
                "timer's target, and answers True to go on%s" % (describe(target), _callee(function),
                                                                 _ending(stepping, "timer")))


def tween(error, target, name, end):
    _add(error, "the Tween on %s moves %s to %s%s" % (describe(target), name, _shown(end), _ending(True, "tween")))


def tween_start(target, name, current, end):
    """The words of a tween whose end is of another kind than the attribute it moves."""
    kind = type(current).__name__
    takes = _TAKES.get(kind) or ("an " if kind[:1] in "AEIOU" else "a ") + kind
    return "Tween on %s cannot move %s, %s, to %s: it takes %s there" % (
        describe(target), name, _shown(current), _shown(end), takes)


def time_handler(error, widget, name, seconds):
    _add(error, "%s ran its time handler of %g s (AddTimeHandler) as %s()" % (describe(widget), seconds, name))


def tree_class(error, pack, name):
    _add(error, "LoadEntities made %s.%s of the file's tree: the class is called with no arguments and makes "
                "an entity" % (pack, name))
)PY";

// The one namespace that InstallScriptCallers fills and runs the notes' Python in; Call and
// TweenStartWords look functions up in it by name, so before the install it is empty and both
// return without running anything.
bp::dict& Notes() {
    static bp::dict* space = nullptr;
    if (!space)
        space = new bp::dict();  // kept for the interpreter's life, as its classes are
    return *space;
}

// The address of the event a script object holds, compared with the firing's own.
std::uintptr_t EventAddress(bp::object event) {
    // Bound as _address: _event_name calls it on each Event property's value and compares the
    // result with the address NoteFailedHandler passed; a value that is no Event makes the extract
    // throw, which _event_name's try catches before going on to the next attribute.
    client::Event& held = bp::extract<client::Event&>(event);
    return reinterpret_cast<std::uintptr_t>(&held);
}

// The error a note is added to: taken from the interpreter and put back as it was. A note is
// added in room above the recursion limit, as the error is printed, since the error may be
// the limit's own.
class PendingError {
public:
    // Fetching leaves no error pending while the note's Python runs; normalizing makes the value
    // an exception instance, which Call requires before adding a note, and the traceback is set on
    // the instance so it stays with the error.
    PendingError() {
        PyErr_Fetch(&type, &error, &traceback);
        PyErr_NormalizeException(&type, &error, &traceback);
        if (traceback && error)
            PyException_SetTraceback(error, traceback);
    }
    // What the note's own making raised is dropped: the error is the one it was. But an
    // interrupt that landed in the note's Python (anything that is not an Exception) goes on in
    // its place, or a loop of failing handler calls would take the first Ctrl+C for nothing.
    ~PendingError() {
        // ClearScriptError answering false means something that is no Exception is pending: the
        // fetched references are released and that interrupt stays pending in the error's place.
        // Otherwise the restore hands the three references back to the interpreter, which takes
        // them over.
        if (!client::ClearScriptError()) {
            Py_XDECREF(type);
            Py_XDECREF(error);
            Py_XDECREF(traceback);
            return;
        }
        PyErr_Restore(type, error, traceback);
    }
    // A copy would restore or release the same three references a second time.
    PendingError(const PendingError&) = delete;
    PendingError& operator=(const PendingError&) = delete;
    PyObject* Error() const { return error; }

private:
    // Declared before the error fields, so the room exists before the fetch and lasts until after
    // the restore.
    client::RecursionRoom room;  // first made, last gone
    PyObject *type = nullptr, *error = nullptr, *traceback = nullptr;
};

// The first field that is set wins: number, then whole, then text, then object. Each branch
// returns a new reference or nullptr with an error pending; text decodes with "replace", so bytes
// that are not UTF-8 become replacement characters instead of a failure, and a null object becomes
// None.
PyObject* Made(const client::NoteValue& value) {
    if (value.is_number)
        return PyFloat_FromDouble(value.number);
    if (value.is_whole)
        return PyLong_FromLongLong(value.whole);
    if (value.text)
        return PyUnicode_DecodeUTF8(value.text, static_cast<Py_ssize_t>(std::strlen(value.text)), "replace");
    return Py_NewRef(value.object ? value.object : Py_None);
}

// With nothing pending there is no error to annotate. When the pending value is no exception
// instance, the early return lets the destructor put it back unchanged.
void Call(const char* note, std::initializer_list<client::NoteValue> arguments) {
    if (!PyErr_Occurred())
        return;
    const PendingError pending;
    if (!pending.Error() || !PyExceptionInstance_Check(pending.Error()))
        return;
    PyObject* function = PyDict_GetItemString(Notes().ptr(), note);  // borrowed
    if (!function)
        return;
    // Slot 0 is the error and the rest follow in the order given, matching the note functions,
    // which all take the error first.
    PyObject* args = PyTuple_New(static_cast<Py_ssize_t>(arguments.size()) + 1);
    if (!args)
        return;
    // PyTuple_SET_ITEM takes over the reference, so this extra one keeps pending's own reference
    // for the restore.
    Py_INCREF(pending.Error());
    PyTuple_SET_ITEM(args, 0, pending.Error());
    Py_ssize_t i = 1;
    // A value that fails to build still fills its slot with None, so the tuple can be released
    // whole, but the call is skipped; the build's error is left for the destructor's clearing.
    bool made = true;
    for (const client::NoteValue& argument : arguments) {
        PyObject* value = Made(argument);
        made = made && value;
        PyTuple_SET_ITEM(args, i++, value ? value : Py_NewRef(Py_None));
    }
    // The note function's result is discarded; whatever it raised is pending here and is dropped
    // by the destructor unless it is no Exception.
    if (made)
        Py_XDECREF(PyObject_Call(function, args, nullptr));
    Py_DECREF(args);
}

}  // namespace

namespace client {

// The values follow handler(error, owner, address, name, controller, variable, function, count,
// kwnames, by_script). The event's address goes as a whole number so that _event_name can compare
// it with what _address returns; a missing name or controller goes as None.
void NoteFailedHandler(const EventSource& source, const void* event, PyObject* handler, Py_ssize_t count,
                       PyObject* kwnames, bool fired_by_script) {
    const auto address = static_cast<long long>(reinterpret_cast<std::uintptr_t>(event));
    Call("handler", {source.owner, NoteValue::Whole(address), source.name ? NoteValue(source.name) : NoteValue(Py_None),
                     source.controller ? NoteValue(source.controller) : NoteValue(Py_None),
                     source.variable ? Py_True : Py_False, handler, NoteValue::Whole(count), kwnames,
                     fired_by_script ? Py_True : Py_False});
}

// The note name picks a function of kNotes (timer_callback, timer_condition, tween, time_handler
// or tree_class), and the values must follow its parameters after the error.
void NoteScriptCaller(const char* note, std::initializer_list<NoteValue> values) { Call(note, values); }

// Unlike Call, this needs no pending error and adds no note: it returns a new reference to the
// words, or nullptr when the install has not run or the Python raised, that error then being
// pending.
PyObject* TweenStartWords(PyObject* target, PyObject* name, PyObject* current, PyObject* end) {
    PyObject* function = PyDict_GetItemString(Notes().ptr(), "tween_start");  // borrowed
    return function ? PyObject_CallFunctionObjArgs(function, target, name, current, end, nullptr) : nullptr;
}

// Must run once, after the interpreter starts and before any note is wanted. The builtins,
// _address and _TAKES are set before the exec because the notes' functions look them up in this
// namespace when called; a failing exec throws error_already_set.
void InstallScriptCallers() {
    bp::dict& space = Notes();
    space["__builtins__"] = bp::import("builtins");
    space["_address"] = bp::make_function(&EventAddress);
    space["_TAKES"] = ScriptKindWords();
    bp::exec(bp::str(kNotes), space, space);
}

}  // namespace client

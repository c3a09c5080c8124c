// Who called a script's code, told when the call fails. The engine calls handlers, callbacks,
// conditions, time handlers and classes of entity trees; when such a call fails before the
// script's code runs (a handler that takes other parameters, a callback that is a text), the
// error has no traceback of its own and names neither the event nor the timer. The failed
// call's error gets a note, which the interpreter prints after its message:
//     TypeError: on_key() got an unexpected keyword argument 'sender'
//     Command of Scene 'harbour' called on_key: its handlers are called with sender and e
// An error raised in the script's own code gets the same note under its traceback. The words
// are made only when a call failed: a call that succeeds pays for none of this.
#pragma once
#include <Python.h>
#include <initializer_list>

namespace client {

// Whose event fires: the script object it belongs to (borrowed, held by the firing's caller),
// its name (null: looked up on the owner, whose event attributes are compared with the event),
// and for a controller's own event the controller's kind, the owner being the controller's
// target. A variable of Lib.vars names the variable and has no owner.
struct EventSource {
    PyObject* owner = nullptr;
    const char* name = nullptr;
    const char* controller = nullptr;
    bool variable = false;
};

// The note of a handler whose call failed, added to the pending error: the event (at
// `event`), the handler (a bound method's function: its qualified name names the class) and
// what the firing passed (count positional values and the keyword names, a tuple or null;
// `fired_by_script` when a script called the event itself).
void NoteFailedHandler(const EventSource& source, const void* event, PyObject* handler, Py_ssize_t count,
                       PyObject* kwnames, bool fired_by_script);

// A value a note is given: a script object (borrowed; null is None), a text or a number. A
// text or a number is made a script value only once the failed call's error is set aside:
// nothing may be made while an error is pending.
struct NoteValue {
    NoteValue(PyObject* object) : object(object) {}
    NoteValue(const char* text) : text(text) {}
    NoteValue(double number) : number(number), is_number(true) {}
    static NoteValue Whole(long long n) {
        NoteValue value(static_cast<PyObject*>(nullptr));
        value.whole = n;
        value.is_whole = true;
        return value;
    }
    PyObject* object = nullptr;
    const char* text = nullptr;
    double number = 0;
    long long whole = 0;
    bool is_number = false;
    bool is_whole = false;
};

// Adds the note a function of the notes' namespace makes of the pending error and the values:
// "timer_callback", "timer_condition", "tween", "time_handler", "tree_class". The error stays
// pending, with or without its note.
void NoteScriptCaller(const char* note, std::initializer_list<NoteValue> values);

// The message of a tween whose end value is of another kind than the attribute it moves
// (target, the attribute's name, its value now and the end): a new str, or null with an error.
PyObject* TweenStartWords(PyObject* target, PyObject* name, PyObject* current, PyObject* end);

// Makes the notes' namespace; the module body calls it once, after every family has registered.
void InstallScriptCallers();

}  // namespace client

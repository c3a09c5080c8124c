// Messages that name what a script got wrong. The binding layer's own errors for a bad
// argument quote C++ signatures: a property set with a value of the wrong type names neither
// the class nor the property, a constructor keyword that is misspelled or cannot be converted
// is not named at all, and text that is no number names neither the call nor the argument. The
// module body calls this once, after every family has registered, to name each property's
// accessors after their class and property, and to give every method, static method and
// constructor a call that, only when the binding layer's own call failed, names the call, the
// argument or keyword, the value and what it takes:
//     Tween.AddColor: argument 1 takes a Color or colour text, got tuple (1, 0, 0)
//     Vector3 takes 0, 1 or 3 arguments, got 2: ...
//     Box.team cannot take 2147483648 (int): it takes a whole number from -2147483648 to 2147483647
//
// A failed allocation raises MemoryError. Inside a call that makes something a script sized,
// a Making scope names it, so that the message says what was being made and how large:
//     const Making making("Birth.count", "particles", count, sizeof(Particle));
//     particles.reserve(count);  // std::bad_alloc here: "MemoryError: Birth.count: cannot
//                                // make 2000000000 particles (128000000000 bytes)"
// Scopes nest; the innermost one that a failure leaves names it. Without one the message
// still says the engine ran out of memory.
#pragma once
#include <boost/python/object.hpp>
#include <cstddef>
#include <string>

namespace client {

void NameScriptErrors();

// What each kind of value takes, in a script author's words, by the kind's name: "Vector3" is
// "a Vector3 or (x, y, z)" (a dict, made by NameScriptErrors).
boost::python::object ScriptKindWords();

// A value's text as every message shows it, as a new str: its repr cut to 40 characters, or
// its type's name in <> when the repr raises an Exception. Null, with the error pending, when
// the repr raised anything else (an interrupt goes on).
PyObject* ShownValue(PyObject* value);

// How many times the explaining step of a failed call or set was entered, in every thread: a
// call or set that succeeds enters none, and pays nothing for the words a failure gets.
unsigned long long ExplainingSteps();

class Making {
public:
    // where: the class and member a script used; what: the things made; count of them, each
    // of size bytes (0: the size is not told).
    Making(std::string where, std::string what, std::size_t count, std::size_t size = 0);
    ~Making();
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;

    // What the innermost scope says (the last one a failure left, once it has been left).
    static std::string Describe();

private:
    std::string text;
    Making* outer;
    int exceptions;
};

}  // namespace client

// A failed call's or set's words made in C++ alone, for where the explanations (Python) cannot
// run: a call that fails inside another failure's explanation (an argument's __repr__ that
// calls the engine wrongly), one deeper than the room an explanation has under the recursion
// limit, or an explanation that itself failed. They say less than the explanations, in the same
// form: the call, the argument's position and the type of what it got, never the value's repr
// (which is a script's code):
//     Vector3.dot: argument 1 takes a Vector3, got NoneType
//     Text.size cannot take a value of type str: it expects float
// Nothing here runs Python code, so they can be made at any depth and in any thread.
#pragma once
#include <Python.h>
#include <string>

namespace client {

// The binding layer's errors for a value it could not take, which the explanations answer for:
// its ArgumentError, a conversion's "bad lexical cast" (RuntimeError) or "No registered
// converter" (TypeError), and a number past what its parameter holds (OverflowError).
enum class Refusal { None, Argument, Unread, Unconverted, Overflow };

// Which refusal an error (an exception instance) is; None for any other error.
Refusal RefusalOf(PyObject* error);

// A failed call of the binding-layer function `function`, which a script calls as `call`
// ("Vector3.dot"; "Vector3" for a constructor); a method's first argument is its object.
std::string PlainCallWords(PyObject* function, const std::string& call, bool method, PyObject* args,
                           PyObject* kwargs, Refusal refusal);

// A call that never reached the binding layer: keywords alone where a parameter has no name. A
// method called through its class with nothing given by position is called without its object:
//     Sound.Play is called without its object: call it on a Sound, or give the object first
std::string PlainUnnamedWords(PyObject* function, const std::string& call, bool method, PyObject* args);

// A failed set of the property `key` of an `owner` that takes `expects` (the set's own words).
std::string PlainSetWords(const std::string& owner, const std::string& key, const std::string& expects,
                          PyObject* value, Refusal refusal);

}  // namespace client

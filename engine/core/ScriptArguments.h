// What a binding-layer function takes, read from the function itself, and whether a value
// converts to one of its parameters. The binding layer picks an overload by testing each
// argument with its converters (stage one: can this object become that C++ type?) and, for the
// overload it runs, converting each (stage two: make it). The probe below makes the same two
// tests with the same converters, so that a message naming the argument a call refused names
// the one the binding layer really refused, and not one that merely looks wrong.
//
// Only a failed call uses these, but the test of keywords for unnamed parameters, which a call
// with keywords makes first.
#pragma once
#include <Python.h>
#include <boost/python/object_fwd.hpp>
#include <string>

namespace client {

// Each overload of a binding-layer function, in the order the binding layer tries them:
//   (min arity, max arity, ((C++ type, keyword or None, has a default, expected class or None), ...))
// The C++ type is the binding layer's own name of the parameter's type (the words a script
// never sees); the expected class is the script class or built-in type the converters are
// registered for, when the binding layer knows one.
boost::python::object FunctionOverloads(PyObject* function);

// The class or built-in type a script knows a parameter's C++ type by (the binding layer's own
// name of it, as a signature writes it: "dim_t const&" is core.Size, "client::Entity*" core.Object,
// a constructor keyword the type its constructor reads): the class the binding layer registered
// for it, else the type its converters take; None when it has neither.
boost::python::object ScriptTypeOf(const std::string& cpp);

// Whether the binding layer, given a call with keywords (a dict that is not empty), would read a
// keyword for a parameter that has no name in some overload: it reads such a name out of bounds
// and ends the process. A method called through its class with keywords alone does, its object
// left out. Such a call must not reach the binding layer.
bool KeywordsReachUnnamed(PyObject* function, PyObject* args, PyObject* keywords);

// Whether one of the function's overloads takes any arguments and keywords as they come (a raw
// function: it reads a method's object as the first argument given by position, unchecked).
bool TakesAnyArguments(PyObject* function);

// Whether value converts to parameter `parameter` (0 is the first, self included) of overload
// `overload`: True, False, or None when the probe cannot tell (a type whose converters it
// cannot find). With `make`, a value that passes the first test is also converted, for the
// plain number and math value types (nothing to release afterwards); a conversion that raises
// gives the text of its error instead of True. A constructor keyword, which takes any value at
// the call, is tested with `make` as its constructor reads it.
boost::python::object ArgumentConverts(PyObject* function, int overload, int parameter, PyObject* value,
                                       bool make);

}  // namespace client

// Direct number slots and methods for core.geom's value types.
//
// Boost.Python serves an operator through the interpreter's generic slot: it looks `__add__`
// up, binds it to a method object, packs the arguments into a tuple, tries the C++ overloads
// one after the other converting every argument through its registry, and makes the result's
// instance last. For the operands scripts use nearly always (values of the engine's own exact
// classes, a Python float or int) the slots and methods below compute the result at once and
// make it the way Boost.Python makes it (the same class, the same value holder).
//
// Every other operand goes the way it always went: a slot then does what the interpreter's
// generic slot does (with itself standing for that slot in the type tests), and a method hands
// its call to the Boost.Python function it stands in front of. Results, types and errors stay
// those of the overloads. A script that assigns a new operator to a class gets the generic
// slot back, as with any class.
#pragma once
#include <Python.h>
#include <boost/python.hpp>
#include <cstddef>
#include <typeinfo>

namespace script_slots {

namespace bp = boost::python;

// The C++ value inside a script object of T's exact class (views included), else null.
// Instances of script subclasses are left to the generic way: they may override anything.
template <class T>
struct Exact {
    static inline PyTypeObject* type = nullptr;  // set by Serve

    static T* Peek(PyObject* object) {
        if (Py_TYPE(object) != type)
            return nullptr;
        bp::instance_holder* holder = reinterpret_cast<bp::objects::instance<>*>(object)->objects;
        if (!holder)
            return nullptr;  // made with __new__ alone: the overloads report it
        // A value of its own (not a view): its place in the holder is the same for all of them.
        // The holder's own lookup compares type names as text, which costs more than the rest.
        if (typeid(*holder) == typeid(bp::objects::value_holder<T>)) {
            static const std::ptrdiff_t offset =
                static_cast<char*>(holder->holds(bp::type_id<T>(), false)) - reinterpret_cast<char*>(holder);
            return reinterpret_cast<T*>(reinterpret_cast<char*>(holder) + offset);
        }
        return static_cast<T*>(holder->holds(bp::type_id<T>(), false));
    }
};

// A Python float or int as the float parameter of an overload receives it; false for anything
// else (bool and other int subclasses included) and for an int too large for a double.
inline bool PeekNumber(PyObject* object, float& value) {
    if (PyFloat_CheckExact(object)) {
        value = static_cast<float>(PyFloat_AS_DOUBLE(object));
        return true;
    }
    if (PyLong_CheckExact(object)) {
        const double d = PyLong_AsDouble(object);
        if (d == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();  // the overloads raise their own error for it
            return false;
        }
        value = static_cast<float>(d);
        return true;
    }
    return false;
}

// A new script object holding a copy of value, as Boost.Python makes a returned value.
template <class T>
PyObject* Make(const T& value) {
    using Maker = bp::objects::make_instance<T, bp::objects::value_holder<T>>;
    return bp::objects::class_cref_wrapper<T, Maker>::convert(value);
}

// Runs a direct computation; a C++ exception becomes the script error Boost.Python's own
// call would raise for it (Quaternion division is "not implemented").
template <class Compute>
PyObject* Guarded(Compute compute) {
    try {
        return compute();
    } catch (...) {
        bp::handle_exception();
        return nullptr;
    }
}

// One binary operator: where its slot sits, its method names.
struct BinaryOperator {
    std::size_t slot;       // offset in PyNumberMethods
    const char* name;       // "__add__"
    const char* reflected;  // "__radd__"
};

inline constexpr BinaryOperator kAdd{offsetof(PyNumberMethods, nb_add), "__add__", "__radd__"};
inline constexpr BinaryOperator kSubtract{offsetof(PyNumberMethods, nb_subtract), "__sub__", "__rsub__"};
inline constexpr BinaryOperator kMultiply{offsetof(PyNumberMethods, nb_multiply), "__mul__", "__rmul__"};
inline constexpr BinaryOperator kDivide{offsetof(PyNumberMethods, nb_true_divide), "__truediv__", "__rtruediv__"};

// What the interpreter's generic slot of `op` does for self and other, with `slot` in its place
// in the tests of which operand's class serves the operator.
PyObject* GenericBinary(PyObject* self, PyObject* other, binaryfunc slot, const BinaryOperator& op);

// Puts `slot` in the place of the class's slot for `op`; a class without the operator keeps
// none.
void ServeBinary(PyObject* type, const BinaryOperator& op, binaryfunc slot);

// The fast part of a method: the result, or null without an error when it does not apply.
using FastCall = PyObject* (*)(PyObject* const* args, Py_ssize_t nargs);

// Stands a method object in front of the class's Boost.Python function `name` (or the getter
// of its property `name`): calls the fast part first, the function when it does not apply.
// Looked at from a script, it answers as the function does (name, documentation).
void ServeMethod(PyObject* type, const char* name, FastCall fast);
void ServeGetter(PyObject* type, const char* name, FastCall fast);

template <class T>
void ServeClass(PyObject* type) {
    Exact<T>::type = reinterpret_cast<PyTypeObject*>(type);
}

}  // namespace script_slots

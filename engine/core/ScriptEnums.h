// The enums scripts see (core.Align, core.geom.Interpolation, core.Sprite.Flag...) are
// Boost.Python enum classes: integers that keep their value's name right after the first 30-bit
// digit of the number. A value made from a number of more digits writes them over that name,
// which the value's text, its comparisons and its release then follow as a pointer. Each enum
// class is given a __new__ that refuses such numbers with OverflowError before anything is made;
// the values scripts can name, and any number of one digit, are made as before.
// Such a number, negative or past the named values, reaches the engine when a script sets it
// (text.align = core.Align(-1)): every enum scripts see is made by ScriptEnum, which takes only
// an enum declared with the underlying type int, so that every number of one digit is a value
// of it, kept and read back as given.
#pragma once
#include <Python.h>
#include <boost/python/enum.hpp>
#include <type_traits>

namespace client {

// Guards every enum class reachable from module: its own, those of the submodules it holds
// whose names start with its own, and those nested in the classes of either.
void GuardScriptEnums(PyObject* module);

// Whether T's underlying type is int and fixed: only then may it be list-initialised from a
// number, and is every int a value of it.
template <class T, class = void>
struct TakesEveryInt : std::false_type {};
template <class T>
struct TakesEveryInt<T, std::void_t<decltype(T{0})>>
    : std::bool_constant<std::is_same_v<std::underlying_type_t<T>, int>> {};

// The script enum class of T, in the current scope.
template <class T>
boost::python::enum_<T> ScriptEnum(const char* name, const char* doc) {
    static_assert(TakesEveryInt<T>::value, "an enum scripts see is declared with the underlying type int");
    return boost::python::enum_<T>(name, doc);
}

}  // namespace client

// The enums scripts see (core.Align, core.geom.Interpolation, core.Sprite.Flag...) are
// Boost.Python enum classes: integers that keep their value's name right after the first 30-bit
// digit of the number. A value made from a number of more digits writes them over that name,
// which the value's text, its comparisons and its release then follow as a pointer. Each enum
// class is given a __new__ that refuses such numbers with OverflowError before anything is made;
// the values scripts can name, and any number of one digit, are made as before.
// Such a number, negative or past the named values, reaches the engine when a script sets it
// (text.align = core.Align(-1)): every enum scripts see is declared with the underlying type
// int, so that every number of one digit is a value of it, kept and read back as given.
#pragma once
#include <Python.h>

namespace client {

// Guards every enum class reachable from module: its own, those of the submodules it holds
// whose names start with its own, and those nested in the classes of either.
void GuardScriptEnums(PyObject* module);

}  // namespace client

// The enums scripts see (core.Align, core.geom.Interpolation, core.Sprite.Flag...) are
// Boost.Python enum classes: integers that keep their value's name right after the first 30-bit
// digit of the number. A value made from a number of more digits writes them over that name,
// which the value's text, its comparisons and its release then follow as a pointer. Each enum
// class is given a __new__ that refuses such numbers with OverflowError before anything is made;
// the values scripts can name, and any number of one digit, are made as before.
#pragma once
#include <Python.h>

namespace client {

// Guards every enum class reachable from module: its own, those of the submodules it holds
// whose names start with its own, and those nested in the classes of either.
void GuardScriptEnums(PyObject* module);

}  // namespace client

// For fuzz targets whose objects need the interpreter (events hold script objects): include in
// the target's one source file. The interpreter starts at the first input and is never
// finalised.
#pragma once
#include <Python.h>

// The script system's module is not part of the fuzzed layers; no script imports it here.
extern "C" PyObject* PyInit_core() { return nullptr; }

// What the never-finalised interpreter holds at exit is its own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpython3.11\n"; }

inline void StartFuzzInterpreter() {
    static const bool started = [] {
        Py_InitializeEx(0);
        return true;
    }();
    (void)started;
}

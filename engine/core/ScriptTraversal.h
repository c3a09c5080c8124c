// How the engine's objects take part in Python's cycle collector. A script object of a kit
// class is traversed through its class's slot (ScriptClass installs it): its attribute
// dictionary, then the script objects its engine object holds (TraverseScript), so a cycle
// through engine-held references (a child naming its parent, a handler naming the object it
// listens to) is found; clearing it (ClearScript) lets go of what the engine object holds
// for scripts, which breaks the cycle.
#pragma once
#include <Python.h>
#include <boost/python/converter/shared_ptr_deleter.hpp>
#include <memory>

namespace client {

// The script object behind a shared pointer that a script handed over (the pointer owns a
// reference to it), visited when this pointer is its only share: a pointer shared with other
// holders is not the owner's alone to answer for.
template <class T>
int VisitScriptOwner(const std::shared_ptr<T>& pointer, visitproc visit, void* arg) {
    if (!pointer || pointer.use_count() != 1)
        return 0;
    const auto* deleter = std::get_deleter<boost::python::converter::shared_ptr_deleter>(pointer);
    if (!deleter)
        return 0;
    Py_VISIT(deleter->owner.get());
    return 0;
}

// Visits each of a list of such pointers.
template <class List>
int VisitScriptOwners(const List& list, visitproc visit, void* arg) {
    for (const auto& pointer : list)
        if (const int result = VisitScriptOwner(pointer, visit, arg))
            return result;
    return 0;
}

}  // namespace client

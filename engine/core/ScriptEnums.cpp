#include "core/ScriptEnums.h"
#include <cstring>
#include <set>
#include <string>

namespace client {

namespace {

// The largest magnitude a one-digit Python integer holds, plus one.
constexpr long kOneDigit = 1L << PyLong_SHIFT;

// __new__(cls, *args, **kwargs) of a guarded class: the number int(*args, **kwargs) gives, as a
// plain int, is refused unless it fits one digit, then made as a value of the class.
PyObject* NewValue(PyObject*, PyObject* args, PyObject* kwargs) {
    const Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count < 1 || !PyType_Check(PyTuple_GET_ITEM(args, 0))) {
        PyErr_SetString(PyExc_TypeError, "__new__ takes the enum class first");
        return nullptr;
    }
    PyObject* cls = PyTuple_GET_ITEM(args, 0);
    PyObject* rest = PyTuple_GetSlice(args, 1, count);
    if (!rest)
        return nullptr;
    PyObject* number = PyObject_Call(reinterpret_cast<PyObject*>(&PyLong_Type), rest, kwargs);
    Py_DECREF(rest);
    if (!number)
        return nullptr;
    int overflow = 0;
    const long value = PyLong_AsLongAndOverflow(number, &overflow);
    if (overflow || value >= kOneDigit || value <= -kOneDigit) {
        PyErr_Format(PyExc_OverflowError, "%s value %S is out of range (-%ld to %ld)",
                     reinterpret_cast<PyTypeObject*>(cls)->tp_name, number, kOneDigit - 1, kOneDigit - 1);
        Py_DECREF(number);
        return nullptr;
    }
    PyObject* made = PyObject_CallMethod(reinterpret_cast<PyObject*>(&PyLong_Type), "__new__", "OO", cls, number);
    Py_DECREF(number);
    return made;
}

PyMethodDef kNewValue = {"__new__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(NewValue)),
                         METH_VARARGS | METH_KEYWORDS,
                         "Makes a value of the enum from a number (or a text of one) that fits 30 bits."};

bool IsEnumClass(PyTypeObject* type) {
    for (PyTypeObject* base = type->tp_base; base; base = base->tp_base)
        if (std::strcmp(base->tp_name, "Boost.Python.enum") == 0)
            return true;
    return false;
}

void Guard(PyObject* cls) {
    PyObject* function = PyCFunction_New(&kNewValue, nullptr);
    PyObject* method = function ? PyStaticMethod_New(function) : nullptr;
    if (!method || PyObject_SetAttrString(cls, "__new__", method) != 0)
        PyErr_Print();  // the module still loads; the class keeps Boost.Python's own __new__
    Py_XDECREF(method);
    Py_XDECREF(function);
}

// The classes and submodules a namespace (a module's or a class's dictionary) holds, each
// visited once.
void Walk(PyObject* space, const std::string& prefix, std::set<PyObject*>& seen) {
    PyObject* key;
    PyObject* value;
    Py_ssize_t at = 0;
    while (PyDict_Next(space, &at, &key, &value)) {
        if (!seen.insert(value).second)
            continue;
        if (PyModule_Check(value)) {
            const char* name = PyModule_GetName(value);
            if (name && std::string(name).rfind(prefix, 0) == 0)
                Walk(PyModule_GetDict(value), prefix, seen);
            else
                PyErr_Clear();
        } else if (PyType_Check(value)) {
            PyTypeObject* type = reinterpret_cast<PyTypeObject*>(value);
            if (IsEnumClass(type))
                Guard(value);
            else if (type->tp_dict && (type->tp_flags & Py_TPFLAGS_HEAPTYPE))
                Walk(type->tp_dict, prefix, seen);
        }
    }
}

}  // namespace

void GuardScriptEnums(PyObject* module) {
    const char* name = PyModule_GetName(module);
    if (!name) {
        PyErr_Clear();
        return;
    }
    std::set<PyObject*> seen{module};
    Walk(PyModule_GetDict(module), name, seen);
}

}  // namespace client

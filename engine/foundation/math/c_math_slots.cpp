// The generic halves of core.geom's direct slots and methods: what the interpreter's own
// generic slot does for the operands the direct slots leave, and the method object that stands
// in front of a Boost.Python function.
#include "foundation/math/c_math_slots.h"
#include <stdexcept>
#include <string>

namespace script_slots {

namespace {

// The interned name, made once per text (the texts are the operator table's own).
PyObject* Name(const char* text) {
    // Few names: a linear table beats hashing, and the fallback path is the slow one anyway.
    static std::pair<const char*, PyObject*> names[16];
    for (auto& entry : names) {
        if (entry.first == text)
            return entry.second;
        if (!entry.first) {
            PyObject* name = PyUnicode_InternFromString(text);
            if (!name)
                bp::throw_error_already_set();
            entry = {text, name};
            return name;
        }
    }
    throw std::logic_error(std::string("too many operator names: ") + text);
}

binaryfunc SlotOf(PyObject* object, std::size_t offset) {
    PyNumberMethods* numbers = Py_TYPE(object)->tp_as_number;
    return numbers ? *reinterpret_cast<binaryfunc*>(reinterpret_cast<char*>(numbers) + offset) : nullptr;
}

// self.<name>(other) as the generic slot makes it: looked up on the class, bound the way the
// attribute binds; NotImplemented when the class has no such attribute.
PyObject* CallMaybe(PyObject* name, PyObject* self, PyObject* other) {
    PyObject* found = _PyType_Lookup(Py_TYPE(self), name);
    if (!found)
        return PyErr_Occurred() ? nullptr : Py_NewRef(Py_NotImplemented);
    PyObject* args[3] = {nullptr, self, other};
    if (PyType_HasFeature(Py_TYPE(found), Py_TPFLAGS_METHOD_DESCRIPTOR))
        return PyObject_Vectorcall(found, args + 1, 2, nullptr);
    Py_INCREF(found);
    PyObject* function = found;
    if (descrgetfunc get = Py_TYPE(found)->tp_descr_get) {
        function = get(found, self, reinterpret_cast<PyObject*>(Py_TYPE(self)));
        Py_DECREF(found);
        if (!function)
            return nullptr;
    }
    PyObject* result = PyObject_Vectorcall(function, args + 2, 1 | PY_VECTORCALL_ARGUMENTS_OFFSET, nullptr);
    Py_DECREF(function);
    return result;
}

// Whether right's class has its own reflected method, unlike left's.
int Overloaded(PyObject* left, PyObject* right, PyObject* name) {
    PyObject* b = nullptr;
    if (_PyObject_LookupAttr(reinterpret_cast<PyObject*>(Py_TYPE(right)), name, &b) < 0)
        return -1;
    if (!b)
        return 0;
    PyObject* a = nullptr;
    if (_PyObject_LookupAttr(reinterpret_cast<PyObject*>(Py_TYPE(left)), name, &a) < 0) {
        Py_DECREF(b);
        return -1;
    }
    if (!a) {
        Py_DECREF(b);
        return 1;
    }
    const int differ = PyObject_RichCompareBool(a, b, Py_NE);
    Py_DECREF(a);
    Py_DECREF(b);
    return differ;
}

}  // namespace

PyObject* GenericBinary(PyObject* self, PyObject* other, binaryfunc slot, const BinaryOperator& op) {
    PyObject* name = Name(op.name);
    PyObject* reflected = Name(op.reflected);
    bool do_other = !Py_IS_TYPE(self, Py_TYPE(other)) && SlotOf(other, op.slot) == slot;
    if (SlotOf(self, op.slot) == slot) {
        if (do_other && PyType_IsSubtype(Py_TYPE(other), Py_TYPE(self))) {
            const int overloaded = Overloaded(self, other, reflected);
            if (overloaded < 0)
                return nullptr;
            if (overloaded) {
                PyObject* result = CallMaybe(reflected, other, self);
                if (result != Py_NotImplemented)
                    return result;
                Py_DECREF(result);
                do_other = false;
            }
        }
        PyObject* result = CallMaybe(name, self, other);
        if (result != Py_NotImplemented || Py_IS_TYPE(other, Py_TYPE(self)))
            return result;
        Py_DECREF(result);
    }
    if (do_other)
        return CallMaybe(reflected, other, self);
    return Py_NewRef(Py_NotImplemented);
}

void ServeBinary(PyObject* type, const BinaryOperator& op, binaryfunc slot) {
    PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
    if (!t->tp_as_number)
        return;
    binaryfunc& place = *reinterpret_cast<binaryfunc*>(reinterpret_cast<char*>(t->tp_as_number) + op.slot);
    if (place)
        place = slot;
    Name(op.name);  // made now, so the slot never fails for want of its name
    Name(op.reflected);
}

// --- the method object ---------------------------------------------------------------------------

namespace {

struct FastMethod {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    PyObject* function;  // the Boost.Python function, for every call the fast part leaves
    FastCall fast;
};

PyObject* CallFastMethod(PyObject* callable, PyObject* const* args, std::size_t nargsf, PyObject* kwnames) {
    FastMethod* method = reinterpret_cast<FastMethod*>(callable);
    if (!kwnames) {
        if (PyObject* result = method->fast(args, PyVectorcall_NARGS(nargsf)))
            return result;
        if (PyErr_Occurred())
            return nullptr;
    }
    return PyObject_Vectorcall(method->function, args, nargsf, kwnames);
}

// Bound as a function binds: to an instance, a method object; through the class, itself.
PyObject* BindFastMethod(PyObject* self, PyObject* instance, PyObject*) {
    if (!instance || instance == Py_None)
        return Py_NewRef(self);
    return PyMethod_New(self, instance);
}

// Everything a script asks of it is answered by the function (name, documentation, ...);
// `__wrapped__` is the function itself, as for functools' wrappers.
PyObject* FastMethodAttribute(PyObject* self, PyObject* name) {
    PyObject* function = reinterpret_cast<FastMethod*>(self)->function;
    if (PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, "__wrapped__") == 0)
        return Py_NewRef(function);
    return PyObject_GetAttr(function, name);
}

PyObject* FastMethodRepr(PyObject* self) { return PyObject_Repr(reinterpret_cast<FastMethod*>(self)->function); }

void DeleteFastMethod(PyObject* self) {
    Py_XDECREF(reinterpret_cast<FastMethod*>(self)->function);
    PyObject_Free(self);
}

PyTypeObject* FastMethodType() {
    static PyTypeObject type = [] {
        PyTypeObject t{};
        Py_SET_REFCNT(reinterpret_cast<PyObject*>(&t), 1);  // a static type is never freed
        t.tp_name = "core.geom.function";
        t.tp_basicsize = sizeof(FastMethod);
        t.tp_dealloc = &DeleteFastMethod;
        t.tp_vectorcall_offset = offsetof(FastMethod, vectorcall);
        t.tp_repr = &FastMethodRepr;
        t.tp_call = &PyVectorcall_Call;
        t.tp_getattro = &FastMethodAttribute;
        t.tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR;
        t.tp_doc = "A core.geom method served directly for the engine's own value types.";
        t.tp_descr_get = &BindFastMethod;
        return t;
    }();
    static const bool ready = [] {
        if (PyType_Ready(&type) < 0)
            bp::throw_error_already_set();
        return true;
    }();
    (void)ready;
    return &type;
}

bp::object MakeFastMethod(PyObject* function, FastCall fast) {
    FastMethod* method = PyObject_New(FastMethod, FastMethodType());
    if (!method)
        bp::throw_error_already_set();
    method->vectorcall = &CallFastMethod;
    method->function = Py_NewRef(function);
    method->fast = fast;
    return bp::object(bp::handle<>(reinterpret_cast<PyObject*>(method)));
}

PyObject* ClassMember(PyObject* type, const char* name) {
    PyObject* member = PyDict_GetItemString(reinterpret_cast<PyTypeObject*>(type)->tp_dict, name);
    if (!member)
        throw std::logic_error(std::string("no member to serve directly: ") + name);
    return member;
}

}  // namespace

void ServeMethod(PyObject* type, const char* name, FastCall fast) {
    bp::object method = MakeFastMethod(ClassMember(type, name), fast);
    if (PyObject_SetAttrString(type, name, method.ptr()) < 0)
        bp::throw_error_already_set();
}

void ServeGetter(PyObject* type, const char* name, FastCall fast) {
    bp::object property(bp::handle<>(bp::borrowed(ClassMember(type, name))));
    if (!PyObject_TypeCheck(property.ptr(), &PyProperty_Type))
        throw std::logic_error(std::string("not a property: ") + name);
    bp::object getter = MakeFastMethod(bp::object(property.attr("fget")).ptr(), fast);
    bp::object served(bp::handle<>(PyObject_CallFunctionObjArgs(
        reinterpret_cast<PyObject*>(&PyProperty_Type), getter.ptr(), bp::object(property.attr("fset")).ptr(),
        bp::object(property.attr("fdel")).ptr(), bp::object(property.attr("__doc__")).ptr(), nullptr)));
    if (PyObject_SetAttrString(type, name, served.ptr()) < 0)
        bp::throw_error_already_set();
}

}  // namespace script_slots

// Implicit conversions from script values to the engine's value types. Each one is added to
// the binding layer's global registry, after the layer's own converters for the type, so a
// real number, a wrapped object or a native bool is always matched first and text or a tuple
// only when nothing earlier accepts the value. Every binding of the engine profits from them.
#pragma once
#include <boost/python.hpp>
#include <cstdio>
#include <string>
#include <utility>

namespace script_convert {

namespace bp = boost::python;

// Storage of a converter under construction.
template <class T>
void* Storage(bp::converter::rvalue_from_python_stage1_data* data) {
    return reinterpret_cast<bp::converter::rvalue_from_python_storage<T>*>(data)->storage.bytes;
}

// Text (anything the layer itself turns into a std::string) to T, through T(std::string).
template <class T>
struct FromText {
    static void* Convertible(PyObject* object) {
        return PyUnicode_Check(object) || PyBytes_Check(object) ? object : nullptr;
    }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        std::string text = bp::extract<std::string>(object);
        data->convertible = new (Storage<T>(data)) T(text);
    }
};

template <class T>
void RegisterFromText() {
    bp::converter::registry::push_back(&FromText<T>::Convertible, &FromText<T>::Construct,
                                       bp::type_id<T>());
}

// A tuple (or an instance of a tuple subclass; never a list) to T. Fill(object, value) starts
// from T's empty value and converts each item with the item type's full conversion.
// Count is the accepted length, or -1 for any length.
template <class T, int Count, void (*Fill)(const bp::tuple&, T&)>
struct FromTuple {
    static void* Convertible(PyObject* object) {
        if (!PyTuple_Check(object)) return nullptr;
        if (Count >= 0 && PyTuple_GET_SIZE(object) != Count) return nullptr;
        return object;
    }
    static void Construct(PyObject* object, bp::converter::rvalue_from_python_stage1_data* data) {
        bp::tuple items{bp::handle<>(bp::borrowed(object))};
        T value{};
        Fill(items, value);
        data->convertible = new (Storage<T>(data)) T(value);
    }
};

template <class T, int Count, void (*Fill)(const bp::tuple&, T&)>
void RegisterFromTuple() {
    using C = FromTuple<T, Count, Fill>;
    bp::converter::registry::push_back(&C::Convertible, &C::Construct, bp::type_id<T>());
}

// The integer records (point, size, range, rectangle) from text in their "%d,%d" forms,
// installed by the registration of the integer value types, one after each class. Every
// field starts at 0 and reading stops at the first character that does not fit.
void RegisterPointFromText();
void RegisterSizeFromText();
void RegisterRangeFromText();
void RegisterRectangleFromText();

// The conversions that export_MathLib adds at its end: text to the proxies of bool, float,
// int, interpolation and ease and on to their targets; text to Box2; tuples to the math
// types and the integer records.
void RegisterValueConversions();

}  // namespace script_convert

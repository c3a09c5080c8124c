// Script submodule core.geom: the engine's math value types for game scripts.
//
// Each script object owns its own value. Lower-case methods change the object in place and
// return it; capitalised names are static and return new values. Attributes of class type
// are views into their owner (changing the view changes the owner, and the view keeps the
// owner alive). Operators exist only with the value on the left, under Python 3 names.
// The arithmetic most used by scripts is served directly for the engine's own types (see
// c_math_slots.h); every other operand goes through the Boost.Python overloads defined here.
//
// Index: shared members (Ops, DirectSlots, DefineCommon, DefineVector); vectors and quaternion;
// matrix; boxes, segments and colour; easing and light; the submodule (export_MathLib).
//
// Sections:
//   shared members
//   vectors and quaternion
//   matrix
//   boxes, segments and colour
//   easing and light
//   the submodule
#include <boost/python.hpp>
#include <cstdint>
#include "core/ScriptEnums.h"
#include "core/ScriptSystem.h"
#include "foundation/math/Math.h"
#include "foundation/math/c_convert.h"
#include "foundation/math/c_math_slots.h"

namespace bp = boost::python;
using namespace math;

namespace {

// The source tag handed to RegisterScriptClass for every class this file records.
const char* const kSource = "c_math";

// Hands a finished class object to the script system's class registry under kSource. The kind
// defaults to SubmoduleClass; the Light's nested Range, Attenuation and Angle pass NestedClass
// instead. Each export calls it after defining the class's members.
template <class Class>
void Record(const Class& c, int kind = client::SubmoduleClass) {
    // c.ptr() is the Python type object Boost.Python built for the class.
    RegisterScriptClass(kSource, c.ptr(), kind);
}

// The shared constants are handed out as copies: no script can change the library's own.
template <class T, const T* Constant>
T CopyOf() { return *Constant; }

// --- shared members ------------------------------------------------------------------------------

// Methods and operators of one value type, as free functions over the C++ operations.
template <class T>
struct Ops {
    // The capitalised forms build a fresh value. A default T r goes to the library's out-parameter
    // static, which fills it, and what that static hands back is returned by value, so neither
    // argument is changed. For example, Add(Vector2(1, 2), Vector2(3, 4)) fills r and returns a
    // new Vector2 while both arguments keep their parts.
    static T Add(const T& a, const T& b) { T r; return T::Add(r, a, b); }
    static T Substract(const T& a, const T& b) { T r; return T::Substract(r, a, b); }
    static T Multiply(const T& a, const T& b) { T r; return T::Multiply(r, a, b); }
    static T Divide(const T& a, const T& b) { T r; return T::Divide(r, a, b); }
    static T Normalize(const T& v) { T r; return T::Normalize(r, v); }
    static T Lerp(float t, const T& a, const T& b) { T r; return T::Lerp(r, t, a, b); }
    // Length and Dot take the value as an argument, for the static forms. length and dot below
    // call the members on the object itself, for the instance forms.
    static float Length(const T& v) { return T::Length(v); }
    static float Dot(const T& a, const T& b) { return T::Dot(a, b); }
    static float length(const T& v) { return v.length(); }
    static float dot(const T& v, const T& w) { return v.dot(w); }

    // These change v and return nothing. DefineCommon binds them with return_self, so a script
    // gets the same object back and can chain calls such as v.normalize().add(w).
    static void add(T& v, const T& w) { v.add(w); }
    static void substract(T& v, const T& w) { v.substract(w); }
    static void multiply(T& v, const T& w) { v.multiply(w); }
    static void divide(T& v, const T& w) { v.divide(w); }
    static void normalize(T& v) { v.normalize(); }

    // The operator forms come from the C++ operators and always return a new value. The *Assign
    // forms change the left operand in place and are bound with return_self, so after v += w the
    // name v still holds the same object.
    static T Plus(const T& a, const T& b) { return a + b; }
    static T Minus(const T& a, const T& b) { return a - b; }
    static T Times(const T& a, const T& b) { return a * b; }
    static T Over(const T& a, const T& b) { return a / b; }
    // The scalar and same-type variants are separate functions so that Boost.Python can choose
    // between them by the right operand's type. v * 2 reaches TimesScalar; v * w with w of the
    // same type reaches Times.
    static T TimesScalar(const T& a, float s) { return a * s; }
    static T OverScalar(const T& a, float s) { return a / s; }
    static T Negative(const T& a) { return -a; }
    static void PlusAssign(T& a, const T& b) { a += b; }
    static void MinusAssign(T& a, const T& b) { a -= b; }
    static void TimesAssign(T& a, const T& b) { a *= b; }
    static void OverAssign(T& a, const T& b) { a /= b; }
    static void TimesScalarAssign(T& a, float s) { a *= s; }
    static void OverScalarAssign(T& a, float s) { a /= s; }

    // These are products with another type, used for Vector3 and Vector4 times a Matrix or a
    // Quaternion. M is fixed where the function is taken, as in &O::TimesOther<Matrix>.
    template <class M>
    static T TimesOther(const T& a, const M& m) { return a * m; }
    template <class M>
    static void TimesOtherAssign(T& a, const M& m) { a *= m; }
    template <class M>
    static void multiplyOther(T& v, const M& m) { v.multiply(m); }
    template <class M>
    static T MultiplyOther(const T& v, const M& m) { T r; return T::Multiply(r, v, m); }
};

// The operators and the hottest members of a value type, served directly for operands of the
// engine's own exact classes and Python numbers (see c_math_slots.h); Others are the further
// types a value may be multiplied by. Each computes with the same function the overload calls.
template <class T, class... Others>
struct DirectSlots {
    using O = Ops<T>;
    using Exact = script_slots::Exact<T>;

    // Serves a + b without Boost.Python's overload search when both operands are exactly T. The
    // sum comes from Ops::Plus, the same function the __add__ overload calls, so both routes give
    // the same value.
    static PyObject* Add(PyObject* a, PyObject* b) {
        // Peek yields a pointer to the held T only for the exact class, so subclasses, tuples and
        // text skip this path.
        if (const T* x = Exact::Peek(a))
            if (const T* y = Exact::Peek(b))
                return script_slots::Guarded([&] { return script_slots::Make(O::Plus(*x, *y)); });
        // Every other pairing, such as a tuple on the right or a non-exact left operand, goes to
        // GenericBinary with this slot and its kind. That path reaches the overloads defined with
        // def.
        return script_slots::GenericBinary(a, b, &Add, script_slots::kAdd);
    }
    // Subtraction follows the same scheme as Add, through Ops::Minus.
    static PyObject* Subtract(PyObject* a, PyObject* b) {
        if (const T* x = Exact::Peek(a))
            if (const T* y = Exact::Peek(b))
                return script_slots::Guarded([&] { return script_slots::Make(O::Minus(*x, *y)); });
        return script_slots::GenericBinary(a, b, &Subtract, script_slots::kSubtract);
    }
    // Tries one further operand type M for x * b. It returns null without a Python error when b is
    // not exactly an M, so the caller can go on to the next type.
    template <class M>
    static PyObject* TimesOther(const T& x, PyObject* b) {
        const M* m = script_slots::Exact<M>::Peek(b);
        return m ? script_slots::Guarded([&] { return script_slots::Make(O::template TimesOther<M>(x, *m)); }) : nullptr;
    }
    // The order of checks matters: first a Python number, then a T, then each of Others. For a
    // Vector3 v, v * 2 takes TimesScalar, v * w multiplies part by part, and v * m with a Matrix m
    // takes the matrix product.
    static PyObject* Multiply(PyObject* a, PyObject* b) {
        if (const T* x = Exact::Peek(a)) {
            float s;
            // PeekNumber fills s only when b is a Python number.
            if (script_slots::PeekNumber(b, s))
                return script_slots::Guarded([&] { return script_slots::Make(O::TimesScalar(*x, s)); });
            if (const T* y = Exact::Peek(b))
                return script_slots::Guarded([&] { return script_slots::Make(O::Times(*x, *y)); });
            // The fold expression calls TimesOther for each type in Others, in the listed order,
            // and skips the rest once result is non-null. With no Others the expression does
            // nothing and result stays null.
            PyObject* result = nullptr;
            ((result = result ? result : TimesOther<Others>(*x, b)), ...);
            // A null result with a Python error set is returned as it is, so the error reaches the
            // script. Only a clean miss falls through to the generic path.
            if (result || PyErr_Occurred())
                return result;
        }
        return script_slots::GenericBinary(a, b, &Multiply, script_slots::kMultiply);
    }
    // Division mirrors Multiply but has no Others: a value may be divided by a number or by
    // another exact T. Any other divisor goes to the generic overloads.
    static PyObject* Divide(PyObject* a, PyObject* b) {
        if (const T* x = Exact::Peek(a)) {
            float s;
            if (script_slots::PeekNumber(b, s))
                return script_slots::Guarded([&] { return script_slots::Make(O::OverScalar(*x, s)); });
            if (const T* y = Exact::Peek(b))
                return script_slots::Guarded([&] { return script_slots::Make(O::Over(*x, *y)); });
        }
        return script_slots::GenericBinary(a, b, &Divide, script_slots::kDivide);
    }
    // This is the fast form of v.dot(w). args holds the bound object and then the argument, so
    // count must be 2 and both must be exactly T. For any other call it returns null without
    // setting an error here.
    static PyObject* Dot(PyObject* const* args, Py_ssize_t count) {
        const T* x = count == 2 ? Exact::Peek(args[0]) : nullptr;
        const T* y = x ? Exact::Peek(args[1]) : nullptr;
        return y ? script_slots::Guarded([&] { return PyFloat_FromDouble(O::dot(*x, *y)); }) : nullptr;
    }
    // This is the fast getter of length. count is 1, for the object alone, and the result is a
    // Python float from Ops::length.
    static PyObject* Length(PyObject* const* args, Py_ssize_t count) {
        const T* x = count == 1 ? Exact::Peek(args[0]) : nullptr;
        return x ? script_slots::Guarded([&] { return PyFloat_FromDouble(O::length(*x)); }) : nullptr;
    }

    // After every member of the class is defined: the direct slots replace the generic ones.
    static void Serve(PyObject* type) {
        // The replacements match what DefineCommon defined: the four arithmetic slots, the dot
        // method and the length getter. Negation and the in-place operators keep their def
        // overloads.
        script_slots::ServeClass<T>(type);
        script_slots::ServeBinary(type, script_slots::kAdd, &Add);
        script_slots::ServeBinary(type, script_slots::kSubtract, &Subtract);
        script_slots::ServeBinary(type, script_slots::kMultiply, &Multiply);
        script_slots::ServeBinary(type, script_slots::kDivide, &Divide);
        script_slots::ServeMethod(type, "dot", &Dot);
        script_slots::ServeGetter(type, "length", &Length);
    }
};

// What division says it does: vectors divide part by part; a rotation is not divided, every
// division of a quaternion raises.
template <class T>
struct DivisionDocs {
    // The docstrings are picked by type. The primary template serves the vectors, and the
    // Quaternion specialisation below replaces both texts. DefineCommon reads the member that
    // matches the form it defines.
    static constexpr const char* method = "divide(other): divides this by other part by part; gives it back.";
    static constexpr const char* function = "Divide(a, b): a divided by b part by part, as a new value.";
};
// Only the text changes for Quaternion; the bound functions stay Ops<Quaternion>::divide and
// Ops<Quaternion>::Divide.
template <>
struct DivisionDocs<Quaternion> {
    static constexpr const char* method =
        "divide(other): raises RuntimeError 'Quaternion::Divide() is not implemented', as / does: a rotation is not divided.";
    static constexpr const char* function =
        "Divide(a, b): raises RuntimeError 'Quaternion::Divide() is not implemented': a rotation is not divided.";
};

// What multiply says it does: vectors multiply part by part; a quaternion takes the rotation
// product, which composes turns rather than scaling parts.
template <class T>
struct ProductDocs {
    // This primary text goes to the multiply of every vector. Vector3 and Vector4 add further
    // multiply overloads with their own texts.
    static constexpr const char* method = "multiply(other): multiplies this by other part by part; gives it back.";
};
// Quaternion's multiply is the same Ops::multiply; only the text differs, because the member it
// reaches composes rotations.
template <>
struct ProductDocs<Quaternion> {
    static constexpr const char* method =
        "multiply(other): makes this Multiply(this, other), the rotation other then this (not part by part); gives it back.";
};

// Members shared by the vectors and the quaternion (Part of every class in the table).
template <class T, class Class>
void DefineCommon(Class& c) {
    using O = Ops<T>;
    // return_self makes a method's result the object it was called on, so in-place methods hand
    // back that same script object, not a copy.
    const bp::return_self<> self;
    // length gets a getter only, so assigning to it raises AttributeError. Divide is defined here
    // but not made static. Each export calls staticmethod("Divide") in its own chain after its
    // Multiply, so a class that skipped that call would expose Divide as a plain instance method.
    c.add_property("length", &O::length, "The length (read-only).")
        .def("dot", &O::dot, "dot(other): the dot product.")
        .def("normalize", &O::normalize, self, "Scales this to length 1; gives it back.")
        .def("add", &O::add, self, "add(other): adds other to this; gives it back.")
        .def("substract", &O::substract, self, "substract(other): takes other from this; gives it back.")
        .def("multiply", &O::multiply, self, ProductDocs<T>::method)
        .def("divide", &O::divide, self, DivisionDocs<T>::method)
        .def("Length", &O::Length, "Length(v): the length of v.").staticmethod("Length")
        .def("Dot", &O::Dot, "Dot(a, b): the dot product.").staticmethod("Dot")
        .def("Normalize", &O::Normalize, "Normalize(v): v scaled to length 1, as a new value.").staticmethod("Normalize")
        .def("Lerp", &O::Lerp, "Lerp(t, a, b): from a (t = 0) to b (t = 1), as a new value.").staticmethod("Lerp")
        .def("Add", &O::Add, "Add(a, b): a + b, as a new value.").staticmethod("Add")
        .def("Substract", &O::Substract, "Substract(a, b): a - b, as a new value.").staticmethod("Substract")
        .def("Divide", &O::Divide, DivisionDocs<T>::function)
        .def("__add__", &O::Plus)
        .def("__sub__", &O::Minus)
        .def("__mul__", &O::TimesScalar)
        .def("__mul__", &O::Times)
        .def("__truediv__", &O::OverScalar)
        .def("__truediv__", &O::Over)
        .def("__neg__", &O::Negative)
        .def("__iadd__", &O::PlusAssign, self)
        .def("__isub__", &O::MinusAssign, self)
        .def("__imul__", &O::TimesScalarAssign, self)
        .def("__imul__", &O::TimesAssign, self)
        .def("__itruediv__", &O::OverScalarAssign, self)
        .def("__itruediv__", &O::OverAssign, self);
}

// What the three vectors share beyond the common members.
template <class T, class Class>
void DefineVector(Class& c) {
    const bp::return_self<> self;
    // maximize and minimize overwrite every part in place. One and Zero are read through CopyOf on
    // each access, so Vector3.Zero.x = 5 changes only that copy, and the next Vector3.Zero is zero
    // again.
    c.def("maximize", +[](T& v) { v.maximize(); }, self, "Sets every part to the largest float; gives this back.")
        .def("minimize", +[](T& v) { v.minimize(); }, self, "Sets every part to the smallest float; gives this back.")
        .add_static_property("One", &CopyOf<T, &T::One>)
        .add_static_property("Zero", &CopyOf<T, &T::Zero>);
    // add_static_property is called here without a docstring, so the text is attached afterwards
    // to the named static property of the class object.
    SetStaticPropertyDoc(c.ptr(), "One", "A new vector with every part 1.");
    SetStaticPropertyDoc(c.ptr(), "Zero", "A new vector with every part 0.");
}

// --- vectors and quaternion ----------------------------------------------------------------------

void ExportVector2() {
    // bp::init<>() makes Vector2() the default constructor. Tuples are not constructor forms here
    // but conversions, registered by RegisterValueConversions at the end of export_MathLib.
    bp::class_<Vector2> c("Vector2", "A 2D vector of floats: Vector2(), Vector2(x, y), Vector2('x,y'); a 2-tuple will do wherever one is taken.", bp::init<>());
    // The string form builds through Vector2(std::string). The copy form lets Vector2(v) make an
    // independent value, unlike a plain assignment, which shares the object.
    c.def(bp::init<float, float>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Vector2&>())
        .def_readwrite("x", &Vector2::x, "The x part.")
        .def_readwrite("y", &Vector2::y, "The y part.")
        .def("assign", +[](Vector2& v, float x, float y) { v.assign(x, y); }, bp::return_self<>(), "assign(x, y): sets both parts; gives this back.");
    // DefineCommon and DefineVector run before Serve, which must see the finished class.
    DefineCommon<Vector2>(c);
    DefineVector<Vector2>(c);
    // Vector2 has no product with other types, so Multiply has only the part-by-part overload
    // before it is made static.
    c.def("Multiply", &Ops<Vector2>::Multiply, "Multiply(a, b): a times b part by part, as a new value.").staticmethod("Multiply").staticmethod("Divide");
    // Vector2 gets no Others, so v * m with a Matrix finds no direct path and goes to the generic
    // overloads, where no such overload exists.
    DirectSlots<Vector2>::Serve(c.ptr());
    Record(c);
    // The text conversion is queued after class_, so the converter for a wrapped Vector2 is tried
    // first and text only when that fails. Any engine binding that takes a Vector2 then also
    // accepts a text.
    script_convert::RegisterFromText<Vector2>();
}

// Vector3 adds cross products, and products with Matrix and Quaternion, on top of the common and
// vector members.
void ExportVector3() {
    using O = Ops<Vector3>;
    const bp::return_self<> self;
    // Cross fills a fresh r through the out-parameter static and leaves both arguments alone.
    // cross, by contrast, changes the object it is called on.
    bp::class_<Vector3> c(
        "Vector3", "A 3D vector of floats, in world units where it is a place: Vector3(), Vector3(x, y, z), Vector3('x,y,z'); a 3-tuple will do.", bp::init<>());
    c.def(bp::init<float, float, float>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Vector3&>())
        .def_readwrite("x", &Vector3::x, "The x part.")
        .def_readwrite("y", &Vector3::y, "The y part.")
        .def_readwrite("z", &Vector3::z, "The z part.")
        .def("assign", +[](Vector3& v, float x, float y, float z) { v.assign(x, y, z); }, self, "assign(x, y, z): sets the parts; gives this back.")
        .def("cross", +[](Vector3& v, const Vector3& w) { v.cross(w); }, self, "cross(other): makes this its cross product with other; gives it back.")
        .def("Cross", +[](const Vector3& a, const Vector3& b) { Vector3 r; return Vector3::Cross(r, a, b); }, "Cross(a, b): the cross product, as a new value.")
        .staticmethod("Cross");
    // The common members come first. The later multiply, Multiply and __mul__ defs add overloads
    // beside those from DefineCommon rather than replacing them, and Boost.Python chooses among
    // them by the argument's type.
    DefineCommon<Vector3>(c);
    DefineVector<Vector3>(c);
    // Multiply is made static only after all three of its overloads exist. These overloads name
    // Matrix and Quaternion before their classes are exported; Boost.Python looks converters up
    // when the method is called, so the order of the exports does not matter here.
    c.def("multiply", &O::multiplyOther<Matrix>, self, "multiply(matrix): makes this the point (x, y, z, 1) times the matrix, divided by its w; gives it back.")
        .def("multiply", &O::multiplyOther<Quaternion>, self, "multiply(quaternion): turns this by a Quaternion, as v * quaternion does; gives it back.")
        .def("Multiply", &O::Multiply, "Multiply(a, b): a times b part by part, as a new value.")
        .def("Multiply", &O::MultiplyOther<Matrix>, "Multiply(v, matrix): the point (x, y, z, 1) times the matrix, divided by its w, as a new value (v * matrix).")
        .def("Multiply", &O::MultiplyOther<Quaternion>, "Multiply(v, quaternion): v turned by the quaternion, as v * Matrix(quaternion) turns it, as a new value (v * quaternion).")
        .staticmethod("Multiply").staticmethod("Divide")
        .def("__mul__", &O::TimesOther<Matrix>)
        .def("__mul__", &O::TimesOther<Quaternion>)
        .def("__imul__", &O::TimesOtherAssign<Matrix>, self)
        .def("__imul__", &O::TimesOtherAssign<Quaternion>, self);
    // Matrix and then Quaternion are the Others of Multiply, tried after a number and a Vector3.
    DirectSlots<Vector3, Matrix, Quaternion>::Serve(c.ptr());
    Record(c);
    script_convert::RegisterFromText<Vector3>();
}

// Vector4 follows the Vector3 pattern with the Matrix as its only further factor. Per its doc
// text, the vector is taken as the row vector (x, y, z, w), with no division by w.
void ExportVector4() {
    using O = Ops<Vector4>;
    const bp::return_self<> self;
    bp::class_<Vector4> c(
        "Vector4", "A 4D vector of floats: Vector4(), Vector4(x, y, z, w), Vector4('x,y,z,w'); a 4-tuple will do.", bp::init<>());
    c.def(bp::init<float, float, float, float>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Vector4&>())
        .def_readwrite("x", &Vector4::x, "The x part.")
        .def_readwrite("y", &Vector4::y, "The y part.")
        .def_readwrite("z", &Vector4::z, "The z part.")
        .def_readwrite("w", &Vector4::w, "The w part.")
        .def("assign", +[](Vector4& v, float x, float y, float z, float w) { v.assign(x, y, z, w); }, self, "assign(x, y, z, w): sets the parts; gives this back.");
    DefineCommon<Vector4>(c);
    DefineVector<Vector4>(c);
    c.def("multiply", &O::multiplyOther<Matrix>, self, "multiply(matrix): makes this the row vector (x, y, z, w) times the matrix; gives it back.")
        .def("Multiply", &O::Multiply, "Multiply(a, b): a times b part by part, as a new value.")
        .def("Multiply", &O::MultiplyOther<Matrix>, "Multiply(v, matrix): the row vector (x, y, z, w) times the matrix, as a new value (v * matrix).")
        .staticmethod("Multiply").staticmethod("Divide")
        .def("__mul__", &O::TimesOther<Matrix>)
        .def("__imul__", &O::TimesOtherAssign<Matrix>, self);
    // Only a number, a Vector4 or an exact Matrix on the right is served directly.
    DirectSlots<Vector4, Matrix>::Serve(c.ptr());
    Record(c);
    script_convert::RegisterFromText<Vector4>();
}

// Quaternion gets the common members but not DefineVector's maximize, minimize, One and Zero. It
// defines its own Identity and Zero instead.
void ExportQuaternion() {
    bp::class_<Quaternion> c(
        "Quaternion", "A rotation: Quaternion(yaw, pitch, roll) in degrees (yaw turns about x, pitch about y, roll about z, the up axis; the roll is applied first, then the pitch, then the yaw), Quaternion(x, y, z, w), Quaternion(matrix), Quaternion(text); a 3-tuple (degrees) or 4-tuple will do.", bp::init<>());
    // The two float forms differ only in count: three floats are yaw, pitch and roll in degrees,
    // and four are the raw parts. FillQuaternion in the conversions splits 3-tuples and 4-tuples
    // the same way.
    c.def(bp::init<const Matrix&>())
        .def(bp::init<float, float, float>())
        .def(bp::init<float, float, float, float>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Quaternion&>())
        .def_readwrite("x", &Quaternion::x, "The x part.")
        .def_readwrite("y", &Quaternion::y, "The y part.")
        .def_readwrite("z", &Quaternion::z, "The z part.")
        .def_readwrite("w", &Quaternion::w, "The w part.")
        .add_property("roll", &Quaternion::GetRoll, &Quaternion::SetRoll, "The roll in degrees.")
        .add_property("pitch", &Quaternion::GetPitch, &Quaternion::SetPitch, "The pitch in degrees.")
        .add_property("yaw", &Quaternion::GetYaw, &Quaternion::SetYaw, "The yaw in degrees.")
        .add_static_property("Identity", &CopyOf<Quaternion, &Quaternion::Identity>)
        .add_static_property("Zero", &CopyOf<Quaternion, &Quaternion::Zero>)
        // The only lower-case method that does not hand the object back.
        .def("assign", +[](Quaternion& q, float x, float y, float z, float w) { q.assign(x, y, z, w); }, "assign(x, y, z, w): sets the four parts.")
        .def("RotationYawPitchRoll", +[](float yaw, float pitch, float roll) { return Quaternion(yaw, pitch, roll); }, "RotationYawPitchRoll(yaw, pitch, roll): the rotation of those angles in degrees.")
        .staticmethod("RotationYawPitchRoll")
        .def("RotationMatrix", +[](const Matrix& m) { return Quaternion(m); }, "RotationMatrix(m): the rotation of a Matrix.")
        .staticmethod("RotationMatrix");
    SetStaticPropertyDoc(c.ptr(), "Identity", "A new identity rotation (0, 0, 0, 1).");
    SetStaticPropertyDoc(c.ptr(), "Zero", "A new quaternion with every part 0.");
    // DefineCommon runs after the quaternion's own members. Its multiply and Divide take the
    // Quaternion texts from ProductDocs and DivisionDocs.
    DefineCommon<Quaternion>(c);
    // A Quaternion times a Vector3 has no overload here; a vector is turned by writing v * q,
    // which Vector3 defines.
    c.def("Multiply", &Ops<Quaternion>::Multiply, "Multiply(a, b): the rotation b then a, as a * b gives it (the Hamilton product of a and b): v * Multiply(a, b) is (v * b) * a.").staticmethod("Multiply").staticmethod("Divide");
    // No Others are given, so only a number or another exact Quaternion on the right is served
    // directly.
    DirectSlots<Quaternion>::Serve(c.ptr());
    Record(c);
    script_convert::RegisterFromText<Quaternion>();
}

// --- matrix --------------------------------------------------------------------------------------

// The matrix product, served directly for two matrices of the exact class.
PyObject* MatrixProduct(PyObject* a, PyObject* b) {
    using Exact = script_slots::Exact<Matrix>;
    // Only the product of two exact matrices bypasses the overload search, through the same C++
    // operator the __mul__ overload uses.
    if (const Matrix* x = Exact::Peek(a))
        if (const Matrix* y = Exact::Peek(b))
            return script_slots::Guarded([&] { return script_slots::Make(*x * *y); });
    // Every other operand, including a subclass or a tuple, goes to the generic path with this
    // slot.
    return script_slots::GenericBinary(a, b, &MatrixProduct, script_slots::kMultiply);
}

// A static that builds a new matrix with one of the out-parameter forms.
template <class... A>
using MatrixMaker = Matrix& (*)(Matrix&, A...);

// Matrix does not take the common members. It has no addition, division, length or dot, and only
// its product is served directly.
void ExportMatrix() {
    const bp::return_self<> self;
    // return_internal_reference<> ties each returned Vector3 to its Matrix. The Vector3 refers
    // into the matrix row, so m.translation.x = 5 changes m, and the matrix stays alive while the
    // view is held.
    const bp::return_internal_reference<> view;
    bp::class_<Matrix> c(
        "Matrix", "A 4 by 4 transform (row vectors: a point times the matrix; a * b applies b first, then a): Matrix() is the identity, Matrix(quaternion), Matrix(front, right, up, translation): the images of the x, y and z axes, then the translation.", bp::init<>());
    // front, right, up and translation are views. scale and rotation are returned by value, so
    // m.scale.x = 2 changes only that copy; only assigning m.scale = v reaches SetScale. Each
    // setter copies the given Vector3 into the matrix.
    c.def(bp::init<const Quaternion&>())
        .def(bp::init<const Vector3&, const Vector3&, const Vector3&, const Vector3&>())
        .def(bp::init<const Matrix&>())
        .add_property("front", bp::make_function(+[](Matrix& m) -> Vector3& { return m.GetFront(); }, view),
                      +[](Matrix& m, const Vector3& v) { m.SetFront(v); }, "The first row: the image of the x axis (Vector3).")
        .add_property("right", bp::make_function(+[](Matrix& m) -> Vector3& { return m.GetRight(); }, view),
                      +[](Matrix& m, const Vector3& v) { m.SetRight(v); }, "The second row: the image of the y axis (Vector3).")
        .add_property("up", bp::make_function(+[](Matrix& m) -> Vector3& { return m.GetUp(); }, view),
                      +[](Matrix& m, const Vector3& v) { m.SetUp(v); }, "The third row: the image of the z axis, up (Vector3).")
        .add_property("translation",
                      bp::make_function(+[](Matrix& m) -> Vector3& { return m.GetTranslation(); }, view),
                      +[](Matrix& m, const Vector3& v) { m.SetTranslation(v); }, "The fourth row: the translation (Vector3).")
        .add_property("scale", &Matrix::GetScale, +[](Matrix& m, const Vector3& s) { m.SetScale(s); }, "The scale part (Vector3).")
        .add_property("rotation", &Matrix::GetRotation, &Matrix::SetRotation, "The rotation part (Quaternion).")
        .add_static_property("Identity", &CopyOf<Matrix, &Matrix::Identity>)
        .def("reset", +[](Matrix& m) { m.reset(); }, self, "Makes this the identity; gives it back.")
        .def("transpose", +[](Matrix& m) { m.transpose(); }, self, "Transposes this; gives it back.")
        .def("invert", +[](Matrix& m) { m.invert(); }, self, "Inverts this; gives it back.")
        .def("multiply", +[](Matrix& m, const Matrix& o) { m.multiply(o); }, self, "multiply(other): makes this Multiply(this, other), the transform other then this; gives it back.")
        .def("LookAt", +[](const Vector3& eye, const Vector3& at, const Vector3& up) {
            // The static fills r, and the lambda returns r by value as a new Matrix for the
            // script.
            Matrix r; Matrix::LookAt(r, eye, at, up); return r; },
            "LookAt(eye, at, up): the view matrix of an eye looking at a point, up being up (Vector3s).")
        .staticmethod("LookAt")
        .def("Perspective", +[](float fov, float aspect, float zn, float zf) {
            // zn and zf are the near and far planes, handed straight to Matrix::Perspective.
            Matrix r; Matrix::Perspective(r, fov, aspect, zn, zf); return r; },
            "Perspective(fov, aspect, znear, zfar): a perspective projection; fov in degrees.")
        .staticmethod("Perspective")
        .def("Ortho", +[](float w, float h, float zn, float zf) { Matrix r; Matrix::Ortho(r, w, h, zn, zf); return r; },
             "Ortho(width, height, znear, zfar): an orthogonal projection.")
        .staticmethod("Ortho")
        .def("Transpose", +[](const Matrix& m) { Matrix r; Matrix::Transpose(r, m); return r; }, "Transpose(m): the transposed matrix.")
        .staticmethod("Transpose")
        .def("Invert", +[](const Matrix& m) { Matrix r; Matrix::Invert(r, m); return r; }, "Invert(m): the inverse matrix.")
        .staticmethod("Invert")
        .def("RotationYawPitchRoll", +[](float yaw, float pitch, float roll) {
            // The angles are in degrees, as Quaternion(yaw, pitch, roll) takes them, so the matrix
            // and the quaternion of the same three angles can be compared.
            Matrix r; Matrix::RotationYawPitchRoll(r, yaw, pitch, roll); return r; },
            "RotationYawPitchRoll(yaw, pitch, roll): the rotation matrix of those angles in degrees.")
        .staticmethod("RotationYawPitchRoll")
        .def("RotationQuaternion", +[](const Quaternion& q) { Matrix r; Matrix::RotationQuaternion(r, q); return r; }, "RotationQuaternion(q): the rotation matrix of a Quaternion.")
        .staticmethod("RotationQuaternion")
        .def("Scaling", +[](float x, float y, float z) { Matrix r; Matrix::Scaling(r, x, y, z); return r; }, "Scaling(x, y, z): a scaling matrix.")
        .def("Scaling", +[](const Vector3& v) { Matrix r; Matrix::Scaling(r, v); return r; }, "Scaling(v): a scaling matrix.")
        .staticmethod("Scaling")
        .def("Translation", +[](float x, float y, float z) { Matrix r; Matrix::Translation(r, x, y, z); return r; }, "Translation(x, y, z): a translation matrix.")
        .def("Translation", +[](const Vector3& v) { Matrix r; Matrix::Translation(r, v); return r; }, "Translation(v): a translation matrix.")
        .staticmethod("Translation")
        .def("Multiply", +[](const Matrix& a, const Matrix& b) { Matrix r; Matrix::Multiply(r, a, b); return r; }, "Multiply(a, b): the transform b then a, as a * b gives it (the row-vector product of b and a): v * Multiply(a, b) is (v * b) * a, and an entity's matrix is its parent's matrix * its own transform.")
        .staticmethod("Multiply")
        .def("__mul__", +[](const Matrix& a, const Matrix& b) { return a * b; })
        .def("__imul__", +[](Matrix& a, const Matrix& b) { a *= b; }, self);
    // Each read of Matrix.Identity goes through CopyOf, so changing the result leaves the
    // library's identity untouched.
    SetStaticPropertyDoc(c.ptr(), "Identity", "A new identity matrix.");
    // Only the class service and the product slot are installed: Matrix has no addition,
    // subtraction or division operators to replace.
    script_slots::ServeClass<Matrix>(c.ptr());
    // MatrixProduct replaces the multiply slot. m * v with a Vector3 has no overload; points are
    // transformed by writing v * m.
    script_slots::ServeBinary(c.ptr(), script_slots::kMultiply, &MatrixProduct);
    Record(c);
}

// --- boxes, segments and colour ------------------------------------------------------------------

// Box2 and Box3 share their members; V is the corner type.
// height_doc: a Box2's height runs along y, a Box3's along z (up).
template <class Box, class V>
void DefineBox(bp::class_<Box>& c, const char* height_doc) {
    // Box2 and Box3 are both built from this one body. V decides the corner type and so which
    // point, factor and amount types the overloads accept.
    const bp::return_self<> self;
    const bp::return_internal_reference<> view;
    // min and max are views into the box, like the matrix rows, so b.min.x = 1 changes b. Their
    // setters copy a corner in, so b.min = (0, 0) works through the tuple conversion registered at
    // the end of export_MathLib. width and height are read-only values.
    c.add_property("min", bp::make_function(+[](Box& b) -> V& { return b.min; }, view),
                   +[](Box& b, const V& v) { b.min = v; }, "The least corner.")
        .add_property("max", bp::make_function(+[](Box& b) -> V& { return b.max; }, view),
                      +[](Box& b, const V& v) { b.max = v; }, "The greatest corner.")
        .add_property("width", +[](const Box& b) { return b.width(); }, "max.x - min.x (read-only).")
        .add_property("height", +[](const Box& b) { return b.height(); }, height_doc)
        .add_static_property("Identity", &CopyOf<Box, &Box::Identity>)
        .def("add", +[](Box& b, const V& p) { b.add(p); }, self, "add(point): grows the box to hold the point; gives it back.")
        .def("multiply", +[](Box& b, const V& f) { b.multiply(f); }, self, "multiply(factors): scales the corners part by part; gives it back.")
        .def("divide", +[](Box& b, const V& d) { b.divide(d); }, self, "divide(divisors): divides the corners part by part; gives it back.")
        .def("expand", +[](Box& b, float amount) { b.expand(amount); }, self, "expand(amount): moves every side out by amount; gives it back.")
        .def("expand", +[](Box& b, const V& amount) { b.expand(amount); }, self, "expand(amounts): moves the sides out by amounts per axis; gives it back.")
        .def("contains", +[](const Box& b, const V& p) { return b.contains(p); }, "contains(point): whether the point lies in the box, strictly inside on every axis: a point on an edge or a face (min or max) is outside. Boxes have no overlap test: compare min and max per axis.")
        .def("Add", +[](const Box& b, const V& p) { Box r; return Box::Add(r, b, p); }, "Add(box, point): the box grown to hold the point.")
        .staticmethod("Add")
        .def("Multiply", +[](const Box& b, const V& f) { Box r; return Box::Multiply(r, b, f); }, "Multiply(box, factors): the corners scaled.")
        .staticmethod("Multiply")
        .def("Divide", +[](const Box& b, const V& d) { Box r; return Box::Divide(r, b, d); }, "Divide(box, divisors): the corners divided.")
        .staticmethod("Divide")
        .def("Expand", +[](const Box& b, float amount) { Box r; return Box::Expand(r, b, amount); }, "Expand(box, amount): the box with every side moved out.")
        .def("Expand", +[](const Box& b, const V& amount) { Box r; return Box::Expand(r, b, amount); }, "Expand(box, amounts): the box with its sides moved out per axis.")
        .staticmethod("Expand")
        .def("Contains", +[](const Box& b, const V& p) { return Box::Contains(b, p); }, "Contains(box, point): whether the point lies strictly inside the box (an edge or a face is outside).")
        .staticmethod("Contains")
        .def("__add__", +[](const Box& b, const V& p) { return b + p; }, "box + point: a copy grown to hold the point, as Add (the box is not moved).")
        .def("__iadd__", +[](Box& b, const V& p) { b += p; }, self, "box += point: grows the box to hold the point, as add.")
        .def("__mul__", +[](const Box& b, float s) { return b * s; })
        .def("__mul__", +[](const Box& b, const V& f) { return b * f; })
        .def("__truediv__", +[](const Box& b, float s) { return b / s; })
        .def("__truediv__", +[](const Box& b, const V& d) { return b / d; })
        .def("__imul__", +[](Box& b, float s) { b *= s; }, self)
        .def("__imul__", +[](Box& b, const V& f) { b *= f; }, self)
        .def("__itruediv__", +[](Box& b, float s) { b /= s; }, self)
        .def("__itruediv__", +[](Box& b, const V& d) { b /= d; }, self);
    // Identity is read through CopyOf like every shared constant here, so each access is a fresh
    // box.
    SetStaticPropertyDoc(c.ptr(), "Identity", "A new unit box, from 0 to 1 on each axis.");
}

void ExportBoxes() {
    // bp::init<>() gives Box2() with both corners at the origin, which its doc text warns about.
    bp::class_<Box2> box2(
        "Box2", "A 2D box from min to max: Box2(), Box2(x0, y0, x1, y1), Box2(min, max), Box2(text); a 4-tuple will do. Box2() is (0, 0)-(0, 0), not an empty box: growing it with add takes in the origin too, so start from the first point, Box2(p, p).", bp::init<>());
    // Box2(min, max) takes two Vector2s, and tuples convert to them, so Box2((0, 0), (4, 3)) is
    // accepted.
    box2.def(bp::init<float, float, float, float>())
        .def(bp::init<const Vector2&, const Vector2&>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Box2&>());
    // Only the height text differs between the two box kinds; the members are the same.
    DefineBox<Box2, Vector2>(box2, "max.y - min.y (read-only).");
    Record(box2);

    bp::class_<Box3> box3(
        "Box3", "A 3D box from min to max, in world units: Box3(), Box3(x0, y0, z0, x1, y1, z1), Box3(min, max), Box3(text); a 6-tuple will do. Box3() is (0, 0, 0)-(0, 0, 0), not an empty box: growing it with add takes in the origin too, so start from the first point, Box3(p, p).", bp::init<>());
    // Box3 adds length on top of the shared members, read-only like width and height.
    box3.def(bp::init<float, float, float, float, float, float>())
        .def(bp::init<const Vector3&, const Vector3&>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Box3&>())
        .add_property("length", +[](const Box3& b) { return b.length(); }, "max.y - min.y (read-only).");
    // For a Box3, height is the extent along z, the up axis, so length takes the y extent.
    DefineBox<Box3, Vector3>(box3, "max.z - min.z (read-only).");
    Record(box3);
}

// hit is a Vector3 that receives the intersection point, or None.
Vector3* HitTarget(const bp::object& hit) {
    // None gives a null pointer, and intersects then only answers whether the segment crosses,
    // storing no point.
    if (hit.is_none()) return nullptr;
    // extract<Vector3&> reaches the Vector3 held by the script's own object, so intersects writes
    // the point into the caller's Vector3. A value that is not a wrapped Vector3, such as a tuple,
    // makes the extraction raise.
    return &bp::extract<Vector3&>(hit)();
}

// Triangle and Line hold plain Vector3 members with no methods of their own beyond construction,
// intersection and the line's transform.
void ExportSegments() {
    bp::class_<Triangle> triangle(
        "Triangle", "A triangle of three Vector3 corners and its normal: Triangle(a, b, c), whose normal is Normalize(Cross(b - a, c - a)) (the side from which a, b, c run counter-clockwise), or Triangle(a, b, c, n).", bp::init<>());
    // The three-corner form computes the normal as its doc text states; the four-corner form takes
    // n as given.
    triangle.def(bp::init<const Vector3&, const Vector3&, const Vector3&>())
        .def(bp::init<const Vector3&, const Vector3&, const Vector3&, const Vector3&>())
        .def(bp::init<const Triangle&>())
        .def_readwrite("a", &Triangle::a, "The first corner (Vector3).")
        .def_readwrite("b", &Triangle::b, "The second corner (Vector3).")
        .def_readwrite("c", &Triangle::c, "The third corner (Vector3).")
        .def_readwrite("n", &Triangle::n, "The normal (Vector3).");
    Record(triangle);

    // Line() uses the default constructor, and the corner form takes a and b as Vector3s or
    // tuples.
    bp::class_<Line> line("Line", "A segment from a to b (Vector3, world units): Line(a, b); cameras give rays as lines.", bp::init<>());
    line.def(bp::init<const Vector3&, const Vector3&>())
        .def(bp::init<const Line&>())
        .def_readwrite("a", &Line::a, "The start (Vector3).")
        .def_readwrite("b", &Line::b, "The end (Vector3).")
        .def("intersects", +[](const Line& l, const Triangle& t, const bp::object& hit) {
            // hit is taken as a plain object rather than a Vector3 so that None can be passed.
            return l.intersects(t, HitTarget(hit)); }, "intersects(triangle, hit): whether the segment crosses the Triangle; hit (a Vector3, or None) receives the point.")
        .def("intersects", +[](const Line& l, const Box3& b, const bp::object& hit) {
            return l.intersects(b, HitTarget(hit)); }, "intersects(box, hit): whether the segment crosses the Box3; hit (a Vector3, or None) receives the point.")
        .def("Multiply", +[](const Line& l, const Matrix& m) { return l * m; }, "Multiply(line, matrix): the line with both ends transformed as points, a * matrix and b * matrix (line * matrix).")
        .staticmethod("Multiply")
        .def("__mul__", +[](const Line& l, const Matrix& m) { return l * m; })
        .def("__imul__", +[](Line& l, const Matrix& m) { l *= m; }, bp::return_self<>());
    Record(line);
}

// Colours compare by their packed value, so they also hash by it; anything that is not a
// colour (None included) is simply unequal.
bp::object ColorEquals(const Color& c, const bp::object& other) {
    // extract<Color>::check uses every registered conversion to Color, including the text
    // conversion added in ExportColor. A colour text therefore compares as the colour it names.
    bp::extract<Color> as_color(other);
    // Returning NotImplemented lets Python try the other operand. When both sides decline, ==
    // falls back to identity and gives False, which is how None compares unequal.
    if (!as_color.check()) return bp::object(bp::handle<>(bp::borrowed(Py_NotImplemented)));
    return bp::object(c == as_color());
}

// Mirrors ColorEquals. When both sides return NotImplemented, Python's != gives True for a
// non-colour.
bp::object ColorDiffers(const Color& c, const bp::object& other) {
    bp::extract<Color> as_color(other);
    if (!as_color.check()) return bp::object(bp::handle<>(bp::borrowed(Py_NotImplemented)));
    return bp::object(c != as_color());
}

void ExportColor() {
    // A number converts to a Color only through this constructor. Only text conversion is
    // registered below, so a bare integer passed to another binding that takes a Color does not
    // convert.
    bp::class_<Color> c(
        "Color", "A colour: Color(0xAARRGGBB), Color(red, green, blue, alpha) from 0 to 1 (each held to 0..1 without a message: Color(255, 128, 0, 255) is opaque yellow), Color('name', '#AARRGGBB' or '#RRGGBB'; an unknown name is opaque white); a colour text will do wherever one is taken, a number only here.", bp::init<>());
    // The named arguments let scripts write Color(red=1, green=0, blue=0, alpha=1). The 0..1
    // clamping happens in Color itself, as its doc text says.
    c.def(bp::init<float, float, float, float>(
              (bp::arg("red"), bp::arg("green"), bp::arg("blue"), bp::arg("alpha"))))
        .def(bp::init<std::uint32_t>())
        .def(bp::init<const std::string&>())
        .def(bp::init<const Color&>())
        .add_property("red", &Color::GetRed, &Color::SetRed, "Red, from 0 to 1.")
        .add_property("green", &Color::GetGreen, &Color::SetGreen, "Green, from 0 to 1.")
        .add_property("blue", &Color::GetBlue, &Color::SetBlue, "Blue, from 0 to 1.")
        .add_property("alpha", &Color::GetAlpha, &Color::SetAlpha, "Alpha (opacity), from 0 to 1.")
        // Scripts see the packed value as a signed int: opaque white reads -1.
        .add_property("internal", +[](const Color& c) { return static_cast<std::int32_t>(c.internal); },
                      +[](Color& c, int v) { c.internal = static_cast<std::uint32_t>(v); }, "The packed 0xAARRGGBB value as a signed integer (opaque white reads -1).")
        .def("Lerp", +[](float t, const Color& a, const Color& b) { Color r; return Color::Lerp(r, t, a, b); }, "Lerp(t, a, b): from colour a (t = 0) to b (t = 1).")
        .staticmethod("Lerp")
        .def("__mul__", +[](const Color& a, const Color& b) { return a * b; })
        .def("__imul__", +[](Color& a, const Color& b) { a *= b; }, bp::return_self<>())
        .def("__eq__", &ColorEquals)
        .def("__ne__", &ColorDiffers)
        .def("__hash__", +[](const Color& c) { return static_cast<long>(c.internal); });
    // __hash__ uses the same packed value that equality compares, so equal colours hash equally
    // and Color objects can serve as dict keys.
    Record(c);
    // The text conversion is registered after class_, so a wrapped Color is matched first. Any
    // binding that takes a Color then also accepts a name or a '#' form.
    script_convert::RegisterFromText<Color>();
}

// --- easing and light ----------------------------------------------------------------------------

void ExportEasing() {
    // export_values also puts each curve name into the enclosing scope, core.geom, so scripts can
    // write Sine as well as Interpolation.Sine. The text names accepted by InterpolationProxy are
    // the same ten names.
    client::ScriptEnum<InterpolationType>(
        "Interpolation", "Easing curves of tweens; the names are also values of core.geom and are accepted as text.")
        .value("Linear", InterpolationType::Linear)
        .value("Sine", InterpolationType::Sine)
        .value("Quint", InterpolationType::Quint)
        .value("Quart", InterpolationType::Quart)
        .value("Expo", InterpolationType::Expo)
        .value("Elastic", InterpolationType::Elastic)
        .value("Cubic", InterpolationType::Cubic)
        .value("Circ", InterpolationType::Circ)
        .value("Bounce", InterpolationType::Bounce)
        .value("Back", InterpolationType::Back)
        .export_values();
    // The three ease names are exported into core.geom in the same way, and the text conversion
    // accepts them by name in any case.
    client::ScriptEnum<EaseFlags>("Ease", "Which end a curve eases: In (the start), Out (the end), InOut (both).")
        .value("In", EaseFlags::In)
        .value("Out", EaseFlags::Out)
        .value("InOut", EaseFlags::InOut)
        .export_values();
}

void ExportLight() {
    // Light is declared first so that the scope below can nest its enum and record types inside
    // it.
    bp::class_<Light> light(
        "Light", "A light as a scene has one (scene.light): its kind, colours, place, direction and reach. It lights only a core.Model drawn with a shader, through the constants LightAmbient, LightDiffuse and LightDirection (see the guide); planes, sprites, texts, particles, static meshes and models without a shader are drawn unlit whatever it says. Its range, angle and specular reach no drawing.", bp::init<>());
    {
        // While inside lives, classes and enums created here become attributes of Light, such as
        // Light.Type and Light.Range. The braces end the scope, so later exports land in the
        // submodule again.
        bp::scope inside(light);
        // export_values here puts Point, Spot and Directional on Light itself, so Light.Point
        // works as well as Light.Type.Point.
        client::ScriptEnum<Light::LightType>("Type", "The kinds of light: Point, Spot, Directional. A model's shader sees a Spot as a Directional light: its direction, undimmed, without a cone.")
            .value("Point", Light::Point)
            .value("Spot", Light::Spot)
            .value("Directional", Light::Directional)
            .export_values();
        // Light::range_t is a nested record of Light and is not the integer range_t the
        // conversions read from "%d,%d" text.
        bp::class_<Light::range_t> range("Range", "A light's reach: kept with the light, read by no drawing (no shader constant carries it).", bp::init<>());
        range.def_readwrite("cutoff", &Light::range_t::cutoff, "Meant as the distance where the light ends, in world units; kept, and read by no drawing.").def_readwrite("falloff", &Light::range_t::falloff, "Meant as how the light fades toward its cutoff; kept, and read by no drawing.");
        // NestedClass marks these three as living inside Light rather than directly in the
        // submodule.
        Record(range, client::NestedClass);
        bp::class_<Light::attenuation_t> attenuation(
            "Attenuation", "How a Point light fades with distance d for a model's shader: LightDiffuse is the diffuse colour times 1 / (constant + linear d + quadratic d squared) when that sum is 1 or more, else the diffuse colour itself.", bp::init<>());
        attenuation.def_readwrite("constant", &Light::attenuation_t::constant, "The constant term of the fading with distance.")
            .def_readwrite("linear", &Light::attenuation_t::linear, "The term of the fading proportional to the distance.")
            .def_readwrite("quadratic", &Light::attenuation_t::quadratic, "The term of the fading proportional to the distance squared.");
        Record(attenuation, client::NestedClass);
        bp::class_<Light::angle_t> angle("Angle", "A spot light's cone, in radians: kept with the light, read by no drawing (no shader constant carries it).", bp::init<>());
        angle.def_readwrite("inner", &Light::angle_t::inner, "Meant as a spot's inner cone angle in radians, fully lit; kept, and read by no drawing.").def_readwrite("outer", &Light::angle_t::outer, "Meant as a spot's outer cone angle in radians, where its light ends; kept, and read by no drawing.");
        Record(angle, client::NestedClass);
    }
    // The fields are bound straight to the members of Light with def_readwrite, so assigning
    // light.diffuse or light.position writes the script's Light object directly.
    light.def_readwrite("type", &Light::type, "The kind of light (Light.Type); a new scene's light has type 0, none of the kinds.")
        .def_readwrite("diffuse", &Light::diffuse, "The light's colour on lit faces (Color): a model's shader gets it as LightDiffuse, dimmed by distance for a Point light.")
        .def_readwrite("specular", &Light::specular, "Meant as the colour of highlights (Color); kept, and read by no drawing.")
        .def_readwrite("ambient", &Light::ambient, "The colour a model's shader gets as LightAmbient, lit or not (Color).")
        .def_readwrite("position", &Light::position, "Where a point light is (Vector3, world units): a model's shader gets the way from it to the model as LightDirection.")
        .def_readwrite("direction", &Light::direction, "The way a directional or spot light shines (Vector3): a model's shader gets it, normalised, as LightDirection.")
        .def_readwrite("fake_shadow_direction", &Light::fake_shadow_direction, "The way planar shadows are cast (Vector3).")
        .def_readwrite("range", &Light::range, "The light's reach (Light.Range).")
        .def_readwrite("attenuation", &Light::attenuation, "How the light fades with distance (Light.Attenuation).")
        .def_readwrite("angle", &Light::angle, "A spot's cone (Light.Angle).")
        .def_readwrite("enabled", &Light::enabled, "Whether the light shines: while it is off, a model's shader gets LightAmbient (1, 1, 1, 1) alone, and no model casts a shadow.");
    // Light is recorded only after its nested types and its fields are all defined.
    Record(light);
}

}  // namespace

// --- the submodule -------------------------------------------------------------------------------

// Declares core.geom into the current scope (the submodule), with the conversions that let
// every binding of the engine take text and tuples for these types.
void export_MathLib() {
    // The classes are exported before any conversion is registered, so each class's own converter
    // precedes the text and tuple converters for its type. Vector3 is exported before Matrix and
    // Quaternion; that works because Boost.Python resolves argument types when the method is
    // called.
    ExportVector2();
    ExportVector3();
    ExportVector4();
    ExportQuaternion();
    ExportMatrix();
    ExportBoxes();
    ExportSegments();
    ExportColor();
    ExportEasing();
    ExportLight();
    // Runs last, so every text and tuple conversion queued here, including those of Box2 and the
    // integer records, comes after the converters of the classes exported above.
    script_convert::RegisterValueConversions();
}

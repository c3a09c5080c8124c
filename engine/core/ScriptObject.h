// The script-object kit: how a class that scripts create (and subclass) is bound. A new script
// class is its engine class, one c_<family>.cpp that declares it with ScriptClass, and its
// export call in the module body's ordered list.
//
//   ScriptObject<T>      the object behind a script-made T. Boost.Python hands the new Python
//                        object to its constructor first; the wrapper answers GetPyObject with
//                        it, so the engine hands scripts back that very object, with their
//                        attributes, wherever it passes the T on. Engine-made objects are plain
//                        Ts, and reach scripts as new wrappers.
//   Keyword<V, Default>  a constructor argument a script may leave out (None): None stands for
//                        Default(), anything else is converted to V (read as the script type
//                        E, where that differs) inside the constructor.
//   EntityKeywords(id)   the keywords every entity class's constructor starts with (id,
//                        position, rotation, scale, color) and their defaults, declared once.
//   ScriptClass<T, ...>  declares the class, made by scripts as ScriptObject<T>, and its
//                        conversions, the same way for every class.
//
// Who keeps whom alive (change none of it lightly):
//   - The Python object owns its ScriptObject (Boost.Python's holder) and the wrapper keeps a
//     borrowed pointer back, so there is no cycle. Every shared pointer the engine takes from a
//     script shares ownership with the Python object: an entity in a scene, a controller on
//     an entity, a widget on the desktop keep their script objects alive. Tree nodes answer
//     SharedFromThis through the Python object for the same reason.
//   - A class whose engine objects can outlive the script object that made them (a graph hands
//     out its nodes' own pointers) declares kWeakScriptSelf: its wrapper holds a weak reference
//     and answers null once the script object is gone, so it neither keeps the object alive
//     nor points at a dead one.
#pragma once
#include <boost/python.hpp>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include "core/PyTree.h"
#include "foundation/math/Color.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

namespace client {

// --- the reference back to the Python object -----------------------------------------------------

template <class T, class = void>
struct HoldsScriptSelfWeakly : std::false_type {};
template <class T>
struct HoldsScriptSelfWeakly<T, std::enable_if_t<T::kWeakScriptSelf>> : std::true_type {};

template <bool Weak>
class ScriptSelf {
public:
    explicit ScriptSelf(PyObject* self) : self(self) {}
    PyObject* Get() const { return self; }

private:
    PyObject* self;  // borrowed: the Python object owns the wrapper
};

template <>
class ScriptSelf<true> {
public:
    explicit ScriptSelf(PyObject* self) : reference(self ? PyWeakref_NewRef(self, nullptr) : nullptr) {
        if (self && !reference)
            PyErr_Clear();  // an object without weak references: it reaches scripts as a new one
    }
    ~ScriptSelf() {
        if (reference && Py_IsInitialized())
            Py_DECREF(reference);
    }
    ScriptSelf(const ScriptSelf&) = delete;
    ScriptSelf& operator=(const ScriptSelf&) = delete;

    PyObject* Get() const {
        PyObject* self = reference ? PyWeakref_GetObject(reference) : nullptr;
        return self == Py_None ? nullptr : self;
    }

private:
    PyObject* reference;  // owned
};

// --- what a wrapper answers besides its Python object --------------------------------------------

// The node type N when T is a node of a tree whose parents scripts see (entities, widgets).
template <class N>
N* TreeNodeOf(const tree_with_python_objects<N>*);
void* TreeNodeOf(const void*);
template <class T>
using TreeNode = std::remove_pointer_t<decltype(TreeNodeOf(static_cast<const T*>(nullptr)))>;

// A class whose class name is what something matches by (the desktop's style selectors)
// declares kKeepsClassName: a script subclass then keeps the engine class's name.
template <class T, class = void>
struct KeepsClassName : std::false_type {};
template <class T>
struct KeepsClassName<T, std::enable_if_t<T::kKeepsClassName>> : std::true_type {};

// A tree node's shared pointer is taken from its Python object, so it keeps that object alive
// and converts back to it; its class name is the script's class ("Button" for a subclass named
// Button), which is what style selectors and error messages show.
template <class T, class Node = TreeNode<T>>
class ScriptFace : public T {
public:
    using T::T;

    std::shared_ptr<Node> SharedFromThis() override { return Shared(this->GetPyObject()); }
    std::shared_ptr<const Node> SharedFromThisConst() const override { return Shared(this->GetPyObject()); }
    std::string GetClassName() const override {
        if (KeepsClassName<T>::value)
            return T::GetClassName();
        return Py_TYPE(this->GetPyObject())->tp_name;
    }

private:
    // What converting the Python object to a shared pointer gives: the node, owned through a
    // reference to the object, which converts back to that object.
    static std::shared_ptr<Node> Shared(PyObject* self) {
        namespace bp = boost::python;
        void* node = bp::converter::get_lvalue_from_python(self, bp::converter::registered<Node>::converters);
        std::shared_ptr<void> owner(nullptr, bp::converter::shared_ptr_deleter(bp::handle<>(bp::borrowed(self))));
        return std::shared_ptr<Node>(owner, static_cast<Node*>(node));
    }
};

// Every wrapper is an IWrapper, the mark a tree looks for in a parent; a class that is one
// already keeps its single base.
struct NoBase {};
template <class T>
using WrapperMark = std::conditional_t<std::is_base_of<IWrapper, T>::value, NoBase, IWrapper>;

// Other classes answer only their Python object.
template <class T>
class ScriptFace<T, void> : public T {
public:
    using T::T;
};

// Code that tells engine objects apart by their class (one controller of a kind on a target)
// asks for the engine class: a script's object shares it with the engine's own objects.
struct WrappedClass {
    virtual ~WrappedClass() = default;
    virtual const std::type_info& GetWrappedClass() const = 0;
};

template <class T>
const std::type_info& EngineClassOf(const T& object) {
    const auto* wrapped = dynamic_cast<const WrappedClass*>(&object);
    return wrapped ? wrapped->GetWrappedClass() : typeid(object);
}

// The object behind a script-made T.
template <class T>
class ScriptObject : public ScriptFace<T>, public WrapperMark<T>, public WrappedClass {
public:
    template <class... Args>
    explicit ScriptObject(PyObject* self, Args&&... args)
        : ScriptFace<T>(std::forward<Args>(args)...), self(self) {}

    PyObject* GetPyObject() const override { return self.Get(); }
    const std::type_info& GetWrappedClass() const override { return typeid(T); }

private:
    ScriptSelf<HoldsScriptSelfWeakly<T>::value> self;
};

// --- taking part in the cycle collector ----------------------------------------------------------

// A class whose engine objects hold script objects (handlers, children, controllers made by
// scripts) answers TraverseScript and ClearScript (see core/ScriptTraversal.h).
template <class T, class = void>
struct HoldsScriptObjects : std::false_type {};
template <class T>
struct HoldsScriptObjects<T, std::void_t<decltype(std::declval<T&>().TraverseScript(visitproc{}, nullptr)),
                                         decltype(std::declval<T&>().ClearScript())>> : std::true_type {};

// The attributes of every class's instances, through the slots of the base of them all, which
// a class's own slots reach when it has none of its own.
inline int TraverseDictionary(PyObject* self, visitproc visit, void* arg) {
    if (PyObject** dict = _PyObject_GetDictPtr(self))
        Py_VISIT(*dict);
    return 0;
}
inline int ClearDictionary(PyObject* self) {
    if (PyObject** dict = _PyObject_GetDictPtr(self))
        Py_CLEAR(*dict);
    return 0;
}
inline void InstallDictionaries() {
    PyTypeObject* base = boost::python::objects::class_type().get();
    base->tp_traverse = &TraverseDictionary;
    base->tp_clear = &ClearDictionary;
}

// The collector's slots of a kit class: the instance's attributes, then what its engine
// object holds. A script subclass reaches them through its own slots, which visit only what
// the subclass adds.
template <class T>
struct ScriptCollection {
    static int Traverse(PyObject* self, visitproc visit, void* arg) {
        if (const int result = TraverseDictionary(self, visit, arg))
            return result;
        if constexpr (HoldsScriptObjects<T>::value)
            if (T* object = Find(self))
                return object->TraverseScript(visit, arg);
        return 0;
    }
    static int Clear(PyObject* self) {
        if constexpr (HoldsScriptObjects<T>::value)
            if (T* object = Find(self))
                object->ClearScript();
        return ClearDictionary(self);
    }
    // The engine object when this script object made it and alone owns it; null before the
    // constructor made it, for a wrapper of an engine-made object (or a second wrapper), which
    // answers for none of what the object holds, and while the engine shares the object (a
    // walk's hold, a graph's node), since the object then outlives its script object and keeps
    // what it holds.
    static T* Find(PyObject* self) {
        namespace bp = boost::python;
        using Holder = bp::objects::pointer_holder_back_reference<std::shared_ptr<ScriptObject<T>>, T>;
        auto* instance = reinterpret_cast<bp::objects::instance<>*>(self);
        for (bp::instance_holder* holder = instance->objects; holder; holder = holder->next()) {
            if (!dynamic_cast<Holder*>(holder))
                continue;
            T* object = static_cast<T*>(holder->holds(bp::type_id<T>(), false));
            if (object && SolelyOwned(*object, 0))
                return object;
            return nullptr;
        }
        return nullptr;
    }
    template <class U>
    static auto SolelyOwned(const U& object, int) -> decltype(object.weak_from_this(), true) {
        return object.weak_from_this().use_count() <= 1;
    }
    template <class U>
    static bool SolelyOwned(const U&, long) {
        return true;  // nothing but its script object can own it
    }
    static void Install(PyObject* class_object) {
        InstallDictionaries();
        auto* type = reinterpret_cast<PyTypeObject*>(class_object);
        if (!(type->tp_flags & Py_TPFLAGS_HAVE_GC))
            return;  // its instances are not tracked: nothing would ask
        type->tp_traverse = &Traverse;
        type->tp_clear = &Clear;
    }
};

// --- constructor keywords ------------------------------------------------------------------------

// A script argument, or the fallback when the script left it out (None).
template <class V>
V ScriptArgument(const boost::python::object& value, const V& fallback) {
    if (value.is_none())
        return fallback;
    return boost::python::extract<V>(value)();
}

template <class V, V (*Default)(), class E = V>
struct Keyword {
    boost::python::object value;
    operator V() const {
        if (value.is_none())
            return Default();
        return V(boost::python::extract<E>(value)());
    }
};

namespace keyword_defaults {
inline math::Vector3 Origin() { return math::Vector3(0, 0, 0); }
inline math::Quaternion Unrotated() { return math::Quaternion(0, 0, 0, 1); }
inline math::Vector3 Unscaled() { return math::Vector3(1, 1, 1); }
inline math::Color White() { return math::Color(); }
}  // namespace keyword_defaults

using PositionKeyword = Keyword<math::Vector3, &keyword_defaults::Origin>;
using RotationKeyword = Keyword<math::Quaternion, &keyword_defaults::Unrotated>;
using ScaleKeyword = Keyword<math::Vector3, &keyword_defaults::Unscaled>;
using ColorKeyword = Keyword<math::Color, &keyword_defaults::White>;

// The standard entity keywords, in the order every entity constructor takes them. Left out,
// they are None, which the Keyword types turn into the defaults, so declaring them needs none
// of the math conversions.
inline boost::python::detail::keywords<5> EntityKeywords(const char* id) {
    namespace bp = boost::python;
    return (bp::arg("id") = id, bp::arg("position") = bp::object(), bp::arg("rotation") = bp::object(),
            bp::arg("scale") = bp::object(), bp::arg("color") = bp::object());
}

// Any script value converts to a Keyword; the value itself is checked when the constructor
// reads it, so a wrong one raises from the constructor like any other conversion error.
template <class K>
struct KeywordConverter {
    static void* Convertible(PyObject* object) { return object; }
    static void Construct(PyObject* object, boost::python::converter::rvalue_from_python_stage1_data* data) {
        namespace bp = boost::python;
        void* storage = reinterpret_cast<bp::converter::rvalue_from_python_storage<K>*>(data)->storage.bytes;
        new (storage) K{bp::object(bp::handle<>(bp::borrowed(object)))};
        data->convertible = storage;
    }
    static void Register() {
        namespace bp = boost::python;
        const bp::converter::registration* known = bp::converter::registry::query(bp::type_id<K>());
        if (!known || !known->rvalue_chain)
            bp::converter::registry::push_back(&Convertible, &Construct, bp::type_id<K>());
    }
};

template <class A>
void RegisterKeyword(A*) {}
template <class V, V (*Default)(), class E>
void RegisterKeyword(Keyword<V, Default, E>*) {
    KeywordConverter<Keyword<V, Default, E>>::Register();
}

// The Keyword types among a constructor's argument types.
template <class Init>
struct InitKeywords;
template <class... Args>
struct InitKeywords<boost::python::init<Args...>> {
    static void Register() {
        using expand = int[];
        (void)expand{0, (RegisterKeyword(static_cast<Args*>(nullptr)), 0)...};
    }
};

// --- declaring a class ---------------------------------------------------------------------------

// The script class of T, made by scripts as ScriptObject<T> through the constructor given (or
// declared later with Init, when its defaults need types declared inside the class), with the conversions every such class needs: engine-made Ts reach
// scripts as new wrappers, and a T's pointer converts to its bases' pointers.
template <class T, class... Bases>
class ScriptClass
    : public boost::python::class_<T, std::shared_ptr<ScriptObject<T>>, boost::python::bases<Bases...>,
                                   boost::noncopyable> {
    using Bound = boost::python::class_<T, std::shared_ptr<ScriptObject<T>>, boost::python::bases<Bases...>,
                                        boost::noncopyable>;

public:
    template <class... Args>
    ScriptClass(const char* name, const char* doc, const boost::python::init<Args...>& init)
        : Bound(name, doc, init) {
        InitKeywords<boost::python::init<Args...>>::Register();
        RegisterConversions();
        ScriptCollection<T>::Install(this->ptr());
    }
    ScriptClass(const char* name, const char* doc, boost::python::no_init_t) : Bound(name, doc, boost::python::no_init) {
        RegisterConversions();
        ScriptCollection<T>::Install(this->ptr());
    }

    template <class... Args>
    ScriptClass& Init(const boost::python::init<Args...>& init) {
        InitKeywords<boost::python::init<Args...>>::Register();
        this->def(init);
        return *this;
    }

private:
    static void RegisterConversions() {
        namespace bp = boost::python;
        // A script-made T converts back to its own object through the pointer's deleter; this
        // is for the Ts the engine made.
        const bp::converter::registration* known = bp::converter::registry::query(bp::type_id<std::shared_ptr<T>>());
        if (!known || !known->m_to_python)
            bp::register_ptr_to_python<std::shared_ptr<T>>();
        using expand = int[];
        (void)expand{0, (bp::implicitly_convertible<std::shared_ptr<T>, std::shared_ptr<Bases>>(), 0)...};
    }
};

}  // namespace client

// The script face that entities and widgets share as nodes of a tree: the iterators over a
// node's children, descendants and controllers, and identity by the node's uid. Each class's
// binding file declares its own members; these are the ones written once for both.
#pragma once
#include <boost/python.hpp>
#include <memory>
#include <string>
#include <vector>
#include "core/Controller.h"
#include "core/ScriptSystem.h"

namespace client {

// A snapshot of a sequence, so a script may change the tree while it walks. Owner keeps each
// class's iterators types of their own: Boost.Python registers one class per C++ type.
template <class Owner, int Kind, class Item>
struct SequenceIterator {
    std::vector<Item> items;
    std::size_t at = 0;

    Item Next() {
        if (at >= items.size()) {
            PyErr_SetNone(PyExc_StopIteration);
            boost::python::throw_error_already_set();
        }
        return items[at++];
    }
};

// The iterator class, declared in the current scope (the class whose property makes it) and
// recorded under the tag of the binding file that declares that class.
// Every such class is named "iterator", and the class attribute keeps only the last one declared,
// so each says which property makes it and what it yields.
template <class Iterator>
void DeclareIterator(const char* source, const std::string& doc, const std::string& next_doc) {
    namespace bp = boost::python;
    bp::class_<Iterator> iterator("iterator", doc.c_str(), bp::no_init);
    iterator.def("__iter__", +[](bp::object self) { return self; })
        .def("__next__", &Iterator::Next, next_doc.c_str());
    RegisterScriptClass(source, iterator.ptr(), SubmoduleClass);
}

// The class text of an iterator that the property owner.property makes. The last one declared
// for an owner is the one its attribute "iterator" names.
inline std::string IteratorDoc(const std::string& owner, const std::string& property, const std::string& yields,
                               const std::string& others) {
    std::string doc = "The iterator that " + owner + "." + property + " makes, reached as type(node." + property + "): " +
                      yields + "; one pass, and each read of " + property + " makes a new one.";
    if (!others.empty())
        doc += " core." + owner + ".iterator names this one; " + others +
               " make classes of their own, also named iterator (their repr gives the module core and the name iterator, which reach none of them), reached the same way.";
    return doc;
}

template <class Node>
struct TreeIterators {
    using Linked = SequenceIterator<Node, 0, std::shared_ptr<Node>>;
    using Nodes = SequenceIterator<Node, 1, std::shared_ptr<Node>>;
    using Controllers = SequenceIterator<Node, 2, std::shared_ptr<Controller>>;

    static Linked LinkedOf(Node& node) { return Linked{{node.GetChildren().begin(), node.GetChildren().end()}}; }

    static Nodes NodesOf(Node& node) {
        Nodes it;
        for (auto n = node.DepthBegin(), end = node.DepthEnd(); n != end; ++n)
            it.items.push_back(*n);
        return it;
    }

    static Controllers ControllersOf(Node& node) {
        return Controllers{{node.GetControllers().begin(), node.GetControllers().end()}};
    }

    // Two script objects are the same node when they stand for the same engine object.
    static bool Equal(Node& a, boost::python::object other) {
        boost::python::extract<Node&> b(other);
        return b.check() && a.GetUid() == b().GetUid();
    }
    static bool NotEqual(Node& a, boost::python::object other) { return !Equal(a, other); }
    static long Hash(Node& node) { return node.GetUid(); }
    static std::string Text(Node& node) { return node.GetId(); }
};

// The properties linked, nodes and controllers, and the comparison, hash and str of a node.
template <class Node, class Class>
void DefTreeMembers(Class& bound) {
    using T = TreeIterators<Node>;
    bound.def("__eq__", &T::Equal)
        .def("__ne__", &T::NotEqual)
        .def("__hash__", &T::Hash)
        .def("__str__", &T::Text)
        .add_property("linked", &T::LinkedOf, "The direct children, in order (a one-pass iterator of the nodes, each as its own class; a new one at each read).")
        .add_property("nodes", &T::NodesOf, "Every descendant, depth first (a one-pass iterator of the nodes, each as its own class; a new one at each read).")
        .add_property("controllers", &T::ControllersOf, "The controllers attached, in order (a one-pass iterator of Controller, each as its own class; a new one at each read).");
}

// The iterator classes of those properties, inside the node's class (owner, its script name).
// others names the properties whose iterators are declared after these, if any: the last one
// declared is the one the class attribute keeps.
template <class Node, class Class>
void DeclareTreeIterators(const Class& bound, const char* source, const std::string& owner,
                          const std::string& others = "") {
    using T = TreeIterators<Node>;
    boost::python::scope inside(bound);
    const std::string node = "the nodes, each as its own class (" + owner + " or a class derived from it)";
    DeclareIterator<typename T::Linked>(source, IteratorDoc(owner, "linked", "the direct children in order, " + node, ""),
                                        "The next child: a " + owner + ", as its own class; StopIteration after the last.");
    DeclareIterator<typename T::Nodes>(source, IteratorDoc(owner, "nodes", "every descendant depth first, " + node, ""),
                                       "The next descendant: a " + owner + ", as its own class; StopIteration after the last.");
    DeclareIterator<typename T::Controllers>(
        source,
        IteratorDoc(owner, "controllers", "the controllers attached, in order, each as its own class (Timer, Follow...)",
                    others.empty() ? "linked and nodes" : ""),
        "The next controller: a Controller, as its own class; StopIteration after the last.");
}

}  // namespace client

// The binding layer's own tests of a call, read from its private parts: the overloads and what
// each takes, whether a value converts, and whether keywords would reach a parameter without a
// name.
//
// Sections:
//   the function's own parts
//   keywords given to unnamed parameters
//   from the binding layer's type names to its converters
//   the two tests
#include "core/ScriptArguments.h"
#include <boost/python.hpp>
#include <cxxabi.h>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>
#include "core/ScriptSystem.h"

namespace bp = boost::python;
namespace bpo = boost::python::objects;

namespace {

// --- the function's own parts --------------------------------------------------------------------

// The binding layer keeps a function's implementation, its next overload, its keyword names and
// the count of their defaults private. An explicit instantiation may name private members
// (access is not checked there): this one hands out the member pointers, which are only ever
// read.
template <class Tag, typename Tag::type Member>
struct Reach {
    friend typename Tag::type Get(Tag) { return Member; }
};
struct Implementation {
    using type = bpo::py_function bpo::function::*;
    friend type Get(Implementation);
};
struct NextOverload {
    using type = bp::handle<bpo::function> bpo::function::*;
    friend type Get(NextOverload);
};
struct KeywordNames {
    using type = bp::object bpo::function::*;
    friend type Get(KeywordNames);
};
struct KeywordDefaults {
    using type = unsigned bpo::function::*;
    friend type Get(KeywordDefaults);
};
template struct Reach<Implementation, &bpo::function::m_fn>;
template struct Reach<NextOverload, &bpo::function::m_overloads>;
template struct Reach<KeywordNames, &bpo::function::m_arg_names>;
template struct Reach<KeywordDefaults, &bpo::function::m_nkeyword_values>;

const bpo::function* OverloadAt(PyObject* function, int index) {
    const auto* f = static_cast<const bpo::function*>(function);
    for (; f && index > 0; --index)
        f = (f->*Get(NextOverload{})).get();
    return f;
}

// The parameters' signature elements (the first element is the result's, the last is empty).
std::vector<const bp::detail::signature_element*> Parameters(const bpo::function* f) {
    std::vector<const bp::detail::signature_element*> parameters;
    const bp::detail::signature_element* element = (f->*Get(Implementation{})).signature();
    for (++element; element->basename; ++element)
        parameters.push_back(element);
    return parameters;
}

// --- keywords given to unnamed parameters --------------------------------------------------------

// Whether the binding layer, calling overload f with these arguments, would look for a keyword
// at a parameter that has none. Its names are None for the leading parameters a binding gave no
// name (a method's object, always), and it reads each name as a tuple unchecked: a method called
// through its class with keywords alone reads None as one. The tests are its own, in its order:
// the count (a parameter with a default may be left out), then the positions from the last one
// given on, until the first that neither a keyword nor a default fills.
bool ReachesUnnamed(const bpo::function& f, PyObject* args, PyObject* keywords) {
    const std::size_t positional = static_cast<std::size_t>(PyTuple_GET_SIZE(args));
    const std::size_t given = positional + static_cast<std::size_t>(PyDict_GET_SIZE(keywords));
    const bpo::py_function& implementation = f.*Get(Implementation{});
    const std::size_t most = implementation.max_arity();
    if (given + f.*Get(KeywordDefaults{}) < implementation.min_arity() || given > most)
        return false;
    const bp::object& names = f.*Get(KeywordNames{});
    // No names: it takes no keywords; none at all (a raw function): it takes any.
    if (names.is_none() || PyTuple_GET_SIZE(names.ptr()) == 0)
        return false;
    for (std::size_t position = positional; position < most; ++position) {
        PyObject* entry = PyTuple_GET_ITEM(names.ptr(), static_cast<Py_ssize_t>(position));
        if (!PyTuple_Check(entry))
            return true;
        PyObject* value = PyDict_GetItemWithError(keywords, PyTuple_GET_ITEM(entry, 0));
        if (!value && PyErr_Occurred())
            PyErr_Clear();  // a key that cannot be compared finds nothing, as in its own lookup
        if (!value && PyTuple_GET_SIZE(entry) < 2)
            return false;
    }
    return false;
}

// --- from the binding layer's type names to its converters ---------------------------------------

// The converters are registered under the compiler's mangled name of each type, and a signature
// names its types demangled. Mangling the plain names a binding uses (built-in types, qualified
// names, templates of them) finds the registration; a name it cannot mangle gives "", and the
// probe then cannot tell.
const char* const kBuiltins[][2] = {
    {"void", "v"},          {"bool", "b"},           {"char", "c"},           {"signed char", "a"},
    {"unsigned char", "h"}, {"short", "s"},          {"unsigned short", "t"}, {"int", "i"},
    {"unsigned int", "j"},  {"long", "l"},           {"unsigned long", "m"},  {"long long", "x"},
    {"unsigned long long", "y"}, {"float", "f"},     {"double", "d"},         {"long double", "e"},
};

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Splits at the separator where it stands outside template brackets.
std::vector<std::string> SplitOutside(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<')
            ++depth;
        else if (text[i] == '>')
            --depth;
        else if (depth == 0 && text.compare(i, separator.size(), separator) == 0) {
            pieces.push_back(text.substr(start, i - start));
            start = i + separator.size();
            i = start - 1;
        }
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::string Demangled(const char* mangled) {
    int status = 0;
    char* text = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string result = status == 0 && text ? text : "";
    std::free(text);
    return result;
}

std::string Mangle(const std::string& name);

// One component of a qualified name, with its template arguments: "shared_ptr<X>" -> 10shared_ptrIXE.
std::string MangleComponent(const std::string& component) {
    if (component == "(anonymous namespace)")
        return "12_GLOBAL__N_1";
    const auto open = component.find('<');
    const std::string identifier = Trim(component.substr(0, open));
    if (identifier.empty())
        return "";
    for (char c : identifier)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return "";
    std::string mangled = std::to_string(identifier.size()) + identifier;
    if (open == std::string::npos)
        return mangled;
    if (component.back() != '>')
        return "";
    mangled += "I";
    for (const std::string& argument : SplitOutside(component.substr(open + 1, component.size() - open - 2), ",")) {
        const std::string inner = Mangle(argument);
        if (inner.empty())
            return "";
        mangled += inner;
    }
    return mangled + "E";
}

std::string Mangle(const std::string& written) {
    const std::string name = Trim(written);
    if (name.empty())
        return "";
    if (EndsWith(name, "*")) {
        const std::string pointee = Trim(name.substr(0, name.size() - 1));
        const std::string inner = EndsWith(pointee, " const") ? "K" + Mangle(pointee.substr(0, pointee.size() - 6))
                                                              : Mangle(pointee);
        return inner.size() > 1 ? "P" + inner : "";
    }
    for (const auto& builtin : kBuiltins)
        if (name == builtin[0])
            return builtin[1];
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])))
        return "Li" + name + "E";  // an int template argument
    // The standard string is written through substitutions no plain rule gives: ask the compiler.
    static const std::string string_name = Demangled(typeid(std::string).name());
    if (name == string_name)
        return typeid(std::string).name();
    std::vector<std::string> components = SplitOutside(name, "::");
    std::string prefix;
    if (components.size() > 1 && components.front() == "std") {
        prefix = "St";
        components.erase(components.begin());
    }
    std::string mangled;
    for (const std::string& component : components) {
        const std::string piece = MangleComponent(component);
        if (piece.empty())
            return "";
        mangled += piece;
    }
    if (components.size() == 1)
        return prefix + mangled;
    return "N" + prefix + mangled + "E";
}

// A type_info of a given mangled name: the registry compares type names as text.
class NamedType : public std::type_info {
public:
    explicit NamedType(const char* mangled) : std::type_info(mangled) {}
};

const bp::converter::registration* Registration(const std::string& type) {
    const std::string mangled = Mangle(type);
    if (mangled.empty())
        return nullptr;
    const NamedType named(mangled.c_str());
    return bp::converter::registry::query(bp::type_info(named));
}

// The type a value of a parameter's C++ type is: what a pointer, a shared pointer, a reference
// or a constructor keyword (client::Keyword<V, Default, E>, read as E) holds.
std::string HeldType(std::string type) {
    for (bool changed = true; changed;) {
        changed = false;
        type = Trim(type);
        for (const char* noise : {" {lvalue}", "&", "*", " const"})
            if (EndsWith(type, noise)) {
                type.erase(type.size() - std::strlen(noise));
                changed = true;
            }
        for (const char* holder : {"std::shared_ptr<", "boost::python::back_reference<", "client::Keyword<"})
            if (type.rfind(holder, 0) == 0 && EndsWith(type, ">")) {
                const std::size_t open = std::strlen(holder);
                type = SplitOutside(type.substr(open, type.size() - open - 1), ",").back();
                changed = true;
            }
    }
    return type;
}

// --- the two tests -------------------------------------------------------------------------------

// Room for a converted value of the types the probe makes (numbers and math values): laid out
// as the binding layer's own storage for them, the value right after the first stage's data.
struct Storage {
    bp::converter::rvalue_from_python_stage1_data stage1;
    alignas(16) unsigned char bytes[256];
};
static_assert(offsetof(Storage, bytes) == offsetof(bp::converter::rvalue_from_python_storage<double>, storage),
              "the value lies where the converters write it");

// Types whose converted value holds nothing to release: made in Storage and left there.
bool Plain(const std::string& type) {
    for (const auto& builtin : kBuiltins)
        if (type == builtin[0])
            return true;
    return type.rfind("math::", 0) == 0 && type.find('<') == std::string::npos;
}

// The text of the error a conversion raised, which is cleared. The conversion and the error's
// text may run a script's Python (its __float__, its error's __str__): what either raised that
// is no Exception (an interrupt that landed there) goes on instead, thrown.
std::string PendingMessage() {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = "the conversion failed";
    if (PyObject* shown = value ? PyObject_Str(value) : nullptr) {
        if (const char* utf8 = PyUnicode_AsUTF8(shown))
            text = utf8;
        Py_DECREF(shown);
    }
    if (!client::ClearScriptError()) {
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        bp::throw_error_already_set();
    }
    PyErr_Restore(type, value, traceback);
    if (!client::ClearScriptError())
        bp::throw_error_already_set();
    return text;
}

bp::object Verdict(bool converts) { return bp::object(converts); }

// The second stage of an rvalue conversion, for the types Plain names: what it raised, else True.
bp::object Make(PyObject* value, const bp::converter::rvalue_from_python_stage1_data& first) {
    Storage storage;
    storage.stage1 = first;
    try {
        first.construct(value, &storage.stage1);
    } catch (const bp::error_already_set&) {
        return bp::str(PendingMessage());
    } catch (const std::exception& error) {
        return bp::str(error.what());
    }
    return Verdict(true);
}

// A constructor keyword (client::Keyword<V, Default, E>) takes any value at the call, None
// standing for its default; its body converts the value to E. Making, the probe makes that
// conversion.
bp::object KeywordConverts(const std::string& type, PyObject* value, bool make) {
    if (!make || value == Py_None)
        return Verdict(true);
    const std::vector<std::string> arguments =
        SplitOutside(type.substr(type.find('<') + 1, type.size() - type.find('<') - 2), ",");
    const std::string converted = Trim(arguments.back());
    const bp::converter::registration* registration = Registration(converted);
    if (!registration)
        return bp::object();
    const bp::converter::rvalue_from_python_stage1_data first =
        bp::converter::rvalue_from_python_stage1(value, *registration);
    if (!first.convertible)
        return Verdict(false);
    if (first.construct && Plain(converted))
        return Make(value, first);
    return Verdict(true);
}

}  // namespace

namespace client {

bp::object FunctionOverloads(PyObject* function) {
    bp::list overloads;
    for (const bpo::function* f = static_cast<const bpo::function*>(function); f;
         f = (f->*Get(NextOverload{})).get()) {
        const bpo::py_function& implementation = f->*Get(Implementation{});
        const bp::object& names = f->*Get(KeywordNames{});
        const auto parameters = Parameters(f);
        bp::list described;
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            bp::object keyword, has_default(false);
            if (!names.is_none() && static_cast<bp::ssize_t>(i) < bp::len(names) && !bp::object(names[i]).is_none()) {
                bp::object entry = names[i];
                keyword = entry[0];
                has_default = bp::object(bp::len(entry) > 1);
            }
            bp::object expected;
            if (parameters[i]->pytype_f)
                if (const PyTypeObject* type = parameters[i]->pytype_f())
                    expected = bp::object(bp::handle<>(bp::borrowed(reinterpret_cast<PyObject*>(const_cast<PyTypeObject*>(type)))));
            described.append(bp::make_tuple(parameters[i]->basename, keyword, has_default, expected));
        }
        overloads.append(bp::make_tuple(implementation.min_arity(), implementation.max_arity(), bp::tuple(described)));
    }
    return std::move(overloads);
}

bp::object ScriptTypeOf(const std::string& cpp) {
    const bp::converter::registration* registration = Registration(HeldType(cpp));
    const PyTypeObject* type = nullptr;
    if (registration)
        type = registration->m_class_object ? registration->m_class_object : registration->expected_from_python_type();
    if (!type)
        return bp::object();
    return bp::object(bp::handle<>(bp::borrowed(reinterpret_cast<PyObject*>(const_cast<PyTypeObject*>(type)))));
}

bool KeywordsReachUnnamed(PyObject* function, PyObject* args, PyObject* keywords) {
    for (const bpo::function* f = static_cast<const bpo::function*>(function); f;
         f = (f->*Get(NextOverload{})).get())
        if (ReachesUnnamed(*f, args, keywords))
            return true;
    return false;
}

bool TakesAnyArguments(PyObject* function) {
    // Any overload: a raw one beside a typed one (Attach) is reached all the same.
    for (const bpo::function* f = static_cast<const bpo::function*>(function); f;
         f = (f->*Get(NextOverload{})).get()) {
        const bp::object& names = f->*Get(KeywordNames{});
        if (PyTuple_Check(names.ptr()) && PyTuple_GET_SIZE(names.ptr()) == 0)
            return true;
    }
    return false;
}

bp::object ArgumentConverts(PyObject* function, int overload, int parameter, PyObject* value, bool make) {
    const bpo::function* f = OverloadAt(function, overload);
    if (!f || parameter < 0)
        return bp::object();
    const auto parameters = Parameters(f);
    if (static_cast<std::size_t>(parameter) >= parameters.size())
        return bp::object();
    const bp::detail::signature_element& element = *parameters[parameter];
    const std::string type = element.basename;
    // The object managers convert by a type test of their own, and a raw object takes anything.
    if (type == "boost::python::api::object" || type == "_object*")
        return Verdict(true);
    if (type == "boost::python::tuple")
        return Verdict(PyTuple_Check(value));
    if (type == "boost::python::list")
        return Verdict(PyList_Check(value));
    if (type == "boost::python::dict")
        return Verdict(PyDict_Check(value));
    if (type == "boost::python::str")
        return Verdict(PyUnicode_Check(value));
    if (EndsWith(type, "*")) {
        // A pointer takes None, or an object that holds the pointee.
        if (value == Py_None)
            return Verdict(true);
        std::string pointee = Trim(type.substr(0, type.size() - 1));
        if (EndsWith(pointee, " const"))
            pointee = pointee.substr(0, pointee.size() - 6);
        const bp::converter::registration* registration = Registration(pointee);
        if (!registration)
            return bp::object();
        return Verdict(bp::converter::get_lvalue_from_python(value, *registration) != nullptr);
    }
    if (type.rfind("client::Keyword<", 0) == 0)
        return KeywordConverts(type, value, make);
    const bp::converter::registration* registration = Registration(type);
    if (!registration)
        return bp::object();
    if (element.lvalue)
        return Verdict(bp::converter::get_lvalue_from_python(value, *registration) != nullptr);
    const bp::converter::rvalue_from_python_stage1_data first =
        bp::converter::rvalue_from_python_stage1(value, *registration);
    if (!first.convertible)
        return Verdict(false);
    if (make && first.construct && Plain(type))
        return Make(value, first);
    return Verdict(true);
}

}  // namespace client

/*
 * Builds plain-English words for a binding-layer call or property set a script got wrong, using
 * only type names, argument positions and the binding layer's own conversion test. RefusalOf sorts
 * an exception into a Refusal kind. PlainCallWords first checks for a method called without its
 * object, then answers by that kind. For an ArgumentError, RefusedArgument keeps the overloads
 * whose argument count fits and asks Refused where each one refuses. It names that argument with
 * Place and Expected, or falls back on Counts or Given. Any Python error raised while reading
 * names or lookups is cleared, so the caller gets back a string and no pending error.
 */
#include "core/ScriptPlainWords.h"
#include <boost/python.hpp>
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>
#include "core/ScriptArguments.h"

namespace bp = boost::python;

namespace {

// The first line's start of an exception's text, where reading it runs no Python: the str the
// exception was made with.
bool TextStarts(PyObject* error, const char* start) {
    // The args tuple is read straight from the exception object instead of calling str(), so no
    // __str__ override runs; only a first argument that is a str is tested.
    PyObject* args = reinterpret_cast<PyBaseExceptionObject*>(error)->args;
    if (!args || !PyTuple_Check(args) || PyTuple_GET_SIZE(args) < 1 || !PyUnicode_Check(PyTuple_GET_ITEM(args, 0)))
        return false;
    const char* text = PyUnicode_AsUTF8(PyTuple_GET_ITEM(args, 0));
    if (!text) {
        PyErr_Clear();
        return false;
    }
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

// A type's name as a script writes it: the last part of the binding layer's dotted name.
std::string ShortName(const PyTypeObject* type) {
    const char* name = type->tp_name;
    // With tp_name "core.Vector3" the last dot is found and "Vector3" returned; a name without a
    // dot is kept whole.
    const char* dot = std::strrchr(name, '.');
    return dot ? dot + 1 : name;
}

std::string TypeOf(PyObject* value) { return ShortName(Py_TYPE(value)); }

std::string WithArticle(const std::string& kind) {
    // The article depends only on the first letter, so "int" reads "an int" and "Vector3" reads "a
    // Vector3"; an empty kind tests 'x' and gets "a ".
    return (std::strchr("AEIOUaeiou", kind.empty() ? 'x' : kind[0]) ? "an " : "a ") + kind;
}

// What a parameter takes: the script class or built-in type the binding layer expects, else its
// C++ type's last name ("math::Vector3 const&" is a Vector3).
std::string Expected(PyObject* parameter) {
    // A parameter tuple is read by position: item 0 is its C++ type's text, 1 its keyword, 2 is
    // true when it has a default, and 3 the type the binding layer expects.
    PyObject* expected = PyTuple_GET_ITEM(parameter, 3);
    const char* cpp = PyUnicode_Check(PyTuple_GET_ITEM(parameter, 0)) ? PyUnicode_AsUTF8(PyTuple_GET_ITEM(parameter, 0)) : "";
    std::string type = cpp ? cpp : "";
    std::string kind;
    // A registered script class for the C++ type is looked up only when item 3 is not a type; when
    // the lookup gives a type, it replaces expected.
    const bp::object registered = PyType_Check(expected) ? bp::object() : client::ScriptTypeOf(type);
    if (PyType_Check(registered.ptr()))
        expected = registered.ptr();
    if (PyType_Check(expected)) {
        kind = ShortName(reinterpret_cast<PyTypeObject*>(expected));
    } else {
        // Falls back on the C++ text. "math::Vector3 const&" loses " const" and "&", leaving
        // "math::Vector3", and its last scope gives "Vector3". A std::basic_string spelling is cut
        // at '<', keeps its last scope "basic_string" and becomes "str".
        kind = type.substr(0, type.find('<'));
        for (const char* noise : {" const", "&", "*", " {lvalue}"})
            for (std::size_t at; (at = kind.find(noise)) != std::string::npos;)
                kind.erase(at, std::strlen(noise));
        const std::size_t scope = kind.rfind("::");
        if (scope != std::string::npos)
            kind = kind.substr(scope + 2);
        if (kind.find("basic_string") != std::string::npos)
            kind = "str";
    }
    std::string words = WithArticle(kind);
    // A pointer parameter also takes None, so "Foo*" reads "a Foo or None"; the test uses the
    // untrimmed type text.
    if (!type.empty() && type.back() == '*')
        words += " or None";
    return words;
}

// How a script names the argument at a C++ position.
std::string Place(PyObject* parameter, Py_ssize_t position, Py_ssize_t positional, int skip) {
    PyObject* keyword = PyTuple_GET_ITEM(parameter, 1);
    const char* name = PyUnicode_Check(keyword) ? PyUnicode_AsUTF8(keyword) : nullptr;
    // Positions past the positional arguments were given by keyword and are named by it. Other
    // positions are counted from one, less skip, so C++ position 1 of a method reads "argument 1".
    if (position >= positional && name)
        return std::string("keyword '") + name + "'";
    std::string text = "argument " + std::to_string(position + 1 - skip);
    // A keyword beginning with "arg" is not shown; any other is added, as in "argument 2 (size)".
    if (name && std::strncmp(name, "arg", 3) != 0)
        text += std::string(" (") + name + ")";
    return text;
}

// The types of what the call was given: (NoneType, int, size=str).
std::string Given(PyObject* args, PyObject* kwargs, int skip) {
    std::string text = "(";
    // Starting at skip leaves a method's object out of the list.
    for (Py_ssize_t i = skip; i < PyTuple_GET_SIZE(args); ++i)
        text += (text.size() > 1 ? ", " : "") + TypeOf(PyTuple_GET_ITEM(args, i));
    Py_ssize_t at = 0;
    PyObject *key, *value;
    while (kwargs && PyDict_Next(kwargs, &at, &key, &value)) {
        const char* name = PyUnicode_Check(key) ? PyUnicode_AsUTF8(key) : nullptr;
        text += (text.size() > 1 ? ", " : "") + std::string(name ? name : "?") + "=" + TypeOf(value);
    }
    // Clears any error a UTF-8 read of a key left behind.
    PyErr_Clear();
    return text + ")";
}

// One overload's verdict on the call: the first position it refuses, kUnknown when the probe
// cannot tell, kTakes when every argument converts, kUnfit when the count or a keyword does not
// fit it.
constexpr Py_ssize_t kUnknown = -1, kTakes = -2, kUnfit = -3;

Py_ssize_t Refused(PyObject* function, int index, PyObject* parameters, PyObject* args, PyObject* kwargs) {
    // Each value is paired with its C++ position, keywords with the position of the parameter they
    // name. A keyword that names no parameter makes the whole overload unfit.
    std::vector<std::pair<Py_ssize_t, PyObject*>> values;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(args); ++i)
        values.emplace_back(i, PyTuple_GET_ITEM(args, i));
    Py_ssize_t at = 0;
    PyObject *key, *value;
    while (kwargs && PyDict_Next(kwargs, &at, &key, &value)) {
        Py_ssize_t found = kUnfit;
        for (Py_ssize_t p = 0; p < PyTuple_GET_SIZE(parameters) && found == kUnfit; ++p)
            if (PyUnicode_Check(PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters, p), 1)) &&
                PyUnicode_Compare(PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters, p), 1), key) == 0)
                found = p;
        if (found == kUnfit)
            return kUnfit;
        values.emplace_back(found, value);
    }
    // Sorting by position makes the lowest refused position the answer, whatever the order of the
    // keywords.
    std::sort(values.begin(), values.end());
    bool unknown = false;
    for (const auto& [position, given] : values) {
        // Only Py_False counts as a refusal and returns at once. Any answer other than Py_True or
        // Py_False turns an all-converting result into kUnknown.
        const bp::object verdict = client::ArgumentConverts(function, index, static_cast<int>(position), given, false);
        if (verdict.ptr() == Py_False)
            return position;
        unknown = unknown || verdict.ptr() != Py_True;
    }
    return unknown ? kUnknown : kTakes;
}

// The counts of arguments the overloads take, as the explanations say them: "1 argument",
// "1 or 3 arguments", "0 to 3 arguments".
std::string Counts(PyObject* overloads, int skip) {
    // The set keeps each count once and in ascending order across all overloads.
    std::set<long> numbers;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(overloads); ++i) {
        PyObject* overload = PyList_GET_ITEM(overloads, i);
        PyObject* parameters = PyTuple_GET_ITEM(overload, 2);
        long defaults = 0;
        for (Py_ssize_t p = 0; p < PyTuple_GET_SIZE(parameters); ++p)
            defaults += PyObject_IsTrue(PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters, p), 2)) == 1;
        // The fewest arguments is the overload's minimum less its defaulted parameters, and the
        // most is its maximum capped at its parameter count. Counts below skip are dropped and the
        // rest shifted down by skip, so a method's object is not counted.
        const long least = PyLong_AsLong(PyTuple_GET_ITEM(overload, 0)) - defaults;
        const long most = std::min<long>(PyLong_AsLong(PyTuple_GET_ITEM(overload, 1)), PyTuple_GET_SIZE(parameters));
        for (long n = std::max(least, static_cast<long>(skip)); n <= most; ++n)
            numbers.insert(n - skip);
    }
    PyErr_Clear();
    if (numbers.empty())
        return "other arguments";
    const std::vector<long> all(numbers.begin(), numbers.end());
    std::string text;
    // Three or more consecutive counts read "0 to 3". Others are joined with commas and a final
    // "or": {1, 3} reads "1 or 3" and {0, 2, 5} reads "0, 2 or 5". Only the lone count 1 is
    // singular.
    if (all.size() > 2 && all.back() - all.front() + 1 == static_cast<long>(all.size())) {
        text = std::to_string(all.front()) + " to " + std::to_string(all.back());
    } else {
        for (std::size_t i = 0; i < all.size(); ++i)
            text += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::to_string(all[i]);
    }
    return text + (all.size() == 1 && all[0] == 1 ? " argument" : " arguments");
}

// A method called through its class with nothing given by position, nor its object by keyword
// (a parameter a binding named: Scene.AddBackgroundPiece(self=scene, ...) gives it).
bool ObjectMissing(PyObject* function, bool method, PyObject* args, PyObject* kwargs) {
    // Only a method given nothing by position can lack its object.
    if (!method || PyTuple_GET_SIZE(args) > 0)
        return false;
    const bp::object overloads = client::FunctionOverloads(function);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(overloads.ptr()); ++i) {
        PyObject* parameters = PyTuple_GET_ITEM(PyList_GET_ITEM(overloads.ptr(), i), 2);
        PyObject* keyword = PyTuple_GET_SIZE(parameters) > 0 ? PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters, 0), 1) : nullptr;
        // An overload whose first parameter's keyword appears in kwargs counts as having been
        // given the object.
        if (kwargs && keyword && PyUnicode_Check(keyword) && PyDict_Contains(kwargs, keyword) == 1)
            return false;
    }
    PyErr_Clear();
    return true;
}

// The words for a method called without its object. A constructor is named as a script calls it
// through its class (Object.__init__, the forgotten self of a subclass's own __init__).
std::string MissingObject(PyObject* function, const std::string& call) {
    // The function's name tells a constructor apart; a failed UTF-8 read leaves name null, and the
    // call is treated as a method.
    const char* name = PyUnicode_AsUTF8(static_cast<bp::objects::function*>(function)->name().ptr());
    PyErr_Clear();
    const bool constructor = name && std::strcmp(name, "__init__") == 0;
    // For a method the owner is the call less its last ".name", so "Sound.Play" gives "Sound"; a
    // constructor's call is already the class.
    const std::string owner = constructor ? call : call.substr(0, call.rfind('.'));
    return (constructor ? call + ".__init__" : call) + " is called without its object: call it on " +
           WithArticle(owner) + ", or give the object first";
}

// An argument refused by the binding layer's own test: the position every overload whose count
// fits refuses, named with what it takes; else the types the call was given.
std::string RefusedArgument(PyObject* function, const std::string& call, bool method, PyObject* args, PyObject* kwargs) {
    const int skip = method ? 1 : 0;
    const bp::object overloads = client::FunctionOverloads(function);
    // given counts positional and keyword values together, a method's object included, to match
    // the overloads' own counts.
    const Py_ssize_t given = PyTuple_GET_SIZE(args) + (kwargs ? PyDict_Size(kwargs) : 0);
    std::set<Py_ssize_t> positions;
    PyObject* parameters_at = nullptr;  // the parameters of an overload that refused
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(overloads.ptr()); ++i) {
        PyObject* overload = PyList_GET_ITEM(overloads.ptr(), i);
        PyObject* parameters = PyTuple_GET_ITEM(overload, 2);
        long defaults = 0;
        for (Py_ssize_t p = 0; p < PyTuple_GET_SIZE(parameters); ++p)
            defaults += PyObject_IsTrue(PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters, p), 2)) == 1;
        // An overload is skipped when the given count plus its defaults is below its minimum, or
        // the given count is above its maximum. With minimum 2, one default and 1 given, 1 + 1 < 2
        // is false, so it is tried.
        if (given + defaults < PyLong_AsLong(PyTuple_GET_ITEM(overload, 0)) || given > PyLong_AsLong(PyTuple_GET_ITEM(overload, 1)))
            continue;
        const Py_ssize_t refused = Refused(function, static_cast<int>(i), parameters, args, kwargs);
        if (refused == kUnfit)
            continue;
        // positions gathers each fitting overload's verdict, negative ones included; parameters_at
        // is the last such overload's parameters.
        positions.insert(refused);
        parameters_at = parameters;
    }
    PyErr_Clear();
    // No overload fit by count or keywords, so the words give the counts all overloads take and
    // the count given, both less the method's object.
    if (positions.empty())
        return call + " takes " + Counts(overloads.ptr(), skip) + ", got " + std::to_string(given - skip);
    const Py_ssize_t position = *positions.begin();
    // Overloads that disagree, or a negative verdict (kUnknown or kTakes), leave only the given
    // types to report.
    if (positions.size() > 1 || position < 0)
        return call + " cannot take " + Given(args, kwargs, skip);
    // A position past the positional arguments was given by keyword, so its value is fetched
    // through that parameter's keyword.
    PyObject* value = position < PyTuple_GET_SIZE(args) ? PyTuple_GET_ITEM(args, position) : nullptr;
    if (!value) {
        PyObject* keyword = PyTuple_GET_ITEM(PyTuple_GET_ITEM(parameters_at, position), 1);
        value = kwargs && PyUnicode_Check(keyword) ? PyDict_GetItemWithError(kwargs, keyword) : nullptr;
        PyErr_Clear();
    }
    const std::string got = value ? TypeOf(value) : "nothing";
    // Position 0 of a method is its object, so the words say what the method is called on.
    if (method && position == 0)
        return call + " is called on " + Expected(PyTuple_GET_ITEM(parameters_at, 0)) + ", not on " + got;
    PyObject* parameter = PyTuple_GET_ITEM(parameters_at, position);
    return call + ": " + Place(parameter, position, PyTuple_GET_SIZE(args), skip) + " takes " + Expected(parameter) +
           ", got " + got;
}

}  // namespace

namespace client {

Refusal RefusalOf(PyObject* error) {
    // Null and any object that is no exception instance give None.
    if (!error || !PyExceptionInstance_Check(error))
        return Refusal::None;
    if (PyErr_GivenExceptionMatches(error, PyExc_OverflowError))
        return Refusal::Overflow;
    const bool type_error = PyErr_GivenExceptionMatches(error, PyExc_TypeError);
    // ArgumentError is recognised by its short type name on a TypeError; the conversion failures
    // are recognised by the start of their stored message.
    if (type_error && TypeOf(error) == "ArgumentError")
        return Refusal::Argument;
    if (type_error && TextStarts(error, "No registered converter"))
        return Refusal::Unconverted;
    if (PyErr_GivenExceptionMatches(error, PyExc_RuntimeError) && TextStarts(error, "bad lexical cast"))
        return Refusal::Unread;
    return Refusal::None;
}

std::string PlainCallWords(PyObject* function, const std::string& call, bool method, PyObject* args,
                           PyObject* kwargs, Refusal refusal) {
    // skip is 1 only when a method has its object by position, so a method given no positional
    // argument is counted like a plain function.
    const int skip = method && PyTuple_GET_SIZE(args) > 0 ? 1 : 0;
    // A boost::python error thrown while reading overloads or verdicts falls back on the given
    // types.
    try {
        if (ObjectMissing(function, method, args, kwargs))
            return MissingObject(function, call);
        switch (refusal) {
        case Refusal::Argument:
            return RefusedArgument(function, call, skip == 1, args, kwargs);
        case Refusal::Unread:
            return call + " cannot read " + Given(args, kwargs, skip) + ": a text is no number where it takes one";
        case Refusal::Overflow:
            return call + " cannot take " + Given(args, kwargs, skip) + ": a number is past what its parameter holds";
        default:
            return call + " cannot take " + Given(args, kwargs, skip);
        }
    } catch (const bp::error_already_set&) {
        PyErr_Clear();
        return call + " cannot take " + Given(args, kwargs, skip);
    }
}

std::string PlainUnnamedWords(PyObject* function, const std::string& call, bool method, PyObject* args) {
    const Py_ssize_t positional = PyTuple_GET_SIZE(args);
    // With no positional argument, a method has no object either.
    if (method && positional == 0)
        return MissingObject(function, call);
    // A method's object is no argument a script counts.
    return call + ": argument " + std::to_string(positional + (method ? 0 : 1)) + " has no name: give it by position";
}

std::string PlainSetWords(const std::string& owner, const std::string& key, const std::string& expects,
                          PyObject* value, Refusal refusal) {
    // Every message starts alike, as in "Text.size cannot take a value of type str: ", and the
    // refusal kind chooses the reason that follows.
    const std::string start = owner + "." + key + " cannot take a value of type " + TypeOf(value) + ": ";
    switch (refusal) {
    case Refusal::Unread:
        return start + "a text is no number where it expects " + expects;
    case Refusal::Overflow:
        return start + "the number is past what it holds (it expects " + expects + ")";
    default:
        return start + "it expects " + expects;
    }
}

}  // namespace client

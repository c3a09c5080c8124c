// Script errors that name what went wrong: the binding layer's argument and keyword errors
// named after their class and property, the texts of the engine's own errors, and what a
// failed allocation was making (ScriptErrors.h).
//
// Sections:
//   guarded properties
//   the engine's error texts
//   what was being made
#include "core/ScriptErrors.h"
#include <boost/python.hpp>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace {

// Explains a failed constructor call. Runs in a namespace of its own; wrap(cls) replaces the
// class's own __init__ (a binding-layer function) with one that calls it and, when it fails,
// looks at the keywords against the signatures the binding layer writes into its docstring:
//   __init__( (object)arg1 [, (str)id='Model#' [, (float)size=50.0]]) -> None :
// A keyword no signature has is named (with the closest known one); else the first keyword
// whose value the parameter's type cannot take is named with the value and the type. Any
// other failure keeps its own message. The new __init__ keeps the old one's docstring and
// leaves it as __wrapped__, for the reference that is written from the module. Classes whose
// constructors take only positional values (the math values) keep theirs.
const char* const kExplain = R"PY(
def _split(text):
    """Splits a C++ parameter list at the commas outside template brackets."""
    pieces, depth, current = [], 0, ""
    for ch in text:
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        if ch == "," and depth == 0:
            pieces.append(current)
            current = ""
        else:
            current += ch
    pieces.append(current)
    return [p.strip(" []") for p in pieces]


def _kind(cpp):
    """The script-facing kind of a C++ parameter type: a keyword's kind is its value's."""
    cpp = cpp.split("=")[0].strip()
    if "Keyword<" in cpp:
        cpp = cpp.split("Keyword<", 1)[1].split(",")[0]
    if cpp in ("float", "double"):
        return "float"
    if cpp in ("int", "unsigned int", "long", "short", "unsigned char") or cpp.endswith("int32_t"):
        return "int"
    if cpp == "bool":
        return "bool"
    if "basic_string" in cpp:
        return "str"
    if cpp.startswith("boost::python::api::object") or cpp.startswith("_object"):
        return "object"
    # What a shared pointer or a pointer points at is what a script hands over.
    if "shared_ptr<" in cpp:
        cpp = cpp.split("shared_ptr<", 1)[1].rsplit(">", 1)[0]
    cpp = cpp.replace(" const", "").replace("&", "").replace("*", "").replace("{lvalue}", "").strip()
    return cpp.split("<")[0].split("::")[-1]


def _parameters(function):
    """Each overload's parameters [(name, kind)], self left out, from the binding layer's
    docstring: the names from its script signature line, the kinds from its C++ one."""
    import re
    overloads, names = [], None
    for line in (function.__doc__ or "").split("\n"):
        match = re.match(r"^\w+\( (.*)\) -> ", line)
        if match:
            pieces = re.split(r" ?\[?, (?=\([\w.]+\)\w)", match.group(1).rstrip("] "))
            names = [m.group(1) for m in (re.match(r"^\([\w.]+\)(\w+)", p) for p in pieces[1:]) if m]
            continue
        match = re.match(r"^\s+\S+ \w+\((.*)\)\s*$", line)
        if match and names is not None:
            kinds = [_kind(t) for t in _split(match.group(1))[1:]]
            overloads.append(list(zip(names, kinds)))
            names = None
    return overloads


def _takes(kind, value):
    if kind == "object":
        return True
    if kind in ("float", "int"):
        if isinstance(value, str):
            try:
                (float if kind == "float" else int)(value)
                return True
            except ValueError:
                return False
        return isinstance(value, (int, float))
    if kind == "bool":
        return isinstance(value, (bool, int, str))
    if kind == "str":
        return isinstance(value, (str, bytes))
    if any(t.__name__ == kind for t in type(value).__mro__):
        return True
    # Math values and records also come from tuples and text: only what can never be one is
    # named.
    return not (value is None or isinstance(value, (int, float)))


# What a kind takes, in the words of a script's author.
_WORDS = {"Color": "a Color or colour text", "str": "str (text)"}


def _words(kinds):
    return " or ".join(_WORDS.get(kind, kind) for kind in sorted(set(kinds)))


def _explain(name, original, kwargs, error):
    overloads = _parameters(original)
    known = []
    for params in overloads:
        for key, kind in params:
            if key not in known:
                known.append(key)
    if not overloads:
        return None
    for key in kwargs:
        if key not in known:
            import difflib
            close = difflib.get_close_matches(key, known, 1)
            hint = "; did you mean '%s'?" % close[0] if close else ""
            keywords = "its keywords: " + ", ".join(known) if known else "it takes no keywords"
            return TypeError("%s() got an unexpected keyword argument '%s'%s (%s)"
                             % (name, key, hint, keywords))
    for key, value in kwargs.items():
        kinds = [kind for params in overloads for k, kind in params if k == key]
        if kinds and not any(_takes(kind, value) for kind in kinds):
            text = "%s() keyword '%s' cannot take %r (%s): it expects %s" % (
                name, key, value, type(value).__name__, _words(kinds))
            detail = str(error).split("\n")[0]
            # The binding layer's own words name C++ types: only a reason of the value's own
            # (the text that is no number) is kept.
            if not detail.startswith(("Python argument types", "No registered converter")):
                text += " (%s)" % detail
            return type(error)(text)
    return _unconverted(name, overloads, kwargs, error)


def _unconverted(name, overloads, kwargs, error):
    """A keyword whose value looked like its kind (a tuple for a vector) until the constructor
    read it: the binding layer names the C++ type and the value's type, which find the
    keyword."""
    import re
    match = re.match(r"No registered converter was able to produce a C\+\+ rvalue of type (\S+) "
                     r"from this Python object of type (\w+)", str(error))
    if not match:
        return None
    wanted, given = _kind(match.group(1)), match.group(2)
    for key, value in kwargs.items():
        kinds = [kind for params in overloads for k, kind in params if k == key]
        if wanted in kinds and type(value).__name__ == given:
            return type(error)("%s() keyword '%s' cannot take %r (%s): it expects %s" % (
                name, key, value, given, _words(kinds)))
    return None


class GuardedProperty(property):
    """A property whose setter is the binding layer's own, called from C (the setter costs
    what it costs under a plain property); only a failed call comes here, to explain_set.
    Called by name, as descriptor.__set__(obj, value) or descriptor.fset(obj, value), the
    set answers as the assignment does."""

    def __set__(self, obj, value):
        try:
            property.__set__(self, obj, value)
        except Exception as error:
            better = explain_set(self, value, error)
            if better is None:
                raise
            raise better

    @property
    def fset(self):
        descriptor = self

        def fset(obj, value):
            descriptor.__set__(obj, value)
        fset.__doc__ = vars(property)["fset"].__get__(self).__doc__
        return fset


def explain_set(descriptor, value, error):
    """The error a failed set raises instead: the class, the property, the value and the kind
    it takes, with the binding layer's reason; None keeps the error as it is."""
    if "words" not in vars(descriptor):
        # A descriptor a script made (of this class or a subclass of its own) has no words of
        # ours, and what its setter raises is its own.
        return None
    detail = str(error).split("\n")[0]
    if isinstance(error, TypeError):
        # Only the binding layer's refusal of the value's type: the setter's own errors stand.
        if not detail.startswith("Python argument types in"):
            return None
        # Its second line is the call as the script made it; the rest names C++ types.
        detail = " ".join(line.strip() for line in str(error).split("\n")[:2])
    elif not (descriptor.numbers and isinstance(value, (str, bytes)) and isinstance(error, RuntimeError)
              and detail.startswith("bad lexical cast")):
        # Only the conversion of text that is no number: a setter's own RuntimeError or
        # ValueError (a file it could not read) keeps its words.
        return None
    # The binding layer's ArgumentError is a TypeError in a script's words.
    kind = TypeError if isinstance(error, TypeError) else type(error)
    better = kind("%s.%s cannot take %r (%s): it expects %s (%s)" % (
        descriptor.owner, descriptor.key, value, type(value).__name__, descriptor.words, detail))
    better.__suppress_context__ = True
    return better


def guard(cls):
    """Puts a GuardedProperty in place of each property whose setter is the binding layer's,
    so that a value the setter cannot take is named in a script's words."""
    for key, value in list(cls.__dict__.items()):
        if type(value) is not property or value.fset is None:
            continue
        original = value.fset
        if type(original).__name__ != "function" or type(original).__module__ != "Boost.Python":
            continue
        kinds = [kind for params in _parameters(original) for _, kind in params[-1:]]
        if not kinds or "object" in kinds:
            continue
        guarded = GuardedProperty(value.fget, original, value.fdel, value.__doc__)
        # A subclass of property keeps its documentation in its own dict: the reference reads
        # property's own slot.
        vars(property)["__doc__"].__set__(guarded, value.__doc__)
        guarded.owner, guarded.key, guarded.words = cls.__name__, key, _words(kinds)
        guarded.numbers = set(kinds) <= {"float", "int"}
        setattr(cls, key, guarded)


def wrap(cls):
    original = cls.__dict__.get("__init__")
    if type(original).__name__ != "function" or type(original).__module__ != "Boost.Python":
        return
    # Constructors without keywords (the math values) keep the binding layer's own call.
    import re
    keys = [key for params in _parameters(original) for key, _ in params]
    if keys and all(re.match(r"arg\d+$", key) for key in keys):
        return
    name = cls.__name__

    def __init__(self, *args, **kwargs):
        if not kwargs:
            return original(self, *args)
        try:
            return original(self, *args, **kwargs)
        except (TypeError, ValueError, RuntimeError) as error:
            better = _explain(name, original, kwargs, error)
            if better is None:
                raise
        raise better

    __init__.__doc__ = original.__doc__
    __init__.__qualname__ = name + ".__init__"
    __init__.__wrapped__ = original
    cls.__init__ = __init__
)PY";

// --- guarded properties --------------------------------------------------------------------------

// explain_set of the namespace above; kept for the interpreter's life, as the classes are.
PyObject* explain_set = nullptr;

// Replaces the error a failed set left with the one explain_set makes of it, when it makes one.
void NameFailedSet(PyObject* descriptor, PyObject* value) {
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    PyErr_NormalizeException(&type, &error, &traceback);
    PyObject* better = PyObject_CallFunctionObjArgs(explain_set, descriptor, value, error ? error : Py_None, nullptr);
    if (!better || better == Py_None) {
        // No better words (or none could be made): the error as it was.
        Py_XDECREF(better);
        PyErr_Clear();
        PyErr_Restore(type, error, traceback);
        return;
    }
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(better)), better);
    Py_DECREF(better);
    Py_XDECREF(type);
    Py_XDECREF(error);
    Py_XDECREF(traceback);
}

// A guarded property's set: property's own, which calls the binding layer's setter directly,
// so a value that converts costs what it costs under a plain property; only a failure is
// explained.
int GuardedSet(PyObject* self, PyObject* target, PyObject* value) {
    if (PyProperty_Type.tp_descr_set(self, target, value) == 0)
        return 0;
    if (value)
        NameFailedSet(self, value);
    return -1;
}

// GuardedProperty is made in Python (so that it has a dict for its words and documentation)
// and given the set above in place of the slot its Python __set__ would fill: an assignment
// costs no Python call, and __set__ stays for a script that calls it by name.
void InstallGuardedSet(const bp::dict& space) {
    explain_set = bp::object(space["explain_set"]).ptr();
    Py_INCREF(explain_set);
    auto* type = reinterpret_cast<PyTypeObject*>(bp::object(space["GuardedProperty"]).ptr());
    type->tp_descr_set = &GuardedSet;
    PyType_Modified(type);
}

bool IsBindingFunction(PyObject* object) {
    return object && std::string(Py_TYPE(object)->tp_name) == "Boost.Python.function";
}

// A property's accessors are functions the binding layer made without a name; it names a
// function after the first namespace it is added to, and the class's name is taken from that
// namespace's __name__. A stand-in namespace per accessor names it without touching the class.
void NameAccessors(const bp::object& cls) {
    const bp::object class_name = cls.attr("__name__");
    bp::object make_namespace = bp::import("types").attr("SimpleNamespace");
    bp::list items(bp::dict(cls.attr("__dict__")).items());
    for (bp::ssize_t i = 0, n = bp::len(items); i < n; ++i) {
        bp::object key = items[i][0], value = items[i][1];
        if (!PyObject_TypeCheck(value.ptr(), &PyProperty_Type))
            continue;
        const std::string name = bp::extract<std::string>(key);
        for (const char* accessor : {"fget", "fset"}) {
            bp::object function = value.attr(accessor);
            if (!IsBindingFunction(function.ptr()) ||
                !static_cast<bp::objects::function*>(function.ptr())->name().is_none())
                continue;
            bp::dict fields;
            fields["__name__"] = class_name;
            bp::object place = make_namespace(*bp::tuple(), **fields);
            bp::objects::function::add_to_namespace(place, name.c_str(), function);
        }
    }
}

// --- the engine's error texts --------------------------------------------------------------------

// A C++ error's text may name a file in whatever bytes its name has (a model's texture named
// in Latin-1, a folder's name that is not UTF-8). The binding layer hands the text to Python
// as UTF-8 only, and a text that is not loses its message: the script got a RuntimeError
// saying nothing. The bytes come as os.fsdecode gives them, and the log shows them escaped.
void TranslateRuntimeError(const std::runtime_error& error) {
    PyObject* text = client::FilePathText(error.what());
    if (!text)
        return;
    PyErr_SetObject(PyExc_RuntimeError, text);
    Py_DECREF(text);
}

// --- what was being made -------------------------------------------------------------------------

client::Making* innermost = nullptr;
// The text of the last scope a failure left: the exception reaches the translator after the
// scope is gone.
std::string& Left() {
    static std::string text;
    return text;
}

void TranslateBadAlloc(const std::bad_alloc&) {
    std::string text = client::Making::Describe();
    Left().clear();
    PyErr_SetString(PyExc_MemoryError, text.c_str());
}

}  // namespace

namespace client {

Making::Making(std::string where, std::string what, std::size_t count, std::size_t size)
    : outer(innermost), exceptions(std::uncaught_exceptions()) {
    text = where + ": cannot make " + std::to_string(count) + " " + what;
    if (size && count > static_cast<std::size_t>(-1) / size)
        text += " (more bytes than the address space holds)";
    else if (size)
        text += " (" + std::to_string(count * size) + " bytes)";
    innermost = this;
    Left().clear();
}

Making::~Making() {
    innermost = outer;
    if (std::uncaught_exceptions() > exceptions && Left().empty())
        Left() = text;
}

std::string Making::Describe() {
    if (innermost)
        return innermost->text;
    if (!Left().empty())
        return Left();
    return "the engine ran out of memory";
}

void NameScriptErrors() {
    bp::register_exception_translator<std::runtime_error>(&TranslateRuntimeError);
    bp::register_exception_translator<std::bad_alloc>(&TranslateBadAlloc);
    bp::dict space;
    space["__builtins__"] = bp::import("builtins");
    bp::exec(kExplain, space, space);
    bp::object wrap = space["wrap"];
    bp::object guard = space["guard"];
    InstallGuardedSet(space);
    for (const ScriptClassRecord& record : GetScriptClasses()) {
        bp::object cls(bp::handle<>(bp::borrowed(record.type)));
        NameAccessors(cls);
        wrap(cls);
        guard(cls);
    }
}

}  // namespace client

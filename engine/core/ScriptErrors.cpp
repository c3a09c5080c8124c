#include "core/ScriptErrors.h"
#include <boost/python.hpp>
#include <exception>
#include <new>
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
    return cpp.replace(" const", "").replace("&", "").replace("{lvalue}", "").strip().split("::")[-1]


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
    return None


def guard(cls):
    """Names the class, the property and the value when a number property's setter cannot
    read what it was given (text that is no number)."""
    for key, value in list(cls.__dict__.items()):
        if not isinstance(value, property) or value.fset is None:
            continue
        original = value.fset
        if type(original).__name__ != "function" or type(original).__module__ != "Boost.Python":
            continue
        kinds = [kind for params in _parameters(original) for _, kind in params[-1:]]
        if not kinds or not set(kinds) <= {"float", "int"}:
            continue

        def fset(self, v, original=original, key=key, kinds=kinds, owner=cls.__name__):
            try:
                original(self, v)
            except (RuntimeError, ValueError) as error:
                raise type(error)("%s.%s cannot take %r (%s): it expects %s (%s)" % (
                    owner, key, v, type(v).__name__, _words(kinds), str(error).split("\n")[0])) from None

        setattr(cls, key, property(value.fget, fset, value.fdel, value.__doc__))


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

// --- what was being made ---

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
    bp::register_exception_translator<std::bad_alloc>(&TranslateBadAlloc);
    bp::dict space;
    space["__builtins__"] = bp::import("builtins");
    bp::exec(kExplain, space, space);
    bp::object wrap = space["wrap"];
    bp::object guard = space["guard"];
    for (const ScriptClassRecord& record : GetScriptClasses()) {
        bp::object cls(bp::handle<>(bp::borrowed(record.type)));
        NameAccessors(cls);
        wrap(cls);
        guard(cls);
    }
}

}  // namespace client

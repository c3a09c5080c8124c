// What a script got wrong, in its own words: the explanations (Python, run once in a namespace
// of their own), the guarded properties' set, the call of the functions a script calls by name,
// the texts of the engine's own errors, and the scopes that name what a failed allocation was
// making.
//
// Sections:
//   the explaining step
//   guarded properties
//   failed calls
//   the engine's error texts
//   what was being made
#include "core/ScriptErrors.h"
#include <boost/numeric/conversion/converter_policies.hpp>
#include <boost/python.hpp>
#include <atomic>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include "core/ScriptArguments.h"
#include "core/ScriptPlainWords.h"
#include "core/ScriptSystem.h"

namespace bp = boost::python;

namespace {

// Explains a failed call or set, in a namespace of its own. The binding layer's own words for
// a value it cannot take quote C++ signatures ("did not match C++ signature", its type names),
// and a conversion that raises ("bad lexical cast") names nothing at all.
//
// Calls: explain_call is called from C (ExplainedCall below) only when a binding-layer function
// failed. A constructor's keywords are looked at against the signatures the binding layer
// writes into its docstring:
//   __init__( (object)arg1 [, (str)id='Model#' [, (float)size=50.0]]) -> None :
// A keyword no signature has is named (with the closest known one); else the first keyword
// whose value the parameter's type cannot take is named with the value and the type. Every
// other refused argument is named by its position, after the binding layer's own conversion
// test (_Call below); a wrong count of arguments says the counts the call takes; a number past
// what its parameter holds (OverflowError) is named with the range it takes. Any other failure
// keeps its own message.
//
// Sets: guard(cls) puts a GuardedProperty in place of each property whose setter is the
// binding layer's; explain_set names the object's class, the property and the value, and what
// it takes (the range, for a number past what the setter holds). A setter that took any object
// and converted it itself would answer in the converter's C++ words: setters take typed values.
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


def _cut(text):
    """A value's text as a message shows it: 40 characters at most, so that a message's length
    never depends on what a script's __repr__ makes."""
    return text[:37] + "..." if len(text) > 40 else text


def _repr(value):
    """A value's repr, cut; its type's name when the repr raises (an interrupt goes on)."""
    try:
        return _cut(repr(value))
    except Exception:
        return "<%s>" % type(value).__name__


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
    if "basic_string" in cpp or "client::FilePath" in cpp:  # a file's name is a text to a script
        return "str"
    if cpp.startswith("boost::python::api::object") or cpp.startswith("_object"):
        return "object"
    # What a shared pointer or a pointer points at is what a script hands over.
    if "shared_ptr<" in cpp:
        cpp = cpp.split("shared_ptr<", 1)[1].rsplit(">", 1)[0]
    # A class is named as a script finds it (dim_t is a Size, client::Entity an Object), a type
    # its converters take from a built-in one by that one's name.
    found = _script_type(cpp)
    if isinstance(found, type):
        return _names.get(found, found.__name__)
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


# What a kind takes, in the words of a script's author: a material's name and None will do for
# a Material.
_WORDS = {"Color": "a Color or colour text", "str": "str (text)", "Material": "a Material, a material name or None"}


def _range(cpp):
    """What a number parameter holds, in a script author's words ("a whole number from 0 to
    255"); None for a type that is no number. A keyword's is that of the type its constructor
    reads it as. A float is made from a double, whose range is the one a conversion refuses."""
    cpp = cpp.split("=")[0].strip()
    if "Keyword<" in cpp:
        cpp = _split(cpp.split("Keyword<", 1)[1].rsplit(">", 1)[0])[-1]
    cpp = cpp.replace(" const", "").replace("&", "").strip()
    if cpp in ("float", "double"):
        import sys
        return "a number from %g to %g" % (-sys.float_info.max, sys.float_info.max)
    unsigned = cpp.startswith("unsigned ")
    bits = {"char": 8, "signed char": 8, "short": 16, "int": 32, "long": 64, "long long": 64}.get(
        cpp[len("unsigned "):] if unsigned else cpp)
    if bits is None:
        return None
    low, high = (0, 2 ** bits - 1) if unsigned else (-2 ** (bits - 1), 2 ** (bits - 1) - 1)
    return "a whole number from %d to %d" % (low, high)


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
            text = "%s() keyword '%s' cannot take %s (%s): it expects %s" % (
                name, key, _repr(value), type(value).__name__, _words(kinds))
            detail = str(error).split("\n")[0]
            # The binding layer's own words name C++ types, and a conversion's say less than
            # the text above: only a reason of the constructor's own is kept.
            if not detail.startswith(("Python argument types", "No registered converter", "bad lexical cast")):
                text += " (%s)" % detail
            # The binding layer's ArgumentError is a TypeError under a name of its own.
            kind = TypeError if isinstance(error, TypeError) else type(error)
            return kind(text)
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
            return TypeError("%s() keyword '%s' cannot take %s (%s): it expects %s" % (
                name, key, _repr(value), given, _words(kinds)))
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
            better = explain_set(self, obj, value, error)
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


def _enumeration(kind):
    """Whether a kind is one of core's enumerations, whose C++ name a script never sees."""
    return isinstance(kind, type) and issubclass(kind, int) and kind.__module__.split(".")[0] == "core"


def _set_words(descriptor):
    """What a guarded property takes: its words, with an enumeration named as a script writes
    it (Light.Type, Interpolation), not by the binding layer's own name of it."""
    setter = vars(property)["fset"].__get__(descriptor)
    named = [_names.get(expected, expected.__name__)
             for overload in _overloads(setter) for _, _, _, expected in overload[2][1:2]
             if expected in _names or _enumeration(expected)]
    return " or ".join(named) if named else descriptor.words


def _owner(descriptor, obj):
    """The class a set is named after: the object's, as the script wrote it (a class that
    inherits the property, a script's subclass); the property's own for an object of another
    kind, which the binding layer refuses."""
    if isinstance(obj, descriptor.cls):
        return _names.get(type(obj), type(obj).__name__)
    return descriptor.owner


def _overflowed(descriptor, owner, value):
    """A number past what the setter's parameter holds: the binding layer's conversion raised
    OverflowError before the setter ran. None when the value converts (the setter's own error
    stands)."""
    setter = vars(property)["fset"].__get__(descriptor)
    for index, (_, _, parameters) in enumerate(_overloads(setter)):
        if len(parameters) < 2:
            continue
        verdict = _converts(setter, index, 1, value, True)
        if verdict is True:
            return None
        if isinstance(verdict, str):
            words = _range(parameters[1][0])
            # A number inside a value made of several (a vector's item): what the value is,
            # and the conversion's reason.
            takes = "it takes " + words if words else "it expects %s (%s)" % (_set_words(descriptor), verdict)
            return OverflowError("%s.%s cannot take %s (%s): %s" % (
                owner, descriptor.key, _repr(value), type(value).__name__, takes))
    return None


def explain_set(descriptor, obj, value, error):
    """The error a failed set raises instead: the class, the property, the value and the kind
    it takes, with the binding layer's reason; None keeps the error as it is."""
    if "words" not in vars(descriptor):
        # A descriptor a script made (of this class or a subclass of its own) has no words of
        # ours, and what its setter raises is its own.
        return None
    detail = str(error).split("\n")[0]
    owner = _owner(descriptor, obj)
    if isinstance(error, OverflowError):
        better = _overflowed(descriptor, owner, value)
        if better is not None:
            better.__suppress_context__ = True
        return better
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
    # The binding layer's ArgumentError is a TypeError in a script's words; a conversion's
    # reason names its library, and says less than the words before it.
    kind = TypeError if isinstance(error, TypeError) else type(error)
    reason = "" if detail.startswith("bad lexical cast") else " (%s)" % detail
    better = kind("%s.%s cannot take %s (%s): it expects %s%s" % (
        owner, descriptor.key, _repr(value), type(value).__name__, _set_words(descriptor), reason))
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
        guarded.cls, guarded.owner, guarded.key, guarded.words = cls, cls.__name__, key, _words(kinds)
        guarded.numbers = set(kinds) <= {"float", "int"}
        setattr(cls, key, guarded)


# --- failed calls ---------------------------------------------------------------------------------
# A call of a binding-layer function that could not take its arguments, explained in a script's
# words. The facts come from the function itself: _overloads(function) lists what each overload
# takes, _converts(function, overload, parameter, value, make) makes the binding layer's own
# conversion test (None when it cannot tell), so the argument named is the one it refused.

# What a kind of parameter takes, in a script author's words.
_TAKES = {"float": "a number", "double": "a number", "int": "a whole number", "bool": "True or False",
          "str": "a text", "object": "any value", "Color": "a Color or colour text",
          "Vector2": "a Vector2 or (x, y)", "Vector3": "a Vector3 or (x, y, z)",
          "Vector4": "a Vector4 or (x, y, z, w)", "Quaternion": "a Quaternion or (yaw, pitch, roll)",
          "Box2": "a Box2 or (minx, miny, maxx, maxy)", "Point": "a Point, (x, y) or 'x,y'",
          "Size": "a Size, (width, height) or 'width,height'", "Range": "a Range, (min, max) or 'min,max'",
          "Rectangle": "a Rectangle, (left, top, right, bottom) or 'left,top,right,bottom'"}


def _script_kind(cpp, expected):
    """The name a script knows a parameter's type by: its script class, or a built-in type."""
    kind = _kind(cpp)
    if kind in ("float", "int", "bool", "str", "object"):
        return kind
    if isinstance(expected, type) and expected.__module__.split(".")[0] == "core":
        return _names.get(expected, expected.__name__)
    return kind


def _takes_words(parameter):
    cpp, _, _, expected = parameter
    kind = _script_kind(cpp, expected)
    words = _TAKES.get(kind) or ("an " if kind[:1] in "AEIOU" else "a ") + kind
    if cpp.endswith("*") and kind != "object":
        words += " or None"
    return words


def _shown(value):
    """What a script gave: its type and its repr, cut (its type alone when the repr raises)."""
    if value is None:
        return "None"
    try:
        return "%s %s" % (type(value).__name__, _cut(repr(value)))
    except Exception:
        return type(value).__name__


def _counts(numbers):
    numbers = sorted(numbers)
    if not numbers:
        return "any number of arguments"
    if len(numbers) > 2 and numbers == list(range(numbers[0], numbers[-1] + 1)):
        text = "%d to %d" % (numbers[0], numbers[-1])
    elif len(numbers) > 1:
        text = ", ".join(str(n) for n in numbers[:-1]) + " or %d" % numbers[-1]
    else:
        text = str(numbers[0])
    return text + (" argument" if numbers == [1] else " arguments")


def _form(short, parameters):
    return "%s(%s)" % (short, ", ".join(
        (p[1] + ": " if p[1] and not p[1].startswith("arg") else "") + _script_kind(p[0], p[3])
        for p in parameters))


def _defines(cls, name, function):
    """Whether the class has the function under that name (one the binding layer sets on every
    class, __reduce__, is placed under the first)."""
    for base in cls.__mro__:
        value = vars(base).get(name)
        if value is not None:
            return (value.__func__ if isinstance(value, staticmethod) else getattr(value, "__wrapped__", value)) is function
    return False


class _Call:
    """A failed call: the function, what the script gave, and each overload that fits their count."""

    def __init__(self, function, place, name, args, kwargs):
        self.function, self.args, self.kwargs = function, args, kwargs
        member = vars(place).get(name) if isinstance(place, type) else None
        # A method's first C++ parameter is its object: not an argument a script counts.
        self.method = isinstance(place, type) and not isinstance(member, staticmethod)
        self.bound = self.method and len(args) > 0
        if isinstance(place, type):
            cls = _names.get(place, place.__name__)
            if self.bound and (isinstance(args[0], place) or _defines(type(args[0]), name, function)):
                cls = _names.get(type(args[0]), type(args[0]).__name__)  # the class it was called on
            self.call = cls if name == "__init__" else cls + "." + name
            self.short = place.__name__ if name == "__init__" else name
            self.owner = cls
        else:
            self.call = "%s.%s" % (place.__name__, name)
            self.short = name
        # object.name = value, which the class's own __setattr__ serves: said as a set is.
        self.attribute = args[1] if (name == "__setattr__" and self.bound and len(args) == 3
                                     and isinstance(args[1], str)) else None
        self.place = place
        self.constructor = name == "__init__"
        self.overloads = _overloads(function)
        self.skip = 1 if self.method else 0

    def given(self):
        return len(self.args) - (1 if self.bound else 0) + len(self.kwargs)

    def missing_object(self):
        """A method called through its class with nothing given by position and its object named
        by no keyword: counting the keywords as arguments would say it took what it was given."""
        if not self.method or self.args or any(p and p[0][1] in self.kwargs for _, _, p in self.overloads):
            return None
        call = self.owner + ".__init__" if self.constructor else self.call
        return TypeError("%s is called without its object: call it on %s, or give the object first"
                         % (call, ("an " if self.owner[:1] in "AEIOU" else "a ") + self.owner))

    def values(self, parameters):
        """The value of each parameter (the missing ones left out), or None when a keyword is
        none of this overload's."""
        values = dict(enumerate(self.args))
        for key, value in self.kwargs.items():
            places = [i for i, p in enumerate(parameters) if p[1] == key]
            if not places:
                return None
            values[places[0]] = value
        return values

    def fitting(self):
        """(index, parameters, values) of the overloads whose count fits the call."""
        found = []
        for index, (least, most, parameters) in enumerate(self.overloads):
            n = len(self.args) + len(self.kwargs)
            defaults = sum(1 for p in parameters if p[2])
            if n + defaults < least or n > most:
                continue
            values = self.values(parameters)
            if values is not None:
                found.append((index, parameters, values))
        return found

    def placeof(self, position, parameters):
        """How a script names the argument at a C++ position."""
        keyword = parameters[position][1]
        if position >= len(self.args) and keyword:
            return "keyword '%s'" % keyword
        text = "argument %d" % (position + 1 - self.skip)
        if keyword and not keyword.startswith("arg"):
            text += " (%s)" % keyword
        return text

    def refused(self, index, parameters, values, make=False):
        """The first position whose value the overload refuses (or, making, whose conversion
        raises: (position, message)); "?" when the probe cannot tell; None when all convert."""
        unknown = False
        for position in sorted(values):
            verdict = _converts(self.function, index, position, values[position], make)
            if verdict is None:
                unknown = True
            elif verdict is False:
                return position
            elif verdict is not True:
                return (position, verdict)
        return "?" if unknown else None

    def counted(self):
        numbers = set()
        for least, most, parameters in self.overloads:
            if not parameters:
                continue  # a function that takes anything
            # A parameter with a default may be left out (AddItem(item, position=-1) takes 1 or 2).
            defaults = sum(1 for p in parameters if p[2])
            numbers.update(n - self.skip for n in range(least - defaults, min(most, len(parameters)) + 1))
        forms = "; ".join(_form(self.short, p[self.skip:]) for _, _, p in self.overloads if p)
        return TypeError("%s takes %s, got %d: %s" % (self.call, _counts(numbers), self.given(), forms))

    def alternatives(self):
        forms = [_form(self.short, p[self.skip:]) for _, _, p in self.overloads if p]
        return " or ".join(forms)

    def got(self):
        shown = [_shown(v) for v in self.args[1 if self.bound else 0:]]
        shown += ["%s=%s" % (k, _shown(v)) for k, v in self.kwargs.items()]
        return "(" + ", ".join(shown) + ")"

    def argument(self, kind, position, parameters, words, verb="expects"):
        value = (self.values(parameters) or {}).get(position)
        if self.attribute is not None and position == 2:
            return kind("%s.%s cannot take %s (%s): it %s %s" % (
                self.owner, self.attribute, _repr(value), type(value).__name__, verb, words))
        return kind("%s: %s takes %s, got %s" % (self.call, self.placeof(position, parameters), words, _shown(value)))

    def keywords(self):
        """The keywords a script may give, in the order the overloads name them: a parameter
        the binding layer named itself (arg1) takes none; a method's object, where a binding
        named it, is one when nothing was given by position."""
        import re
        known = []
        for _, _, parameters in self.overloads:
            for parameter in parameters[self.skip if self.bound else 0:]:
                key = parameter[1]
                if key and not re.fullmatch(r"arg\d+", key) and key not in known:
                    known.append(key)
        return known

    def misnamed(self):
        """A keyword no overload has (with the closest one it has), or one whose parameter was
        given by position too. Neither fits any overload, so without this the call would be
        said to take a count it was given. Python's own words, with the call named."""
        if any(not parameters for _, _, parameters in self.overloads):
            return None  # a function that takes anything
        known = self.keywords()
        for key in self.kwargs:
            if key not in known:
                import difflib
                close = difflib.get_close_matches(key, known, 1)
                hint = "; did you mean '%s'?" % close[0] if close else ""
                keywords = "its keywords: " + ", ".join(known) if known else "it takes no keywords"
                return TypeError("%s() got an unexpected keyword argument '%s'%s (%s)"
                                 % (self.call, key, hint, keywords))
        for key in self.kwargs:
            places = [i for _, _, parameters in self.overloads for i, p in enumerate(parameters) if p[1] == key]
            if all(i < len(self.args) for i in places):
                return TypeError("%s() got multiple values for argument '%s'" % (self.call, key))
        return None

    def refusal(self):
        """The binding layer found no overload that takes the arguments."""
        misnamed = self.misnamed() if self.kwargs else None
        if misnamed is not None:
            return misnamed
        fitting = self.fitting()
        if not fitting:
            return self.counted()
        found = [(self.refused(index, parameters, values), parameters) for index, parameters, values in fitting]
        if self.method and self.bound and all(r == 0 for r, _ in found):
            return TypeError("%s is called on a %s, not on %s" % (self.call, self.place.__name__, _shown(self.args[0])))
        positions = {r for r, _ in found}
        if len(positions) == 1 and isinstance(next(iter(positions)), int):
            position = next(iter(positions))
            words = []
            for _, parameters in found:
                if _takes_words(parameters[position]) not in words:
                    words.append(_takes_words(parameters[position]))
            return self.argument(TypeError, position, found[0][1], " or ".join(words))
        return TypeError("%s cannot take %s: it takes %s" % (self.call, self.got(), self.alternatives()))

    def unread(self, error):
        """A conversion the binding layer chose raised (text that is no number)."""
        ran = self.ran()
        if ran is not None:
            index, parameters, values = ran
            failed = self.refused(index, parameters, values, make=True)
            if isinstance(failed, tuple):
                return self.argument(type(error), failed[0], parameters, _takes_words(parameters[failed[0]]))
        return type(error)("%s cannot read %s: a text is no number where it takes %s" % (
            self.call, self.got(), self.alternatives()))

    def overflowed(self, error):
        """A number past what its parameter holds (the conversion raised OverflowError): the
        argument or keyword, the value and the range it takes."""
        ran = self.ran()
        failed = self.refused(*ran, make=True) if ran else None
        if not isinstance(failed, tuple):
            return self.past_parameter() or self.read_past(error)
        index, parameters, values = ran
        position = failed[0]
        words = _range(parameters[position][0])
        if words is None:
            # A number inside a value made of several (a vector's item).
            return self.argument(OverflowError, position, parameters, _takes_words(parameters[position]))
        value, keyword = values[position], parameters[position][1]
        if self.constructor and position >= len(self.args) and keyword:
            # A constructor's keyword, named as its other refusals are.
            return OverflowError("%s() keyword '%s' cannot take %s (%s): it takes %s" % (
                self.short, keyword, _repr(value), type(value).__name__, words))
        return self.argument(OverflowError, position, parameters, words, "takes")

    def past_parameter(self):
        """The one whole number past what its parameter's type holds, in an overload whose count
        fits: the conversion of a signed number says only "bad numeric conversion", and that of
        a negative one to an unsigned type names the type it was read as, not the parameter's
        (a byte). None when no argument, or more than one, is past its parameter's range."""
        import re
        for index, parameters, values in self.fitting():
            past = []
            for position, value in values.items():
                words = _range(parameters[position][0]) if position < len(parameters) else None
                if type(value) is int and words:
                    low, high = (int(n) for n in re.findall(r"-?\d+", words))
                    if not low <= value <= high:
                        past.append((position, words))
            if len(past) == 1:
                return self.argument(OverflowError, past[0][0], parameters, past[0][1], "takes")
        return None

    def read_past(self, error):
        """Every argument converts, and the function's body read one as a C number it does not
        fit (an index, read as a long): Python's words name that type; the one whole number
        past its range is the argument. Else the call's own error stands."""
        import re
        match = re.search(r"to C (\w+(?: \w+)?)$|negative \w+ to (unsigned \w+)$", str(error))
        words = match and _range(match.group(1) or match.group(2))
        if not words:
            return None
        low, high = (int(n) for n in re.findall(r"-?\d+", words))
        past = [(i, v) for i, v in enumerate(self.args[1 if self.bound else 0:])
                if type(v) is int and not low <= v <= high]
        if len(past) != 1:
            return None
        return OverflowError("%s: argument %d takes %s, got %s" % (self.call, past[0][0] + 1, words, _shown(past[0][1])))

    def ran(self):
        """(index, parameters, values) of the overload the binding layer ran: the first whose
        arguments all pass the first test; None when the probe cannot tell."""
        for index, parameters, values in self.fitting():
            if self.refused(index, parameters, values) is None:
                return index, parameters, values
        return None

    def unconverted(self, error):
        """The function's body asked for a type the value is not."""
        import re
        ran = self.ran()
        if ran is not None:
            index, parameters, values = ran
            for position in sorted(values):
                if _converts(self.function, index, position, values[position], True) is False:
                    return self.argument(TypeError, position, parameters, _takes_words(parameters[position]))
        match = re.match(r"No registered converter was able to (produce|extract) a C\+\+ \w+ "
                         r"(?:of|to) type (.+?) from this Python object of type (\w+)", str(error))
        if not match:
            return None
        wanted, given = _kind(match.group(2)), match.group(3)
        words = ("an " if wanted[:1] in "AEIOU" else "a ") + wanted
        if match.group(1) == "produce":
            words = _TAKES.get(wanted, words)  # a value made from it: a tuple or a text may do
        shown = [(i, v) for i, v in enumerate(self.args[1 if self.bound else 0:]) if type(v).__name__ == given]
        if len(shown) == 1:
            return TypeError("%s: argument %d takes %s, got %s" % (self.call, shown[0][0] + 1, words, _shown(shown[0][1])))
        return TypeError("%s cannot take %s: it wants %s where it got %s" % (self.call, self.got(), words, given))


# The class or module a script finds each binding-layer function in, and its name there. The
# binding layer keeps only the name of the namespace it added a function to (and none for a
# function it set as an attribute, __reduce__); the walk at start-up of the module and of every
# exported class (_place) keeps both, and moves each function it finds to the type whose call
# explains a failure (_explain_failures). A function found nowhere (a property's accessor,
# explained by explain_set) keeps the binding layer's call.
_places = {}
# The dotted name a script writes for a class declared inside another (Light.Range).
_names = {}


def _place(namespace):
    """Records where each binding-layer function of a class, or of a module and its
    submodules, is called from."""
    import sys
    import types
    for key, value in list(vars(namespace).items()):
        if isinstance(namespace, type) and isinstance(value, type) and value.__name__ == key \
                and getattr(sys.modules.get(value.__module__), key, None) is not value:
            _names.setdefault(value, _names.get(namespace, namespace.__name__) + "." + key)
        function = value.__func__ if isinstance(value, staticmethod) else getattr(value, "__wrapped__", value)
        if type(function).__name__ == "function" and type(function).__module__ == "Boost.Python":
            _places.setdefault(function, (namespace, key))
            _explain_failures(function)
        elif isinstance(value, types.ModuleType) and value.__name__.startswith(namespace.__name__ + "."):
            _place(value)


def explain_call(function, args, kwargs, error):
    """The error a failed call of a binding-layer function raises instead, naming the call, the
    argument, what it got and what it takes; None keeps the error as it is."""
    if function not in _places:
        return None
    place, name = _places[function]
    kwargs = kwargs or {}
    detail = str(error).split("\n")[0]
    if type(error).__name__ == "ArgumentError":
        kind = "refusal"
    elif isinstance(error, RuntimeError) and detail.startswith("bad lexical cast"):
        kind = "unread"
    elif isinstance(error, TypeError) and detail.startswith("No registered converter"):
        kind = "unconverted"
    elif isinstance(error, OverflowError):
        kind = "overflow"
    else:
        return None
    call = _Call(function, place, name, args, kwargs)
    better = call.missing_object()
    if better is None and kwargs and name == "__init__":
        # A constructor's keywords: the keyword is named, and a misspelt one with the closest.
        better = _explain(place.__name__, function, kwargs, error)
    if better is None and kind == "overflow":
        better = call.overflowed(error)
    elif better is None:
        better = call.refusal() if kind == "refusal" else call.unread(error) if kind == "unread" else call.unconverted(error)
    if better is not None:
        better.__suppress_context__ = True
    return better
)PY";

// --- the explaining step -------------------------------------------------------------------------

// Entries into the explaining step of a failed call or set: a call that succeeds enters none.
std::atomic<unsigned long long> explaining_steps{0};

// The thread is explaining a failure now: what the explanation's own calls raise (its probes,
// an argument's __repr__ that calls the engine wrongly) is not explained by Python again, and
// gets the words made in C++. A mark of each thread's own: the explanation runs Python code,
// which lets other threads run, and their failures are explained as any other.
thread_local bool explaining = false;

// The failed call's or set's error, as the explanation left it or made it anew.
void Raise(PyObject* better) {
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(better)), better);
    Py_DECREF(better);
}

void RaisePlainly(PyObject* error, const std::string& words) {
    PyObject* text = PyUnicode_DecodeUTF8(words.data(), static_cast<Py_ssize_t>(words.size()), "replace");
    if (!text)
        return;  // its own error stands
    // The binding layer's ArgumentError is a TypeError in a script's words, as the explanations
    // raise it.
    PyObject* kind = PyErr_GivenExceptionMatches(error, PyExc_TypeError) ? PyExc_TypeError
                                                                         : reinterpret_cast<PyObject*>(Py_TYPE(error));
    PyErr_SetObject(kind, text);
    Py_DECREF(text);
}

// The original error's three parts, let go of once another error stands in its place.
void Drop(PyObject* type, PyObject* error, PyObject* traceback) {
    Py_XDECREF(type);
    Py_XDECREF(error);
    Py_XDECREF(traceback);
}

// An error raised inside the explanation goes on as if the failed call had raised it: the
// explanation's own frames (those run in the namespace of explainer) are taken off the front of
// its traceback, so it shows the script's frames and those of the script's code the explanation
// ran (an argument's __repr__) alone.
void LeaveOwnFrames(PyObject* explainer) {
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    PyObject* own = PyFunction_Check(explainer) ? PyFunction_GetGlobals(explainer) : nullptr;  // borrowed
    PyObject* rest = traceback;
    while (own && rest && PyTraceBack_Check(rest)) {
        PyFrameObject* frame = reinterpret_cast<PyTracebackObject*>(rest)->tb_frame;
        PyObject* globals = frame ? PyFrame_GetGlobals(frame) : nullptr;  // new
        Py_XDECREF(globals);
        if (globals != own)
            break;
        rest = reinterpret_cast<PyObject*>(reinterpret_cast<PyTracebackObject*>(rest)->tb_next);
    }
    Py_XINCREF(rest);
    Py_XDECREF(traceback);
    if (error && PyExceptionInstance_Check(error))
        PyException_SetTraceback(error, rest ? rest : Py_None);
    PyErr_Restore(type, error, rest);
}

// Replaces the pending error with the one explainer(a, b, c, error) makes of it (None keeps the
// error as it was). Where that cannot run (the thread is explaining already) or fails (the
// recursion limit met past the room it has, memory), plainly(refusal) makes the words in
// C++ ("" keeps the error). An interrupt that lands in the explanation's Python, or that an
// argument's __repr__ raises (anything that is not an Exception), goes on as itself: the failed
// call's error is dropped, and the first Ctrl+C ends a loop of failing calls.
template <class Plainly>
void Explain(PyObject* explainer, PyObject* a, PyObject* b, PyObject* c, const Plainly& plainly) {
    PyObject *type, *error, *traceback;
    PyErr_Fetch(&type, &error, &traceback);
    PyErr_NormalizeException(&type, &error, &traceback);
    if (!error) {
        PyErr_Restore(type, error, traceback);
        return;
    }
    if (!explaining) {
        explaining = true;
        PyObject* better;
        {
            // The call may have failed at the recursion limit, and explaining runs Python code.
            const client::RecursionRoom room;
            better = PyObject_CallFunctionObjArgs(explainer, a, b, c, error, nullptr);
        }
        explaining = false;
        if (better == Py_None) {
            Py_DECREF(better);
            PyErr_Restore(type, error, traceback);
            return;
        }
        if (better) {
            Raise(better);
            Drop(type, error, traceback);
            return;
        }
        if (!client::ClearScriptError()) {
            LeaveOwnFrames(explainer);
            Drop(type, error, traceback);
            return;
        }
    }
    const std::string words = plainly(client::RefusalOf(error));
    if (words.empty()) {
        PyErr_Restore(type, error, traceback);
        return;
    }
    RaisePlainly(error, words);
    Drop(type, error, traceback);
}

std::string Text(PyObject* text) {
    const char* utf8 = text && PyUnicode_Check(text) ? PyUnicode_AsUTF8(text) : nullptr;
    if (!utf8)
        PyErr_Clear();
    return utf8 ? utf8 : "";
}

// --- guarded properties --------------------------------------------------------------------------

// explain_set of the namespace above; kept for the interpreter's life, as the classes are.
PyObject* explain_set = nullptr;

// A failed set's words made in C++, from what guard() gave the descriptor: its class, its name
// and what it takes. A descriptor of a script's own has none, and its error stands.
std::string PlainSetError(PyObject* descriptor, PyObject* value, client::Refusal refusal) {
    PyObject* fields = PyObject_GenericGetDict(descriptor, nullptr);
    if (!fields) {
        PyErr_Clear();
        return "";
    }
    const std::string owner = Text(PyDict_GetItemString(fields, "owner")), key = Text(PyDict_GetItemString(fields, "key")),
                      words = Text(PyDict_GetItemString(fields, "words"));
    PyObject* numbers = PyDict_GetItemString(fields, "numbers");  // borrowed
    const bool takes_numbers = numbers == Py_True;
    Py_DECREF(fields);
    // explain_set's own choice: only the binding layer's refusal of the value, and the text
    // that is no number where the property takes numbers; a setter's own error stands.
    const bool explained = refusal == client::Refusal::Argument || refusal == client::Refusal::Overflow ||
                           (refusal == client::Refusal::Unread && takes_numbers &&
                            (PyUnicode_Check(value) || PyBytes_Check(value)));
    if (!explained || owner.empty() || key.empty())
        return "";
    return client::PlainSetWords(owner, key, words, value, refusal);
}

// Replaces the error a failed set left with the one explain_set makes of it, when it makes one.
void NameFailedSet(PyObject* descriptor, PyObject* target, PyObject* value) {
    ++explaining_steps;
    Explain(explain_set, descriptor, target, value, [&](client::Refusal refusal) {
        return PlainSetError(descriptor, value, refusal);
    });
}

// A guarded property's set: property's own, which calls the binding layer's setter directly,
// so a value that converts costs what it costs under a plain property; only a failure is
// explained.
int GuardedSet(PyObject* self, PyObject* target, PyObject* value) {
    if (PyProperty_Type.tp_descr_set(self, target, value) == 0)
        return 0;
    if (value)
        NameFailedSet(self, target, value);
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

// --- failed calls --------------------------------------------------------------------------------

// explain_call of the namespace above, and the binding layer's own call of its functions.
PyObject* explain_call = nullptr;
ternaryfunc binding_call = nullptr;
// _places and _names of the namespace above: where a script finds each function, and the
// dotted name of a class declared inside another.
PyObject* places = nullptr;
PyObject* dotted_names = nullptr;

// Only a refused argument or a conversion that raised is explained: the binding layer's
// ArgumentError (a TypeError), a TypeError of a conversion, a RuntimeError of one, an
// OverflowError of a number past what its parameter holds.
bool MayExplain() {
    return PyErr_ExceptionMatches(PyExc_TypeError) || PyErr_ExceptionMatches(PyExc_RuntimeError) ||
           PyErr_ExceptionMatches(PyExc_OverflowError);
}

// The call as a script writes it (Vector3.dot, Light.Range for a constructor, core.geom.Lerp),
// read from _places and _names without running Python; whether it is a method, whose first
// argument is its object.
std::string CallOf(PyObject* function, bool& method) {
    method = false;
    PyObject* where = PyDict_GetItemWithError(places, function);  // borrowed
    if (!where || !PyTuple_Check(where) || PyTuple_GET_SIZE(where) != 2) {
        PyErr_Clear();
        return "the call";
    }
    PyObject* place = PyTuple_GET_ITEM(where, 0);
    PyObject* name = PyTuple_GET_ITEM(where, 1);
    const std::string key = Text(name);
    if (!PyType_Check(place)) {
        const char* module = PyModule_Check(place) ? PyModule_GetName(place) : nullptr;
        PyErr_Clear();
        return std::string(module ? module : "core") + "." + key;
    }
    PyObject* member = PyDict_GetItemWithError(reinterpret_cast<PyTypeObject*>(place)->tp_dict, name);  // borrowed
    method = !(member && PyObject_TypeCheck(member, &PyStaticMethod_Type));
    std::string owner = Text(PyDict_GetItemWithError(dotted_names, place));
    if (owner.empty()) {
        PyObject* plain = PyType_GetName(reinterpret_cast<PyTypeObject*>(place));
        owner = Text(plain);
        Py_XDECREF(plain);
    }
    PyErr_Clear();
    return key == "__init__" ? owner : owner + "." + key;
}

// Kept out of ExplainedCall, whose success then saves and restores no more than it must.
[[gnu::noinline]] void NameFailedCall(PyObject* function, PyObject* args, PyObject* kwargs) {
    ++explaining_steps;
    if (!MayExplain())
        return;
    Explain(explain_call, function, args, kwargs ? kwargs : Py_None, [&](client::Refusal refusal) {
        if (refusal == client::Refusal::None)
            return std::string();
        bool method = false;
        const std::string call = CallOf(function, method);
        return client::PlainCallWords(function, call, method, args, kwargs, refusal);
    });
}

// A call with keywords the binding layer would read as a name a parameter does not have (it
// would end the process): refused before it, in the words the explanation gives a method called
// without its object.
[[gnu::noinline]] PyObject* RefuseUnnamedKeywords(PyObject* function, PyObject* args) {
    bool method = false;
    const std::string call = CallOf(function, method);
    const std::string words = client::PlainUnnamedWords(function, call, method, args);
    PyErr_SetString(PyExc_TypeError, words.c_str());
    return nullptr;
}

// A call with keywords that must not reach the binding layer: they would be read where a
// parameter has no name, or they make up the count of a method that takes any arguments, which
// then reads its object out of an empty tuple. Only a call with keywords pays for the test.
bool ReachesUnnamed(PyObject* function, PyObject* args, PyObject* kwargs) {
    if (!kwargs || PyDict_GET_SIZE(kwargs) == 0)
        return false;
    if (client::KeywordsReachUnnamed(function, args, kwargs))
        return true;
    bool method = false;
    if (PyTuple_GET_SIZE(args) == 0 && client::TakesAnyArguments(function))
        CallOf(function, method);
    return method;
}

// The call of a function a script calls by name: the binding layer's own, then, only when it
// failed, the explanation. A call without keywords pays one test for them.
PyObject* ExplainedCall(PyObject* function, PyObject* args, PyObject* kwargs) {
    if (ReachesUnnamed(function, args, kwargs))
        return RefuseUnnamedKeywords(function, args);
    PyObject* result = binding_call(function, args, kwargs);
    if (!result)
        NameFailedCall(function, args, kwargs);
    return result;
}

// The binding layer's own call, guarded the same way: its type's __call__ reaches any of its
// functions past the explained type's call (Boost.Python.function.__call__(f, **keywords)).
PyObject* GuardedBindingCall(PyObject* function, PyObject* args, PyObject* kwargs) {
    if (ReachesUnnamed(function, args, kwargs))
        return RefuseUnnamedKeywords(function, args);
    return binding_call(function, args, kwargs);
}

// The binding type's __call__ in its dict wraps the call it had when it was made: made again
// as a method that makes the guarded one.
PyMethodDef call_by_name{"__call__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&GuardedBindingCall)),
                         METH_VARARGS | METH_KEYWORDS, nullptr};

void GuardBindingCall(PyTypeObject* binding) {
    PyObject* call = PyDescr_NewMethod(binding, &call_by_name);
    if (!call || PyDict_SetItemString(binding->tp_dict, "__call__", call) < 0) {
        Py_XDECREF(call);
        bp::throw_error_already_set();
    }
    Py_DECREF(call);
    binding->tp_call = &GuardedBindingCall;
    PyType_Modified(binding);
}

// The binding layer makes all its functions of one static type. The methods, static methods and
// constructors a script calls by name are moved to a subtype of it whose call is ExplainedCall:
// the same object layout and name ("Boost.Python.function"), everything else inherited. The
// functions a script never calls by name (a property's accessors, which explain_set answers for)
// keep the binding layer's type, so a set pays nothing for this.
PyTypeObject explained_function_type{};

void MakeExplainedFunctionType(PyTypeObject* binding) {
    if (binding_call)
        return;  // made once
    binding_call = binding->tp_call;
    PyTypeObject& type = explained_function_type;
    Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);  // a static type is never freed
    type.tp_name = binding->tp_name;
    type.tp_basicsize = binding->tp_basicsize;
    type.tp_itemsize = binding->tp_itemsize;
    type.tp_flags = binding->tp_flags & (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC);
    type.tp_base = binding;
    type.tp_call = &ExplainedCall;
    if (PyType_Ready(&type) < 0)
        bp::throw_error_already_set();
    // PyType_Ready gives the type a __doc__ of its own (None), which would hide the getter each
    // function reads its documentation through: the reference is written from it.
    if (PyDict_DelItemString(type.tp_dict, "__doc__") < 0)
        bp::throw_error_already_set();
    PyType_Modified(&type);
    GuardBindingCall(binding);
}

// Moves a binding-layer function to the explained type (_place calls it for each function it
// finds where a script calls it).
void ExplainFailures(PyObject* function) {
    if (Py_TYPE(function) == explained_function_type.tp_base)
        Py_SET_TYPE(function, &explained_function_type);
}

void InstallExplainedCalls(const bp::dict& space) {
    explain_call = bp::object(space["explain_call"]).ptr();
    Py_INCREF(explain_call);
    places = bp::object(space["_places"]).ptr();
    Py_INCREF(places);
    dotted_names = bp::object(space["_names"]).ptr();
    Py_INCREF(dotted_names);
    MakeExplainedFunctionType(Py_TYPE(bp::object(space["_overloads"]).ptr()));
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

void TranslateBadAlloc(const std::bad_alloc&);

// Every standard error a call lets out, in one translator: the binding layer runs each call
// inside every translator registered, a level each, so a second one would cost every call of
// every script the time of a level. The Python error is the one the binding layer gives
// (MemoryError; OverflowError for a number past what the C++ side holds, which the binding
// layer's own conversions throw; IndexError, ValueError, else RuntimeError), with two changes: a failed
// allocation says what was being made, and the text keeps its bytes. A C++ error's text may
// name a file in whatever bytes its name has (a model's texture named in Latin-1, a folder's
// name that is not UTF-8); the binding layer hands the text to Python as UTF-8 only, and a text
// that is not loses its message, so the bytes come as os.fsdecode gives them, and the log shows
// them escaped.
void TranslateStandardError(const std::exception& error) {
    if (const auto* memory = dynamic_cast<const std::bad_alloc*>(&error)) {
        TranslateBadAlloc(*memory);
        return;
    }
    PyObject* kind = PyExc_RuntimeError;
    if (dynamic_cast<const boost::numeric::bad_numeric_cast*>(&error))
        kind = PyExc_OverflowError;
    else if (dynamic_cast<const std::out_of_range*>(&error))
        kind = PyExc_IndexError;
    else if (dynamic_cast<const std::invalid_argument*>(&error))
        kind = PyExc_ValueError;
    PyObject* text = client::FilePathText(error.what());
    if (!text)
        return;  // the decoding's own error stands
    PyErr_SetObject(kind, text);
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

namespace {
bp::object* kind_words = nullptr;  // kept for the interpreter's life, as the classes are
PyObject* value_text = nullptr;     // _repr of the namespace above, kept as long
}  // namespace

bp::object ScriptKindWords() { return kind_words ? *kind_words : bp::dict(); }

PyObject* ShownValue(PyObject* value) {
    if (!value_text)
        return PyUnicode_FromFormat("<%s>", Py_TYPE(value)->tp_name);
    PyObject* shown = PyObject_CallOneArg(value_text, value);
    if (!shown)
        LeaveOwnFrames(value_text);  // an interrupt from the value's __repr__ goes on as the script raised it
    return shown;
}

unsigned long long ExplainingSteps() { return explaining_steps.load(std::memory_order_relaxed); }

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
    bp::register_exception_translator<std::exception>(&TranslateStandardError);
    bp::dict space;
    space["__builtins__"] = bp::import("builtins");
    space["_overloads"] = bp::make_function(&FunctionOverloads);
    space["_converts"] = bp::make_function(&ArgumentConverts);
    space["_script_type"] = bp::make_function(&ScriptTypeOf);
    space["_explain_failures"] = bp::make_function(&ExplainFailures);
    bp::exec(kExplain, space, space);
    kind_words = new bp::object(space["_TAKES"]);
    value_text = bp::object(space["_repr"]).ptr();
    Py_INCREF(value_text);
    bp::object guard = space["guard"];
    bp::object place = space["_place"];
    InstallGuardedSet(space);
    InstallExplainedCalls(space);
    place(bp::scope());
    for (const ScriptClassRecord& record : GetScriptClasses()) {
        bp::object cls(bp::handle<>(bp::borrowed(record.type)));
        NameAccessors(cls);
        place(cls);
    }
    // Every class placed first: the words guard() gives a property name a class declared inside
    // another by its dotted name.
    for (const ScriptClassRecord& record : GetScriptClasses())
        guard(bp::object(bp::handle<>(bp::borrowed(record.type))));
}

}  // namespace client

# What the docstrings of core say of call forms and defaults, checked against the module as the
# engine loads it (the reference, docs/api.md, is written from these docstrings):
#
# - a docstring that opens with a call form, "Name(a, b=1): ...", names the parameters its
#   generated signature has: as many, the same names where the binding gives names, the same
#   defaults where the call form gives one, and the member's own name;
# - a stated default ("default X", "defaults to X", "starts at X") of a property, or of a
#   constructor keyword ("size (Vector3, default 100 each way)"), is what a freshly made object
#   reads.
# - every call form is called as written, and what it states it gives is evaluated (claims.py);
#   so is a property stated as a formula of its object's members, and the effects of BEHAVIOURS.
#
# Raw functions (a signature of "tuple args, dict kwds") take anything and have no parameters to
# compare; they are counted, not compared, but called as written like every other call form.
# claims.py calls every call form as written and evaluates what the docstrings state. A class whose docstrings state a default must be made
# here (MAKERS, or with no arguments); one that cannot be is a failure, not a skip.
import ast
import importlib
import importlib.util
import os
import re
import sys

import core
import core.geom as g
from lmtest import check, equal, report
import claims

# The reference's writer is read from the source tree, where a test writes nothing: its byte code
# is not cached beside it.
spec = importlib.util.spec_from_file_location("apidoc", os.environ["LM_APIDOC"])
apidoc = importlib.util.module_from_spec(spec)
sys.dont_write_bytecode, writing = True, sys.dont_write_bytecode
spec.loader.exec_module(apidoc)
sys.dont_write_bytecode = writing

scene = core.Scene()
core.Lib.scene = scene

CALL_FORM = re.compile(r"^(\w+)\(([^()]*)\):")
PARAMETER = re.compile(r"^\(([\w.]+)\)(\w+)(?:=(.*))?$")
UNNAMED = re.compile(r"^arg\d+$")
# A stated default: "default X", "defaults to X", "starts at X" (not "the default", "a default").
DEFAULT = re.compile(r"(?<!the )(?<!a )\b(?:[Dd]efaults? to|[Dd]efault|[Ss]tarts at) (?!when\b|if\b)"
                     r"(.+?)(?=\)|;|: |\. |\.$|$)")
# A constructor keyword's default: "size (Vector3, world units, default 100 each way)".
KEYWORD_DEFAULT = re.compile(r"\b(\w+) \(([^()]*\bdefault [^()]*)\)")

# Objects that cannot be made with no arguments, made as a game makes them.
import make_game_assets
os.makedirs("game/sprites", exist_ok=True)
with open("game/sprites/coin.tga", "wb") as f:
    f.write(make_game_assets.coin_sprite())
MAKERS = {
    "core.system.Window": lambda: core.system.Window("Defaults", core.Point(0, 0), core.Size(100, 100)),
    "core.Sprite": lambda: core.Sprite(source="sprites/coin.tga"),
}


def reachable_extent(grid):
    """A grid's size as its routes see it: how far from its corner a route can end, along x and
    along y (to a hundredth, rounded to whole units)."""
    def edge(point):
        low, high = 0.0, 100000.0
        while high - low > 0.01:
            middle = (low + high) / 2
            low, high = (middle, high) if grid.IsReachable(point(middle)) else (low, middle)
        return round(low)
    return g.Vector2(edge(lambda t: g.Vector3(t, 1, 0)), edge(lambda t: g.Vector3(1, t, 0)))


# Constructor keywords that no property reads back, and how a fresh object shows them.
READERS = {
    ("core.Grid", "size"): reachable_extent,
}


def overloads(doc):
    """The overloads of a binding-layer docstring: [(signature parameters text, author's text)]."""
    result, current = [], None
    for line in (doc or "").split("\n"):
        if not line.startswith(" "):
            match = apidoc.SIGNATURE.match(line.strip())
            if match:
                current = [match.group(2).strip(), []]
                result.append(current)
                continue
        if current is None:
            continue
        text = line.strip()
        if text == "C++ signature :":
            current.append("c++")
        elif text and len(current) == 2:
            current[1].append(text)
    return [(parameters, " ".join(text)) for parameters, text, *_ in result]


def signature_parameters(text):
    """[(name, default or None)] of a generated signature's parameter text."""
    params = []
    for piece in re.split(r" ?\[?, (?=\([\w.]+\)\w)", text.rstrip("] ").strip()):
        piece = piece.strip().rstrip("]").strip().lstrip("[").strip()
        match = PARAMETER.match(piece)
        if match:
            params.append((match.group(2), match.group(3)))
    return params


def same_default(stated, generated):
    try:
        return ast.literal_eval(stated) == ast.literal_eval(generated)
    except (ValueError, SyntaxError):
        return stated == generated


checked_forms = [0]
raw_functions = []


def check_call_form(where, name, doc_text, parameters, has_self):
    match = CALL_FORM.match(doc_text)
    if not match:
        return
    checked_forms[0] += 1
    if name != "__call__":       # a call of an object names the object: r(low, high)
        equal(match.group(1), name, "%s: the call form's name" % where)
    # Split at commas outside quotes: Point('x,y') has one parameter, a text.
    stated = [p.strip() for p in re.findall(r"(?:'[^']*'|\"[^\"]*\"|[^,])+", match.group(2)) if p.strip()]
    generated = signature_parameters(parameters)
    if has_self:
        generated = generated[1:]
    if len(stated) != len(generated):
        check(False, "%s: the call form %s(%s) has %d parameters, the signature (%s) %d" % (
            where, name, match.group(2), len(stated), parameters, len(generated)))
        return
    for given, (param, default) in zip(stated, generated):
        given_name, _, given_default = given.partition("=")
        if not UNNAMED.match(param):
            equal(given_name, param, "%s: a parameter of the call form %s(%s)" % (where, name, match.group(2)))
        if given_default and default is not None:
            check(same_default(given_default, default), "%s: the call form gives %s=%s, the signature %s=%s"
                  % (where, given_name, given_default, param, default))
        elif given_default:
            check(False, "%s: the call form gives %s a default (%s), the signature none" % (where, given_name, given_default))


def check_function(where, name, function, has_self, owner=None, target=None):
    """target(): (the callable the docstring's call forms are made on, the object it is bound to)."""
    function = getattr(function, "__wrapped__", function)
    doc = function.__doc__ or ""
    found = overloads(doc)
    if not found:
        if "(tuple args, dict kwds)" in doc:
            raw_functions.append(where)
            if target:
                call_as_written(where, owner, apidoc.parse_doc(doc)[1], target)
        return
    for parameters, text in found:
        check_call_form(where, name, text, parameters, has_self)
        if target:
            call_as_written(where, owner, text, target)
    claims.behaviour(where, apidoc.parse_doc(doc)[1])


def call_as_written(where, owner, text, target):
    if not claims.CALL_FORM.match(text):
        return
    try:
        function, bound = target()
    except Exception as error:
        check(False, "%s: no object to call %s on: %r" % (where, text.split(":")[0], error))
        return
    claims.call_form(where, owner, text, function, bound)


# --- stated defaults ------------------------------------------------------------------------------
NUMBER = r"[-+]?\d+(?:\.\d+)?"


def components(value):
    """The numbers a math value is made of, or None for a value that is not one."""
    if isinstance(value, bool):
        return None
    if isinstance(value, (int, float)):
        return [float(value)]
    if hasattr(value, "min") and hasattr(value, "max"):
        return components(value.min) + components(value.max)
    parts = [getattr(value, axis) for axis in ("x", "y", "z", "w") if hasattr(value, axis)]
    if parts and all(isinstance(p, (int, float)) for p in parts):
        return [float(p) for p in parts]
    for axes in (("width", "height"),):
        if all(hasattr(value, a) for a in axes):
            return [float(getattr(value, a)) for a in axes]
    return None


def stated_matches(stated, actual):
    """(whether the stated default is what was read, why not)."""
    stated = stated.strip()
    if isinstance(actual, bool):
        return stated == str(actual), "a truth value is stated True or False"
    if isinstance(actual, str):
        try:
            text = ast.literal_eval(stated)
        except (ValueError, SyntaxError):
            return False, "a text default is stated as a quoted text"
        return text == actual, ""
    if isinstance(actual, g.Color):
        try:
            text = ast.literal_eval(stated)
        except (ValueError, SyntaxError):
            return False, "a colour default is stated as a quoted colour text"
        return g.Color(text).internal == actual.internal, ""
    numbers = components(actual)
    if numbers is None:
        return False, "the check cannot compare a %s" % type(actual).__name__
    said = [float(n) for n in re.findall(NUMBER, stated)]
    if re.fullmatch(r"%s each way" % NUMBER, stated):
        said = said * len(numbers)
    elif not re.fullmatch(r"%s(?:(?:,| by| to|, ) ?%s)*" % (NUMBER, NUMBER), stated):
        return False, "the stated value is not numbers"
    return len(said) == len(numbers) and all(abs(a - b) < 1e-4 for a, b in zip(said, numbers)), ""


def check_default(where, cls_name, make, attribute, stated):
    try:
        fresh = make()
    except Exception as error:
        check(False, "%s states a default, but a fresh %s cannot be made (%r): add a maker" % (
            where, cls_name, error))
        return
    try:
        reader = READERS.get((cls_name, attribute))
        actual = reader(fresh) if reader else getattr(fresh, attribute)
    except Exception as error:
        check(False, "%s: reading %s of a fresh %s raised %r" % (where, attribute, cls_name, error))
        return
    ok, why = stated_matches(stated, actual)
    check(ok, "%s: stated default %s, a fresh %s reads %r%s" % (
        where, stated, cls_name, actual, " (%s)" % why if why else ""))


checked_defaults = []


def check_signature_defaults(name, make, parameters, text):
    """A keyword's default in the generated signature (source='none') that a property of the same
    name reads back is what a fresh object reads ('#' of an id standing for its number), unless
    the docstring says what it reads instead: "the default 'none' ... reads ''"."""
    if name in MAKERS:
        return  # made with keywords given, not with the signature's defaults
    try:
        fresh = make()
    except Exception:
        return  # a class that cannot be made bare states no default of its own to compare
    for param, default in signature_parameters(parameters)[1:]:
        if default is None or not hasattr(type(fresh), param):
            continue
        try:
            given = ast.literal_eval(default)
            actual = getattr(fresh, param)
        except Exception:
            continue  # None, a math object's text: the keyword given nothing, not a value read back
        if given is None or not isinstance(given, (str, int, float, bool)) \
                or not isinstance(actual, (str, int, float, bool)):
            continue  # read back as another kind (classes as a list): not the keyword's value
        where = "%s(%s=%s)" % (name, param, default)
        checked_defaults.append(where)
        if isinstance(given, str) and isinstance(actual, str) and "#" in given:
            same = re.fullmatch(re.escape(given).replace("\\#", r"\d+"), actual) is not None
        elif isinstance(given, str) or isinstance(actual, str) or isinstance(actual, bool):
            same = given == actual
        else:
            same = isinstance(actual, (int, float)) and abs(given - actual) < 1e-4
        said = re.search(r"\bthe default %s[^;)]*\breads %s" % (re.escape(default), re.escape(repr(actual))), text)
        check(same or said, "%s: the signature's default, a fresh %s reads %r, and the docstring does "
              "not say \"the default %s ... reads %r\"" % (where, name, actual, default, actual))


def walk_class(prefix, cls):
    name = prefix + cls.__name__
    make = MAKERS.get(name, cls)
    members = dict(vars(cls))
    init = members.pop("__init__", None)
    if init is not None and (apidoc.is_binding_function(init) or hasattr(init, "__wrapped__")):
        for parameters, text in overloads(getattr(init, "__wrapped__", init).__doc__):
            check_call_form(name + " constructor", cls.__name__, text, parameters, True)
            call_as_written(name + " constructor", cls, text, lambda: (cls, None))
            for keyword, inside in KEYWORD_DEFAULT.findall(text):
                for stated in DEFAULT.findall(inside):
                    checked_defaults.append(name + "(" + keyword + ")")
                    check_default("%s(%s=)" % (name, keyword), name, make, keyword, stated)
            check_signature_defaults(name, make, parameters, text)
    for key in sorted(members):
        value = members[key]
        where = "%s.%s" % (name, key)
        if isinstance(value, type):
            if not apidoc.is_enum(value):
                walk_class(name + ".", value)
        elif isinstance(value, property):
            doc = (vars(property)["__doc__"].__get__(value) or "").strip()
            if doc == (getattr(value.fget, "__doc__", None) or "").strip():
                doc = apidoc.parse_doc(doc)[1]
            for stated in DEFAULT.findall(doc):
                checked_defaults.append(where)
                check_default(where, name, make, key, stated)
            claims.property_formula(where, cls, key, doc)
        elif isinstance(value, (staticmethod, classmethod)):
            check_function(where, key, value.__func__, False, cls, lambda key=key: (getattr(cls, key), None))
        elif apidoc.is_binding_function(value):
            def bound(key=key, name=name):
                thing = claims.receiver(name, cls, MAKERS)
                return getattr(thing, key), thing
            check_function(where, key, value, True, cls, bound)


for module_name in apidoc.MODULES:
    module = importlib.import_module(module_name)
    for key in sorted(k for k in vars(module) if not k.startswith("__")):
        value = getattr(module, key)
        if apidoc.is_enum(value):
            continue
        if isinstance(value, type):
            walk_class(module_name + ".", value)
        elif apidoc.is_binding_function(value):
            check_function(module_name + "." + key, key, value, False, None, lambda value=value: (value, None))

print("%d call forms, %d stated defaults checked; raw functions not compared: %s" % (
    checked_forms[0], len(checked_defaults), ", ".join(raw_functions)))
print("defaults: " + ", ".join(checked_defaults))
print("called as written: %(calls)d call forms; evaluated: %(formulas)d results stated as a formula, "
      "%(ends)d pairs of ends, %(itself)d calls that give their object back, %(raises)d that raise "
      "as stated, %(properties)d properties stated as a formula" % claims.counts)
# The walk must have found what it is for: a walk that finds nothing tests nothing.
check(checked_forms[0] > 100, "the walk found the call forms of the module")
check(len(checked_defaults) >= 10, "the walk found the stated defaults of the module")
check(claims.counts["calls"] >= checked_forms[0], "every call form was called as written")
check(not claims.behaviours_unmet(), "the walk met the members whose effects are checked: %s" % claims.behaviours_unmet())
check(claims.counts["formulas"] >= 8 and claims.counts["ends"] >= 5 and claims.counts["properties"] >= 5,
      "the walk found the stated formulas and ends of the module")
report()

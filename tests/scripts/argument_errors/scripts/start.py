# A call given arguments it cannot take says so in a script's words: the call as the script
# wrote it, the argument (its position, and its name where it has one), what it got and what it
# takes; a wrong count says the counts the call takes. Never the binding layer's C++ words.
#
# First the mistakes a game author makes, each with the exact message. Then the whole surface of
# core: every method, static method and constructor of every class of core and its submodules
# (nested classes too), called with arguments it cannot take (None, an object of another kind,
# an int where a text is wanted, a text where a number is wanted, too many, a text UTF-8 cannot
# hold, bytes, NaN, infinity, numbers past 2**31 and 2**63), and every property of every class
# set to each of those values; every message, whatever the exception, is read for C++ and
# binding-layer words, none is a SystemError (an error left pending behind a result), and each
# TypeError and OverflowError must name the call or the property as the script wrote it. Every
# method is also called through its class with keywords alone (its object left out), in a child,
# and no message names a C++ type a script knows by another name.
#
# Sections:
#   the mistakes, word for word
#   the whole surface
#   a method called through its class without its object
#   every property set
import builtins
import importlib
import os
import re

import core
import core.geom as g
import core.media
import core.mod as mod
import core.system
import tga
from lmtest import check, equal, report

os.makedirs("game/sprites", exist_ok=True)
tga.write_tga("game/sprites/dot.tga", tga.solid(8, 8, (255, 255, 255, 255)))

MODULES = ["core", "core.geom", "core.xml", "core.text", "core.system", "core.mod", "core.anim",
           "core.media", "core.pflow"]


def binding(value):
    """The binding-layer function behind a class attribute (a static method's, a method served
    directly's), or None."""
    function = value.__func__ if isinstance(value, staticmethod) else getattr(value, "__wrapped__", value)
    if type(function).__name__ == "function" and type(function).__module__ == "Boost.Python":
        return function
    return None


def classes():
    """(script name, class) of every class of core and its submodules, nested ones included."""
    found, seen = [], set()

    def visit(name, cls):
        if cls in seen or any(b.__name__ == "enum" for b in cls.__mro__[1:]):
            return
        seen.add(cls)
        found.append((name, cls))
        for key, value in sorted(vars(cls).items()):
            if isinstance(value, type) and value.__name__ == key:
                visit(name + "." + key, value)

    for module_name in MODULES:
        module = importlib.import_module(module_name)
        for key, value in sorted(vars(module).items()):
            if isinstance(value, type) and value.__module__.startswith("core"):
                visit(key, value)
    return found


CLASSES = classes()
NAMES = {cls: name for name, cls in CLASSES}


def cpp_only_names():
    """The names of C++ types the surface's signatures hold (the C++ line of each binding's
    docstring: "client::Entity {lvalue}" holds Entity, "dim_t const&" dim_t; a keyword's default,
    &...::White, is no type) that name no class or enumeration a script finds, nor a built-in."""
    script = set(dir(builtins))
    functions = []
    for module_name in MODULES:
        # An enumeration is no class of the walk, but a name a script finds all the same.
        script.update(k for k, v in vars(importlib.import_module(module_name)).items() if isinstance(v, type))
    for name, cls in CLASSES:
        script.update(name.split("."))
        for key, value in vars(cls).items():
            if isinstance(value, type):
                script.update((key, value.__name__))
            elif isinstance(value, property):
                functions += [binding(value.fget), binding(value.fset)]
            else:
                functions.append(binding(value))
    for module_name in MODULES:
        functions += [binding(value) for value in vars(importlib.import_module(module_name)).values()]
    found = set()
    for function in filter(None, functions):
        for line in (function.__doc__ or "").split("\n"):
            match = re.match(r"^\s+\S+ \w+\((.*)\)\s*$", line)
            if match:
                # Each parameter's type without its default (=Perspective is a value, no type).
                types = re.sub(r"&[^,<>]*|=[^,\]]*", "", match.group(1))
                found.update(w for w in re.findall(r"[A-Za-z_]\w*", types) if w[0].isupper() or w.endswith("_t"))
    return found - script


# What no message a script sees may hold: the binding layer's words, and the name of a C++ type
# where a script knows it by another (dim_t is a Size, Entity an Object, OutputText a text).
FORBIDDEN = ["std::", "boost::", "math::", "client::", "shared_ptr", "{lvalue}", "did not match C++ signature",
             "lexical cast", "rvalue", "converter", "_object", "basic_string", "C++", "numeric conversion",
             "anonymous namespace"]
CPP_ONLY = cpp_only_names()
check({"dim_t", "Entity", "INavigation", "OutputText"} <= CPP_ONLY,
      "the C++ names of types a script knows by others are found: %s" % sorted(CPP_ONLY))


def outcome(call):
    try:
        call()
    except Exception as error:
        return error
    return None


def clean(what, error):
    """The message names no C++ or binding-layer type, and the exception is one a script names."""
    text = str(error)
    for word in FORBIDDEN:
        check(word not in text, "%s: %s %r holds %r" % (what, type(error).__name__, text, word))
    for word in sorted(set(re.findall(r"\w+", text)) & CPP_ONLY):
        check(False, "%s: %s %r names the C++ type %s" % (what, type(error).__name__, text, word))
    check(type(error).__module__ == "builtins", "%s: raises %s.%s, a class a script cannot name"
          % (what, type(error).__module__, type(error).__name__))


# --- the mistakes, word for word ------------------------------------------------------------------
v = g.Vector3(1, 2, 3)
triangle = g.Triangle()
WHOLE = "a whole number from -2147483648 to 2147483647"
NUMBER = "a number from -1.79769e+308 to 1.79769e+308"
LONE = "\ud800"  # a lone surrogate: a str that UTF-8 cannot hold
MISTAKES = [
    # what, the call, the exception's class, the message
    ("a tuple for a colour", lambda: mod.Tween().AddColor((1, 0, 0)), TypeError,
     "Tween.AddColor: argument 1 takes a Color or colour text, got tuple (1, 0, 0)"),
    ("a number for a text", lambda: core.Lib.texts.AddFile(5), TypeError,
     "Localization.AddFile: argument 1 takes a text, got int 5"),
    ("a number for a material's name", lambda: core.Material(5), TypeError,
     "Material: argument 1 takes a text, got int 5"),
    ("None for a sound's file", lambda: core.media.Sound(None), TypeError,
     "Sound: argument 1 takes a text, got None"),
    ("a static method called on an object", lambda: g.Box3().Contains(1), TypeError,
     "Box3.Contains takes 2 arguments, got 1: Contains(Box3, Vector3)"),
    ("an argument to a call that takes none", lambda: core.Scene().Run(1), TypeError,
     "Scene.Run takes 0 arguments, got 1: Run()"),
    ("text that is no number, positional", lambda: g.Vector3(1, "a", 2), RuntimeError,
     "Vector3: argument 2 takes a number, got str 'a'"),
    ("text that is no number for a static method", lambda: g.Vector3.Lerp("a", v, v), RuntimeError,
     "Vector3.Lerp: argument 1 takes a number, got str 'a'"),
    ("a tuple whose item is no number", lambda: v.add(("a", 1, 2)), RuntimeError,
     "Vector3.add: argument 1 takes a Vector3 or (x, y, z), got tuple ('a', 1, 2)"),
    ("a named argument", lambda: core.Random("abc"), RuntimeError,
     "Random: argument 1 (seed) takes a whole number, got str 'abc'"),
    ("a time given as a text", lambda: core.Widget().AddTimeHandler("soon", "pass"), RuntimeError,
     "Widget.AddTimeHandler: argument 1 takes a number, got str 'soon'"),
    ("a weight given as a text", lambda: setattr(core.Object().vars.mood, "calm", "half"), RuntimeError,
     "Object.DistributionCategory.calm cannot take 'half' (str): it expects a number"),
    ("too few for a constructor", lambda: g.Vector3(1, 2), TypeError,
     "Vector3 takes 0, 1 or 3 arguments, got 2: Vector3(Vector3); Vector3(str); Vector3(float, float, float); Vector3()"),
    ("too many for a method", lambda: v.dot(v, v), TypeError,
     "Vector3.dot takes 1 argument, got 2: dot(Vector3)"),
    ("a method called on another kind", lambda: mod.Tween.AddColor(5, "red"), TypeError,
     "Tween.AddColor is called on a Tween, not on int 5"),
    ("overloads that all refuse the argument", lambda: g.Box3().expand(None), TypeError,
     "Box3.expand: argument 1 takes a Vector3 or (x, y, z) or a number, got None"),
    ("the one overload of the count names its argument", lambda: g.Matrix.Scaling("2", None, 1), TypeError,
     "Matrix.Scaling: argument 2 takes a number, got None"),
    ("an object the call's own code reads as a Vector3", lambda: g.Line().intersects(triangle, 5), TypeError,
     "Line.intersects: argument 2 takes a Vector3, got int 5"),
    ("a nested class", lambda: g.Light.Range(5), TypeError,
     "Light.Range takes 0 arguments, got 1: Range()"),
    ("a method inherited, named after the object's class", lambda: core.Plane(size=(1, 1)).FindEntity(5), TypeError,
     "Plane.FindEntity: argument 1 takes a text, got int 5"),
    ("a function set on a class without a name", lambda: g.Vector3().__reduce__(5), TypeError,
     "Vector3.__reduce__ takes 0 arguments, got 1: __reduce__()"),
    ("a keyword of a constructor keeps its words", lambda: core.Text(size="big"), RuntimeError,
     "Text() keyword 'size' cannot take 'big' (str): it expects float"),
    # A keyword a method does not have, or a parameter given twice: named, not counted.
    ("an unknown keyword of a method", lambda: core.Model().SpineLookAt(None, colour=4), TypeError,
     "Model.SpineLookAt() got an unexpected keyword argument 'colour' (its keywords: target, angle, offset)"),
    ("a misspelt keyword of a method", lambda: core.Model().SpineLookAt(None, angel=3), TypeError,
     "Model.SpineLookAt() got an unexpected keyword argument 'angel'; did you mean 'angle'? "
     "(its keywords: target, angle, offset)"),
    ("a keyword to a static method that takes none", lambda: g.Vector3.Dot(v, v, other=v), TypeError,
     "Vector3.Dot() got an unexpected keyword argument 'other' (it takes no keywords)"),
    ("an argument given by position and by keyword", lambda: core.Model().SpineLookAt(None, 3, angle=4), TypeError,
     "Model.SpineLookAt() got multiple values for argument 'angle'"),
    ("a constructor's argument given by position and by keyword", lambda: core.Random(1, seed=2), TypeError,
     "Random() got multiple values for argument 'seed'"),
    # Attach takes one object, then keywords: a keyword alone, or a second object, is refused.
    ("Attach given only a keyword", lambda: core.Scene().Attach(controller=core.mod.Timer()), TypeError,
     "Scene.Attach takes one object to attach, then keywords for its attributes; got 0 objects"),
    ("Attach given two objects", lambda: core.Widget().Attach(core.Widget(), core.Widget()), TypeError,
     "Widget.Attach takes one object to attach, then keywords for its attributes; got 2 objects"),
    ("a native window's Attach given only a keyword", lambda: core.system.Window("w", (0, 0), (9, 9)).Attach(
        id="name"), TypeError,
     "Window.Attach takes one object to attach, then keywords for its attributes; got 0 objects"),
    # A whole number past a signed or a byte parameter: the parameter's own range.
    ("a file's int past 32 bits", lambda: core.File(core.Lib.path_appdata + "/past.bin", "wb").WriteInt(2 ** 40),
     OverflowError, "File.WriteInt: argument 1 takes a whole number from -2147483648 to 2147483647, got int 1099511627776"),
    ("a file's byte past 255", lambda: core.File(core.Lib.path_appdata + "/past.bin", "wb").WriteByte(256),
     OverflowError, "File.WriteByte: argument 1 takes a whole number from 0 to 255, got int 256"),
    ("a file's byte below 0", lambda: core.File(core.Lib.path_appdata + "/past.bin", "wb").WriteByte(-1),
     OverflowError, "File.WriteByte: argument 1 takes a whole number from 0 to 255, got int -1"),
    # A parameter with a default may be left out, and the count says so.
    ("a list box's item left out", lambda: core.system.ListBox().AddItem(), TypeError,
     "ListBox.AddItem takes 1 or 2 arguments, got 0: AddItem(item: object, position: int)"),
    # An enumeration is named as a script finds it, not by its C++ name.
    ("a number past a tween's curves", lambda: setattr(core.mod.Tween(), "easer", -1), TypeError,
     "Tween.easer cannot take -1 (int): it expects Interpolation (Python argument types in Tween.easer(Tween, int))"),
    ("a number past a tween's ends", lambda: setattr(core.mod.Tween(), "flags", 7), TypeError,
     "Tween.flags cannot take 7 (int): it expects Ease (Python argument types in Tween.flags(Tween, int))"),
    # Setters that took any object and converted it themselves: typed, they are refused alike.
    ("a number for a widget's image", lambda: setattr(core.Widget(), "image", 5), TypeError,
     "Widget.image cannot take 5 (int): it expects a Material, a material name or None "
     "(Python argument types in Widget.image(Widget, int))"),
    ("a property inherited, named after the object's class", lambda: setattr(core.Desktop(), "image", 5), TypeError,
     "Desktop.image cannot take 5 (int): it expects a Material, a material name or None "
     "(Python argument types in Widget.image(Desktop, int))"),
    ("a number for a model's shadow material", lambda: setattr(core.Model(), "shadowmaterial", 5), TypeError,
     "Model.shadowmaterial cannot take 5 (int): it expects a Material, a material name or None "
     "(Python argument types in Model.shadowmaterial(Model, int))"),
    ("a text for a model's host", lambda: setattr(core.Model(), "host_model", "hero"), TypeError,
     "Model.host_model cannot take 'hero' (str): it expects Object "
     "(Python argument types in Model.host_model(Model, str))"),
    ("a text for the current scene", lambda: setattr(core.Lib, "scene", "harbour"), TypeError,
     "Lib.scene cannot take 'harbour' (str): it expects a Scene or None"),
    ("a number for a material keyword", lambda: core.Widget(image=5), TypeError,
     "Widget() keyword 'image' cannot take 5 (int): it expects a Material, a material name or None"),
    # Numbers past what the engine holds: the set or the call, the value and the range.
    ("a property's int past 2**31", lambda: setattr(core.Box(), "team", 2 ** 31), OverflowError,
     "Box.team cannot take 2147483648 (int): it takes " + WHOLE),
    ("a property's int below -2**31", lambda: setattr(core.Box(), "flags", -2 ** 31 - 1), OverflowError,
     "Box.flags cannot take -2147483649 (int): it takes " + WHOLE),
    ("a property's int past 2**63", lambda: setattr(core.Plane(size=(1, 1)), "team", 2 ** 63), OverflowError,
     "Plane.team cannot take 9223372036854775808 (int): it takes " + WHOLE),
    ("a property's float past a double", lambda: setattr(core.Text(), "size", 2 ** 1024), OverflowError,
     "Text.size cannot take %s... (int): it takes %s" % (str(2 ** 1024)[:37], NUMBER)),
    ("a weight past a double", lambda: setattr(core.Object().vars.mood, "calm", -2 ** 1024), OverflowError,
     "Object.DistributionCategory.calm cannot take %s... (int): it takes %s" % (str(-2 ** 1024)[:37], NUMBER)),
    ("an unsigned argument past 2**32", lambda: g.Color(2 ** 32), OverflowError,
     "Color: argument 1 takes a whole number from 0 to 4294967295, got int 4294967296"),
    ("a negative unsigned argument", lambda: g.Color(-1), OverflowError,
     "Color: argument 1 takes a whole number from 0 to 4294967295, got int -1"),
    ("a named argument by keyword past 2**31", lambda: core.Random(seed=2 ** 40), OverflowError,
     "Random() keyword 'seed' cannot take 1099511627776 (int): it takes " + WHOLE),
    ("a constructor keyword past 2**31", lambda: core.Sprite(source="sprites/dot.tga", frame=2 ** 31), OverflowError,
     "Sprite() keyword 'frame' cannot take 2147483648 (int): it takes " + WHOLE),
    ("a method's float past a double", lambda: v.assign(1, 2 ** 1024, 3), OverflowError,
     "Vector3.assign: argument 2 takes %s, got int %s..." % (NUMBER, str(2 ** 1024)[:37])),
    ("an index past what the body reads it as", lambda: core.StringList().__getitem__(2 ** 63), OverflowError,
     "StringList.__getitem__: argument 1 takes a whole number from -9223372036854775808 to 9223372036854775807, "
     "got int 9223372036854775808"),
    # A text UTF-8 cannot hold raises as encoding it does, whatever converts it.
    ("a lone surrogate for an animator's type", lambda: setattr(mod.Animator(), "type", LONE), UnicodeEncodeError,
     str(outcome(lambda: LONE.encode("utf-8")))),
    ("a lone surrogate for a text", lambda: setattr(core.Text(), "text", LONE), UnicodeEncodeError,
     str(outcome(lambda: LONE.encode("utf-8")))),
    # The words the quaternion's division has always raised, for any quaternion.
    ("a quaternion divided", lambda: g.Quaternion().divide(g.Quaternion()), RuntimeError,
     "Quaternion::Divide() is not implemented"),
]
for what, call, kind, message in MISTAKES:
    error = outcome(call)
    check(error is not None, what + ": nothing raised")
    if error is None:
        continue
    check(isinstance(error, kind), "%s: %s is no %s" % (what, type(error).__name__, kind.__name__))
    equal(str(error), message, what)
    clean(what, error)

# --- the whole surface ----------------------------------------------------------------------------
# Calls that would do something for good with an argument they take (None for an object): a
# reference count given back, folders made, the frame loop run or ended, a console line run.
LEFT_OUT = {"Lib.decref", "Lib.path_create", "IScene.Run", "Console.Exec"}
WRONG_KIND = core.Random(1)
# Values no call takes all of, nor any property: at every position, for every count of them.
VALUES = (None, WRONG_KIND, 5, "no number", LONE, b"\xff", float("nan"), float("inf"), 2 ** 31, -2 ** 31 - 1, 2 ** 63)
ARGUMENTS = [tuple([value] * n) for n in range(1, 7) for value in VALUES]
ARGUMENTS.append((None,) * 12)


def instance(cls):
    try:
        return cls()
    except Exception:
        return None


MADE = {core.Sprite: lambda: core.Sprite(source="sprites/dot.tga"),
        core.system.Window: lambda: core.system.Window("Walk", core.Point(0, 0), core.Size(10, 10)),
        core.text.ILocalization: lambda: core.Lib.texts}

# The engine's own refusals, in words of their own that scripts already read.
OWN = {"This class cannot be instantiated from Python", "Invalid index type", "Invalid assignment",
       "Attempting to append an invalid type", "Incompatible Data Type", "Show takes at most one name",
       "Hide takes at most one name"}

counts = {"calls": 0, "refused": 0, "type errors": 0, "overflows": 0, "functions": 0, "bound": 0,
          "keywords": 0, "properties": 0, "sets": 0, "sets refused": 0, "set type errors": 0, "set overflows": 0}


def named(where, error, expected, prefix=""):
    """No error left pending behind a result; a TypeError or an OverflowError names the call
    or the property. Counted under prefix."""
    check(not isinstance(error, SystemError), "%s: %s %r" % (where, type(error).__name__, str(error)))
    if isinstance(error, (TypeError, OverflowError)):
        counts[prefix + ("type errors" if isinstance(error, TypeError) else "overflows")] += 1
        check(str(error).startswith(expected) or str(error) in OWN,
              "%s: %s %r does not name %s" % (where, type(error).__name__, str(error), expected))


def walk_call(what, expected, call):
    for arguments in ARGUMENTS:
        counts["calls"] += 1
        error = outcome(lambda: call(*arguments))
        if error is None:
            continue
        counts["refused"] += 1
        where = "%s%r" % (what, arguments)
        clean(where, error)
        named(where, error, expected)


for name, cls in CLASSES:
    obj = MADE.get(cls, lambda: instance(cls))()
    for key, value in sorted(vars(cls).items()):
        function = binding(value)
        if function is None or "%s.%s" % (name, key) in LEFT_OUT:
            continue
        counts["functions"] += 1
        if key == "__init__":
            walk_call(name, name, cls)
        elif isinstance(value, staticmethod):
            walk_call(name + "." + key, name + "." + key, getattr(cls, key))
        elif obj is not None and key != "__setattr__":
            counts["bound"] += 1
            # Named after the class of the object it is called on.
            walk_call(name + "." + key, "%s.%s" % (NAMES.get(type(obj), type(obj).__name__), key), getattr(obj, key))
        # Called through the class on an object of another kind: the object is what is wrong.
        error = outcome(lambda: getattr(cls, key)(WRONG_KIND, None))
        if error is not None:
            clean("%s.%s on a Random" % (name, key), error)


def keywords(constructor):
    """The keywords of a constructor, from the signatures the binding layer writes into its
    docstring ("__init__( (object)arg1 [, (str)id='Model#' ..."), its object left out."""
    found = []
    for line in (constructor.__doc__ or "").split("\n"):
        if line.startswith("__init__("):
            found += [k for k in re.findall(r"\([\w.]+\)(\w+)", line)[1:] if k not in found]
    return found


# Each constructor keyword given each value by name, the others left to their defaults.
for name, cls in CLASSES:
    constructor = binding(vars(cls).get("__init__"))
    for keyword in keywords(constructor) if constructor is not None else []:
        counts["keywords"] += 1
        for value in VALUES:
            counts["calls"] += 1
            error = outcome(lambda: cls(**{keyword: value}))
            if error is not None:
                counts["refused"] += 1
                where = "%s(%s=%r)" % (name, keyword, value)
                clean(where, error)
                named(where, error, name)
for module_name in MODULES:
    module = importlib.import_module(module_name)
    for key, value in sorted(vars(module).items()):
        if binding(value) is not None:
            counts["functions"] += 1
            walk_call(module_name + "." + key, module_name + "." + key, value)


# --- a method called through its class without its object -----------------------------------------
# Keywords alone to a method called through its class: the binding layer, looking for its object
# among the keywords, read a name the object's parameter does not have and ended the process. So
# the calls run in a child that says which call it starts before it starts it; each is refused in
# a script's words, its object named as what is missing (never a count it was given).
def missing(call):
    owner = call.rsplit(".", 1)[0]
    return "%s is called without its object: call it on %s %s, or give the object first" % (
        call, "an" if owner[:1] in "AEIOU" else "a", owner)


WITHOUT_OBJECT = [
    ("a sound played through its class", lambda: core.media.Sound.Play(zzz=1), missing("Sound.Play")),
    ("a subclass's __init__ that forgot self",
     lambda: type("Hero", (core.Object,), {"__init__": lambda self: core.Object.__init__(id="hero")})(),
     missing("Object.__init__")),
    ("a sprite's __init__ with its keyword", lambda: core.Sprite.__init__(source="a"), missing("Sprite.__init__")),
    ("a handler added with every keyword and one more",
     lambda: core.Object.AddEventHandler(name="Click", code="  pass", x=1), missing("Object.AddEventHandler")),
    ("a handler added with its keywords", lambda: core.Object.AddEventHandler(name="b", code="x"),
     missing("Object.AddEventHandler")),
    ("a misspelt keyword beside a right one", lambda: core.Model.SpineLookAt(target=None, angel=1),
     missing("Model.SpineLookAt")),
    ("a keyword with a default", lambda: core.Model.SpineLookAt(angle=45), missing("Model.SpineLookAt")),
    ("a constructor without its object or keywords", lambda: core.Scene.__init__(), missing("Scene.__init__")),
    ("two keywords to a method whose raw overload takes any, beside a typed one",
     lambda: core.Object.Attach(self=core.Object(), arg2=core.Object()), missing("Object.Attach")),
    ("through functools.partial", lambda: __import__("functools").partial(core.media.Sound.Play, volume=1)(),
     missing("Sound.Play")),
    ("through the binding type's own __call__",
     lambda: type(core.media.Sound.Play).__base__.__call__(core.media.Sound.Play, loop=True), missing("Sound.Play")),
]


def method_keywords(name, function):
    """The keywords a function's overloads name (from the signatures of its docstring), and one
    none of them has."""
    found = []
    for line in (function.__doc__ or "").split("\n"):
        if line.startswith(name + "("):
            found += [k for k in re.findall(r"\([\w.]+\)(\w+)", line)[1:] if k not in found]
    return [k for k in found if not re.fullmatch(r"arg\d+", k)] + ["zzz"]


# Every method and constructor of the surface called so: with each keyword it has, and with all.
# A function on several classes (__reduce__) is named after the first a script finds it on; a
# class a script cannot make says so.
owners = {}
NOT_MADE = "This class cannot be instantiated from Python"
for name, cls in CLASSES:
    for key, value in sorted(vars(cls).items()):
        function = binding(value)
        if function is None or isinstance(value, staticmethod) or "%s.%s" % (name, key) in LEFT_OUT:
            continue
        owners.setdefault(function, []).append(missing("%s.%s" % (name, key)))
        named_keys = method_keywords(key, function)
        for given in [[k] for k in named_keys] + [named_keys]:
            WITHOUT_OBJECT.append(("%s.%s(%s)" % (name, key, ", ".join(k + "=None" for k in given)),
                                   (lambda f, given: lambda: f(**dict.fromkeys(given)))(getattr(cls, key), given),
                                   owners[function]))


def run_without_object():
    """Runs each call in a child: "> what" before it, "= exception: message" after. The child's
    end ("0", or how it ended) is the last line."""
    read, write = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(read)
        for what, call, _ in WITHOUT_OBJECT:
            os.write(write, ("> %s\n" % what).encode("utf-8", "backslashreplace"))
            error = outcome(call)
            os.write(write, ("= %s: %s\n" % (type(error).__name__, str(error).replace("\n", " | "))).encode(
                "utf-8", "backslashreplace"))
        os._exit(0)
    os.close(write)
    with os.fdopen(read, "rb") as pipe:
        lines = pipe.read().decode("utf-8").splitlines()
    _, status = os.waitpid(child, 0)
    return lines, ("by signal %d" % os.WTERMSIG(status) if os.WIFSIGNALED(status) else
                   "with status %d" % os.WEXITSTATUS(status))


lines, ended = run_without_object()
started = [line[2:] for line in lines if line.startswith("> ")]
results = [line[2:] for line in lines if line.startswith("= ")]
equal(ended, "with status 0", "the calls of methods through their class with keywords alone leave the process running "
      "(the last one started: %s)" % (started[-1] if started else "none"))
check(len(WITHOUT_OBJECT) > 500, "the surface's methods were called without their object: %d" % len(WITHOUT_OBJECT))
for (what, _, message), result in zip(WITHOUT_OBJECT, results):
    if isinstance(message, str):
        equal(result, "TypeError: " + message, what)
    else:
        check(result[len("TypeError: "):] in message + [NOT_MADE], "%s: %r, where it names its object as "
              "missing (%s)" % (what, result, message[0]))

# --- every property set ---------------------------------------------------------------------------
# Each property with a setter, on a fresh object of its class for each value, named after that
# class as the script writes it (Object.DistributionCategory, a property inherited by its heir);
# a class's own (Lib.scene) on the class, given back its value after each set.
def walk_set(name, cls, key, static):
    for value in VALUES:
        obj = cls if static else MADE.get(cls, lambda: instance(cls))()
        if obj is None:
            return
        counts["sets"] += 1
        kept = getattr(cls, key) if static else None
        error = outcome(lambda: setattr(obj, key, value))
        if static:
            setattr(cls, key, kept)
        if error is None:
            continue
        counts["sets refused"] += 1
        where = "%s.%s = %r" % (name, key, value)
        clean(where, error)
        named(where, error, "%s.%s " % (name if static else NAMES.get(type(obj), type(obj).__name__), key), "set ")


for name, cls in CLASSES:
    for key, value in sorted(vars(cls).items()):
        if isinstance(value, property) and value.fset is not None:
            counts["properties"] += 1
            walk_set(name, cls, key, type(value).__name__ == "StaticProperty")
print("walked: %(functions)d functions (%(bound)d on objects), %(keywords)d constructor keywords, "
      "%(calls)d calls, %(refused)d refused, "
      "%(type errors)d with a TypeError, %(overflows)d with an OverflowError; %(properties)d properties, "
      "%(sets)d sets, %(sets refused)d refused, %(set type errors)d with a TypeError, "
      "%(set overflows)d with an OverflowError" % counts)
check(counts["functions"] > 300 and counts["bound"] > 100 and counts["keywords"] > 100,
      "the walk found the surface: %r" % counts)
check(counts["type errors"] > 3000 and counts["overflows"] > 40, "the walk's calls were refused: %r" % counts)
check(counts["properties"] > 300 and counts["set type errors"] > 1000 and counts["set overflows"] > 50,
      "the walk's sets were refused: %r" % counts)
report()

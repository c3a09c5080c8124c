# A setter's own error stands: only the binding layer's refusal of a value (a type it cannot
# take, text that is no number for a number) is put in a script's words. Every guarded property
# of the module is set through its plain setter and through the assignment with the same values
# on fresh objects. Which values the binding layer refuses is stated here (TAKES), from the kind
# the property reads as and the conversions the guide gives, not from the messages: a refused
# value raises the stated error through both, and the assignment names the class, the property
# and the value; what the plain setter raised for its own reasons (a file it cannot read, a
# value it refuses) the assignment raises in the same words. A script's own descriptor, of the
# engine's property class or of a subclass, raises what its setter raises.
import types

import core
from lmtest import check, equal, report

GUARDED = type(vars(core.Text)["size"])
check(GUARDED is not property, "the engine's properties are guarded")


def modules():
    found, stack = [], [core]
    while stack:
        module = stack.pop()
        if module in found:
            continue
        found.append(module)
        stack.extend(v for v in vars(module).values()
                     if isinstance(v, types.ModuleType) and v.__name__.startswith("core"))
    return found


def guarded_properties():
    """(class, name, descriptor) of every guarded property of a class that can be made bare."""
    found, seen = [], set()
    for module in modules():
        for cls in vars(module).values():
            if not isinstance(cls, type) or cls in seen:
                continue
            seen.add(cls)
            for key, value in vars(cls).items():
                if type(value) is GUARDED:
                    found.append((cls, key, value))
    return found


def outcome(set_value):
    try:
        set_value()
    except Exception as error:
        return type(error), str(error)
    return None


# What the binding layer takes for a property, by the kind a fresh object's property reads as
# (the conversions the guide gives: numbers, and text that reads as one, for a number; any text
# for a flag; a tuple of the vector's size, or text, for a vector; any tuple for a quaternion;
# text for a colour). A value it does not take is refused before the setter runs: with
# RuntimeError for text that is no number, with TypeError for any other. Properties that read
# as an object (or None) take that object or None.
FLOAT_MAX = 3.4028235e38


def reads_as(text, kind):
    """Whether the whole text is a number of the kind (no blanks; a float in float's range)."""
    if not text or text != text.strip():
        return False
    try:
        number = kind(text)
    except ValueError:
        return False
    if kind is float:
        return abs(number) <= FLOAT_MAX
    return -2 ** 31 <= number < 2 ** 31


def number(value, kind):
    """None when a number property takes the value; else the error it is refused with."""
    if isinstance(value, str):
        return None if reads_as(value, kind) else RuntimeError
    if kind is int:
        return None if isinstance(value, int) and -2 ** 31 <= value < 2 ** 31 else TypeError
    return None if isinstance(value, (int, float)) else TypeError


def tuple_of(size):
    return lambda value: None if isinstance(value, str) or (isinstance(value, tuple) and len(value) == size) \
        else TypeError


TAKES = {
    "float": lambda value: number(value, float),
    "int": lambda value: number(value, int),
    "bool": lambda value: None if value is None or isinstance(value, (str, int)) else TypeError,
    "str": lambda value: None if isinstance(value, str) else TypeError,
    "Vector2": tuple_of(2), "Vector3": tuple_of(3), "Vector4": tuple_of(4), "Box2": tuple_of(4),
    "Quaternion": lambda value: None if isinstance(value, (str, tuple)) else TypeError,
    "Color": lambda value: None if isinstance(value, str) else TypeError,
    "Point": tuple_of(2), "Size": tuple_of(2), "Range": tuple_of(2), "Rectangle": tuple_of(4),
    # A material, or the name of one (materials.xml's, or a texture's file).
    "Material": lambda value: None if value is None or isinstance(value, str) else TypeError,
}
# Properties whose fresh reading does not tell their kind (nothing set yet), and enumerations
# that take no name as text.
STATED = {("Scene", "background"): "Material", ("Scene", "background_overlay"): "Material",
          ("Scene", "loadingdisplay"): "Material", ("Model", "material"): "Material",
          ("Plane", "material"): "Material", ("Sprite", "material"): "Material",
          ("Widget", "image"): "Material", ("Model", "shadowmaterial"): "Material",
          ("Scene", "camera"): "object or None", ("Light", "range"): "object",
          ("Light", "type"): "enumeration without names", ("Text", "align"): "enumeration without names"}


def refusal(owner, key, reading, value):
    """The error the binding layer refuses the value with, for a property that read `reading`
    on a fresh object; None when it takes it (the setter may still refuse it for reasons of
    its own)."""
    kind = STATED.get((owner, key), type(reading).__name__)
    if kind in TAKES:
        return TAKES[kind](value)
    if isinstance(reading, int):
        # An enumeration: its own values (not their numbers), and a name as text (one it does
        # not know reads as a value of its own choosing).
        return None if isinstance(value, str) and kind != "enumeration without names" else TypeError
    # An object: one of its class; None too where the property reads None on a fresh object.
    if value is None and (kind == "object or None" or (reading is None and kind != "object")):
        return None
    return TypeError


# Values a setter may refuse for reasons of its own: a file that is not there, a name nothing
# has, numbers past what it holds. Text past a float's range ("1e40") is no number.
VALUES = ["no/such/thing", "no/such/thing.efc", "", "1e40", -1, 0, 2 ** 31 - 1, -2 ** 31,
          1e30, -1e30, float("nan"), float("inf"), None, (1, 2), (1, 2, 3)]

walked = made = own = explained = 0
owners = set()
for cls, key, descriptor in guarded_properties():
    walked += 1
    try:
        objects = [cls() for _ in range(2 * len(VALUES))]
    except Exception:
        continue  # a class with no bare constructor
    made += 1
    try:
        reading = getattr(cls(), key)
    except Exception as error:
        check(False, "%s.%s of a fresh object reads: %r" % (cls.__name__, key, error))
        continue
    for i, value in enumerate(VALUES):
        plain_object, set_object = objects[2 * i], objects[2 * i + 1]
        plain = outcome(lambda: property.__set__(descriptor, plain_object, value))
        guarded = outcome(lambda: setattr(set_object, key, value))
        what = "%s.%s = %r" % (cls.__name__, key, value)
        expected = refusal(cls.__name__, key, reading, value)
        if expected is not None:
            explained += 1
            check(plain is not None and issubclass(plain[0], expected),
                  "%s: the binding layer refuses it with %s (%r)" % (what, expected.__name__, plain))
            check(guarded is not None and issubclass(guarded[0], expected)
                  and guarded[1].startswith("%s.%s cannot take %r (%s)" % (cls.__name__, key, value, type(value).__name__)),
                  "%s: the refusal is named (%r)" % (what, guarded))
        elif plain is None:
            equal(guarded, None, what + ": the setter took it")
        else:
            own += 1
            owners.add("%s.%s %s" % (cls.__name__, key, plain[0].__name__))
            equal(guarded, plain, what + ": the setter's own error stands")
print("guarded properties: %d walked, %d set on made objects; %d own errors, %d refusals"
      % (walked, made, own, explained))
print("setters that raise errors of their own: " + ", ".join(sorted(owners)))
check(made >= 50, "the walk set the properties of many classes (%d)" % made)
check(own > 0, "some setter refused a value of its own accord (%d)" % own)
check(explained > 0, "some value was refused by the binding layer (%d)" % explained)

# A missing file named to a setter that reads it: its error keeps the setter's words.
for cls, key, value in [(core.Effect, "source", "no/such/thing"), (core.StaticMesh, "source", "no/such/thing"),
                        (core.Plane, "material", "no/such/thing")]:
    plain = outcome(lambda: property.__set__(vars(cls)[key], cls(), value))
    guarded = outcome(lambda: setattr(cls(), key, value))
    check(plain is not None and plain[0] is RuntimeError, "%s.%s = %r raises (%r)" % (cls.__name__, key, value, plain))
    equal(guarded, plain, "%s.%s = %r keeps the setter's error" % (cls.__name__, key, value))


# --- a script's own descriptor --------------------------------------------------------------------
class GuardedSub(GUARDED):
    pass


def raiser(error):
    def setter(obj, value):
        if error is ZeroDivisionError:
            return value / 0
        raise error

    return setter


ERRORS = [ZeroDivisionError, RuntimeError("no/such/thing is not there"), ValueError("not a count"),
          TypeError("Python argument types in Thing.count(Thing, str)"), KeyError("count")]
ways = [("the assignment", lambda d, obj, v: setattr(obj, "count", v)),
        ("__set__", lambda d, obj, v: d.__set__(obj, v)),
        ("fset", lambda d, obj, v: d.fset(obj, v))]
for kind in (GuardedSub, GUARDED):
    for error in ERRORS:
        descriptor = kind(lambda obj: 0, raiser(error))
        Thing = type("Thing", (), {"count": descriptor})
        expected = outcome(lambda: raiser(error)(None, 5))
        for way, set_value in ways:
            got = outcome(lambda: set_value(descriptor, Thing(), 5))
            equal(got, expected, "%s of a script's %s raising %r" % (way, kind.__name__, error))
    # One that takes the value sets it.
    stored = {}
    Thing = type("Thing", (), {"count": kind(lambda obj: stored.get("count"), lambda obj, v: stored.update(count=v))})
    thing = Thing()
    thing.count = 7
    equal(thing.count, 7, "a script's %s sets" % kind.__name__)
report()

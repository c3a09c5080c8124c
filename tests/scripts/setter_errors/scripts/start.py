# A setter's own error stands: only the binding layer's refusal of a value (a type it cannot
# take, text that is no number for a number) is put in a script's words. Every guarded property
# of the module is set through its plain setter and through the assignment with the same values
# on fresh objects: what the plain setter raised for its own reasons (a file it cannot read, a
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


def refused(error, value):
    """Whether the plain setter's error is the binding layer's refusal of the value: a type no
    overload takes, or text that the conversion to a number cannot read."""
    kind, text = error
    if issubclass(kind, TypeError) and text.startswith("Python argument types in"):
        return True
    return isinstance(value, str) and issubclass(kind, RuntimeError) and text.startswith("bad lexical cast")


# Values a setter may refuse for reasons of its own: a file that is not there, a name nothing
# has, numbers past what it holds. A number property's text ("1e40") converts, then the setter
# may refuse the number.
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
    for i, value in enumerate(VALUES):
        plain_object, set_object = objects[2 * i], objects[2 * i + 1]
        plain = outcome(lambda: property.__set__(descriptor, plain_object, value))
        guarded = outcome(lambda: setattr(set_object, key, value))
        what = "%s.%s = %r" % (cls.__name__, key, value)
        if plain is None:
            equal(guarded, None, what + ": the setter took it")
        elif refused(plain, value):
            explained += 1
            check(guarded is not None and "%s.%s cannot take" % (cls.__name__, key) in guarded[1],
                  "%s: the refusal is named (%r)" % (what, guarded))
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

# Every enum class scripts can reach (core.Align, core.geom.Interpolation, core.Sprite.Flag...):
# its named values read back as themselves, a number of 30 bits makes an unnamed value, and a
# larger number is refused with OverflowError. Such a number used to be taken, its digits
# written over the value's name, which printing the value or letting it go then followed into
# freed or foreign memory.
import gc
import types

import core
from lmtest import check, equal, raises, report


def enum_classes():
    """{qualified name: class} for every enum class under core, nested ones included."""
    found, seen = {}, set()

    def walk(space, where):
        for name, value in list(vars(space).items()):
            if id(value) in seen:
                continue
            seen.add(id(value))
            if isinstance(value, types.ModuleType) and value.__name__.startswith("core"):
                walk(value, value.__name__)
            elif isinstance(value, type):
                if issubclass(value, int) and hasattr(value, "names") and hasattr(value, "values"):
                    found["%s.%s" % (where, name)] = value
                elif value.__module__.startswith("core"):
                    walk(value, "%s.%s" % (where, name))
    walk(core, "core")
    return found


classes = enum_classes()
for expected in ("core.Align", "core.geom.Interpolation", "core.Sprite.Flag", "core.MouseButtons"):
    check(expected in classes, "%s is among the enum classes found" % expected)

TOO_LARGE = [2**30, -2**30, 2**31, 2**63, -2**63 - 1, 2**100]
for where, cls in sorted(classes.items()):
    for name, value in sorted(cls.names.items()):
        equal(str(value), name, "%s.%s reads back as its name" % (where, name))
        check(cls(int(value)) == value, "%s(%d) equals %s" % (where, int(value), name))
    unnamed = cls(12345)
    equal(int(unnamed), 12345, "%s(12345) holds its number" % where)
    check(repr(unnamed).endswith("(12345)") and str(unnamed) == repr(unnamed),
          "%s(12345) reads back as an unnamed value: %r" % (where, unnamed))
    equal(int(cls(-(2**30 - 1))), -(2**30 - 1), "%s takes the least number of one digit" % where)
    equal(int(cls("7")), 7, "%s takes a number's text as int does" % where)
    for number in TOO_LARGE:
        raises(OverflowError, cls, number)
    gc.collect()

# The values made above are gone and nothing they left behind was followed: the named values
# still read back, and new objects hold what they are given.
for where, cls in sorted(classes.items()):
    for name, value in cls.names.items():
        equal(str(value), name, "%s.%s still reads back after the refusals" % (where, name))
text = core.Text(text="after", align=core.Align.Right)
equal((text.text, text.align), ("after", core.Align.Right), "a new object takes an enum value")

# A number that names no value, set where the engine keeps an enum, is kept and read back as
# given. A negative one used to reach the engine as a value outside its enum, read back as its
# bits taken unsigned (core.Align(-1) as 4294967295).
KEEPERS = [  # what makes an object, its attribute, the enum class
    (lambda: core.Text(text="x"), "align", core.Align),
    (core.geom.Light, "type", core.geom.Light.Type),
    (core.mod.Animator, "type", core.mod.Animator.Type),
]
for make, attribute, cls in KEEPERS:
    for number in (-1, -(2**30 - 1), 12345):
        holder = make()
        setattr(holder, attribute, cls(number))
        equal(int(getattr(holder, attribute)), number,
              "%s.%s keeps %s(%d)" % (type(holder).__name__, attribute, cls.__name__, number))
report()

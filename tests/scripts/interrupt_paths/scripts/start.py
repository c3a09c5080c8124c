# What a script's own Python raises that is no Exception (KeyboardInterrupt, which the first
# Ctrl+C raises in a script; SystemExit; a BaseException of the script's own) goes on as itself
# wherever the engine runs that Python and gets over an Exception raised there. Where the call
# raises its errors to the script, it reaches the script's own code; where the engine logs the
# call's errors, it is logged as itself, and a KeyboardInterrupt is raised again in the script
# at its next line, as the guide says the first Ctrl+C does. An Exception there is got over as
# before.
import io
import sys

import core
import core.mod as mod
from core.geom import Vector3
from lmtest import check, equal, report


class Halt(BaseException):
    """An exception that is not an Exception, as KeyboardInterrupt and SystemExit are not."""


def raised(action):
    """The type of what the action raised, met there or at the script's next lines (None: none)."""
    try:
        action()
        for _ in range(3):
            pass
    except BaseException as error:
        return type(error)
    return None


def printed(action):
    """What the engine printed (logged) while the action ran, and the type of what it raised."""
    stream, sys.stderr = sys.stderr, io.StringIO()
    try:
        kind = raised(action)
    finally:
        stream, sys.stderr = sys.stderr, stream
    return stream.getvalue(), kind


def shown(kind):
    """How the printer names a kind of error on its last line."""
    return kind.__name__ if kind.__module__ == "builtins" else "%s.%s" % (kind.__module__, kind.__qualname__)


# --- the script's Python each path runs -----------------------------------------------------------
def attribute_of(base, raising):
    """An object of a subclass of base whose attribute Hit raises (read, not set)."""
    class Raising(base):
        def __getattr__(self, name):
            if name == "Hit":
                raise raising()
            raise AttributeError(name)
    return Raising()


def number(*raises):
    """A float whose conversion raises each error of raises in turn, then OverflowError: the
    binding layer's own conversion meets the first, the explanation's second conversion the
    next."""
    plan = list(raises)

    class Number(float):
        def __float__(self):
            raise plan.pop(0) if plan else OverflowError("again")
    return Number(1.0)


def failing_text(raising):
    """An OverflowError whose text raises."""
    class Failing(OverflowError):
        def __str__(self):
            raise raising()
    return Failing()


timer = mod.Timer()


def set_time(value):
    timer.time = value


class Moved(core.Object):
    """An object a tween moves, whose value v raises as the tween reads where it starts."""

    def __init__(self, raising=None, start=0.0):
        super().__init__()
        self.raising, self.start = raising, start

    @property
    def v(self):
        if self.raising:
            raise self.raising()
        return self.start

    @v.setter
    def v(self, value):
        pass


def tween(target):
    moving = mod.Tween().Variable("v", 1.0)
    moving.time = 1
    target.Attach(moving)
    target.Animate(0.1)


def widget_handler(kind):
    widget = attribute_of(core.Widget, kind)
    widget.AddEventHandler("Hit", "    pass")
    return widget


def entity_handler(kind):
    entity = attribute_of(core.Object, kind)
    entity.AddEventHandler("Hit", "    pass")
    return entity


# Each path: what the engine does, whether it raises the call's errors to the script or logs
# them, and the action that makes it run the script's Python raising the kind.
PATHS = [
    ("Widget.AddEventHandler reads the attribute its event goes in", "raises", widget_handler),
    ("Object.AddEventHandler reads the attribute its event goes in", "logs", entity_handler),
    ("a set's explanation converts the value again", "raises",
     lambda kind: set_time(number(OverflowError("first"), kind()))),
    ("a constructor's explanation converts an argument again", "raises",
     lambda kind: Vector3(1, 2, number(OverflowError("first"), kind()))),
    ("a set's explanation reads the text of the second conversion's error", "raises",
     lambda kind: set_time(number(OverflowError("first"), failing_text(kind)))),
    ("a tween reads the value it starts from", "logs", lambda kind: tween(Moved(raising=kind))),
    ("a tween converts the value it starts from", "logs", lambda kind: tween(Moved(start=number(kind())))),
]

for what, errors, action in PATHS:
    if errors == "raises":
        for kind in (KeyboardInterrupt, SystemExit, Halt):
            equal(raised(lambda: action(kind)), kind, "%s, whose Python raises %s: it reaches the script"
                  % (what, kind.__name__))
        continue
    # A SystemExit logged ends the game, as one a handler raises does: not tried here.
    text, kind = printed(lambda: action(KeyboardInterrupt))
    equal(kind, KeyboardInterrupt, "%s, whose Python raises KeyboardInterrupt: raised again in the script" % what)
    text, kind = printed(lambda: action(Halt))
    check(kind is None and shown(Halt) in text.splitlines(),
          "%s, whose Python raises Halt: logged as itself (raised %r, logged %r)" % (what, kind, text[-300:]))

# --- an Exception there is got over ---------------------------------------------------------------
# The attribute that cannot be read is no event, and is given one.
for what, base in (("Widget", core.Widget), ("Object", core.Object)):
    made = attribute_of(base, ValueError)
    text, kind = printed(lambda: made.AddEventHandler("Hit", "    pass"))
    equal((kind, text, type(vars(made).get("Hit")).__name__), (None, "", "Event"),
          "%s.AddEventHandler on an attribute that raises ValueError: an event is made there" % what)
# The explanation's second conversion that raises is told by the words of its error, or the
# error's type where its text raises as well.
EXPECTED = ("OverflowError: Timer.time cannot take 1.0 (Number): it takes a number from -1.79769e+308 to "
            "1.79769e+308")
for what, value in (("raises ValueError", number(OverflowError("first"), ValueError("second"))),
                    ("raises an error whose text raises ValueError",
                     number(OverflowError("first"), failing_text(ValueError)))):
    try:
        set_time(value)
        words = None
    except BaseException as error:
        words = "%s: %s" % (type(error).__name__, error)
    equal(words, EXPECTED, "a set whose explanation's conversion %s: its words" % what)
report()

# The recursion limit met inside a walk of an event's lists that is no firing of its own: a
# removal's comparison (__eq__) that fires the event, whose handler overflows. The overflow ends
# the walks nested in that removal, never the event: it fires again afterwards. And an error met
# at the limit where the engine catches it (a removal's comparison that removes again, a
# sequence a method reads) reaches the log as any script error does, once.
import core
import core.mod
from core import Lib
from lmtest import check, equal, log_lines, report


def deep():
    return deep()


class Firing:
    """Compares as no handler, and meanwhile fires the event once."""
    def __init__(self, fire):
        self.fire = fire

    def __eq__(self, other):
        fire, self.fire = self.fire, None
        if fire:
            fire()
        return False

    __hash__ = object.__hash__


class Overflowing:
    """A handler that overflows at its first call and counts every call."""
    def __init__(self):
        self.calls = 0

    def __call__(self, *args, **kwargs):
        self.calls += 1
        if self.calls == 1:
            deep()


def at_the_limit(action):
    """Goes down to the recursion limit, then calls action on the way back up, at the deepest
    level where the call itself still gets in; answers how many levels it tried."""
    tried, done = [0], [False]

    def down():
        try:
            down()
        except RecursionError:
            pass
        if not done[0]:
            tried[0] += 1
            try:
                action()
            except RecursionError:
                return
            done[0] = True
    down()
    return tried[0] if done[0] else 0


class GoingDown:
    """Compares by going down until it overflows."""
    def __eq__(self, other):
        return deep()

    __hash__ = object.__hash__


# (owner, how a handler is added, removed, and the event fired, and its hit count: None where
# the owner has none)
def event_of(obj, name):
    return (lambda h: getattr(obj, name).__iadd__(h), lambda h: getattr(obj, name).__isub__(h),
            lambda: getattr(obj, name)(), lambda: getattr(obj, name).hitcount)


plain = core.Event()
OWNERS = [
    ("core.Event", (plain.__iadd__, plain.__isub__, plain, lambda: plain.hitcount)),
    ("core.Widget.Click", event_of(core.Widget(), "Click")),
    ("core.Object.Click", event_of(core.Object(), "Click")),
    ("core.mod.Timer.Finished", event_of(core.mod.Timer(), "Finished")),
    ("Lib.vars change handlers", (lambda h: Lib.vars.AddHandler("overflow", h),
                                  lambda h: Lib.vars.RemoveHandler("overflow", h),
                                  lambda: setattr(Lib.vars, "overflow", 1), None)),
]

RECURSION = "RecursionError: maximum recursion depth exceeded"

for owner, (add, remove, fire, hitcount) in OWNERS:
    handler = Overflowing()
    add(handler)
    tracebacks = len(log_lines(RECURSION))
    remove(Firing(fire))
    equal(handler.calls, 1, owner + ": the firing inside the removal's comparison called the handler")
    equal(len(log_lines(RECURSION)) - tracebacks, 1, owner + ": the handler's overflow is in the log")
    hits = hitcount() if hitcount else None
    fire()
    equal(handler.calls, 2, owner + ": a firing after the overflowed removal calls the handler")
    if hitcount:
        equal(hitcount(), hits + 1, owner + ": ... and is counted")
    fire()
    equal(handler.calls, 3, owner + ": ... and so does the next")

    # A comparison that removes again, down to the limit, and one made at the limit: the
    # removal meets the RecursionError and prints it there.
    class Removing:
        compared = 0

        def __eq__(self, other):
            Removing.compared += 1
            remove(self)
            return False

        __hash__ = object.__hash__

    def removes_again():
        remove(Removing())
        return Removing.compared > 0

    comparisons = (("a comparison that removes again", removes_again),
                   ("a removal made at the limit", lambda: at_the_limit(lambda: remove(GoingDown()))))
    for calls, (case, removal) in enumerate(comparisons, start=4):
        before = len(log_lines(RECURSION))
        check(removal(), "%s: %s reached the comparison" % (owner, case))
        equal(len(log_lines(RECURSION)) - before, 1, "%s: %s: the comparison's RecursionError is in the log, once"
              % (owner, case))
        fire()
        equal(handler.calls, calls, "%s: %s: the event fires afterwards" % (owner, case))


class Names:
    """A sequence whose every read goes down until it overflows."""
    def __len__(self):
        return deep()


# An engine method whose reading of a script's sequence meets the limit: its error is logged.
model = core.Model()
before = len(log_lines(RECURSION))
levels = at_the_limit(lambda: model.SetSpine(Names()))
check(levels > 0, "a spine was set at the limit (%d levels tried)" % levels)
equal(len(log_lines(RECURSION)) - before, 1, "a spine's names read at the limit: the RecursionError is in the log")
report()

# A script's firing of a core.Event goes straight to the event; a subclass of Event and the
# class's own __call__ take the generic way. All of them must call the same handlers with the
# same arguments, count the same, and refuse the same.
import core
from lmtest import check, equal, raises, report

calls = []


def record(*args, **kwargs):
    calls.append((args, sorted(kwargs.items())))


class Listener:
    def Method(self, *args, **kwargs):
        calls.append(("method",) + (args, sorted(kwargs.items())))


class SubEvent(core.Event):
    pass


listener = Listener()
firings = [
    ("no arguments", (), {}),
    ("sender and e", (), {"sender": "s", "e": 5}),
    ("positional", (1, "two"), {}),
    ("both", (1,), {"k": 3}),
    ("many", tuple(range(12)), {"a": 1, "b": 2, "c": 3}),
]
ways = [
    ("direct", core.Event, lambda ev, a, k: ev(*a, **k)),
    ("subclass", SubEvent, lambda ev, a, k: ev(*a, **k)),
    ("__call__", core.Event, lambda ev, a, k: core.Event.__call__(ev, *a, **k)),
]
seen = {}
for way, cls, fire in ways:
    ev = cls()
    ev += record
    ev += listener.Method
    results = []
    for what, args, kwargs in firings:
        del calls[:]
        results.append((what, fire(ev, args, kwargs), list(calls)))
    seen[way] = (results, ev.hitcount)

equal(seen["direct"][1], len(firings), "every direct firing counts")
equal(seen["direct"][0][1][2], [((), [("e", 5), ("sender", "s")]), ("method", (), [("e", 5), ("sender", "s")])],
      "sender and e reach a function and a method")
for way in ("subclass", "__call__"):
    equal(seen[way], seen["direct"], "a direct firing as the " + way + " way")

# A handler that raises ends the firing the same way.
ev = core.Event()
ev += lambda **kw: 1 / 0
ev += record
del calls[:]
equal(ev(), None, "a firing with a raising handler returns None")
equal((calls, ev.hitcount), ([], 0), "the raising handler ended the firing")

# An instance without its value, and non-events, are refused as before.
raises(TypeError, core.Event.__new__(core.Event))
raises(TypeError, core.Event.__call__, 5)
check(isinstance(SubEvent(), core.Event), "a subclass is an Event")
report()

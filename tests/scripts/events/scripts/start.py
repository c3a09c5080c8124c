import gc
import core
from lmtest import check, equal, raises, report

calls = []


def f(sender=None, e=None):
    calls.append(("f", sender, e))


def g(**kwargs):
    calls.append("g")


class Listener:
    def __init__(self, name):
        self.name = name

    def Method(self, sender=None, e=None):
        calls.append(self.name)

    def Raising(self, **kwargs):
        calls.append(self.name + " raised")
        raise ValueError("from a bound method")


# Firing without handlers returns None and counts.
ev = core.Event()
equal(ev.hitcount, 0, "hit count of a new event")
equal(ev(), None, "a firing's result")
equal(ev.hitcount, 1, "an empty firing counts")

# Arguments reach the handler; the same function twice runs twice, removing it once leaves one.
ev = core.Event()
ev += f
ev += f
ev(sender="s", e=5)
equal(calls, [("f", "s", 5)] * 2, "f added twice runs twice")
del calls[:]
ev -= f
ev()
equal(len(calls), 1, "one f left after one removal")
ev -= g  # never added: nothing happens
del calls[:]

# Bound methods are held weakly and matched by function and object.
ev = core.Event()
obj = Listener("obj")
ev += obj.Method
ev()
equal(calls, ["obj"], "bound method called")
del obj
gc.collect()
del calls[:]
ev()
equal(calls, [], "a dead listener is not called")
other = Listener("other")
ev += other.Method
ev -= other.Method  # a new method object, the same function and self
ev()
equal(calls, [], "removal matches a fresh bound method")

# Removal marks; the handler after a remover is skipped in the same firing.
ev = core.Event()
ev += lambda **kw: ev.__isub__(g)
ev += g
del calls[:]
ev()
equal(calls, [], "g removed by an earlier handler is not called")

# A handler added during a firing runs in it.
ev = core.Event()
def adder(**kw):
    calls.append("adder")
    if ev.hitcount == 0:
        ev.__iadd__(g)
ev += adder
del calls[:]
ev()
equal(calls, ["adder", "g"], "a handler added while firing runs in that firing")

# TriggerOnce: after the regular handlers, once only, untouched by Clear and -=.
ev = core.Event()
ev.TriggerOnce(g)
ev += f
ev.Clear()
ev -= g
ev += lambda **kw: calls.append("regular")
del calls[:]
ev()
ev()
equal(calls, ["regular", "g", "regular"], "a once handler runs once, last")

# A raising plain handler ends the firing; a raising bound method does not.
ev = core.Event()
ev += lambda **kw: 1 / 0
ev += g
ev.TriggerOnce(f)
del calls[:]
ev()
equal(calls, [], "handlers after a raising lambda are not called")
equal(ev.hitcount, 0, "an ended firing does not count")
ev = core.Event()
bad = Listener("bad")
ev += bad.Raising
ev += g
del calls[:]
ev()
equal(calls, ["bad raised", "g"], "handlers after a raising method still run")
equal(ev.hitcount, 1, "that firing counts")

# A bound method of an object without weak references is refused: the error is printed, the
# list stays as it was, and += returns normally.
class NoWeak:
    __slots__ = ("name",)

    def Handle(self, *args, **kw):
        calls.append("noweak")


ev = core.Event()
ev += NoWeak().Handle
del calls[:]
ev()
equal(calls, [], "the refused handler is not called")
equal(ev.hitcount, 1, "the event still fires")

# Builtin methods are not method objects: they are stored as they are (holding their object)
# and called with the firing's arguments.
ev = core.Event()
ev += (1).__add__
kept = []
ev += kept.append
ev("fired")
equal(kept, ["fired"], "a builtin method is kept and called")
equal(ev.hitcount, 1, "the firing with builtin handlers counts")

# Re-entrancy: clearing, firing again and dropping the event from inside a handler.
ev = core.Event()
def clearer(**kw):
    calls.append("clearer")
    ev.Clear()
ev += clearer
ev += g
del calls[:]
ev()
equal(calls, ["clearer"], "nothing runs after Clear")
ev()
equal(calls, ["clearer"], "the cleared event has no handlers")

ev = core.Event()
depth = []
def again(**kw):
    depth.append(1)
    if len(depth) < 3:
        ev()
    calls.append("again")
ev += again
ev.TriggerOnce(g)
del calls[:]
ev()
equal(calls, ["again", "g", "again", "again"], "nested firings: the innermost completes first, the once handler runs once")
equal(ev.hitcount, 3, "each nested firing counts")
ev()
equal(calls.count("g"), 1, "the once handler is gone")

# The owner's attribute pattern: += on an attribute assigns the same event back.
class Owner:
    def __init__(self):
        self.Click = core.Event()
owner = Owner()
owner.Click += g
del calls[:]
owner.Click()
equal(calls, ["g"], "augmented assignment on an attribute")
raises(TypeError, core.Event.__call__, 5)

# Keywords reach the handlers by name whatever names and order each firing uses, one after
# another from the same place, from unpacked dicts and texts made at run time, and with a
# handler firing the event again with other names in the middle of a firing.
ev = core.Event()
got = []
ev += lambda *a, **kw: got.append((a, sorted(kw.items())))
firings = [
    ((), {"a": 1, "b": 2}), ((), {"b": 3, "a": 4}), ((), {"a": 5}), ((9,), {"c": 6, "d": 7}),
    ((), {}), ((), {"a": 8, "b": 9}), ((), {"".join(["a"]): 10, "b" + "": 11}),
    ((), {"b": 12, "".join(["x", "a"])[1:]: 13}),
]
for positional, keywords in firings * 2:
    ev(*positional, **keywords)
equal(got, [(p, sorted(k.items())) for p, k in firings * 2], "each firing's keywords by name")
for i in range(3):
    ev(sender=i, e=-i)
    ev(e=i, sender=-i)
equal(got[-6:], [((), [("e", -i), ("sender", i)]) if j == 0 else ((), [("e", i), ("sender", -i)])
                 for i in range(3) for j in range(2)], "the same names from one place, either order")

ev = core.Event()
got = []
def refire(**kw):
    got.append(sorted(kw.items()))
    if kw.get("outer"):
        ev(inner=1, other=2)
ev += refire
ev += lambda **kw: got.append(("second", sorted(kw.items())))
ev(outer=True, value=3)
equal(got, [[("outer", True), ("value", 3)], [("inner", 1), ("other", 2)], ("second", [("inner", 1), ("other", 2)]),
            ("second", [("outer", True), ("value", 3)])], "an inner firing's names leave the outer one's alone")

kept = {"sender": "s", "e": "e"}
ev = core.Event()
ev += lambda **kw: kept.clear() or got.append(sorted(kw.items()))
ev += lambda **kw: got.append(sorted(kw.items()))
del got[:]
ev(**kept)
equal(got, [[("e", "e"), ("sender", "s")]] * 2, "a handler emptying the dict it was fired from")

# Mouse buttons and arguments.
equal(int(core.MouseButtons.Middle), 4, "Middle")
check(core.Left == core.MouseButtons.Left, "core.Left is MouseButtons.Left")
equal(int(getattr(core.MouseButtons, "None")), 0, "None is reached with getattr")
args = core.MouseEventArgs()
equal((int(args.button), args.clicks, args.delta, args.x, args.y), (0, 0, 0, 0, 0), "default mouse args")
raises(AttributeError, setattr, args, "x", 3)
report()

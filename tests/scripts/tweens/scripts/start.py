# core.mod's Tween, Animator and Timer on entities, stepped with exact frame times through the
# owner's Animate: curves, workers and their types, pulses and turns, timed callbacks.
import core
import core.geom as g
import core.mod as mod
from lmtest import check, equal, raises, report


def near(a, b, eps=1e-4):
    return abs(a - b) < eps


class Rec(core.Object):
    """An entity whose attribute v records every value a tween assigns."""
    def __init__(self, v=0.0):
        core.Object.__init__(self)
        self.log = []
        self._v = v

    @property
    def v(self):
        return self._v

    @v.setter
    def v(self, x):
        self.log.append(round(x, 4) if isinstance(x, float) else x)
        self._v = x


def run(owner, *steps):
    for dt in steps:
        owner.Animate(dt)


# --- the classes ----------------------------------------------------------------------------------
for name in ("Timer", "Tween", "Animator"):
    check(issubclass(getattr(mod, name), mod.Controller), name + " derives from Controller")
raises(RuntimeError, mod.Controller)

# --- Tween ----------------------------------------------------------------------------------------
t = mod.Tween()
equal((t.time, t.flags, t.easer, t.delay, t.rate), (0.0, g.Ease.InOut, 0, 0.0, 1.0), "tween defaults")
equal(t.value, 0.0, "value of a tween of time 0 is 0, not NaN")
check(t.Variable("v", 1.0) is t and t.AddColor(g.Color(1, 1, 1, 1)) is t, "Add methods chain")

# time 0: the first step writes the end values, fires Finished and disposes.
o = Rec(2.0)
done = []
t = mod.Tween().Variable("v", 7.0)
t.Finished += lambda: done.append("finished")
o.Attach(t)
run(o, 0.1)
equal((o.v, o.log, done, t.disposed), (7.0, [7.0], ["finished"], True), "time 0 finishes at once")
check(len(list(o.controllers)) == 1, "a disposed tween stays until the next update")
run(o, 0.1)
equal(len(list(o.controllers)), 0, "and is gone after it")

# time 1, Linear, steps of 0.25: k 0, 0.25, 0.5, then the end value.
o = Rec(0.0)
t = mod.Tween().Variable("v", 10.0)
t.time = 1
t.easer = g.Interpolation.Linear
o.Attach(t)
run(o, 0.25, 0.25, 0.25)
equal(o.log, [0.0, 2.5, 5.0], "k 0, 0.25, 0.5")
equal(t.value, 0.75, "value is elapsed / time")
run(o, 0.25)
equal((o.log[-1], t.disposed), (10.0, True), "the fourth step finalizes")

# The start value is read at the first applied step.
o = Rec(0.0)
t = mod.Tween().Variable("v", 10.0)
t.time = 1
o.Attach(t)
o._v = 4.0
run(o, 0.5)
equal(o.log, [4.0], "starts from the value changed before the first step")

# Back overshoots: floats and vectors beyond the end, points truncate, colours clamp.
class Things(core.Object):
    pass

o = Things()
o.f = 0.0
o.p = core.Point(0, 0)
o.c = g.Color(0, 0, 0, 1)
t = mod.Tween().Variable("f", 10.0).Variable("p", core.Point(10, 0)).Variable("c", g.Color(1, 1, 1, 1))
t.time = 1
t.easer = g.Interpolation.Back
t.flags = g.Ease.Out
o.Attach(t)
run(o, 0.5, 0.25)
check(o.f > 10.5, "Back Out overshoots a float: %r" % o.f)
equal(o.p.x, 10, "an int part truncates toward zero")
equal(o.c.red, 1.0, "a colour clamps")

# Integer parts stay in the 32-bit range when a curve overshoots.
o = Things()
o.p = core.Point(-2000000000, 0)
t = mod.Tween().Variable("p", core.Point(2000000000, 0))
t.time = 1
t.easer = g.Interpolation.Back
t.flags = g.Ease.Out
o.Attach(t)
run(o, 0.5, 0.1)
equal(o.p.x, 2147483647, "clamped at the top")
o = Things()
o.p = core.Point(-2000000000, 0)
t = mod.Tween().Variable("p", core.Point(2000000000, 0))
t.time = 1
t.easer = g.Interpolation.Back
t.flags = g.Ease.In
o.Attach(t)
run(o, 0.5, 0.1)
equal(o.p.x, -2147483648, "clamped at the bottom")

# The overloads: a number is a float worker, a pair a Vector2, four numbers a Box2.
o = Things()
o.n, o.two, o.four = 0, g.Vector2(0, 0), g.Box2(0, 0, 0, 0)
o.Attach(mod.Tween().Variable("n", 1).Variable("two", (1, 2)).Variable("four", (1, 2, 3, 4)))
run(o, 0.1)
check(type(o.n) is float, "Variable with the int 1 makes a float worker")
check(isinstance(o.two, g.Vector2), "a 2-tuple makes a Vector2 worker")
check(isinstance(o.four, g.Box2), "a 4-tuple makes a Box2 worker")

# An entity's own attributes: position and rotation.
o = core.Object()
t = mod.Tween().AddPosition(g.Vector3(10, 0, 0)).AddRotation(g.Quaternion(0, 0, 90))
t.time = 1
t.easer = g.Interpolation.Linear
o.Attach(t)
run(o, 0.25, 0.25, 0.25)
equal(round(o.position.x, 3), 5.0, "position half way")
run(o, 0.25)
equal(round(o.position.x, 3), 10.0, "position at the end")
equal(round(o.rotation.roll, 2), 90.0, "rotation at the end")

# rate 2 takes half the time; rate 0 never advances.
o = Rec(0.0)
t = mod.Tween().Variable("v", 1.0)
t.time, t.rate = 1, 2
o.Attach(t)
run(o, 0.25, 0.25)
equal(t.disposed, True, "rate 2 ends in half the time")
o = Rec(0.0)
t = mod.Tween().Variable("v", 1.0)
t.time, t.rate = 1, 0
o.Attach(t)
run(o, 0.5, 0.5, 0.5)
equal((t.disposed, t.value), (False, 0.0), "rate 0 never advances")

# value set to 0.5 on a tween of time 2 continues from the middle.
o = Rec(0.0)
t = mod.Tween().Variable("v", 10.0)
t.time = 2
t.easer = g.Interpolation.Linear
t.value = 0.5
o.Attach(t)
run(o, 0.5)
equal(o.log, [5.0], "continues from elapsed 1")

t.easer = g.Interpolation.Bounce
equal(t.easer, 0, "the easer reads back 0")

# Two tweens on one owner both run; a delay waits.
o = Rec(0.0)
a, b = mod.Tween().Variable("v", 1.0), mod.Tween().Variable("v", 2.0)
b.delay = 0.15
o.Attach(a)
o.Attach(b)
run(o, 0.1)
equal((a.disposed, b.disposed), (True, False), "the delayed tween waits")
run(o, 0.1)
equal((b.disposed, o.v), (True, 2.0), "then runs")

# A target that is gone: no worker, Finished still fires.
o = Rec(0.0)
t = mod.Tween().Variable("v", 3.0).Variable("missing", 1.0)
fired = []
t.Finished += lambda: fired.append(1)
o.Attach(t)
del o
t.Finalize()
equal((fired, t.disposed), ([1], True), "a tween without target finishes quietly")

# Finalizing again from inside Finalize (a setter, or a Finished handler) writes the end values
# and fires Finished once.
class Finalizer(Rec):
    @Rec.v.setter
    def v(self, x):
        Rec.v.fset(self, x)
        self.tween.Finalize()

o = Finalizer(0.0)
t = mod.Tween().Variable("v", 4.0)
o.tween = t
fired = []
t.Finished += lambda: (fired.append(1), t.Finalize())
o.Attach(t)
t.Finalize()
equal((o.log, fired, t.disposed), ([4.0], [1], True), "finalized again from its setter and its handler: once")

# --- Animator -------------------------------------------------------------------------------------
an = mod.Animator()
equal((an.type, an.speed, an.amount, an.time, an.value), (mod.Animator.Unknown, 1.0, 0.5, -1.0, 0.0),
      "animator defaults")
equal([int(v) for v in (mod.Animator.Type.Unknown, mod.Animator.Pulse, mod.Animator.Rotate,
                        mod.Animator.ColorPulse, mod.Animator.AlphaPulse, mod.Animator.Shake)],
      [0, 1, 2, 3, 4, 5], "type values, also in the class")
an.type = "rotate"
equal(an.type, mod.Animator.Rotate, "text selects a type ignoring case")
an.type = "Spin"
equal(an.type, mod.Animator.Unknown, "unknown text gives Unknown")

# Pulse: factor 1 at whole seconds, 1 + amount at half seconds.
o = core.Object(scale=(2, 2, 2))
an = mod.Animator()
an.type = mod.Animator.Pulse
o.Attach(an)
run(o, 0.5)
equal(round(o.scale.x, 4), 3.0, "1.5 at half a second")
run(o, 0.5)
equal(round(o.scale.x, 4), 2.0, "1 at a whole second")
an.Dispose()
run(o, 0.25)
equal(round(o.scale.x, 4), 2.0, "Dispose leaves the values")

# CycleFinished once per second of elapsed time, whatever the speed.
o = core.Object()
an = mod.Animator()
an.speed = 0.5
cycles = []
an.CycleFinished += lambda: cycles.append(1)
o.Attach(an)
run(o, *([0.25] * 12))
equal(len(cycles), 3, "a cycle a second at speed 0.5")

# time 2 with rate 2 finalizes after one second and restores the scale exactly.
o = core.Object(scale=(2, 2, 2))
an = mod.Animator()
an.type, an.time, an.rate = mod.Animator.Pulse, 2, 2
o.Attach(an)
run(o, 0.3)
check(o.scale.x != 2, "pulsing")
equal(round(an.value, 4), 0.3, "value is elapsed / time")
run(o, 0.3, 0.4)
equal((o.scale.x, an.disposed), (2.0, True), "restored after one second")
an.value = 0.25
equal(an.value, 0.25, "value sets elapsed")

# ColorPulse on white stays white; a second animator disposes the first.
o = core.Object()
first = mod.Animator()
first.type = "ColorPulse"
o.Attach(first)
run(o, 0.5)
equal(o.color.red, 1.0, "white is clamped")
second = mod.Animator()
o.Attach(second)
equal((first.disposed, second.disposed), (True, False), "one animator per target")

# Rotate turns by p * 360 degrees about the roll axis.
o = core.Object()
an = mod.Animator()
an.type = mod.Animator.Rotate
an.speed = 0.25
o.Attach(an)
run(o, 0.5)
equal(round(o.rotation.roll, 2), 45.0, "an eighth of a turn")
an.Finalize()
equal(round(o.rotation.roll, 2), 0.0, "Finalize restores the rotation")

# --- Timer ----------------------------------------------------------------------------------------
tm = mod.Timer()
equal((tm.time, tm.repeats, tm.callback, tm.condition, tm.value), (3.4028234663852886e38, 1, None, None, 0.0),
      "timer defaults")

clock = [0.0]
calls = []
o = Things()
tm = mod.Timer()
tm.time, tm.repeats = 1, 3
tm.callback = lambda target: calls.append((clock[0], target))
ended = []
tm.Finished += lambda: ended.append(clock[0])
o.Attach(tm)
for i in range(8):
    clock[0] += 0.5
    o.Animate(0.5)
equal([c[0] for c in calls], [1.0, 2.0, 3.0], "calls at 1, 2 and 3 seconds")
check(all(c[1] is o for c in calls), "the callback gets the owner's own script object")
equal(ended, [3.0], "Finished with the third call")

calls = []
tm = mod.Timer()
tm.time, tm.repeats = 0.5, 0
tm.callback = lambda target: calls.append(1)
o = Things()
o.Attach(tm)
run(o, 1.25)
equal((len(calls), tm.value, tm.disposed), (2, 0.5, False), "two calls in a long frame")

answers = [True, True, False]
calls = []
tm = mod.Timer()
tm.time = 1
tm.callback = lambda target: calls.append(1)
tm.condition = lambda target: answers.pop(0)
equal(tm.repeats, 0, "a condition makes a one-shot timer unlimited")
ended = []
tm.Finished += lambda: ended.append(1)
o = Things()
o.Attach(tm)
run(o, 1, 1, 1, 1)
equal((len(calls), ended), (3, [1]), "three calls, then Finished")

tm = mod.Timer()
tm.time = 2
tm.value = 0.25
tm.time = 4
equal(tm.value, 0.25, "a new period keeps the progress")
o = Things()
calls = []
tm.callback = lambda target: calls.append(1)
tm.repeats = 0
o.Attach(tm)
run(o, 3)
equal(len(calls), 1, "elapsed 1 of 4 plus 3 expires once")

# A period of 0 expires once a step instead of forever.
tm = mod.Timer()
tm.time, tm.repeats = 0, 0
calls = []
tm.callback = lambda target: calls.append(1)
o = Things()
o.Attach(tm)
run(o, 0.1, 0.1, 0.1)
equal((len(calls), tm.value), (3, 0.0), "once per step, value 0")

# Finalize calls back once and fires Finished; a target that is gone is None.
o = Things()
got = []
tm = mod.Timer()
tm.callback = lambda target: got.append(target)
o.Attach(tm)
tm.Finalize()
check(got == [o] and got[0] is o and tm.disposed, "Finalize calls back with the target")
o = Things()
got = []
tm = mod.Timer()
tm.callback = lambda target: got.append(target)
o.Attach(tm)
del o
tm.Finalize()
equal(got, [None], "a gone target is None")

# --- on widgets -----------------------------------------------------------------------------------
class Panel(core.Widget):
    pass

w = Panel(id="panel")
w.alpha = 0.0
t = mod.Tween().AddPosition(g.Vector2(40, 80)).Variable("alpha", 1.0)
t.time = 1
t.easer = g.Interpolation.Linear
w.Attach(t)
for i in range(3):
    w.Animate(0.25)
equal((round(w.position.x, 3), round(w.position.y, 3), round(w.alpha, 3)), (20.0, 40.0, 0.5),
      "a widget's position and a plain attribute half way")
w.Animate(0.25)
equal((round(w.position.x, 3), w.alpha, t.disposed), (40.0, 1.0, True), "at the end")

w = Panel(id="pulsing")
w.scale = g.Vector2(2, 2)
an = mod.Animator()
an.type = mod.Animator.Pulse
w.Attach(an)
w.Animate(0.5)
equal(round(w.scale.x, 3), 3.0, "a widget pulses")
an.Finalize()
equal(round(w.scale.x, 3), 2.0, "and is put back")

ticks = []
tm = mod.Timer()
tm.time, tm.repeats = 0.5, 2
tm.callback = lambda target: ticks.append(target)
w.Attach(tm)
w.Animate(0.5)
w.Animate(0.5)
check(len(ticks) == 2 and ticks[0] is w and tm.disposed, "a timer calls back with the widget itself")

report()

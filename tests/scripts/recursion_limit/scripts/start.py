# The recursion limit is the script's own: the engine prints an error caught at the limit in
# room above it, and that room belongs to the printing thread alone. A script that reads or sets
# the limit while an error is printed (an exception's __str__, or another thread, which the
# printing lets run since it runs Python code) reads its own limit, and what it sets stands.
# The room is given back: after errors were printed, at the limit too, a script recurses exactly
# as deep as before.
import sys

import core
import core.mod as mod
from lmtest import equal, every_frame, report

seen = []


class Noisy(Exception):
    """An error whose text, read as it is printed, reads the limit and sets another."""

    def __init__(self, sets):
        super().__init__()
        self.sets = sets

    def __str__(self):
        seen.append(sys.getrecursionlimit())
        sys.setrecursionlimit(self.sets)
        return "noisy"


def handler(sender=None, e=None):
    raise Noisy(1234)


event = core.Event()
event += handler
sys.setrecursionlimit(3000)
event()
equal(seen, [3000], "a handler's error: the limit read while it is printed is the script's")
equal(sys.getrecursionlimit(), 1234, "a handler's error: a limit set while it is printed stands")

# A timer's callback that fails is printed with a note naming the timer, made in the same room.
seen.clear()
scene = core.Scene()
core.Lib.scene = scene
holder = core.Object()
scene << holder
timer = mod.Timer()
timer.time, timer.repeats = 0, 1


def callback(target):
    raise Noisy(2345)


timer.callback = callback
holder.Attach(timer)
sys.setrecursionlimit(2000)
every_frame(scene, lambda target: setattr(scene, "result", "done") if seen else None)
equal(scene.Run(), "done", "the scene ran on after the timer's error")
equal(seen[:1], [2000], "a timer's error: the limit read while it is printed is the script's")
equal(sys.getrecursionlimit(), 2345, "a timer's error: a limit set while it is printed stands")
sys.setrecursionlimit(1000)
core.Lib.scene = None


def depth():
    """How deep a script can recurse here."""
    levels = [0]

    def down():
        levels[0] += 1
        down()
    try:
        down()
    except RecursionError:
        pass
    return levels[0]


def deep():
    return deep()


def failing(sender=None, e=None):
    if e:
        deep()          # caught at the limit, printed there
    raise ValueError("printed")


printed = core.Event()
printed += failing
before = depth()
for n in range(50):
    printed(e=n % 2)
equal(depth(), before, "after 50 printed errors, half of them at the limit, a script recurses as deep as before")
report()

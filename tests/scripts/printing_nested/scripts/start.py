# An error whose text, read as it is printed, fires the event whose handler raised it: every
# printing runs the next one inside itself. The printings share the one room above the
# recursion limit that the first was given, so the nesting meets the limit as plain recursion
# does; the error met past the room is told in one plain line of the log and the game goes on.
# From start.py and from a timer's callback in a running scene, and afterwards a script
# recurses exactly as deep as before.
import sys

import core
import core.mod as mod
from lmtest import check, equal, every_frame, log_lines, report

PLAIN = "(raised while another error was printed, too deep to print it)"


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


class Loud(Exception):
    """An error whose printing fires its event again, counting the printings it nests in."""
    nested = 0

    def __init__(self, event):
        super().__init__()
        self.event = event

    def __str__(self):
        Loud.nested += 1
        # Each nesting takes at least two calls (this one and the handler's) of the limit and
        # the one room: past the limit, the rooms are not one.
        if Loud.nested <= sys.getrecursionlimit():
            self.event()
        return "loud"


def nest(fire):
    """Fires an event whose handler raises Loud; answers how many printings nested and how many
    plain lines the log gained."""
    event = core.Event()

    def handler():
        raise Loud(event)
    event += handler
    Loud.nested = 0
    plain = len(log_lines(PLAIN))
    fire(event)
    return Loud.nested, len(log_lines(PLAIN)) - plain


def check_nesting(where, nested, plain):
    check(1 < nested <= sys.getrecursionlimit(),
          "%s: the printings nested in one room, down to the limit (%d nested at a limit of %d)"
          % (where, nested, sys.getrecursionlimit()))
    equal(plain, 1, "%s: the error past the room is told in one plain line" % where)


before = depth()
nested, plain = nest(lambda event: event())
check_nesting("start.py", nested, plain)
equal(depth(), before, "start.py: after the nested printings, a script recurses as deep as before")
lines = log_lines(PLAIN)
equal(lines[-1:], ["start.Loud " + PLAIN], "the plain line names the error's kind")

# A timer's callback in a running scene raises the error; the scene runs on to its own end.
scene = core.Scene()
core.Lib.scene = scene
holder = core.Object()
scene << holder
timer = mod.Timer()
timer.time, timer.repeats = 0, 1
frames_after = [0]


def run_with_timer(event):
    def callback(target):
        raise Loud(event)
    timer.callback = callback
    holder.Attach(timer)

    def tick(target):
        if Loud.nested:
            frames_after[0] += 1
            if frames_after[0] == 5:
                scene.result = "ran on"
    every_frame(scene, tick)
    equal(scene.Run(), "ran on", "a timer's callback: the scene ran its frames after the error")


nested, plain = nest(run_with_timer)
check_nesting("a timer's callback", nested, plain)
equal(depth(), before, "a timer's callback: after the nested printings, a script recurses as deep as before")
core.Lib.scene = None
report()

# An overflow stops the event's firings only until the firing walk that met it is over or the
# next frame begins. An event whose handler runs a scene of its own (a pause menu the event
# opened), inside which the same event fires every frame: one handler's runaway recursion (a
# RecursionError raised from deep inside it, once) stops that frame's firing and no later one,
# though the outer firing that opened the menu goes on all along. Within one frame a handler
# that fires its own event twice still goes down to the limit once, not again from every level.
import core
from lmtest import check, equal, every_frame, report

event = core.Event()
heard = []


def deep():
    return deep()


def handler(sender, e):
    heard.append(e)
    if e == "boom":
        deep()          # a bug: a RecursionError from deep inside the handler, once


def opener(sender, e):
    if e != "open":
        return
    menu = core.Scene()
    menu.stopifnotactive = False
    core.Lib.scene = menu
    frames = [0]

    def tick(target):
        frames[0] += 1
        event(sender=None, e="boom" if frames[0] == 5 else frames[0])
        if frames[0] == 30:
            menu.result = "closed"
    every_frame(menu, tick)
    equal(menu.Run(), "closed", "the menu ran its frames")
    core.Lib.scene = None


event += handler
event += opener
event(sender=None, e="open")
equal([e for e in heard if isinstance(e, int) and e <= 30], [n for n in range(1, 31) if n != 5],
      "every frame's firing after the overflowed one is heard in the menu the event opened")
event(sender=None, e="after")
equal(heard[-1], "after", "the event is heard after the menu")

# Twice at every level: without the stop, the unwinding would go down to the limit again from
# every level, twice as often at each (far past a million calls). The whole walk stays within
# twice the depth of the limit.
calls = [0]
twice = core.Event()


def again(sender=None, e=None):
    calls[0] += 1
    twice()
    twice()


twice += again
twice()
equal(0 < calls[0] <= 2 * __import__("sys").getrecursionlimit(), True,
      "a handler that fires its own event twice goes down to the limit once (%d calls)" % calls[0])
walked = calls[0]
twice()
check(calls[0] > walked, "and the event fires again afterwards (%d calls more)" % (calls[0] - walked))
report()

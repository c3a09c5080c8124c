# A scene run again from inside its own frame: a timer of the scene calls Run on it, and the
# nested frame loop runs the scene (and the timers it gained meanwhile) until the scene closes.
# Then the outer frame resumes where it stood and its Run returns the same result. One-shot
# timers that end inside the nested run fire once each; those of objects outside the scene
# never fire. The outer pass goes on through the controllers it had copied (each after the one
# that ran the scene again is stepped once more) and then stops: it collects and draws nothing,
# so the frame that ends a pass is not taken from the next scene, made meanwhile (its clock is
# not started afresh, its objects initialise in its own first frame).
import math

import core
import core.mod as mod
from lmtest import check, equal, report

fired = {}
nested = []
outside_fired = []


def one_shot(name, seconds, callback=None):
    t = mod.Timer()
    t.time = seconds
    t.repeats = 1

    def call(target):
        fired[name] = fired.get(name, 0) + 1
        if callback:
            callback(target)
    t.callback = call
    return t


class Stage(core.Scene):
    """A scene of the game's own class."""


stage = Stage()
core.Lib.scene = stage


phase = ["before"]
stepped_after = {}  # recorder name: steps in the outer pass after the nested run
RECORDERS = ["recorder%d" % i for i in range(8)]
LATE = ["late%d" % i for i in range(40)]


def recorder(name):
    """A controller whose every step calls back once (its period is all but nothing, and the
    call starts the period again)."""
    t = mod.Timer()
    t.time = 1e-9
    t.repeats = 0

    def call(target):
        if phase[0] == "after":
            stepped_after[name] = stepped_after.get(name, 0) + 1
        t.value = 0
    t.callback = call
    return t


following = []  # the next scene, made while the outer pass stands in its walk
initialized = []


def make_next_scene():
    nxt = core.Scene()
    newcomer = core.Object()
    newcomer.Initializing += lambda: initialized.append(newcomer)
    newcomer.Attach(one_shot("next", 0.01, lambda o: setattr(nxt, "result", "next")))
    nxt << newcomer
    following.append(nxt)


def close(scene):
    scene.result = "closed"
    scene.Dispose()


def run_again(scene):
    # The scene's list of controllers grows before the nested run, so the run walks a longer
    # list than the frame it stands in.
    for i in range(64):
        scene.Attach(one_shot("inner%d" % i, 0.01 * (1 + i % 5)))
    for i in range(16):
        child = core.Object()
        child.Attach(one_shot("child%d" % i, 0.02))
        scene.Attach(child)
    scene.Attach(one_shot("close", 0.2, close))
    # Controllers that step for ever, attached after the outer pass copied its list: the
    # nested run steps them, the outer pass's copy has none of them.
    for name in LATE:
        scene.Attach(recorder(name))
    nested.append(scene.Run())
    phase[0] = "after"
    make_next_scene()


# The first frame walks more controllers than any frame after it (each of these ends in it).
for i in range(400):
    stage.Attach(one_shot("first%d" % i, 0.0))
# Controllers after the one that runs the scene again, in the same frame's walk.
stage.Attach(one_shot("again", 0.05, run_again))
for i in range(32):
    stage.Attach(one_shot("outer%d" % i, 0.05 + 0.01 * (i % 3)))
for name in RECORDERS:
    stage.Attach(recorder(name))

loose = core.Object()
loose.Attach(one_shot("loose", 0.01, lambda o: outside_fired.append(o)))

result = stage.Run()
core.Lib.scene = None

equal(nested, ["closed"], "the nested Run returned once, with the scene's result")
equal(result, "closed", "the outer Run returned the same result")
equal(sorted(n for n, c in fired.items() if c != 1), [], "no timer fired more than once")
missing = [n for n in ["again", "close"] + ["inner%d" % i for i in range(64)] +
           ["child%d" % i for i in range(16)] if n not in fired]
equal(missing, [], "every timer that ended inside the nested run fired")
equal(sorted(n for n in fired if n.startswith("outer")), sorted("outer%d" % i for i in range(32)),
      "the timers beside the one that ran the scene again fired")
equal(outside_fired, [], "a timer of an object in no scene never fired")
equal(stepped_after, {name: 1 for name in RECORDERS},
      "the outer pass stepped the rest of the controllers it had copied, once each, and none "
      "attached meanwhile")
# The frames of the nested run (at least 200 ms of them, each at least 1 ms) are still the
# clock's last frames: a frame finished for the next scene would have started its count afresh.
check(math.isfinite(core.Lib.timer.fps),
      "the outer pass ended without finishing a frame: the clock kept its count (%s fps)" % core.Lib.timer.fps)

core.Lib.scene = following[0]
equal(following[0].Run(), "next", "the next scene ran")
core.Lib.scene = None
equal(len(initialized), 1, "the next scene's object initialised in its own first frame")
report()

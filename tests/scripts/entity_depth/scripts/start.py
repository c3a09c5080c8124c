# A chain of 200 000 objects in a running scene, a timer and a text at its bottom: a second of
# the scene is played (the timer's calls count it, the text is drawn every frame with the colour
# that comes down the whole chain), then the chain is changed at its top and released.
import gc
import weakref

import core
import core.mod as mod
from core.geom import Color, Vector3
from lmtest import check, equal, report

DEPTH = 200000


class Stage(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.calls = 0


stage = Stage()
top = core.Object(id="top")
stage.Attach(top)
o = top
for _ in range(DEPTH - 1):
    child = core.Object()
    o.Attach(child)
    o = child
bottom = o
o = child = None

text = core.Text(id="deepest", text="deep")
bottom.Attach(text)
timer = mod.Timer()
timer.time, timer.repeats = 0.1, 0


def tick(target):
    stage.calls += 1
    if stage.time >= 1.0:
        stage.Dispose()


timer.callback = tick
bottom.Attach(timer)

top.color = Color(0x80FFFFFF)
equal(text.world_color.internal, Color(0x80FFFFFF).internal, "the colour comes down 200 000 levels")
top.position = Vector3(7, 9, 0)
t = text.matrix.translation
equal((t.x, t.y), (7.0, 9.0), "so does the position")

core.Lib.scene = stage
stage.Run()
core.Lib.scene = None
check(stage.time >= 1.0, "a second of the scene was played (%.3f s)" % stage.time)
check(stage.calls >= 9, "the timer at the bottom ran through it (%d calls)" % stage.calls)

# Changes at the top reach the bottom; the chain then goes without a trace.
top.nocolor = False
top.color = Color(0x40FFFFFF)
equal(text.world_color.internal, Color(0x40FFFFFF).internal, "a new colour at the top reaches the bottom")
top.visible = False
top.enabled = False
check(not text.enabled, "disabling the top disables the bottom")
gone = weakref.ref(bottom)
bottom = top = stage = None
gc.collect()
check(gone() is None, "the chain was released")
check(text.parent is None, "the text outlives it as a root")
equal(text.world_color.internal, Color(0xFFFFFFFF).internal, "with its own colour")
report()

# Keys as the window reports them, played by tests/docs/keys_run.py with xdotool: KeyDown for a
# press and again while the key is held, never KeyUp; and the guide's way of moving while a
# key is held (each KeyDown keeps the walker going a little longer than a repeat's gap); keys
# still arrive while a pauser holds the scene, so P pauses and P again resumes; the pointer
# coming onto a widget and leaving it gives MouseEnter and MouseLeave their e; a click goes to
# the widget under the pointer, also after a warp, its e.delta 0, and the wheel fires nothing; S stalls a frame so that the keys typed
# meanwhile arrive in one pump, each with the Shift it was typed with. N ends the scene and
# opens the next, where the guide's KeyCarry (carry.py, which keys_run.py takes from the guide)
# tells the repeats of an N held across the change from a press of it made after.
import time

import core
import core.mod as mod
from carry import KeyCarry

RIGHT, ESCAPE = "\x83", "\x1b"
HOLD = 0.75                # the guide's

scene = core.Scene()
core.Lib.scene = scene
desktop = core.Desktop()
scene.ui = desktop
field = core.Widget(id="field")
desktop << field
field.selected = True
pad = core.Widget(id="pad", width=300, height=300)
desktop << pad
pad.MouseEnter += lambda sender, e: print("MouseEnter %s e=%r" % (sender.id, e))
pad.MouseLeave += lambda sender, e: print("MouseLeave %s e=%r" % (sender.id, e))
pad.Click += lambda sender, e: print("Click pad sender=%s at %d,%d delta=%d" % (sender.id, e.x, e.y, e.delta))
pad.MouseDown += lambda sender, e: print("MouseDown pad delta=%d" % e.delta)
pad.MouseUp += lambda sender, e: print("MouseUp pad delta=%d" % e.delta)
pad.DoubleClick += lambda sender, e: print("DoubleClick pad delta=%d" % e.delta)
walker = core.Object(id="walker")
scene << walker
walker.selected = True
until = [0.0]
last = [scene.time]
pause = [None]


def on_key(sender, e):
    print("KeyDown %r at %.3f" % (e, scene.time))
    if e == RIGHT:
        until[0] = scene.time + HOLD
    elif e == "p":
        pause[0] = None if pause[0] else core.Pauser()
        print("paused %s" % scene.paused)
    elif e == "s":
        time.sleep(0.5)                   # a long frame: the keys typed now arrive together
    elif e == "n":
        scene.result = "next"
    elif e == ESCAPE:
        print("walker at %.1f" % walker.position.x)
        scene.result = "quit"


def on_up(sender, e):
    print("KeyUp %r" % (e,))


def step(target):
    dt = scene.time - last[0]
    last[0] = scene.time
    if scene.time < until[0]:
        target.position = target.position + core.geom.Vector3(100 * dt, 0, 0)


scene.KeyDown += on_key
field.KeyUp += on_up
walker.KeyUp += on_up
mover = mod.Timer()
mover.time, mover.repeats, mover.callback = 0, 0, step
walker.Attach(mover)
reporter = mod.Timer()
reporter.time, reporter.repeats = 0.25, 0
reporter.callback = lambda target: print("walker at %.1f" % target.position.x)
walker.Attach(reporter)
print("Keys ready")
first = scene.Run()
print("Keys first scene: %r" % first)

next_scene = core.Scene()
carry = KeyCarry(next_scene, "n")


def on_next_key(sender, e):
    kept = carry.fresh(e)
    print("next scene KeyDown %r at %.3f %s" % (e, next_scene.time, "taken" if kept else "dropped"))
    if kept and e == ESCAPE:
        next_scene.result = "quit"


next_scene.KeyDown += on_next_key
if first == "next":
    core.Lib.scene = next_scene
    print("Keys next scene")
    first = next_scene.Run()
print("Keys finished: %r" % first)

# A tool window is shown, then another program kills the connection of the game's own window
# (the driver runs "xdotool windowkill" when the game prints WINDOWKILL): the game ends as it
# does without tool windows, with Xlib's message on standard error and its exit status, and a
# line in the log before them. The driver checks both and the status.
import core
from core import Lib, Point, Size
from core.system import Window, TextBox
from lmtest import check, run_ticking, report

GAME = "Lanternmoor"  # the title of the game's window
KILL_AT = 10
GIVE_UP = 20000     # frames after which the kill is taken to have missed

w = Window("Shown Tools", Point(560, 60), Size(200, 100))
w.Attach(TextBox(), id="box", text="shown", position=Point(10, 10), size=Size(180, 28))
w.Show()
state = {"frame": 0}


def tick(target):
    state["frame"] += 1
    w.box.text = "frame %d" % state["frame"]
    if state["frame"] == KILL_AT:
        print("WINDOWKILL %s" % GAME, flush=True)
    elif state["frame"] > GIVE_UP:
        check(False, "the game went on %d frames after its connection was killed" % GIVE_UP)
        scene.result = "done"


scene = core.Scene()
scene.stopifnotactive = False
Lib.scene = scene
run_ticking(scene, tick)
Lib.scene = None
report()

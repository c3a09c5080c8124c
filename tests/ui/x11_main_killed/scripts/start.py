# Another program kills the connection of the game's own window: the driver finds the window as
# the guide tells a test to ("xdotool search --name Lanternmoor", which must find it alone) and
# runs "xdotool windowkill" on it when the game prints GAMEKILL. With LM_SHOW_TOOLS=1 a tool
# window was shown first, so GTK holds a connection of its own and Xlib's handler of a broken
# one is the toolkit's; without it GTK never starts. Either way the game ends where it stands,
# with Xlib's message on standard error and its exit status, after one line in the log that
# says why and the text the scripts left without a line feed, a line each, as at the end of a
# run. The driver checks them all and the status.
import os
import sys
import threading
import core
from core import Lib, Point, Size
from lmtest import check, run_ticking, report

KILL_AT = 10
GIVE_UP = 20000     # frames after which the kill is taken to have missed

tools = None
if os.environ.get("LM_SHOW_TOOLS") == "1":
    from core.system import Window, TextBox
    tools = Window("Shown Tools", Point(560, 60), Size(200, 100))
    tools.Attach(TextBox(), id="box", text="shown", position=Point(10, 10), size=Size(180, 28))
    tools.Show()

# A thread that ends with its line unfinished, which nothing but the end of the run logs.
writer = threading.Thread(target=lambda: sys.stdout.write("A THREAD'S LINE WITHOUT ITS FEED"))
writer.start()
writer.join()
state = {"frame": 0}


def tick(target):
    state["frame"] += 1
    if tools:
        tools.box.text = "frame %d" % state["frame"]
    if state["frame"] == KILL_AT:
        print("GAMEKILL", flush=True)
        sys.stderr.write("THE MAIN THREAD'S LINE WITHOUT ITS FEED")
    elif state["frame"] > GIVE_UP:
        check(False, "the game went on %d frames after its connection was killed" % GIVE_UP)
        scene.result = "done"


scene = core.Scene()
scene.stopifnotactive = False
Lib.scene = scene
run_ticking(scene, tick)
Lib.scene = None
report()

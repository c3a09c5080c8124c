# Two tool windows, the list box of one filled at every frame, and another program kills the
# connection of the client that made them with "xdotool windowkill", as xkill does: between two
# frames (the driver runs it when the game prints WINDOWKILL), or, with LM_KILL_IN_PAINT=1, in
# the middle of GTK's painting of the window (the game runs it from the window's draw signal,
# and GTK paints the rest on a dead connection). The game goes on, each window closed as a
# window destroyed by another program is (Disposed once, e = 0), its controls answering with
# what they held, those a Disposed handler set with what it set; a later Show opens nothing,
# and the driver finds the log line that says why once, no complaint of GTK's or Xlib's, and a
# game that ends as it should.
import os
import subprocess
import core
from core import Lib, Point, Size, Range
from core.system import (Window, Label, TextBox, Button, ComboBox, ListBox, RadioButton, CheckBox,
                         TrackBar, ProgressBar)
from lmtest import check, equal, run_ticking, report
import gtkpeek

TOOLS, OTHER = "Killed Tools", "Killed Other"
ROWS = 2000
KILL_AT = 10        # the frame that asks the driver to kill the connection
AFTER = 60          # frames of calls on the controls once the windows went
GIVE_UP = 20000     # frames without the windows going: the driver never killed the connection
IN_PAINT = os.environ.get("LM_KILL_IN_PAINT") == "1"

w = Window(TOOLS, Point(560, 60), Size(400, 330))
w.Attach(Label(), id="label", text="A label", position=Point(10, 10), size=Size(200, 20))
w.Attach(TextBox(), id="box", text="start", position=Point(10, 80), size=Size(200, 28))
w.Attach(Button(), id="go", text="Go", position=Point(10, 120), size=Size(100, 30))
w.Attach(CheckBox(), id="check", text="Check", position=Point(120, 120), size=Size(120, 30))
w.Attach(RadioButton(), id="r0", text="R0", checked=True, position=Point(10, 160), size=Size(100, 30))
w.Attach(RadioButton(), id="r1", text="R1", position=Point(120, 160), size=Size(100, 30))
w.Attach(ComboBox(), id="combo", position=Point(10, 200), size=Size(200, 30))
w.Attach(ListBox(), id="rows", position=Point(220, 80), size=Size(170, 150))
w.Attach(TrackBar(), id="track", range=Range(0, 100), position=Point(10, 240), size=Size(300, 40))
w.Attach(ProgressBar(), id="bar", range=Range(0, 100), position=Point(10, 290), size=Size(300, 20))
for name in ("alpha", "beta", "gamma"):
    w.combo.AddItem(name)
rows = ["row %d" % i for i in range(ROWS)]  # what the script put in the list box, in order
for row in rows:
    w.rows.AddItem(row)

o = Window(OTHER, Point(560, 420), Size(220, 200))
o.Attach(TextBox(), id="box", text="other", position=Point(10, 10), size=Size(200, 28))
o.Attach(CheckBox(), id="check", text="Other check", position=Point(10, 50), size=Size(200, 30))
o.Attach(ListBox(), id="names", position=Point(10, 90), size=Size(200, 100))
for name in ("one", "two", "three"):
    o.names.AddItem(name)
o.names.selectedindex = 1

disposals = []
SET_WHILE_CLOSING = ("set while closing", True, 2, "Other retitled", False)


def tools_disposed(sender, e):
    disposals.append((TOOLS, sender is w, e))
    # the other window may not be closed yet: what this sets is what its controls keep
    o.box.text, o.check.checked, o.names.selectedindex, o.text, o.enabled = SET_WHILE_CLOSING


w.Disposed += tools_disposed
o.Disposed += lambda sender, e: disposals.append((OTHER, sender is o, e))
w.Show()
o.Show()
equal(gtkpeek.list_entries(gtkpeek.of_type(TOOLS, "GtkScrolledWindow")[0]), rows, "GTK holds the rows")


class Churn:
    """Changes every control of the tools window at each call, as a panel refreshed every frame
    does; remembers what it set last."""

    def __init__(self):
        self.step = 0
        self.selected = 0

    def __call__(self):
        n = self.step = self.step + 1
        box = w.rows
        box.AddItem("added %d" % n)
        rows.append("added %d" % n)
        box.RemoveItem(0)
        del rows[0]
        box[n % 7] = "changed %d" % n
        rows[n % 7] = "changed %d" % n
        self.selected = (n * 37) % len(box)
        box.selectedindex = self.selected
        w.combo.selectedindex = n % 3
        w.track.value = n % 100
        w.bar.value = (n * 3) % 100
        w.box.text = "frame %d" % n
        w.label.text = "label %d" % n
        w.check.checked = n % 2 == 1
        w.go.enabled = n % 5 != 0

    def holds(self, what):
        """Every control reads back what the churn set last."""
        n = self.step
        equal(list(w.rows.items), rows, "%s: the list box's items" % what)
        equal((w.rows.selectedindex, len(w.rows)), (self.selected, ROWS), "%s: the list box" % what)
        equal((w.combo.selectedindex, w.combo.selecteditem), (n % 3, ("alpha", "beta", "gamma")[n % 3]),
              "%s: the combo box" % what)
        equal((w.track.value, w.bar.value), (n % 100, (n * 3) % 100), "%s: the values" % what)
        equal((w.box.text, w.label.text), ("frame %d" % n, "label %d" % n), "%s: the texts" % what)
        equal((w.check.checked, w.go.enabled), (n % 2 == 1, n % 5 != 0), "%s: the states" % what)
        equal((w.r0.checked, w.r1.checked), (False, True), "%s: the radio buttons as the user left them" % what)
        equal((o.box.text, o.check.checked, o.names.selectedindex, o.text, o.enabled), SET_WHILE_CLOSING,
              "%s: the other window, as the Disposed handler set it" % what)
        equal(list(o.names.items), ["one", "two", "three"], "%s: the other window's items" % what)


churn = Churn()


def kill_in_paint():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TOOLS],
                           capture_output=True, text=True, timeout=20).stdout.split()
    check(len(found) == 1, "one window to kill the connection of")
    if found:
        subprocess.run(["xdotool", "windowkill", found[0]], timeout=20)
        print("KILLED IN PAINT", flush=True)
state = {"frame": 0, "phase": "shown"}


def tick(target):
    state["frame"] += 1
    frame, phase = state["frame"], state["phase"]
    if phase == "shown" and disposals:
        print("CLOSED BY THE KILL at frame %d" % frame, flush=True)
        equal(sorted(disposals), [(OTHER, True, 0), (TOOLS, True, 0)], "each window's Disposed, once")
        check(w.disposed and o.disposed, "both windows are disposed")
        churn.holds("read back when the connection went")
        state["phase"], state["closed"] = "closed", frame
    churn()
    if phase == "shown":
        if frame == 5:
            # the user's click on r1 unchecks r0 without a word to it: r0 is read back as it went
            gtkpeek.click(gtkpeek.of_type(TOOLS, "GtkRadioButton")[1])
        if frame == KILL_AT and IN_PAINT:
            gtkpeek.at_next_draw(gtkpeek.window(TOOLS), kill_in_paint)
        elif frame == KILL_AT:
            print("WINDOWKILL %s" % TOOLS, flush=True)
        elif frame > GIVE_UP:
            check(False, "the connection was not killed within %d frames" % GIVE_UP)
            scene.result = "done"
    elif phase == "closed" and frame - state["closed"] >= AFTER:
        print("%d FRAMES AFTER" % (frame - state["closed"]), flush=True)
        churn.holds("%d frames after" % AFTER)
        # Shown again, old and new windows open nothing: the log says why, once.
        late = Window("Late Tools", Point(0, 0), Size(100, 100))
        late.Attach(TextBox(), id="box", text="late", position=Point(10, 10), size=Size(80, 28))
        for window in (w, o, late, w):
            window.Show()
        late.box.text = "stored"
        churn()
        churn.holds("shown again")
        equal((late.box.text, late.disposed, len(disposals)), ("stored", False, 2),
              "shown again: nothing opens, nothing closes")
        state["phase"] = "done"
        scene.result = "done"


scene = core.Scene()
scene.stopifnotactive = False  # the tool window may take the focus from the game's
Lib.scene = scene
run_ticking(scene, tick)
Lib.scene = None
print("GAME ENDS after %d frames" % state["frame"], flush=True)
report()

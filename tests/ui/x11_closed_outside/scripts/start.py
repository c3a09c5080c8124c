# A tool window of every control whose list box holds thousands of rows and changes at every
# frame, destroyed by another program (the driver runs "xdotool windowclose" when the game
# prints WINDOWCLOSE): the game goes on calling its controls, which answer as after the close
# box, with what they showed last. Then the same window shown again and destroyed by GTK
# inside a handler of its own button, and shown again and emptied of its controls; and a
# second window destroyed from outside that its Disposed handler shows again. The driver
# reads the output for GTK's complaints.
import core
from core import Lib, Point, Size, Range
from core.system import (Window, Label, GroupBox, TextBox, Button, ComboBox, ListBox,
                         RadioButton, CheckBox, TrackBar, ProgressBar)
from lmtest import check, equal, run_ticking, report
import gtkpeek

TITLE = "Closed Tools"
ROWS = 3000
CLOSE_AT = 10       # the frame that asks the driver to destroy the window
AFTER = 60          # frames of calls on the controls once the window went
GIVE_UP = 20000     # frames without the window going: the driver never destroyed it

w = Window(TITLE, Point(560, 60), Size(400, 330))
w.Attach(Label(), id="label", text="A label", position=Point(10, 10), size=Size(200, 20))
w.Attach(GroupBox(), id="group", text="Group", position=Point(220, 10), size=Size(170, 60))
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
disposals = []
w.Disposed += lambda sender, e: disposals.append((sender, e))
w.Show()
equal(gtkpeek.list_entries(gtkpeek.of_type(TITLE, "GtkScrolledWindow")[0]), rows, "GTK holds the rows")


class Churn:
    """Changes every control at each call, through setters and getters, as a panel refreshed
    every frame does; remembers what it set last."""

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
        equal(box.selecteditem, rows[self.selected], "the selected row")
        w.combo.selectedindex = n % 3
        w.track.value = n % 100
        w.bar.value = (n * 3) % 100
        w.box.text = "frame %d" % n
        w.label.text = "label %d" % n
        w.check.checked = n % 2 == 1
        w.go.enabled = n % 5 != 0
        check(w.track.value == n % 100 and w.box.text == "frame %d" % n, "read back at frame %d" % n)

    def holds(self, what):
        """Every control reads back what the churn set last."""
        n = self.step
        equal(list(w.rows.items), rows, "%s: the list box's items" % what)
        equal((w.rows.selectedindex, len(w.rows)), (self.selected, ROWS), "%s: the list box" % what)
        equal((w.combo.selectedindex, w.combo.selecteditem), (n % 3, ("alpha", "beta", "gamma")[n % 3]),
              "%s: the combo box" % what)
        equal((w.track.value, w.bar.value), (n % 100, (n * 3) % 100), "%s: the values" % what)
        equal((w.box.text, w.label.text, w.group.text), ("frame %d" % n, "label %d" % n, "Group"),
              "%s: the texts" % what)
        equal((w.check.checked, w.go.enabled), (n % 2 == 1, n % 5 != 0), "%s: the states" % what)


churn = Churn()
state = {"frame": 0, "phase": "shown", "closed": None}


def on_go(sender, e):
    # GTK destroys the window while this handler of one of its controls runs; the handler goes
    # on with the controls.
    gtkpeek.destroy(gtkpeek.window(TITLE))
    equal(len(disposals), 2, "the window destroyed inside a handler of its button is closed")
    churn()
    state["handled"] = True


w.go.Click += on_go


def tick(target):
    state["frame"] += 1
    frame, phase = state["frame"], state["phase"]
    churn()
    if phase == "shown":
        if frame == 5:
            # the user's click on r1 unchecks r0 without a word to it: r0 is read back as it went
            gtkpeek.click(gtkpeek.of_type(TITLE, "GtkRadioButton")[1])
        if frame == CLOSE_AT:
            print("WINDOWCLOSE %s" % TITLE, flush=True)
        if disposals:
            print("CLOSED FROM OUTSIDE at frame %d" % frame, flush=True)
            state["phase"], state["closed"] = "closed", frame
        elif frame > GIVE_UP:
            check(False, "the window was not destroyed from outside within %d frames" % GIVE_UP)
            state["phase"] = "given up"
            scene.result = "done"
    elif phase == "closed" and frame - state["closed"] >= AFTER:
        print("%d FRAMES AFTER" % (frame - state["closed"]), flush=True)
        closed_from_outside()
        shown_again()
        state["phase"] = "emptied"
        state["emptied"] = frame
    elif phase == "emptied" and frame - state["emptied"] >= 5:
        churn.holds("its controls torn down with their layout, the window staying")
        check(gtkpeek.window(TITLE) is not None, "the emptied window stays")
        equal(len(disposals), 2, "the emptied window is not closed")
        reopening()
        state["phase"], state["asked"] = "reopening", frame
    elif phase == "reopening":
        if reopened:
            reopened_checks()
            state["phase"] = "done"
            scene.result = "done"
        elif frame - state["asked"] > GIVE_UP:
            check(False, "the second window was not destroyed from outside within %d frames" % GIVE_UP)
            state["phase"] = "given up"
            scene.result = "done"


def closed_from_outside():
    equal([(s is w, e) for s, e in disposals], [(True, 0)], "Disposed once, as by the close box")
    check(w.disposed, "the window is disposed")
    check(gtkpeek.window(TITLE) is None, "GTK holds no window of that title")
    equal((w.r0.checked, w.r1.checked), (False, True), "the radio buttons as the user left them")
    churn.holds("after the window went")


def shown_again():
    # Show makes the window anew from what its controls kept, and it is live again.
    w.Show()
    found = gtkpeek.window(TITLE)
    check(found is not None, "Show made the window anew")
    if found is None:
        return
    lists = gtkpeek.of_type(TITLE, "GtkScrolledWindow")
    equal([gtkpeek.list_entries(l) for l in lists], [rows], "the new window's rows")
    churn()
    churn.holds("shown again")
    # GTK destroys it inside a handler of its button
    state["handled"] = False
    gtkpeek.click(gtkpeek.of_type(TITLE, "GtkButton")[0])
    check(state["handled"], "the button's handler ran")
    check(gtkpeek.window(TITLE) is None, "the window went inside the handler")
    churn.holds("after the window went inside a handler")
    # shown once more, then its controls go with their layout, the window staying
    w.Show()
    layout = gtkpeek.layout(TITLE)
    check(layout is not None, "Show made the window anew a second time")
    if layout is not None:
        gtkpeek.destroy(layout)
    churn.holds("its controls torn down with their layout")


# A window whose Disposed handler shows it again at once, destroyed from outside: it is made anew
# while GDK is still telling of the old one.
AGAIN = "Reopened Tools"
reopened = []


def reopening():
    again = Window(AGAIN, Point(560, 420), Size(200, 200))
    again.Attach(ListBox(), id="names", position=Point(10, 10), size=Size(180, 180))
    for name in ("one", "two", "three"):
        again.names.AddItem(name)
    again.names.selectedindex = 1

    def show_again(sender, e):
        reopened.append(e)
        sender.Show()
    again.Disposed += show_again
    again.Show()
    state["again"] = again
    print("WINDOWCLOSE %s" % AGAIN, flush=True)


def reopened_checks():
    again = state["again"]
    equal(reopened, [0], "the second window's Disposed")
    found = gtkpeek.of_type(AGAIN, "GtkScrolledWindow")
    equal([gtkpeek.list_entries(l) for l in found], [["one", "two", "three"]], "the window made anew in its handler")
    equal(again.names.selectedindex, 1, "its list box's selection, live again")
    again.names.AddItem("four")
    equal(gtkpeek.list_entries(found[0]) if found else None, ["one", "two", "three", "four"], "a live list again")


scene = core.Scene()
scene.stopifnotactive = False  # the tool window may take the focus from the game's
Lib.scene = scene
run_ticking(scene, tick)
Lib.scene = None
print("GAME ENDS after %d frames" % state["frame"], flush=True)
report()

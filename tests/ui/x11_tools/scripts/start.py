# A native window with every control, and one with sorted boxes and a track bar's ticks, on a
# real X server. The driver (widgets_x11.py) clicks, types, picks and drags with xdotool and reads
# the EVENT lines; "Finish" ends the game.
import core
from core import Lib, Point, Size, Range
from core.system import (Window, Label, GroupBox, TextBox, Button, ComboBox, ListBox,
                         RadioButton, CheckBox, TrackBar, ProgressBar)
from lmtest import check, equal, report
import gtkpeek


def log(event):
    def handler(sender=None, e=None):
        print("EVENT %s sender=%s e=%r" % (event, sender.id, e), flush=True)
    return handler


class ToolsScene(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.stopifnotactive = False  # the tools window takes the focus from the game's
        w = Window("Native Tools", Point(560, 60), Size(400, 330))
        self.window = w
        w.Attach(Label(), id="caption", text="A label", position=Point(10, 10), size=Size(200, 20))
        w.Attach(GroupBox(), id="group", text="Group", position=Point(220, 10), size=Size(170, 60))
        w.group.Attach(Label(), id="inner", text="Inside", position=Point(10, 20), size=Size(150, 20))
        w.Attach(TextBox(), id="name", position=Point(10, 80), size=Size(200, 28))
        w.Attach(Button(), id="go", text="Go", position=Point(10, 120), size=Size(100, 30))
        w.Attach(CheckBox(), id="debug", text="Debug", position=Point(120, 120), size=Size(120, 30))
        for i in range(3):
            w.Attach(RadioButton(), id="r%d" % i, text="R%d" % i, position=Point(10 + 110 * i, 160),
                     size=Size(100, 30))
        combo = ComboBox()
        for item in ("alpha", "beta", "gamma"):
            combo.AddItem(item)
        w.Attach(combo, id="scene", position=Point(10, 200), size=Size(200, 30))
        listing = ListBox()
        for item in ("one", "two", "three", "four"):
            listing.AddItem(item)
        w.Attach(listing, id="entities", position=Point(220, 80), size=Size(170, 110))
        w.Attach(TrackBar(), id="speed", range=Range(0, 100), position=Point(10, 240), size=Size(300, 40))
        w.Attach(ProgressBar(), id="busy", range=Range(0, 100000), value=50000,
                 position=Point(10, 290), size=Size(300, 20))
        w.Attach(Button(), id="finish", text="Finish", position=Point(320, 240), size=Size(70, 30))

        w.go.Click += log("Click")
        w.debug.CheckStateChanged += log("CheckStateChanged")
        w.debug.Click += log("Click")  # a check box's click fires CheckStateChanged alone
        for i in range(3):
            getattr(w, "r%d" % i).Click += log("Click")
            getattr(w, "r%d" % i).Click += self.on_radio
        w.name.TextChanged += log("TextChanged")
        w.scene.SelectedIndexChanged += log("SelectedIndexChanged")
        w.scene.SelectedItemChanged += log("SelectedItemChanged")
        w.entities.SelectedIndexChanged += log("SelectedIndexChanged")
        w.entities.SelectedItemChanged += log("SelectedItemChanged")
        w.speed.ValueChanged += log("ValueChanged")
        w.finish.Click += self.on_finish
        self.Activate += lambda sender=None, e=None: print("ACTIVE %r" % e, flush=True)
        w.Disposed += log("Disposed")
        w_own = [name for name in ("caption", "group", "name", "go", "debug", "r0", "r1", "r2", "scene",
                                   "entities", "speed", "busy", "finish") if getattr(w, name)]
        w.Show()
        # live read-backs of the GTK controls
        equal((w.caption.text, w.go.text, w.group.text), ("A label", "Go", "Group"), "texts")
        equal(w.scene.selecteditem, "alpha", "the stored selection found the items")
        equal(w.scene.text, "alpha", "a drop-down list's text is its selected entry")
        equal((w.busy.range.max, w.busy.value), (100000, 50000), "32-bit progress range")
        w.speed.range = Range(50, -50)  # reversed: GTK gets it in order, the control keeps it
        equal((w.speed.range.min, w.speed.range.max), (50, -50), "a reversed range reads back")
        # extremes reach GTK in a form it takes without complaint (the driver checks the log)
        w.speed.value = 2 ** 31 - 1
        equal(w.speed.value, 50, "a huge value is clamped into the range")
        w.busy.range = Range(-2 ** 31, 2 ** 31 - 1)
        equal((w.busy.range.min, w.busy.range.max), (-2 ** 31, 2 ** 31 - 1), "a 32-bit progress range")
        w.busy.range = Range(10, 0)
        w.busy.value = 5
        equal(w.busy.value, 5, "a reversed progress range")
        w.caption.size = Size(-5, 10 ** 6)
        w.caption.size = Size(200, 20)
        try:
            w.speed.value = 2 ** 40
            check(False, "a value beyond 32 bits was taken")
        except OverflowError:
            pass
        w.busy.range = Range(0, 100000)
        w.busy.value = 50000
        w.speed.range = Range(0, 100)
        w.speed.value = 0
        # programmatic changes through GTK notify nothing (the driver reads the log)
        w.debug.checked = True
        w.debug.checked = False
        w.r2.checked = True
        equal([getattr(w, "r%d" % i).checked for i in range(3)], [False, False, True], "radio set")
        w.r0.checked = True
        equal([getattr(w, "r%d" % i).checked for i in range(3)], [True, False, True],
              "a script's set unchecks no other radio button, shown as without a display")
        w.r0.checked = False
        # the label attached to the group box was never made: only the window's own controls are
        equal((len(gtkpeek.controls("Native Tools")), hasattr(w, "inner"), hasattr(w.group, "inner")),
              (len(w_own), False, False), "GTK's controls and the lookups leave out the group box's label")
        w.scene.selectedindex = 2
        w.scene.selectedindex = 0
        w.scene[1] = "beta"
        w.entities.AddItem("five", 0)
        w.entities.RemoveItem(0)
        w.entities.selectedindex = 0
        equal(w.entities.selecteditem, "one", "list selection")
        self.show_sorted()
        print("TOOLS SHOWN", flush=True)

    def show_sorted(self):
        # sorted boxes and a track bar's ticks, in a window of their own below the first
        s = Window("Sorted Tools", Point(560, 440), Size(400, 200))
        self.sorted_window = s
        fruit = ComboBox()
        fruit.sort = True
        for item in ("pear", "Apple", "banana"):
            fruit.AddItem(item)
        s.Attach(fruit, id="fruit", position=Point(10, 10), size=Size(180, 30))
        names = ListBox()
        for item in ("delta", "Alpha", "charlie"):
            names.AddItem(item)
        names.sort = True
        s.Attach(names, id="names", position=Point(210, 10), size=Size(180, 120))
        s.Attach(TrackBar(), id="ticks", range=Range(0, 20), position=Point(10, 140), size=Size(300, 50))
        for box in (fruit, names):
            box.SelectedIndexChanged += log("SelectedIndexChanged")
            box.SelectedItemChanged += log("SelectedItemChanged")
        s.Show()
        fruit.AddItem("Cherry")
        names.AddItem("Bravo", 0)
        names.AddItem("echo")
        # what GTK holds, read through the control and from GTK itself
        shown = []
        for i in range(len(fruit)):
            fruit.selectedindex = i
            shown.append(fruit.text)
        fruit.selectedindex = 0
        equal(shown, ["Apple", "banana", "Cherry", "pear"], "the sorted combo box's texts by place")
        equal(list(fruit.items), shown, "the combo box's items are at the places of their entries")
        combos = gtkpeek.of_type("Sorted Tools", "GtkComboBoxText")
        lists = gtkpeek.of_type("Sorted Tools", "GtkScrolledWindow")
        scales = gtkpeek.of_type("Sorted Tools", "GtkScale")
        equal([gtkpeek.combo_entries(c) for c in combos], [shown], "GTK's combo box entries")
        expected = ["Alpha", "Bravo", "charlie", "delta", "echo"]
        equal([gtkpeek.list_entries(l) for l in lists], [expected], "GTK's list box rows")
        equal(list(names.items), expected, "the list box's items")
        equal([gtkpeek.has_marks_below(t) for t in scales], [True], "the track bar has tick marks")
        # a huge range gets spaced marks, not one per value
        s.ticks.range = Range(-2 ** 31, 2 ** 31 - 1)
        s.ticks.range = Range(0, 20)

    def on_radio(self, sender, e):
        states = "".join("x" if getattr(self.window, "r%d" % i).checked else "-" for i in range(3))
        print("RADIOS %s" % states, flush=True)

    def on_finish(self, sender, e):
        w = self.window
        print("FINISH text=%r debug=%r speed=%r scene=%r" % (w.name.text, w.debug.checked,
                                                            w.speed.value, w.scene.selectedindex),
              flush=True)
        ticks = gtkpeek.of_type("Sorted Tools", "GtkScale")
        runs = [gtkpeek.ink_runs(t) for t in ticks]
        print("TICKS %r" % runs, flush=True)
        equal(runs, [21], "21 tick marks drawn for the range 0..20")
        self.result = "done"


scene = ToolsScene()
Lib.scene = scene
scene.Run()
Lib.scene = None
report()

# Combo boxes and list boxes of ten thousand entries, shown on the display: each change costs
# the toolkit what it changes. Adding is timed by the main thread's CPU, with room for the
# sanitized build on a slow machine (a list that did work over all its rows at each addition
# took ten times the bound); what an addition or a selection costs is counted in rows GTK lays
# out, sized at once and over the frames after, which a box that measured its whole list at
# each selection did once per entry.
import time
import core
import core.system as system
from lmtest import check, equal, run_ticking
import lmtest
import gtkpeek

ENTRIES = 10000
ADDING = 1.0     # CPU seconds for adding the entries
CLEARING = 0.4   # CPU seconds for clearing them
ROWS = 400       # rows laid out by the text cell over the frames after an addition or a selection

CASES = [  # the box, its height, the GTK widget that draws its rows
    (system.ComboBox, 30, lambda w: w),
    (system.ListBox, 200, gtkpeek.list_view),
]


class Case:
    def __init__(self, number, kind, height, view):
        self.name = "%s of %d" % (kind.__name__, ENTRIES)
        self.window = system.Window("Long %d" % number, core.Point(20 * number, 0), core.Size(300, 300))
        self.box = kind()
        self.window.Attach(self.box, id="box", position=core.Point(10, 10), size=core.Size(200, height))
        self.window.Show()
        shown = gtkpeek.controls("Long %d" % number)
        self.view = view(shown[0]) if shown else None
        cells = gtkpeek.text_cells(self.view) if self.view else []
        check(len(cells) == 1, "%s: the rows are drawn by one text cell (found %d)" % (self.name, len(cells)))
        self.count = gtkpeek.RowCount(cells[0]) if cells else None

    def rows(self):
        counted = self.count.rows if self.count else 0
        if self.count:
            self.count.rows = 0
        return counted

    def add(self):
        start = time.thread_time()
        for i in range(ENTRIES):
            self.box.AddItem("item %d" % i)
        self.adding = time.thread_time() - start
        if self.view:
            gtkpeek.measure(self.view)
        check(self.adding < ADDING, "%s: adding took %.2f s" % (self.name, self.adding))

    def select_last(self):
        self.added_rows = self.rows()
        check(self.added_rows < ROWS, "%s: %d rows laid out while adding and showing" % (self.name, self.added_rows))
        self.box.selectedindex = ENTRIES - 1
        if self.view:
            gtkpeek.measure(self.view)

    def clear(self):
        self.selected_rows = self.rows()
        check(self.selected_rows < ROWS, "%s: %d rows laid out after the selection" % (self.name, self.selected_rows))
        equal(self.box.selectedindex, ENTRIES - 1, "%s: the last entry is selected" % self.name)
        start = time.thread_time()
        self.box.Clear()
        self.clearing = time.thread_time() - start
        check(self.clearing < CLEARING, "%s: clearing took %.2f s" % (self.name, self.clearing))
        check(self.box.selectedindex == -1 and len(self.box) == 0, "%s: cleared" % self.name)
        print("%s: adding %.2f s, %d rows laid out; after the selection %d rows; clearing %.2f s"
              % (self.name, self.adding, self.added_rows, self.selected_rows, self.clearing), flush=True)
        if self.count:
            self.count.stop()


# A list box shown with nothing selected, then given the focus as the Tab key would: nothing
# gets selected and nothing notifies until the user picks; removing the selected entry leaves
# none; a selection GTK signals without a change notifies nothing.
quiet = system.Window("Quiet List", core.Point(0, 320), core.Size(300, 200))
picks = []
listing = system.ListBox()
for item in ("one", "two", "three", "four", "five"):
    listing.AddItem(item)
listing.selectedindex = -1
listing.SelectedIndexChanged += lambda sender, e: picks.append(e)
quiet.Attach(listing, id="names", position=core.Point(10, 10), size=core.Size(200, 150))
quiet.Show()

scene = core.Scene()
core.Lib.scene = scene
steps = []
for number, (kind, height, view) in enumerate(CASES):
    steps += [("make", number, kind, height, view), ("wait",), ("wait",), ("add",), ("wait",), ("wait",),
              ("select",), ("wait",), ("wait",), ("clear",)]
steps += [("focus",), ("wait",), ("wait",), ("done",)]
state = {"case": None}


def tick(target):
    if not steps:
        return
    step = steps.pop(0)
    if step[0] == "make":
        state["case"] = Case(*step[1:])
    elif step[0] == "add":
        state["case"].add()
    elif step[0] == "select":
        state["case"].select_last()
    elif step[0] == "clear":
        state["case"].clear()
    elif step[0] == "focus":
        gtkpeek.focus(gtkpeek.list_view(gtkpeek.controls("Quiet List")[0]))
    elif step[0] == "done":
        scene.result = "done"


run_ticking(scene, tick)

equal((listing.selectedindex, picks), (-1, []), "a list shown with nothing selected")
listing.selectedindex = 2
listing.RemoveItem(2)
equal(listing.selectedindex, -1, "the selected entry removed, nothing is selected")
listing.selectedindex = 3
listing.RemoveItem(0)
equal(listing.selectedindex, 2, "the selection stays with its entry when one before it goes")
equal(gtkpeek.list_entries(gtkpeek.controls("Quiet List")[0]), ["two", "four", "five"], "GTK's rows")
equal(picks, [], "no change by the script notifies")
# GTK signals its selection as changed also when it did not: only a change notifies
view = gtkpeek.list_view(gtkpeek.controls("Quiet List")[0])
gtkpeek.signal_selection(view)
equal(picks, [], "a selection signalled but unchanged notifies nothing")
gtkpeek.pick_row(view, 0)
gtkpeek.signal_selection(view)
equal((picks, listing.selectedindex), ([0], 0), "a pick notifies once, the signal after it nothing")
lmtest.report()

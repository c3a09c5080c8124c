# Texts of any width in a shown native window: every control of core.system gets as its text,
# and as an item when it takes items, 21 846 "€" (a row wider than the 32 767 pixels an X
# window can have), and a label gets thousands of lines; then a window of the same gets texts
# of tens of thousands of tabs (which the display lays out in time that grows with the square
# of their number), and one a text of thousands of short lines. Every control reads back the
# whole text it was given, and the main thread's CPU time from the first window shown to the
# third frame stays within an ordinary bound. The window keeps the size the script
# gave it, each control has the size it has with a short text, a combo box's dropped-down list
# fits the screen, and nothing asks the X server for what it refuses (the runner finds no line
# of a refused request). Then the game sends the
# X server a request it must refuse, on the native windows' connection: the line is logged
# once and the game goes on to its end.
import ctypes
import inspect
import time
import core
import core.system as system
from core import Point, Size
from lmtest import check, equal, run_ticking, report
import gtkpeek

WIDE = "\u20ac" * 21846
SCREEN_WIDTH = 1280  # the test's X server
CONTROL = Size(120, 40)
LIST = Size(120, 80)
TABS = "\t" * 20000
# The main thread's CPU time for the windows to be made, shown and drawn: about 0.3 s on the
# plain build; a line of 20 000 tabs laid out whole cost it seconds per control.
MOST_CPU = 6.0

kinds = [k for _, k in inspect.getmembers(system, inspect.isclass)
         if issubclass(k, system.Widget) and k not in (system.Widget, system.Window)]
check(len(kinds) >= 10, "the controls of core.system: %r" % [k.__name__ for k in kinds])

def show(title, text, lines, position, edit_text=None):
    """A window of every control, each with the text (and items) given (the text box with
    edit_text when given), and a label with the lines; answers the window and the names of
    the controls in the order placed."""
    window = system.Window(title, position, Size(400, 400))
    given = text
    names = []
    for i, kind in enumerate(kinds):
        control = kind()
        text = edit_text if kind is system.TextBox and edit_text is not None else given
        items = hasattr(control, "AddItem")
        if items:
            control.AddItem(text)
            control.AddItem("short")
            control.selectedindex = 0
        size = LIST if items else CONTROL
        window.Attach(control, id="c%d" % i, text=text, position=Point(10 + 130 * (i % 3), 10 + 90 * (i // 3)),
                      size=size)
        names.append(kind.__name__)
        controls.append((control, text, "%s of %r..." % (kind.__name__, text[:3])))
    window.Attach(system.Label(), id="lines", text=lines, position=Point(10, 370), size=Size(380, 20))
    names.append("Label of lines")
    window.Show()
    controls.append((window, title, "window %r..." % title[:8]))
    return window, names


# The same window with short texts shows each control at the size GTK gives it for the bounds
# (its theme may make one larger).
controls = []  # (control, text given, what it is)
started = time.thread_time()
short, names = show("Short", "x", "x", Point(420, 0))
window, _ = show("Wide " + WIDE, WIDE, "\u20ac\n" * 20000, Point(0, 0))
# (title, texts, lines of the label, the text box's text): texts of tabs everywhere, and of
# many short lines. The text box holds what the user edits whole and lays it out whole: it
# gets the tabs it can afford.
OTHERS = [("Tabs", TABS, TABS, TABS[:2000]), ("Lines", "a\n" * 20000, "a\n" * 20000, None)]
controls.clear()  # the wide text is more than the engine hands a control
others = [show(title + TABS, text, lines, Point(40 * i, 40 * i), edit)[0]
          for i, (title, text, lines, edit) in enumerate(OTHERS)]
for control, text, what in controls:
    equal(control.text, text, "%s reads back the whole text" % what)

title = window.text  # what GTK holds: the start of the title, cut where a character starts
check(title.startswith("Wide \u20ac\u20ac") and len(title) > 20000, "the window's title is long")
combos = [c for c in gtkpeek.controls(title) if gtkpeek.type_name(c) == "GtkComboBoxText"]
check(len(combos) == 1, "one combo box")

scene = core.Scene()
core.Lib.scene = scene
frames = []
popups = []


def tick(target):
    frames.append(1)
    n = len(frames)
    if n == 3:
        spent = time.thread_time() - started
        print("CPU TIME to the third frame: %.3f s" % spent, flush=True)
        check(spent < MOST_CPU, "the windows cost the main thread %.3f s, more than %.1f s" % (spent, MOST_CPU))
        equal(gtkpeek.window_size(title), (400, 400), "the window keeps its size")
        def sizes(title):
            return list(zip(names, [gtkpeek.allocated_size(c) for c in gtkpeek.controls(title)]))
        # (the label of lines excepted: it is as high as its lines, and the window clips it)
        for other in [title] + [o.text for o in others]:
            equal(sizes(other)[:-1], sizes("Short")[:-1],
                  "each control of %r... has the size it has with a short text" % other[:8])
        # a label wraps its text in the lines its height holds (two of 17 pixels in 40)
        labels = [c for name, c in zip(names, gtkpeek.controls(title)) if name == "Label"]
        equal([gtkpeek.label_lines(l) for l in labels], [2], "the lines of the wide label")
        gtkpeek.popup(combos[0])
    elif n == 6:
        popups.extend(gtkpeek.popup_sizes())
        gtkpeek.popdown(combos[0])
        check(len(popups) == 1 and 0 < popups[0][0] <= SCREEN_WIDTH,
              "the combo box's list drops down within the screen: %r" % popups)
    elif n == 8:
        # A pixmap that does not exist: the X server answers BadPixmap.
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XFreePixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XFreePixmap(gtkpeek.x_display(), 0x1FFFFFF0)
        x11.XFlush(gtkpeek.x_display())
        print("REFUSED REQUEST SENT", flush=True)
    elif n == 14:
        scene.result = "done"


run_ticking(scene, tick)
check(len(frames) >= 14, "frames after the refused request: %d" % len(frames))
equal(gtkpeek.window_size(title), (400, 400), "the window is still there")
print("WIDE TEXTS DONE", flush=True)
report()

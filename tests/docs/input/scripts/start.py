# What the guide and the reference say of input, the timer, the window, widget texts and the
# entity tree, checked against the engine. The game runs with -phone (test.txt), and its clicks
# and keys go through SDL's own queue, as the window's would.
#
# Sections:
#   the reference and the guide, read as files
#   widget texts: text_width unwrapped, an empty line over a long word, nowrap
#   the pivot: kept for scripts, ignored by the world matrix
#   the tree: no Detach; Attach moves; scene << child; obj >> "id"
#   the window: 1024 by 768 with -phone too; no title
#   files and sounds: nothing lists files; a sound is no entity
#   the focus: only a script moves it; a disposed widget keeps it
#   clicks and keys from the queue: no DoubleClick, KeyDown, a shown child, SceneOpen
#   over frames: msec is the machine's tick count, fps 1000 over a whole mean or inf
import ctypes
import ctypes.util
import math
import os
import struct
import time

import bitmapfont
import core
import core.media
from core import Lib
from lmtest import check, equal, every_frame, log_lines, report

# --- the reference and the guide, read as files ---------------------------------------------------
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    reference = f.read().splitlines()
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    guide = " ".join(f.read().split())


def described(start, where):
    """The reference's row that starts with start, after the heading that contains where."""
    at = next((i for i, line in enumerate(reference) if where in line), len(reference))
    return next((line for line in reference[at:] if line.startswith(start)), "")


def says(text, what):
    check(text in guide, "the guide says %s: %r" % (what, text))


def row_says(start, where, text, what):
    row = described(start, where)
    check(text in row, "%s: %r in %r" % (what, text, row))


OBJECT, WIDGET = "### class `core.Object`", "### class `core.Widget`"

# --- widget texts: text_width unwrapped, an empty line over a long word, nowrap -------------------
bitmapfont.Font("em").write("game/fonts")        # every glyph 8 wide, lines 10 apart
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/input.css", "w") as f:
    f.write("Note { width: 40; font-family: em; white-space: normal; }\n"
            "Capped { width: 40; max-width: 40; font-family: em; }\n"
            "Squeezed { width: 40; font-family: em; white-space: nowrap; }\n"
            "Panel { position: absolute; left: 0; top: 0; width: 100; height: 50; }\n")


class Note(core.Widget):
    pass


class Capped(core.Widget):
    pass


class Squeezed(core.Widget):
    pass


class Panel(core.Widget):
    pass


scene = core.Scene()
Lib.scene = scene
desk = core.Desktop()
scene.ui = desk
desk.LoadStyle("ui/input.css")
# (class, text, text_width, text_height, why)
TEXTS = [
    (Note, "ab cd ef", 64, 20, "wrapped at width 40 into two lines, measured on one"),
    (Note, "abcdefgh", 64, 20, "a word wider than the width under an empty first line"),
    (Note, "ab abcdefgh", 88, 20, "a long word after a short one: its own line, no empty one"),
    (Capped, "ab cd ef", 40, 20, "max-width breaks the measured line"),
    (Squeezed, "abcdefgh", 64, 10, "nowrap: one line, measured unsqueezed"),
    (Note, "", 0, 0, "no text"),
]
texts = []
for cls, text, width, height, why in TEXTS:
    widget = cls(text=text)
    desk << widget
    texts.append(widget)
    equal((widget.text_width, widget.text_height), (width, height), "%s %r: %s" % (cls.__name__, text, why))
for widget in texts:
    widget.Dispose()
row_says("| `text_width` |", WIDGET, "broken at the style's max-width: without a max-width the whole text on one line",
         "text_width's docstring says it is unwrapped without max-width")
row_says("| `text_width` |", WIDGET, "never squeezed by white-space: nowrap", "text_width's docstring says nowrap")
row_says("| `text_height` |", WIDGET, "stands on its own line under an empty one",
         "text_height's docstring says a long first word lies under an empty line")
says("`text_width` is the widest line measured apart from that: broken at the sheet's `max-width` only",
     "text_width is broken at max-width only")
says("when it starts the text (or a line after a line break) an empty line stays above it",
     "a long first word lies under an empty line")
says("`white-space: nowrap` keeps one line and squeezes a line wider than the `width` into it",
     "nowrap squeezes")

# --- the pivot: kept for scripts, ignored by the world matrix -------------------------------------
spun = core.Object(rotation=(0, 0, 90))
spun.pivot = core.geom.Vector3(10, 0, 0)
scene << spun
kid = core.Object(position=(5, 0, 0))
spun << kid
for name, entity, expected in (("the entity", spun, (0, 0, 0)), ("its child", kid, (0, 5, 0))):
    t = entity.matrix.translation
    equal((round(t.x), round(t.y), round(t.z)), expected, "%s turns about the origin, not the pivot" % name)
row_says("| `pivot` |", OBJECT, "the entity does not turn or scale about it (its world matrix and its drawing ignore it",
         "pivot's docstring says the entity does not turn about it")
says("Its `pivot` is a point kept for scripts: the world matrix and the drawing ignore it", "the pivot is ignored")

# --- the tree: no Detach; Attach moves; scene << child; obj >> "id" -------------------------------
check(not hasattr(core.Object, "Detach") and not hasattr(core.Widget, "Detach"),
      "entities and widgets have no Detach")
shelf, table, cup = core.Object(id="shelf"), core.Object(id="table"), core.Object(id="cup")
scene << shelf
scene << table
shelf << cup
tree_events = []
cup.ParentChanged += lambda: tree_events.append("ParentChanged")
cup.Created += lambda sender, e: tree_events.append("Created")
check(shelf >> "cup" is cup, "obj >> 'id' finds the descendant")
table.Attach(cup)
equal((shelf >> "cup", cup.parent.id, shelf.childless, tree_events), (None, "table", True, ["ParentChanged"]),
      "Attach to another parent moves the child: ParentChanged again, no Created")
scene << cup
equal((cup.parent.id, table.childless, scene >> "cup" is cup), (scene.id, True, True),
      "scene << child moves it back to the scene's root")
check(cup >> shelf is cup and cup.parent.id == "shelf", "child >> parent attaches and gives the child")
row_says("| `__rshift__` |", OBJECT, "obj >> 'id': the descendant of that id, or None", "Object >> 'id' is described")
row_says("| `Attach` |", OBJECT, "There is no Detach: attaching a child to another parent moves it",
         "Object.Attach's docstring says how a child leaves its parent")
says("There is no `Detach`: attaching a child to another parent moves it", "there is no Detach")
says('`obj >> "id"` is `obj.FindEntity("id")`', ">> 'id' is FindEntity")

# --- the window: 1024 by 768 with -phone too; no title --------------------------------------------
check(Lib.phone, "the game runs with -phone")
size = Lib.window.size
equal((size.width, size.height, desk.width), (1024, 768, 1024),
      "with -phone the window's size and the desktop are 1024 by 768")
equal(log_lines("Video mode:"), ["Video mode: 640x768"], "with -phone the video mode is 640 by 768")
check(not hasattr(core.IWindow, "title"), "the window has no title property")
window = Lib.window
window.title = "Lantern Desk"
check(Lib.window is not window and getattr(Lib.window, "title", None) is None,
      "a title set on one Lib.window is that Python object's attribute only")
row_says("| `size` |", "### class `core.IWindow`", "always 1024 by 768 (Size, read-only), with -phone too",
         "IWindow.size's docstring says 1024 by 768 with -phone")
row_says("| `size` |", "### class `core.IWindow`", "The window offers no title", "the window's reference says there is no title")
says("`core.Lib.window.size` is always 1024 by 768, the logical screen, also with `-phone`", "the size with -phone")
says('so `core.Lib.window.title = "X"` raises nothing and changes nothing', "a title set goes nowhere")
with open(os.path.join(os.path.dirname(os.path.dirname(os.environ["LM_GUIDE"])), "README.md"), encoding="utf-8") as f:
    readme = " ".join(f.read().split())
check("a 640 by 768 window (scripts still see a screen of 1024 by 768: `Lib.window.size`, the desktop)" in readme,
      "the README's switch table says what scripts see with -phone")

# --- files and sounds: nothing lists files; a sound is no entity ----------------------------------
equal(sorted(n for n in dir(core.IFileSystem) if not n.startswith("_")), ["CheckFile"],
      "the file search only checks a name")
os.makedirs("game/levels", exist_ok=True)
equal((Lib.file.CheckFile("ui/input.css"), Lib.file.CheckFile("levels")), (True, False),
      "CheckFile finds a file, not a folder")
row_says("| `CheckFile` |", "### class `core.IFileSystem`", "Nothing lists files or matches patterns",
         "CheckFile's docstring says nothing lists files")
says("but nothing lists the files or matches a pattern", "nothing lists files")
sound = core.media.Sound("sounds/none.ogg")
check(not any(hasattr(sound, name) for name in ("position", "listener", "distance")), "a sound has no place")
holder = core.Object()
before = len(log_lines("Can't create an unsupported class instance"))
check(holder.Attach(sound) is None and holder.childless, "a sound attached to an entity is not attached")
equal(len(log_lines("Can't create an unsupported class instance")) - before, 1, "attaching a sound is logged")
row_says("| `LoadSound` |", "### class `core.ISoundSystem`", "Sounds are not placed in the scene",
         "LoadSound's docstring says sounds have no place")
says('A sound has no place in the scene: it is no entity and has no position (`entity.Attach(sound)` logs "Can\'t create '
     'an unsupported class instance"', "a sound has no place")

# --- the focus: only a script moves it; a disposed widget keeps it --------------------------------
focus = []
first, second, third = core.Widget(id="first"), core.Widget(id="second"), core.Widget(id="third")
for widget in (first, second, third):
    desk << widget
    widget.GotFocus += lambda sender, e: focus.append(("got", sender.id, e))
    widget.LostFocus += lambda sender, e: focus.append(("lost", sender.id, e))
    widget.KeyDown += lambda sender, e: focus.append(("key", sender.id, e))
# (what a script does, the focus events it fires)
FOCUS = [
    (lambda: setattr(first, "selected", True), [("got", "first", True)]),
    (lambda: setattr(second, "selected", True), [("lost", "first", False), ("got", "second", True)]),
    (lambda: setattr(second, "selected", True), [("lost", "second", False), ("got", "second", True)]),
]
for step, (do, expected) in enumerate(FOCUS):
    del focus[:]
    do()
    equal(focus, expected, "focus step %d" % step)
equal([w.selected for w in (first, second, third)], [False, True, False], "one widget has the focus")
row_says("| `KeyDown` |", WIDGET, "after the scene's KeyDown", "KeyDown's docstring says the scene's comes first")
row_says("| `KeyDown` |", OBJECT, "An entity's (core.Object and its subclasses) never fires from keys, selected or not",
         "KeyDown's docstring says an entity's never fires")
row_says("| `selected` |", OBJECT, "never KeyDown", "Object.selected's docstring says no KeyDown")
says("**The keyboard focus.** Only a script moves it", "only a script moves the focus")
says("selecting the widget that has it fires both again", "selecting the focused widget fires both again")
says("A widget disposed of while selected keeps `selected` and gets no `LostFocus`", "a disposed widget keeps selected")

# --- clicks and keys from the queue: no DoubleClick, KeyDown, a shown child, SceneOpen ------------
sdl = ctypes.CDLL(ctypes.util.find_library("SDL2-2.0") or "libSDL2-2.0.so.0")


def push(layout, *values):
    event = ctypes.create_string_buffer(56)  # SDL_Event
    struct.pack_into(layout, event, 0, *values)
    check(sdl.SDL_PushEvent(event) == 1, "the event is queued")


def click(x, y, clicks):
    """A left press and release at (x, y), SDL's click count given (2: a double click's second)."""
    for kind, state in ((0x401, 1), (0x402, 0)):   # SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP
        push("<IIIIBBBxii", kind, 0, 0, 0, 1, state, clicks, x, y)


def key(scancode, keycode):
    push("<IIIBBxxiiHxxI", 0x300, 0, 0, 1, 0, scancode, keycode, 0, 0)   # SDL_KEYDOWN


heard = []


def hear(name):
    def handler(sender, e):
        heard.append((name, getattr(sender, "id", None), e.clicks if isinstance(e, core.MouseEventArgs) else e))
    return handler


tile = Panel(id="tile")                       # at the desktop's top left
desk << tile
tile.Click += hear("tile Click")
tile.DoubleClick += hear("tile DoubleClick")
scene.Click += hear("scene Click")
scene.DoubleClick += hear("scene DoubleClick")
scene.KeyDown += hear("scene KeyDown")
box = core.Box(id="box")
scene << box
box.KeyDown += hear("box KeyDown")
box.selected = True
shown = core.Widget(id="shown", width=20, height=20)
tile.Attach(shown, show="Click")
opened = []
scene.SceneOpen += lambda: opened.append(scene.time)
frames = {"before open": 0, "fps": []}
steps = []


def step(target):
    """Runs the next step once the one before it has been dispatched (one frame later)."""
    frames["fps"].append(Lib.timer.fps)
    if not opened:
        frames["before open"] += 1
        if frames["before open"] == 1:
            frames["pushed at"] = scene.time
            # Window pixels (10, 10): with -phone the setter and the reading differ by the
            # window's offset in the logical screen, so the reading decides.
            Lib.window.mouse = core.Point(10, 10)
            read = Lib.window.mouse
            Lib.window.mouse = core.Point(20 - read.x, 20 - read.y)
            equal((Lib.window.mouse.x, Lib.window.mouse.y), (10, 10), "the pointer is at (10, 10)")
            click(10, 10, 1)                    # while the scene opens
        return
    if steps:
        steps.pop(0)()
    else:
        scene.result = "done"


def after_opening():
    equal(heard, [("scene Click", None, 0)], "a click while the scene opens reaches the scene's own Click only")


def double_click():
    del heard[:]
    click(10, 10, 1)
    click(10, 10, 2)


def after_double_click():
    equal(heard, [("scene Click", "tile", 0), ("tile Click", "tile", 0)] * 2,
          "a double click is two Clicks, clicks 0 each, and no DoubleClick")
    equal((first.selected, second.selected, tile.selected), (False, True, False), "a click selects nothing")
    check(shown.visible, "the first Click showed the attached widget")
    del heard[:]
    click(10, 10, 1)


def after_show():
    equal(heard, [("scene Click", "shown", 0)], "the shown child, laid over its parent, takes the click")
    t, p = shown.matrix.translation, tile.matrix.translation
    equal((t.x, t.y), (p.x, p.y), "the attached widget lies at its parent's place")
    del heard[:]
    del focus[:]
    key(20, 0x71)                               # q
    key(43, 0x09)                               # Tab


def after_keys():
    equal(heard, [("scene KeyDown", scene.id, "q"), ("scene KeyDown", scene.id, "\t")],
          "the scene hears the keys; the selected box hears none")
    equal(focus, [("key", "second", "q"), ("key", "second", "\t")], "the selected widget hears them after the scene")
    check(second.selected and not third.selected, "Tab moves no focus")
    del focus[:]
    second.Dispose()


def after_dispose():
    key(20, 0x71)


def after_key_to_disposed():
    equal((second.selected, focus), (True, []), "a disposed widget keeps selected, no LostFocus, and hears no key")


steps.extend([after_opening, double_click, lambda: None, after_double_click, lambda: None, after_show,
              lambda: None, after_keys, lambda: None, after_dispose, lambda: None, after_key_to_disposed])
# msec is read between two readings of the machine's monotonic clock, so it must lie between
# them however long the machine takes over the three reads.
ticks_before = int(time.monotonic() * 1000)
msec_at_start = Lib.timer.msec
ticks_after = int(time.monotonic() * 1000)
every_frame(scene, step)
scene.Run()

check(frames["pushed at"] < 0.25, "the first click was pushed early in the opening: %r" % frames["pushed at"])
equal(len(opened), 1, "SceneOpen fires once")
check(opened and opened[0] >= 0.5 and frames["before open"] > 1,
      "SceneOpen fires at the opening's end, after timers ran: %r, %d frames" % (opened, frames["before open"]))
row_says("| `DoubleClick` |", WIDGET, "Never fires from the engine", "DoubleClick's docstring says it never fires")
row_says("| `clicks` |", "### class `core.MouseEventArgs`", "Always 0 from the engine", "clicks' docstring says 0")
row_says("| `Attach` |", WIDGET, "shown over its parent it takes the pointer", "Widget.Attach says where the child lies")
says("**Double clicks.** The engine fires no `DoubleClick`", "no DoubleClick fires")
says("`MouseEventArgs.clicks` is 0 in every event the engine fires", "clicks is 0")
says("A key goes first to the scene's `KeyDown` (`sender` the scene), then to every selected widget's", "key order")
says("once shown it lies over its parent and takes the pointer there, even without a handler of its own",
     "the shown child takes the pointer")
says("`SceneOpen` fires once, when the scene's opening ends (`scene.time` about 0.5), frames after its timers and "
     "updates began to run; until then a click reaches only the scene's own events", "when SceneOpen fires")

# --- over frames: msec is the machine's tick count, fps 1000 over a whole mean or inf -------------
WRAP = 2 ** 32         # msec is 32 bits that wrap
check((msec_at_start - ticks_before) % WRAP <= (ticks_after - ticks_before) % WRAP + 1,
      "msec is the machine's tick count: %d, monotonic %d to %d ms"
      % (msec_at_start, ticks_before % WRAP, ticks_after % WRAP))
readings = frames["fps"]
whole = [f for f in readings if math.isinf(f) or abs(1000 / f - round(1000 / f)) < 1e-3]
equal(whole, readings, "every fps reading is 1000 over a whole number of milliseconds, or inf")
row_says("| `msec` |", "### class `core.ITimer`", "milliseconds since the machine started", "msec's docstring")
row_says("| `fps` |", "### class `core.ITimer`", "inf while those 64 frames add up to under 64 ms", "fps's docstring")
says("`core.Lib.timer.msec` is the machine's millisecond tick count", "msec is the tick count")
says("and `inf` while those 64 frames add up to under 64 ms", "fps can be inf")
report()

# What the guide and the reference say about widget layout, style sheet properties and
# background pieces, held to the engine: the numbers a script reads and the pixels drawn (F12
# screenshots read back). The doc's words each check stands for are read from the doc files, so
# a changed text fails here as a changed engine does.
#
# - The guide's list of style properties is the reader's whole list: every name the reader takes
#   (the grammar's table in the engine's source, each one also loaded by the engine) is in the
#   guide, and every name the guide lists loads; the names the guide says do nothing change
#   neither the numbers of a widget nor one pixel of it.
# - framesize holds the margins (an auto margin counts what it fills); matrix.translation is the
#   margin box's corner and the widget draws its margins further in; right and bottom move a
#   widget left and up; an auto top margin works from the parent's whole height; min-width and
#   max-width limit only a width the widget works out itself.
# - Background pieces show only over a background material that leaves depth alone.
import os
import re
import sys

import bitmapfont
import core
import tga
from lmtest import check, equal, read_bmp, report, run_to_screenshot

GUIDE = open(os.environ["LM_GUIDE"], encoding="utf-8").read()
REFERENCE = open(os.environ["LM_API_REFERENCE"], encoding="utf-8").read()
SOURCE_ROOT = os.path.dirname(os.path.dirname(os.environ["LM_GUIDE"]))


def flat(text):
    return " ".join(text.split())


def says(doc, name, words):
    """Checks that the doc holds the words (blanks and line breaks folded)."""
    check(flat(words) in flat(doc), "%s says: %s (start.py line %d)" % (name, words, sys._getframe(1).f_lineno))


def reference_row(cls, member):
    """The text of a member's row in the reference, under the class's heading."""
    at = REFERENCE.index("### class `%s`" % cls)
    row = re.search(r"^\| `%s` \|.*$" % re.escape(member), REFERENCE[at:], re.M)
    return row.group(0) if row else ""


os.makedirs("game/ui", exist_ok=True)
os.makedirs("game/fonts", exist_ok=True)
os.makedirs("game/textures", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
tga.write_tga("game/textures/blue.tga", tga.solid(8, 8, (0, 0, 255, 255)))
tga.write_tga("game/textures/green.tga", tga.solid(8, 8, (0, 255, 0, 255)))
tga.write_tga("game/textures/red.tga", tga.solid(8, 8, (255, 0, 0, 255)))

# --- the guide's list of properties against the reader's ------------------------------------------
grammar = open(os.path.join(SOURCE_ROOT, "engine/foundation/css_grammar.cpp")).read()
table = grammar[grammar.index("property_table[] = {"):]
READER = re.findall(r'"([^"]+)"', table[:table.index("};")])
check(len(READER) > 300, "the reader's table is found in its source (%d names)" % len(READER))

section = GUIDE[GUIDE.index("The reader takes the property names"):GUIDE.index("Colours in sheets are names")]
rows = [line for line in section.splitlines() if line.startswith("| `")]
ACTIVE = [name for row in rows for name in re.findall(r"`([A-Za-z][\w-]*)`", row.split(" | ")[0])]
inert_text = section[section.index("Read and doing nothing"):]
INERT = re.findall(r"`([A-Za-z][\w-]*)`", inert_text)
INERT = [name for name in INERT if name != "columns"]      # the pointer to the widget property
listed = ACTIVE + INERT
equal([n for n in READER if n not in listed], [], "every name the reader takes is in the guide's list")
equal([n for n in listed if n not in READER], [], "every name of the guide's list is the reader's")
equal(sorted(n for n in set(listed) if listed.count(n) > 1), [], "the guide lists each name once")

probe = core.Desktop()
refused = []
for n, name in enumerate(listed):
    with open("game/ui/name%d.css" % n, "w") as f:
        f.write("Widget { %s: 1; }\n" % name)
    try:
        probe.LoadStyle("ui/name%d.css" % n)
    except RuntimeError as error:
        refused.append((name, str(error)))
equal(refused, [], "the reader takes every name of the guide's list")
with open("game/ui/unknown.css", "w") as f:
    f.write("Widget { foo: 1; }\n")
try:
    probe.LoadStyle("ui/unknown.css")
    check(False, "a name the reader does not know stops it")
except RuntimeError as error:
    check("failed at line" in str(error), "a name the reader does not know stops it: %s" % error)
del probe

# Every name the guide says does nothing changes no number of a widget with a text, margins,
# padding, a border and a background (each name alone, on a fresh desktop).
BASE = ("width: 200; height: 60; margin: 4 6 8 10; padding: 3 5 7 9; border-width: 2;"
        " background-color: #FF402060; font-family: system; color: #FFFFFFFF;")


def inert_value(name):
    return "#FFFF0000" if name.endswith("color") else "10"


def numbers(extra, n):
    path = "ui/inert%d.css" % n
    with open("game/" + path, "w") as f:
        f.write("Widget { %s }\nWidget { %s }\n" % (BASE, extra))
    desktop = core.Desktop()
    desktop.LoadStyle(path)
    desktop << core.Widget(id="first", height=30)
    widget = core.Widget(id="w", text="Middle")
    desktop << widget
    t = widget.matrix.translation
    return (widget.width, widget.height, widget.framesize.width, widget.framesize.height,
            t.x, t.y, widget.text_width, widget.text_height)


plain = numbers("", 0)
moved = [(name, numbers("%s: %s;" % (name, inert_value(name)), n + 1))
         for n, name in enumerate(INERT)]
equal([(name, got) for name, got in moved if got != plain], [],
      "the names the guide says do nothing change no size or place (%d names)" % len(INERT))
says(GUIDE, "the guide", "no property moves a text down (`vertical-align` does nothing)")


# --- screenshots ----------------------------------------------------------------------------------
def shoot(scene):
    """Runs the scene, asks for an F12 screenshot once it has faded in and ends it when the file
    is written; answers (width, height, pixel) of the shot."""
    result, new = run_to_screenshot(scene, give_up=20)
    equal(result, "shot", "the scene ran until its screenshot was written")
    core.Lib.scene = None
    check(len(new) == 1, "one screenshot was written: %r" % new)
    return read_bmp(new[0]) if new else (0, 0, lambda x, y: (0, 0, 0))


def near(got, want):
    return all(abs(a - b) <= 24 for a, b in zip(got, want))


RED, GREEN, BLUE, YELLOW, BLACK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0)


def at(pixel, x, y, want, what):
    got = pixel(x, y)
    check(near(got, want), "%s: pixel (%d, %d) is %r, not %r" % (what, x, y, got, want))


# The names that do nothing leave every pixel of a widget as it was: two widgets side by side in
# columns, the second with every one of them, drawn alike.
# Below them, pairs that the guide's table says draw alike: a shorthand and what it stands for.
PAIRS = (("background-color: #FF00A000;", "background: #FF00A000;"),
         ("font-family: system; font-size: 16; font-style: italic;", "font: system 16 italic;"),
         ("color-min: #FFFF0000; color-max: #FF00FF00;", "color: #FFFF0000 #FF00FF00;"),
         ("color-min: #FF0000FF; color-max: #FF0000FF;", "color: #FF0000FF;"))
with open("game/ui/alike.css", "w") as f:
    f.write("Widget { %s }\n#changed { %s }\n"
            % (BASE, " ".join("%s: %s;" % (n, inert_value(n)) for n in INERT)))
    for n, (longhand, shorthand) in enumerate(PAIRS):
        f.write("#long%d { %s }\n#short%d { %s }\n" % (n, longhand, n, shorthand))
scene = core.Scene()
core.Lib.scene = scene
scene.background_color = "#000000"
desktop = core.Desktop()
scene.ui = desktop
desktop.LoadStyle("ui/alike.css")
desktop.columns = 2
same, changed = core.Widget(id="same", text="Middle"), core.Widget(id="changed", text="Middle")
desktop << same
desktop << changed
for n in range(len(PAIRS)):
    desktop << core.Widget(id="long%d" % n, text="Middle")
    desktop << core.Widget(id="short%d" % n, text="Middle")
offset = int(changed.matrix.translation.x - same.matrix.translation.x)
equal(offset, desktop.width // 2, "the two widgets stand a cell apart")
width, height, pixel = shoot(scene)
box_w, box_h = same.framesize.width, same.framesize.height
differ = [(x, y) for y in range(box_h) for x in range(box_w) if pixel(x, y) != pixel(x + offset, y)]
lit = sum(1 for y in range(box_h) for x in range(box_w) if pixel(x, y) != BLACK)
check(lit > 200 * 60 // 2, "the plain widget draws its background and text (%d pixels)" % lit)
equal(differ[:5], [], "the names the guide says do nothing change no pixel (%d differ)" % len(differ))
text_rows = [y for y in range(box_h) if any(min(pixel(x + offset, y)) > 200 for x in range(box_w))]
check(text_rows and max(text_rows) < 4 + 2 + 3 + 20,
      "the text stays on the top row with vertical-align set: rows %r" % text_rows[:3])
row_h = box_h      # every row is as tall as the first: the same sizes
for n, (longhand, shorthand) in enumerate(PAIRS):
    top = (n + 1) * row_h
    differ = [(x, y) for y in range(top, top + row_h) for x in range(box_w)
              if pixel(x, y) != pixel(x + offset, y)]
    equal(differ[:5], [], "'%s' draws as '%s' (%d pixels differ)" % (shorthand, longhand, len(differ)))
says(GUIDE, "the guide", "`COLOUR MATERIAL`: the first two words as `background-color`, `background-image`")
says(GUIDE, "the guide", "`FAMILY SIZE STYLE`: the first words as `font-family`, `font-size`, `font-style`")
says(GUIDE, "the guide", "(`color: A B;` sets both, one colour sets both to it)")
del scene, desktop, same, changed

# Margins, framesize and matrix.translation; right and bottom; an auto top margin.
with open("game/ui/boxes.css", "w") as f:
    f.write("#boxed { width: 100; height: 20; margin: 10 30; padding: 5; background-color: #FFFF0000; }\n"
            "#centred { width: 200; height: 40; margin: 6 auto; padding: 4; background-color: #FF00FF00; }\n"
            "#foot { width: 200; height: 100; margin-top: auto; margin-bottom: 48; background-color: #FF0000FF; }\n"
            "#anchored { position: absolute; right: 10; bottom: 10; width: 100; height: 20;"
            " background-color: #FFFFFF00; }\n"
            "#both { position: absolute; left: 5; right: 10; top: 5; bottom: 10; width: 5; height: 5; }\n"
            "#parent { position: absolute; left: 300; right: 3; top: 300; width: 50; height: 50; }\n"
            "#child { width: 5; height: 5; }\n"
            "#fixed { width: 50; min-width: 80; max-width: 20; height: 10; position: absolute; }\n"
            "#capped { max-width: 60; height: 10; position: absolute; }\n"
            "#least { min-width: 80; height: 10; position: absolute; }\n"
            "#clash { min-width: 80; max-width: 20; height: 10; position: absolute; }\n"
            "#texted { min-width: 80; height: 10; font-family: system; position: absolute; top: 500; }\n")
scene = core.Scene()
core.Lib.scene = scene
scene.background_color = "#000000"
desktop = core.Desktop()
scene.ui = desktop
desktop.LoadStyle("ui/boxes.css")
W, H = desktop.width, desktop.height
made = {}
for name in ("boxed", "centred", "foot", "anchored", "both", "parent", "fixed", "capped", "least", "clash",
             "texted"):
    made[name] = core.Widget(id=name, text="ab" if name == "texted" else "")
    desktop << made[name]
child = core.Widget(id="child")
made["parent"] << child


def corner(name):
    t = made[name].matrix.translation
    return (t.x, t.y)


def frame(name):
    return (made[name].framesize.width, made[name].framesize.height)


framesize_row = reference_row("core.Widget", "framesize")
matrix_row = reference_row("core.Widget", "matrix")
says(framesize_row, "framesize's docstring", "The size with the margins, border and padding")
says(framesize_row, "framesize's docstring", "a widget centred by auto margins is as wide as its cell")
says(matrix_row, "matrix's docstring", "Its translation is the top left of the widget's margin box")
says(GUIDE, "the guide", "`widget.matrix.translation`, the top left on the screen of its margin box")
says(GUIDE, "the guide", "the widget draws its border box (background, border image) the left and top margins further in")
equal(frame("boxed"), (100 + 2 * 30 + 2 * 5, 20 + 2 * 10 + 2 * 5), "framesize holds margins and padding")
equal(corner("boxed"), (0, 0), "matrix.translation is the margin box's corner")
check(W - 1 <= frame("centred")[0] <= W, "auto margins fill the cell: framesize %r" % (frame("centred"),))
centred_left = corner("centred")[0] + (frame("centred")[0] - made["centred"].width) // 2 - 4
equal(centred_left, (W - 208) // 2, "half of framesize.width - width finds a centred widget's content")
rows_above = frame("boxed")[1] + frame("centred")[1]
equal(corner("foot"), (0, rows_above), "the cell of foot starts under the rows above")
equal(frame("foot")[1], H, "foot's auto top margin fills the whole height less its own")
says(GUIDE, "the guide", "`auto` on the top and bottom works from the parent's whole height")
equal(corner("anchored"), (-10, -10), "right: 10; bottom: 10; move a widget to (-10, -10)")
equal(corner("both"), (-10, 5), "right wins over left, top over bottom")
equal((child.matrix.translation.x, child.matrix.translation.y), (-3 - 3, 300),
      "a parent's right reaches a child that sets neither")
says(GUIDE, "the guide", "`right: 10;` is `left: -10;` and `bottom: 10;` is `top: -10;`: they move the widget left or up")
says(GUIDE, "the guide", "`right` wins over `left` and `top` over `bottom`; a parent's `right` or `bottom` reaches its children that set neither")
equal(made["fixed"].width, 50, "a sheet's width is taken whatever min-width and max-width say")
equal(made["capped"].width, 60, "max-width holds a cell's width")
equal(made["least"].width, W, "min-width leaves a wider cell's width")
equal(made["clash"].width, 80, "a min-width larger than max-width wins")
says(GUIDE, "the guide", "A `min-width` larger than `max-width` wins")
check(made["texted"].text_width < 80 and made["texted"].width == 80,
      "min-width widens a short text's width to 80 (text %d)" % made["texted"].text_width)
says(GUIDE, "the guide", "limits on a width the widget works out itself")
says(GUIDE, "the guide", "a width set by the sheet or the script is taken as it is, whatever they say")

width, height, pixel = shoot(scene)
# boxed draws its border box from its margins: red from (30, 10) to (139, 39).
for x, y, want in ((30, 10, RED), (139, 39, RED), (29, 20, BLACK), (140, 20, BLACK), (60, 40, BLACK)):
    at(pixel, x, y, want, "boxed")
# centred: green from its auto margin and 6 down, under boxed's 50 rows.
left = (W - 208) // 2
for x, y, want in ((left, 56, GREEN), (left + 207, 56 + 47, GREEN), (left - 1, 70, BLACK),
                   (left + 208, 70, BLACK), (left + 10, 55, BLACK)):
    at(pixel, x, y, want, "centred")
# foot: blue from the rows above plus its top margin (the whole height less 148).
top = rows_above + H - 148
for x, y, want in ((100, min(top, H - 1), BLUE), (100, top - 1, BLACK), (100, top - 50, BLACK)):
    at(pixel, x, y, want, "foot")
# anchored: yellow from (-10, -10), cut at the screen's corner.
for x, y, want in ((0, 0, YELLOW), (89, 9, YELLOW), (90, 5, BLACK), (5, 10, BLACK)):
    at(pixel, x, y, want, "anchored")
del scene, desktop, made, child

# --- background pieces ----------------------------------------------------------------------------
for cls, member in (("core.Scene", "AddBackgroundPiece"), ("core.Scene", "AddBackgroundPieceRect")):
    row = reference_row(cls, member)
    says(row, member, "A piece shows only in a scene with a background material")
    says(row, member, "a background material that writes depth (the default) hides every piece, "
                      "one with DEPTHMASK=\"FALSE\" lets them show; without a background nothing of them is drawn")
says(GUIDE, "the guide", "in a scene without a `background` nothing of them shows, and over a background "
                         "material that writes depth")
says(GUIDE, "the guide", "Give the scene a background material with `DEPTHMASK=\"FALSE\"` and the pieces show over it")

# The world is drawn after the background: a background that writes depth hides it too, and only
# the interface shows. A red plane in the scene, seen from straight above (600 units tall).
says(GUIDE, "the guide", "a background material that writes depth (every material does unless it says so) "
                         "hides the whole world drawn after it")
says(reference_row("core.Scene", "background"), "Scene.background",
     "It must leave the depth buffer alone (DEPTHMASK=\"FALSE\" in its material): one that writes depth "
     "hides every entity drawn after it, and only the interface shows.")
import math  # noqa: E402
import core.media  # noqa: E402
from core.geom import Vector3  # noqa: E402

CASES = ((None, BLACK, "no background: nothing drawn"),
         ("layout/plain", BLUE, "a background that writes depth hides the pieces"),
         ("layout/sky", GREEN, "a background with DEPTHMASK FALSE shows them"))
for background, want, what in CASES:
    scene = core.Scene()
    core.Lib.scene = scene
    scene.background_color = "#FFFFFF"
    if background:
        scene.background = background
    scene.AddBackgroundPieceRect(core.Rectangle(0, 0, 512, 384), core.Rectangle(0, 0, 8, 8),
                                 core.Material("textures/green"))
    scene.AddBackgroundPiece(core.Point(600, 400), core.Rectangle(0, 0, 8, 8), core.Material("textures/green"))
    scene.camera = core.media.Camera(id="above", position=Vector3(0, 0, 1000),
                                     fov=-math.degrees(2 * math.atan(300 / 1000)))
    scene << core.Plane(position=(250, -200, 0), size=(100, 100), material="textures/red")
    width, height, pixel = shoot(scene)
    at(pixel, 832, 640, BLUE if background == "layout/plain" else RED, what + " (the world: a plane)")
    at(pixel, 100, 100, want, what + " (the stretched piece)")
    at(pixel, 603, 403, want, what + " (the unscaled piece)")
    at(pixel, 700, 600, BLACK if background is None else BLUE, what + " (beside the pieces)")
    del scene
report()

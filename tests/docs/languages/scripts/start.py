# What the guide says a game in several languages meets, checked against the engine: the codes
# a text holds, a font's material, the console's and the statistics' font, keys that ignore the
# case of A to Z alone, a widget's measure of a long text, the count of what a Text lays out and
# a pause in the opening fade.
#
# Sections:
#   fonts and materials, written before the first scene
#   a pause in the opening: SceneOpen on time, the clock standing
#   keys ignore the case of A to Z alone
#   codes in a text: what they take from widths and wrapping
#   a long text measured without max-width
#   a Text's first 4096 characters, as the README counts them
#   the picture: codes, a font's material, Texts, the console, the statistics
#   what the picture shows
import ctypes
import os
import re
import struct

import bitmapfont
import core
import tga
from core import Lib
from lmtest import check, equal, every_frame, read_bmp, report, screenshots

GLYPH = 32                    # the face's glyphs on the screen: bitmapfont's 8 at scale 4


def guide_words():
    """The guide's text with its line breaks and runs of blanks made single blanks."""
    with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
        return " ".join(f.read().split())


def guide_text():
    with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
        return f.read()


def logged_between(first, last):
    path = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\n") for line in f]
    return lines[lines.index(first) + 1:lines.index(last)]


# --- fonts and materials, written before the first scene ------------------------------------------
# "system" is a solid face: every one of its 256 glyphs a white box of 8 by 8 on a page that is
# white throughout, so each line the console and the statistics draw is a bar that shows its
# place. "face" is the asset writer's face at scale 4 with its material element, "bare" the same
# face without one, "em" the guide's face of 8 pixels a glyph.
os.makedirs("game/fonts", exist_ok=True)
tga.write_tga("game/fonts/system_0.tga", tga.solid(8, 8, (255, 255, 255)), bits=24)
with open("game/fonts/system.fnt", "w") as f:
    f.write('<font><info size="8" outline="0"/><common lineHeight="10" base="8" scaleW="8" scaleH="8"/>'
            '<pages><page id="0" file="system_0.tga"/></pages><chars>%s</chars></font>'
            % "".join('<char id="%d" x="0" y="0" width="8" height="8" xadvance="8"/>' % c for c in range(256)))
face = bitmapfont.Font("face", 4)
face.write("game/fonts")
bitmapfont.Font("bare", 4).write("game/fonts")
bitmapfont.Font("em").write("game/fonts")
os.makedirs("game/materials", exist_ok=True)
with open("game/materials/materials.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<materials>\n%s\n</materials>\n' % face.material_entry())
# The guide's element for its face em is the one the writer gives.
block = re.search(r"^```xml\n<!-- materials/materials.xml -->\n(<material name=\"fonts/em_0\".*?)^```$", guide_text(),
                  re.S | re.M)
equal(block and block.group(1).strip(), bitmapfont.Font("em").material_entry(),
      "the guide's materials element for em is what material_entry() writes")
words = guide_words()
check("A font's page is drawn with the material `fonts/NAME_0`" in words
      and "without one the page is a plain texture, and every glyph shows as a solid box the size of its cell "
          "(white, in a face `bitmapfont.py` writes), without a word" in words
      and "so it is written before the game starts, or in `start.py` before its first scene" in words,
      "the guide says what a font's page needs, and when the file is read")

# --- a pause in the opening: SceneOpen on time, the clock standing --------------------------------
before = Lib.timer.msec
opening = core.Scene()
Lib.scene = opening
opened, paused_at, held = [], [], []


def take_pauser(target):
    if not paused_at and opening.time >= 0.2:
        held.append(core.Pauser())
        paused_at.append(opening.time)
    if opened and Lib.timer.msec - before > 800:
        opening.result = "opened"
    elif Lib.timer.msec - before > 20000 and not opening.result:
        del held[:]                             # the pause let go, so the scene can close
        opening.result = "never opened"         # the checks below say what is missing


opening.SceneOpen += lambda: opened.append((opening.time, opening.paused, Lib.timer.msec - before))
every_frame(opening, take_pauser, nopause=True)
equal(opening.Run(), "opened", "the opening scene ran")
check(paused_at and paused_at[0] < 0.5, "the pauser came in the first half second: %r" % paused_at)
equal(len(opened), 1, "SceneOpen fired once")
if opened and paused_at:
    at, paused, after = opened[0]
    check(paused, "SceneOpen fired while the pauser held the scene")
    equal(at, paused_at[0], "scene.time at SceneOpen is the time the pause stopped")
    check(after >= 450, "SceneOpen came after half a second of frames: %d ms" % after)
check("a pauser taken in the first half second leaves the picture clearing and `SceneOpen` firing half a second "
      "of frames after the scene began, while the pause goes on, and `scene.time` then reads only the time that ran "
      "before the pause (0.2 for a pauser taken at 0.2)" in words, "the guide says what a pause does to the opening")
del held[:]

# --- keys ignore the case of A to Z alone ---------------------------------------------------------
os.makedirs("game/language/en", exist_ok=True)
with open("game/language/en/cases.txt", "w", encoding="utf-8") as f:
    f.write("*Title\nAdventure\n*A\u00f1o\nyear\n")
cases = core.text.Localization("cases.txt")
row = next((line for line in guide_text().splitlines() if line.startswith("| `*KEY` |")), "")
said = re.search(r"`\*(\w+)` and `GetString\(\"(\w+)\"\)` meet, and `\*(\w+)` and `GetString\(\"(\w+)\"\)`, "
                 r"but `GetString\(\"(\w+)\"\)` finds nothing", row)
check(said, "the texts table says which keys meet: %r" % row)
if said:
    written, asked, beyond, asked_beyond, missed = said.groups()
    equal((cases.GetString(asked), cases.GetString(asked_beyond)), ("Adventure", "year"),
          "%s finds *%s and %s finds *%s" % (asked, written, asked_beyond, beyond))
    equal(cases.GetString(missed), missed, "%s finds nothing" % missed)
    equal((written, beyond), ("Title", "A\u00f1o"), "the keys the table names are this file's")

# --- codes in a text: what they take from widths and wrapping -------------------------------------
measures = core.Desktop()
with open("game/ui_measures.css", "w") as f:
    f.write("Em { font-family: em; }\n#coded { width: 40; }\n#hidden { width: 32; }\n")
measures.LoadStyle("ui_measures.css")


class Em(core.Widget):
    pass


coded, hidden, marked = Em(id="coded", text="ab ~c~ccd"), Em(id="hidden", text="ab \x01cd"), Em(text="~cab~c")
for widget in (coded, hidden, marked):
    measures << widget
equal(coded.text_height, 10, "codes take no room when wrapping: 'ab ~c~ccd' fits 40 pixels on one line")
equal(hidden.text_height, 20, "hidden glyphs keep theirs: 'ab \\x01cd' wraps at 32 pixels")
equal(marked.text_width, 16, "text_width counts '~cab~c' as ab")
check("The codes take no room: widths (`text_width`, a `Text`'s `width`) and wrapping count the glyphs, hidden ones "
      "too." in words, "the guide says the codes take no room and hidden glyphs keep theirs")

# --- a long text measured without max-width -------------------------------------------------------
long_lines = [Em(text="a" * n) for n in (1249, 1300)]
for widget in long_lines:
    measures << widget
equal([w.text_width for w in long_lines], [9992, 10000], "without max-width a line passing 9999 pixels is broken "
      "after the glyph that passes them")
check("so `text_width` never reads more than 9999 and one glyph (10000 for 1300 glyphs 8 wide)" in words,
      "the guide says how far text_width reads without a max-width")

# --- a Text's first 4096 characters, as the README counts them ------------------------------------
# The glyphs of em are 8 wide, a bold one 9: a width says how many characters were laid out.
SURFACE = [
    ("no_glyph", "\u4e2d" * 4096 + "a", 0),                       # 4096 characters without a glyph fill it
    ("breaks", "\n" * 8 + "~i~i" + "a" * 4096 + "a", 4096 * 8),   # line breaks and codes count none
    ("bold", "~b" + "a" * 2048 + "a", 2048 * 9),                   # a bold character counts twice
]
print("SURFACE FROM HERE")
laid = [(name, core.Text(id="surface_" + name, text=text, font="em", size=8).width) for name, text, _ in SURFACE]
print("SURFACE TO HERE")
equal(laid, [(name, width) for name, _, width in SURFACE], "a Text lays out its first 4096 characters")
equal([line for line in logged_between("SURFACE FROM HERE", "SURFACE TO HERE") if "surface_no_glyph" in line],
      ["Text surface_no_glyph: 4097 characters are more than one surface draws; the first 4096 are laid out"],
      "the log names the cut in characters")
with open(os.path.join(os.path.dirname(os.environ["LM_GUIDE"]), "..", "README.md"), encoding="utf-8") as f:
    readme = " ".join(f.read().split())
check("A `Text` and a widget's text lay out their first 4096 characters (what one surface draws; a character the "
      "font has no glyph for counts too, line breaks, the `~` codes and the hidden-text code 1 count none, a bold "
      "one counts twice" in readme, "the README says what the bound counts")

# --- the picture: codes, a font's material, Texts, the console, the statistics --------------------
scene = core.Scene()
Lib.scene = scene
scene.background_color = "#FF000000"
desktop = core.Desktop()
scene.ui = desktop
with open("game/ui_codes.css", "w") as f:
    f.write("Code { font-family: face; color: #FF00FF00; highlight-color: #FFFF0000; position: absolute; }\n"
            "Slanted { font-family: face; font-style: italic; color: #FF00FF00; position: absolute; }\n"
            "Bare { font-family: bare; color: #FFFFFFFF; position: absolute; }\n")
desktop.LoadStyle("ui_codes.css")


class Code(core.Widget):
    pass


class Slanted(core.Widget):
    pass


class Bare(core.Widget):
    pass


# (name, class, text, its place): each a cell of 2 glyphs of 32 pixels, a row of its own
ROWS = [
    ("plain", Code, "II"), ("coloured", Code, "I~cI"), ("bold", Code, "~bII"), ("italic", Code, "~iII"),
    ("hidden", Code, "I\x01I"), ("dropped", Code, "I~HI"), ("tildes", Code, "I~~I"),
    ("style italic", Slanted, "II"), ("style italic undone", Slanted, "~iII"),
    ("lines", Code, "I~\nI"), ("italic lines", Code, "~iI\nI"), ("plain lines", Code, "I\nI"),
    ("kept", Code, "I"), ("bare", Bare, "I"),
]
PLACES = {}
for number, (name, kind, text) in enumerate(ROWS):
    x, y = 20 + 120 * (number % 8), 220 + 90 * (number // 8)
    PLACES[name] = (x, y)
    print("FIRST USE %s FROM HERE" % name)
    desktop << kind(text=text, position=(x, y))
    desktop.UpdateStyle()
    print("FIRST USE %s TO HERE" % name)
equal(logged_between("FIRST USE bare FROM HERE", "FIRST USE bare TO HERE"), [],
      "a font without its material element is used without a word")

# Texts of the solid face, upright in their x-z planes below the widgets: their glyphs' middles.
TEXT_SIZE = 40.0
k = TEXT_SIZE / 8                               # world units a font pixel
texts = {"coloured": ("A~cB", core.geom.Vector3(-150, 0, -250)), "hidden": ("A\x01B", core.geom.Vector3(100, 0, -250))}
text_middles = {}
for name, (text, place) in texts.items():
    scene << core.Text(text=text, font="system", size=TEXT_SIZE, color="#FF00FF00", align=core.Align.Left,
                       position=place)
    text_middles[name] = [place + core.geom.Vector3((4 + 8 * i) * k, 0, -(4 - 5) * k) for i in range(2)]

SDL = ctypes.CDLL("libSDL2-2.0.so.0")


def press(scancode, keycode):
    """A key press pushed onto SDL's queue, as the player's key would give it."""
    event = ctypes.create_string_buffer(56)
    struct.pack_into("<IIIBBxxiiHxxI", event, 0, 0x300, 0, 0, 1, 0, scancode, keycode, 0, 0)
    check(SDL.SDL_PushEvent(event) == 1, "the key press is queued")


LOG_LINES = 15
steps, before_shot = [], screenshots()


def picture(target):
    if scene.time >= 1.0 and not steps:
        press(53, 0x60)                         # the back-quote: the console opens
        steps.append("console")
    elif steps == ["console"]:
        for n in range(LOG_LINES):
            print("a line of the log, %02d" % n)
        press(69, 0x40000045)                   # F12
        steps.append("asked")
    elif steps == ["console", "asked"] and screenshots() - before_shot:
        scene.result = "shot"
    if scene.time > 30 and not scene.result:
        scene.result = "no screenshot"


every_frame(scene, picture)
text_pixels = {name: [scene.camera.GetScreenCoords(point) for point in points] for name, points in text_middles.items()}
placed = [(round(p.x), round(p.y)) for points in text_pixels.values() for p in points]
check(all(0 < x < 1024 and 440 < y < 768 for x, y in placed), "the Texts stand below the widgets: %r" % placed)
equal(scene.Run(), "shot", "the picture was taken")
shots = sorted(screenshots() - before_shot)
width, height, pixel = read_bmp(os.path.join("screenshots", shots[0])) if shots else (0, 0, None)
equal((width, height), (1024, 768), "the picture is the screen's")

# --- what the picture shows -----------------------------------------------------------------------
def lit(colour):
    return max(colour) > 60


def cell_lit(name, glyph=0, line=0):
    """The lit pixels of one glyph cell of a row, as (x, y) within the cell."""
    x0, y0 = PLACES[name]
    x0, y0 = x0 + GLYPH * glyph, y0 + 40 * line
    return {(x, y) for y in range(-4, GLYPH + 4) for x in range(-2, GLYPH + 2) if lit(pixel(x0 + x, y0 + y))}


def slant(cells):
    """How far right the glyph's top row lies from its bottom row, in pixels."""
    rows = sorted({y for _, y in cells})
    if not rows:
        return None
    top = [x for x, y in cells if y == rows[0]]
    bottom = [x for x, y in cells if y == rows[-1]]
    return sum(top) / len(top) - sum(bottom) / len(bottom)


def same_cells(got, expected, what):
    """Checks two sets of lit pixels are the same; a difference is told by its size and a few pixels."""
    missing, extra = sorted(expected - got), sorted(got - expected)
    check(not missing and not extra, "%s: %d pixels missing %r, %d extra %r"
          % (what, len(missing), missing[:6], len(extra), extra[:6]))


if pixel:
    plain = cell_lit("plain")
    check(len(plain) > 50, "the plain I is drawn: %d pixels" % len(plain))
    equal(slant(plain), 0.0, "the plain I stands upright")
    x0, y0 = PLACES["coloured"]
    colours = [{pixel(x0 + GLYPH * g + x, y0 + y) for x, y in cell_lit("coloured", g)} for g in (0, 1)]
    equal(colours, [{(0, 255, 0)}, {(255, 0, 0)}], "~c switches from color to highlight-color")
    bold = cell_lit("bold")
    same_cells(bold, plain | {(x + 1, y) for x, y in plain}, "~b draws each glyph twice, a pixel apart")
    same_cells(cell_lit("bold", 1), {(x + 1, y) for x, y in bold}, "the bold glyph after it starts a pixel further")
    for name in ("italic", "style italic"):
        turned = slant(cell_lit(name))
        check(turned is not None and turned >= 2, "%s: the glyph leans right: top %r pixels right of its bottom"
              % (name, turned))
    same_cells(cell_lit("style italic undone"), plain, "~i turns off the italic of font-style: italic")
    same_cells(cell_lit("hidden"), plain, "the glyph before \\x01 is drawn")
    same_cells(cell_lit("hidden", 1), set(), "\\x01 hides the glyph after it")
    for name in ("dropped", "tildes"):
        for glyph in (0, 1):
            same_cells(cell_lit(name, glyph), cell_lit("plain", glyph), "%s: the ~ and the character after it draw "
                       "nothing, and take no room (glyph %d)" % (name, glyph))
    same_cells(cell_lit("lines", 0, 1), cell_lit("plain lines", 0, 1), "a ~ last on a line takes nothing from the next")
    check(slant(cell_lit("italic lines", 0, 1)) >= 2, "~i slants the later lines too")
    bare = cell_lit("bare")
    same_cells(bare, {(x, y) for x in range(GLYPH) for y in range(GLYPH)},
               "a font without its material element draws each glyph as a white box, its cell")
    equal({pixel(PLACES["bare"][0] + x, PLACES["bare"][1] + y) for x, y in bare}, {(255, 255, 255)}, "white")
    same_cells(cell_lit("kept"), plain, "with the element, the glyph alone")
    check("A `~` takes the character after it, whatever it is, as a code: `~i` turns italic on or off for the rest of "
          "the text (its later lines too), `~b` bold (each glyph drawn twice, a pixel apart), `~c` switches between a "
          "widget's two colours, its `color` and its `highlight-color`. A `~` before any other character drops that "
          "character, without a word" in words
          and "a `~` last on a line draws nothing and takes nothing from the next line" in words
          and "The character code 1 (`\"\\x01\"`) hides every glyph of a widget's text after it: they are laid out "
              "and keep their room, but drawn clear" in words
          and "A widget whose sheet gives `font-style: italic` draws its text as if it began with `~i`, so a `~i` in "
              "it turns italic off." in words, "the guide says what each code does")

    # A Text draws each glyph in its colour, whatever the codes say.
    for name, points in text_pixels.items():
        equal([pixel(round(p.x), round(p.y)) for p in points], [(0, 255, 0)] * 2,
              "the Text %r draws both glyphs in its colour" % texts[name][0])
    check("A `core.Text` draws every glyph in its own colour: there `~c` changes nothing and the glyphs after a "
          "code 1 show like the others." in words, "the guide says a Text draws every glyph in its colour")

    # The console: a bar of the solid face a line, 8 pixels tall, the newest at the top 164.
    rows = [y for y in range(0, 200) if lit(pixel(12, y))]
    runs = []
    for y in rows:
        if runs and runs[-1][1] == y:
            runs[-1][1] = y + 1
        else:
            runs.append([y, y + 1])
    equal(runs, [[0, 4]] + [[164 - 12 * n, 172 - 12 * n] for n in range(13, -1, -1)] + [[182, 190]],
          "the console's lines, glyphs 8 pixels tall, 12 pixels apart from 164 up, and its input line at 182")
    check("the console's log lines stand 12 pixels apart, whatever the font's `lineHeight`, the newest one's top at "
          "y 164, over a black band across the top 200 pixels" in words,
          "the guide says where the console's lines stand")
    # The statistics: eight lines from 100 pixels left of the right edge, a line's height apart.
    stats = [y for y in range(0, 120) if lit(pixel(926, y))]
    equal(stats, [y for line in range(8) for y in range(10 + 10 * line, 18 + 10 * line)],
          "the statistics' eight lines, 8 pixels tall and 10 apart (the font's lineHeight)")
    equal((lit(pixel(924, 12)), lit(pixel(923, 12))), (True, False), "the statistics start at x 924")
    check("the statistics' eight lines start 100 pixels from the right edge of the screen" in words,
          "the guide says where the statistics start")
report()

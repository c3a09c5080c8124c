# A localisation entry keeps the bytes its file holds, UTF-8 or not: a byte that begins no UTF-8
# character draws the glyph of its own code, so an entry written in a one-byte code page is drawn
# glyph by glyph as stored, and a UTF-8 character draws the glyph of its code.
# Where the text becomes a Python str (Lib.texts, GetString, a widget's text) the bytes that do
# not decode are replaced as Python's decoder replaces them, and one log line names the file and
# its first such entry. The drawing is read back from a screenshot taken as the player takes one.
import os

import core
import core.text
import tga
from lmtest import check, desktop_with, equal, log_lines, read_bmp, report, run_to_screenshot

# A font of solid glyphs, one advance each, so a text's width is the sum of its glyphs' advances
# and every drawn glyph lights a box as wide as the glyph.
ADVANCES = {ord("c"): 11, ord("a"): 13, ord("f"): 7, 0xE9: 43}
GLYPH_WIDTH = {ord("c"): 9, ord("a"): 9, ord("f"): 5, 0xE9: 40}
HEIGHT = 16

# Each text as stored; its width comes from its glyphs, a script reads what Python decodes.
CASES = [
    ("CAFE", b"caf\xe9"),          # Latin-1, the glyph 0xE9 its last
    ("TWICE", b"\xe9a\xe9"),       # no decodable byte around the first
    ("PLAIN", b"caf"),             # nothing to replace
    ("UTF8", b"caf\xc3\xa9"),      # the character U+00E9 takes the glyph 0xE9, as the byte does
]


def glyphs(stored):
    """The glyph codes of stored bytes: a UTF-8 character its code, any other byte its own."""
    return [ord(ch) - 0xDC00 if 0xDC80 <= ord(ch) <= 0xDCFF else ord(ch)
            for ch in stored.decode("utf-8", "surrogateescape")]


def width(stored):
    return sum(ADVANCES.get(code, 0) for code in glyphs(stored))


os.makedirs("game/fonts", exist_ok=True)
os.makedirs("game/ui", exist_ok=True)
tga.write_tga("game/fonts/cp_0.tga", tga.solid(64, 64, (255, 255, 255)), bits=32)
with open("game/fonts/cp.fnt", "w") as f:
    f.write('<font>\n  <info size="%d" outline="0"/>\n' % HEIGHT)
    f.write('  <common lineHeight="%d" base="%d" scaleW="64" scaleH="64"/>\n' % (HEIGHT, HEIGHT))
    f.write('  <pages><page id="0" file="cp_0.tga"/></pages>\n  <chars>\n')
    for code, advance in ADVANCES.items():
        f.write('    <char id="%d" x="0" y="0" width="%d" height="%d" xoffset="0" yoffset="0" '
                'xadvance="%d" page="0"/>\n' % (code, GLYPH_WIDTH[code], HEIGHT, advance))
    f.write('  </chars>\n</font>\n')
with open("game/ui/words.css", "w") as sheet:
    for row, (key, _) in enumerate(CASES):
        sheet.write("#%s { position: absolute; left: 20; top: %d; font-family: cp; font-size: %d;"
                    " color: yellow; }\n" % (key.lower(), 40 + 40 * row, HEIGHT))
with open("game/cp.txt", "wb") as f:
    for key, stored in CASES:
        f.write(b"*" + key.encode() + b"\n" + stored + b"\n")

texts = core.Lib.texts
texts.AddFile("cp.txt")
own = core.text.Localization("cp.txt")
for key, stored in CASES:
    read = stored.decode("utf-8", "replace")
    equal(texts.GetString(key), read, "Lib.texts.GetString(%r) reads as Python decodes the bytes" % key)
    equal(getattr(texts, key.lower()), read, "Lib.texts.%s reads the same" % key.lower())
    equal(own.GetString(key), read, "a table a script makes reads the same (%s)" % key)
said = log_lines("Localization file cp.txt")
equal(len(said), 2, "one line for each loading of the file: %r" % said)
check(all(line.endswith("Localization file cp.txt: entry CAFE and 1 more are not UTF-8; the bytes that do "
                        "not decode are replaced") for line in said),
      "the line names the file and its first such entry: %r" % said)


# --- drawn: laid out and read back ----------------------------------------------------------------
scene = core.Scene()
core.Lib.scene = scene
desktop = core.Desktop()
desktop.LoadStyle("ui/words.css")
scene.ui = desktop
widgets = {}
for key, _ in CASES:
    widgets[key] = core.Widget(id=key.lower(), text="*" + key)
    desktop << widgets[key]
# Once the scene has faded in, the texts are drawn at their full colour.
result, shots = run_to_screenshot(scene, after=1.5)
equal(result, "shot", "the scene drew its texts and F12 took a screenshot")

for key, stored in CASES:
    equal(widgets[key].text, stored.decode("utf-8", "replace"), "the widget's text of %s reads back as a str" % key)
    equal(widgets[key].text_width, width(stored), "the widget of %s lays out its stored glyphs' width" % key)

# Each glyph drawn lights a box from its pen position; the row's lit columns are those boxes.
if shots:
    _, _, pixel = read_bmp(shots[0])
    for row, (key, stored) in enumerate(CASES):
        y = 40 + 40 * row + HEIGHT // 2
        lit = [x for x in range(0, 200) if pixel(x, y)[0] > 128 and pixel(x, y)[2] < 128]
        expected, pen = [], 20
        for code in glyphs(stored):
            expected += range(pen, pen + (GLYPH_WIDTH[code] if code in GLYPH_WIDTH else 0))
            pen += ADVANCES.get(code, 0)
        equal(lit, sorted(set(expected)), "the columns drawn for %s are its glyphs" % key)
report()

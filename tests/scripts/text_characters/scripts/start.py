# A text's characters, not its bytes, choose the glyphs. A UTF-8 character up to U+00FF takes the
# glyph of its code, one of the characters Windows-1252 places at 0x80-0x9F takes that byte's
# glyph, any other has none (laid out as a code the font lacks: nothing drawn, no room but the
# letter spacing); a byte that begins no well-formed UTF-8 character is a character of its own
# code. So each text below draws, pixel for pixel and as wide, as its glyph codes written one
# byte each (the bytes a texts file in a one-byte code page holds, as "*KEY" gives them to a
# widget), and as the asset writer's face says those glyphs look.
#
# Sections:
#   the face and the texts
#   cut by a surface's glyphs: a whole character at a time, counted in characters
#   every code from 0x80 up: its Latin-1 character, its Windows-1252 one and its byte
#   wrapped and measured in characters
#   drawn: the same pixels as one byte a glyph, and the face's own
import os

import bitmapfont
import core
from lmtest import check, equal, log_lines, read_bmp, report, run_to_screenshot

# --- the face and the texts -----------------------------------------------------------------------
bitmapfont.Font("face").write("game/fonts")  # size 8, lineHeight 10, every glyph 8 wide
os.makedirs("game/materials", exist_ok=True)
with open("game/materials/materials.xml", "w") as f:
    f.write('<?xml version="1.0"?>\n<materials>\n%s\n</materials>\n' % bitmapfont.Font("face").material_entry())
FACE = {int(line.split('id="')[1].split('"')[0]) for line in open("game/fonts/face.fnt") if "<char " in line}

SCALE = 2                     # every texel of the face a block of 2 by 2 pixels
GLYPH = 8 * SCALE             # every glyph's advance and width on the screen


def glyph_code(ch):
    """The glyph a character of a str takes, told apart from the engine: its code up to 0xFF,
    its Windows-1252 byte, else none."""
    if ord(ch) <= 0xFF:
        return ord(ch)
    try:
        return ch.encode("cp1252")[0]
    except UnicodeEncodeError:
        return None


def glyph_codes(text):
    """The glyph codes a text (a str, or bytes as a file holds them) draws: bytes are read as
    strict UTF-8, and each byte that begins no character stands for its own code."""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "surrogateescape")
    return [ord(ch) - 0xDC00 if 0xDC80 <= ord(ch) <= 0xDCFF else glyph_code(ch) for ch in text]


def width_of(text, advance=GLYPH):
    return sum(advance for code in glyph_codes(text) if code in FACE)


# Each row: a text, and the drawing it must make written one byte a glyph (a text of the same
# glyph codes, or of those that draw). Bytes are given to a widget through a texts file, so the
# engine gets them as they stand.
ROWS = [
    ("accented", "Dif\u00edcil", b"Dif\xedcil"),
    ("umlaut", "Lautst\u00e4rke", b"Lautst\xe4rke"),
    ("tilde", "\u00d1and\u00fa", b"\xd1and\xfa"),
    ("euro", "\u20ac 5", b"\x80 5"),
    ("quotes", "\u201cquoted\u201d", b"\x93quoted\x94"),
    ("question", "\u00bfJugar?", b"\xbfJugar?"),
    ("code page", "caf\u00e9", b"caf\xe9"),
    ("lead alone", b"\xc3(", "\u00c3("),                 # a lead byte without its follower
    ("cut short", b"ab\xe2\x82", "ab\u00e2\u201a"),      # a character the text's end cuts
    ("overlong", b"\xc0\xaf", "\u00c0\u00af"),           # "/" in two bytes
    ("surrogate", b"\xed\xa0\x80", "\u00ed\u00a0\u20ac"),
    ("past U+10FFFF", b"\xf4\x90\x80\x80", "\u00f4\u0090\u20ac\u20ac"),  # 0x90: a code the face lacks
    ("no glyph", "a\u4e2db\u0100", "ab"),                 # CJK and A with macron have no place
    ("no glyph, four bytes", "x\U0001F600y", b"xy"),
    ("escaped whole", "~\u00e9x", b"x"),                  # "~" takes the whole character
    ("bold", "~b\u00e9~b!", b"~b\xe9~b!"),
]
for name, left, right in ROWS[:6]:
    check(all(code in FACE for code in glyph_codes(left)), "the face has every glyph of %s" % name)

# --- cut by a surface's glyphs: a whole character at a time, counted in characters ----------------
# A text of more glyphs than one surface draws (4096 quads) lays out its first ones and says so
# once: the counts are characters, and the cut falls between two of them.
CUTS = [
    ("two_bytes", "\u00e9" * 5000, 5000, 4096, 4096 * 8),
    ("after_one_byte", "a" + "\u20ac" * 5000, 5001, 4096, 4096 * 8),
    ("bold", "~b" + "\u00e9" * 3000, 3002, 2 + 2048, 2048 * 9),    # two quads a glyph, a pixel more
    ("code_page", b"\xe9" * 5000, 5000, 4096, 4096 * 8),
    ("no_glyph", "\u4e2d" * 5000 + "a", 5001, 4096, 0.0),           # laid out as codes the face lacks
]
for name, text, characters, drawn, width in CUTS:
    shown = core.Text(id="cut_" + name, text=text, font="face", size=8)
    equal(shown.width, width, "%s: the first %d characters are laid out, whole" % (name, drawn))
    said = log_lines("Text cut_%s: " % name)
    equal(said, ["Text cut_%s: %d characters are more than one surface draws; the first %d are laid out"
                 % (name, characters, drawn)], "%s: one log line says so, counting characters" % name)

# --- every code from 0x80 up: its Latin-1 character, its Windows-1252 one and its byte ------------
# A ladder of glyphs: the glyph of code c is c - 0x7F pixels wide, so a Text's width names it.
with open("game/fonts/ladder.fnt", "w") as f:
    f.write('<font><info size="8" outline="0"/><common lineHeight="10" base="8" scaleW="256" scaleH="16"/>'
            '<pages><page id="0" file="face_0.tga"/></pages><chars>')
    for code in range(0x80, 0x100):
        f.write('<char id="%d" x="0" y="0" width="%d" height="8" xadvance="%d"/>' % (code, code - 0x7F, code - 0x7F))
    f.write("</chars></font>")
wrong = []
for byte in range(0x80, 0x100):
    forms = [chr(byte), bytes([byte]), bytes([byte]).decode("cp1252", "ignore")]
    widths = [core.Text(text=form, font="ladder", size=8).width for form in forms if form]
    if widths != [byte - 0x7F] * len(widths):
        wrong.append((hex(byte), widths))
equal(wrong, [], "U+0080-U+00FF, the Windows-1252 characters and the bytes 0x80-0xFF each take that code's glyph")
equal([core.Text(text=ch, font="ladder", size=8).width for ch in "\u0100\u4e2d\U0001F600"], [0.0] * 3,
      "a character with no place among 256 draws nothing")
try:
    read = core.Text(text=b"caf\xe9", font="ladder").text
except UnicodeDecodeError as error:
    read = error
equal(read, "caf\ufffd", "a Text given bytes reads back as a str, the bytes that do not decode replaced")

# --- wrapped and measured in characters -----------------------------------------------------------
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/measure.css", "w") as f:
    f.write("Box { font-family: face; font-size: 8; }\n"
            "#wrap40 { width: 40; }\n#wrap24 { width: 24; }\n"
            "#capped { width: 200; max-width: 32; }\n#spaced { letter-spacing: 2; }\n"
            "#spaced_lacking { letter-spacing: 2; }\n")


class Box(core.Widget):
    pass


measured = core.Desktop()
measured.LoadStyle("ui/measure.css")
MEASURES = [  # id, text, (text_width, text_height)
    ("wrap40", "\u00e9 \u00e9 \u00e9", (40, 10)),       # five characters fill the box: one line
    ("wrap24", "\u00e9\u00e9 \u00e9\u00e9", (40, 20)),  # a word of two a line
    ("capped", "ab \u00e9\u00e9", (16, 10)),             # max-width 32 breaks at the space
    ("spaced", "a\u4e2db", (8 + 2 + 2 + 8 + 2, 10)),    # no glyph: the letter spacing alone
    ("spaced_lacking", "a\x7fb", (8 + 2 + 2 + 8 + 2, 10)),  # as a code the face lacks
    ("plain", "\u00c4rger \u00fcber \u00d6l", (13 * 8, 10)),
]
boxes = {}
for key, text, _ in MEASURES:
    boxes[key] = Box(id=key, text=text)
    measured << boxes[key]
for key, text, (width, height) in MEASURES:
    equal((boxes[key].text_width, boxes[key].text_height), (width, height),
          "%s: %r is measured and wrapped by its characters" % (key, text))

# --- drawn: the same pixels as one byte a glyph, and the face's own -------------------------------
key_texts = []
left_x, right_x, top, pitch = 10, 420, 20, 24
with open("game/ui/rows.css", "w") as f:
    f.write("Word { position: absolute; font-family: face; font-size: %d; color: yellow; }\n" % GLYPH)
    for row in range(len(ROWS) + 2):
        f.write("#l%d { left: %d; top: %d; }\n#r%d { left: %d; top: %d; }\n"
                % (row, left_x, top + pitch * row, row, right_x, top + pitch * row))
    f.write("#l%d, #r%d { width: 240; text-align: center; }\n" % (len(ROWS), len(ROWS)))
    f.write("#l%d, #r%d { top: %d; }\n" % (len(ROWS) + 1, len(ROWS) + 1, top + pitch * len(ROWS) + 40))


class Word(core.Widget):
    pass


def given(row, side, text):
    """A widget's text: a str as it stands, bytes through a texts file's entry."""
    if isinstance(text, str):
        return text
    key = "ROW%d%s" % (row, side)
    key_texts.append(b"*" + key.encode() + b"\n" + text + b"\n")
    return "*" + key


ALIGNED = ("\u00d1and\u00fa", b"\xd1and\xfa")
SHUFFLED = ("\u00e9a\u00fc", b"\xe9a\xfc")
pairs = [(left, right) for _, left, right in ROWS] + [ALIGNED, SHUFFLED]
texts = [(given(row, "L", left), given(row, "R", right)) for row, (left, right) in enumerate(pairs)]
with open("game/rows.txt", "wb") as f:
    f.write(b"".join(key_texts))
core.Lib.texts.AddFile("rows.txt")

scene = core.Scene()
core.Lib.scene = scene
desktop = core.Desktop()
desktop.LoadStyle("ui/rows.css")
scene.ui = desktop
widgets = []
for row, (left, right) in enumerate(texts):
    pair = (Word(id="l%d" % row, text=left), Word(id="r%d" % row, text=right))
    for widget in pair:
        desktop << widget
    widgets.append(pair)
for widget in widgets[-1]:
    widget.textshuffle = 0.5                # glyphs 0, 2... up 8 pixels, 1, 3... down

for (name, left, right), (wl, wr) in zip(ROWS, widgets):
    equal(wl.text_width, wr.text_width, "%s: as wide as its glyphs one byte each" % name)
    if "escaped" not in name and "bold" not in name:
        equal(wl.text_width, width_of(left), "%s: the width of the glyphs its characters take" % name)

result, shots = run_to_screenshot(scene, after=1.5)
equal(result, "shot", "the scene drew its texts and F12 took a screenshot")
if shots:
    _, _, pixel = read_bmp(shots[0])

    def lit(x, y):
        r, _, b = pixel(x, y)
        return r > 128 and b < 128

    def block(x0, y0, width, height):
        return [[pixel(x, y) for x in range(x0, x0 + width)] for y in range(y0, y0 + height)]

    def face_ink(codes, x0, y0):
        """Each texel of each glyph, as the face writer drew it, against the screen at its
        block's middle."""
        wrong = []
        pen = x0
        for code in codes:
            if code not in FACE:
                continue
            for ty, bits in enumerate(bitmapfont.glyph_rows(code)):
                for tx in range(8):
                    x, y = pen + tx * SCALE + SCALE // 2, y0 + ty * SCALE + SCALE // 2
                    if lit(x, y) != bool(bits >> tx & 1):
                        wrong.append((code, tx, ty))
            pen += GLYPH
        return wrong

    for row, (name, left, right) in enumerate(ROWS + [("aligned",) + ALIGNED, ("shuffled",) + SHUFFLED]):
        y = top + pitch * row + (40 if name == "shuffled" else 0)
        above = 16 if name == "shuffled" else 0
        same = block(left_x, y - above, 260, 20 + 2 * above) == block(right_x, y - above, 260, 20 + 2 * above)
        check(same, "%s: the pixels of %r are those of its glyphs one byte each" % (name, left))
        if name in ("escaped whole", "bold", "shuffled"):
            continue
        x0 = left_x + (240 - width_of(left)) // 2 if name == "aligned" else left_x
        equal(face_ink(glyph_codes(left), x0, y), [], "%s: every texel of its glyphs where the face has it" % name)
        ink = [x for x in range(left_x, left_x + 260) if any(lit(x, y + k) for k in range(20))]
        outside = [x for x in ink if not x0 <= x < x0 + width_of(left)]
        equal(outside, [], "%s: no ink beside its glyphs" % name)
report()

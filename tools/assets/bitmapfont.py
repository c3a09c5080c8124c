#!/usr/bin/python3.11
"""The game's bitmap fonts: an 8x8 console face rasterised into a page texture and a ".fnt"
descriptor in the XML form of the BMFont descriptor, which the engine reads.

    bitmapfont.py OUT_DIR [--name system] [--scale 1|2|3|4] [--materials FILE]

writes OUT_DIR/NAME.fnt and its page OUT_DIR/NAME_0.tga (32-bit BGRA, rows from the bottom):
white everywhere, the glyphs' pixels opaque, the rest transparent (white under zero alpha
keeps linear filtering from darkening the edges). The engine looks for the page's material
as "fonts/NAME_0"; the method Font(NAME, SCALE).material_entry() gives the materials.xml
element that draws it blended, and --materials FILE writes a materials.xml holding just that
element (for test games).

Descriptor, for scale s (cell = 8 s pixels):
  info    face, size = 8 s, bold 0, italic 0, outline 0
  common  lineHeight = 10 s, base = 7 s (the face's descender takes the eighth row),
          scaleW, scaleH = the page size (powers of two), pages = 1
  pages   one page: id 0, file NAME_0.tga
  chars   count, then one char per code of the face: id, x, y (top-left of the cell in the
          page), width = height = 8 s, xoffset 0, yoffset 0, xadvance 8 s, page 0, chnl 15
Glyph cells sit on a grid of 16 columns with a gap of one empty pixel on every side, so
neighbouring glyphs never bleed into each other when filtered.

The face holds the printable ASCII codes 32..126, then Latin-1's letters and signs 160..255
and the characters Windows-1252 puts at 128..159 (the euro sign, the curly quotes, the dashes,
the ellipsis, the bullet, the trade mark, OE and S, Z, Y with their marks...), each at the
code the engine gives it: a character up to U+00FF takes its own code, one of those
Windows-1252 extras the code of its byte there. The ASCII cells keep their places on the
page; the others follow them. An accented letter is its base letter under the accent (a
capital drawn five rows high to make room).
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tga  # noqa: E402

FIRST_CODE = 32
GLYPH_SIZE = 8
COLUMNS = 16

# One line per character from 32 (space) to 126 (~): eight rows from the top, two hex digits
# each; bit 0 of a row is its leftmost pixel. Drawn for this game in the manner of the
# classic PC console faces.
GLYPHS = """
0000000000000000 183C3C1818001800 3636000000000000 36367F367F363600
0C3E031E301F0C00 006333180C666300 1C361C6E3B336E00 0606030000000000
180C0606060C1800 060C1818180C0600 00663CFF3C660000 000C0C3F0C0C0000
00000000000C0C06 0000003F00000000 00000000000C0C00 6030180C06030100
3E63737B6F673E00 0C0E0C0C0C0C3F00 1E33301C06333F00 1E33301C30331E00
383C36337F307800 3F031F3030331E00 1C06031F33331E00 3F3330180C0C0C00
1E33331E33331E00 1E33333E30180E00 000C0C00000C0C00 000C0C00000C0C06
180C0603060C1800 00003F00003F0000 060C1830180C0600 1E3330180C000C00
3E637B7B7B031E00 0C1E33333F333300 3F66663E66663F00 3C66030303663C00
1F36666666361F00 7F46161E16467F00 7F46161E16060F00 3C66030373667C00
3333333F33333300 1E0C0C0C0C0C1E00 7830303033331E00 6766361E36666700
0F06060646667F00 63777F7F6B636300 63676F7B73636300 1C36636363361C00
3F66663E06060F00 1E3333333B1E3800 3F66663E36666700 1E33070E38331E00
3F2D0C0C0C0C1E00 3333333333333F00 33333333331E0C00 6363636B7F776300
6363361C1C366300 3333331E0C0C1E00 7F6331184C667F00 1E06060606061E00
03060C1830604000 1E18181818181E00 081C366300000000 00000000000000FF
0C0C180000000000 00001E303E336E00 0706063E66663B00 00001E3303331E00
3830303E33336E00 00001E333F031E00 1C36060F06060F00 00006E33333E301F
0706366E66666700 0C000E0C0C0C1E00 300030303033331E 070666361E366700
0E0C0C0C0C0C1E00 0000337F7F6B6300 00001F3333333300 00001E3333331E00
00003B66663E060F 00006E33333E3078 00003B6E66060F00 00003E031E301F00
080C3E0C0C2C1800 0000333333336E00 00003333331E0C00 0000636B7F7F3600
000063361C366300 00003333333E301F 00003F190C263F00 380C0C070C0C3800
1818180018181800 070C0C380C0C0700 6E3B000000000000
""".split()

assert len(GLYPHS) == 95, "one glyph per printable ASCII code"

# Latin-1's signs and the letters that are not a base letter under an accent, and the
# Windows-1252 extras: "CODE:ROWS", the code in hex and the rows as in GLYPHS.
SIGNS = dict(entry.split(":") for entry in """
80:3C661F061F663C00 82:000000000018180C 83:386C0C3E0C0C0C07 84:000000000036361B
85:0000000000004900 86:0C0C3F0C0C0C0C00 87:0C3F0C0C0C3F0C00 88:0C12000000000000
89:23130804026D6C00 8B:00180C060C180000 8C:7E1B1B7B1B1B7E00 91:0C06060000000000
92:0C0C060000000000 93:361B1B0000000000 94:36361B0000000000 95:00000C1E1E0C0000
96:0000001F00000000 97:000000FF00000000 98:2619000000000000 99:5FDAAA8A00000000
9B:00060C180C060000 9C:0000364979097600 A0:0000000000000000 A1:180018183C3C1800
A2:0C0C3E03033E0C0C A3:1C36260F06673F00 A4:00633E36363E6300 A5:33331E3F0C3F0C00
A6:0C0C0C000C0C0C00 A7:3E031E331E301F00 A8:3300000000000000 A9:3E41594559413E00
AA:0E101E111E001F00 AB:00CC663366CC0000 AC:00003F3030000000 AD:0000001E00000000
AE:3E415D554D553E00 AF:3F00000000000000 B0:0E1B0E0000000000 B1:0C0C3F0C0C003F00
B2:0F180E031F000000 B3:0F180E180F000000 B4:180C000000000000 B5:00003333331F0303
B6:7E6F6F6E68686800 B7:0000000C0C000000 B8:000000000000180C B9:060706060F000000
BA:0E1B1B0E001F0000 BB:003366CC66330000 BC:43231328347A2100 BD:4323137844227100
BE:47261728347A2100 BF:0C000C1830331E00 C6:7E1B1B7F1B1B7B00 D0:1F36666F66361F00
D7:0063361C36630000 D8:5E333B6B67663D00 DE:0F063E663E060F00 DF:1E33331B33331B03
E6:0000376C7E1B7600 F0:1A0C1A303E331E00 F7:000C003F000C0000 F8:00403E736B673E01
FE:0007063E663E060F
""".split())

# The two rows an accent takes above a letter.
ACCENTS = {"grave": "060C", "acute": "180C", "circumflex": "0C12", "tilde": "2619",
           "diaeresis": "3300", "ring": "1E12", "caron": "120C"}

# Capitals five rows high (rows 2..6 of the cell), under an accent.
SMALL_CAPITALS = {"A": "0C1E333F33", "C": "1E3303331E", "E": "3F031F033F", "I": "1E0C0C0C1E",
                  "N": "63676B7363", "O": "3E6363633E", "U": "333333331E", "Y": "33331E0C1E",
                  "S": "1E031E301E", "Z": "3F180C063F"}

# Each accented letter, capital and small: (capital's code, small's code, base, accent).
ACCENTED = [
    (0xC0, 0xE0, "A", "grave"), (0xC1, 0xE1, "A", "acute"), (0xC2, 0xE2, "A", "circumflex"),
    (0xC3, 0xE3, "A", "tilde"), (0xC4, 0xE4, "A", "diaeresis"), (0xC5, 0xE5, "A", "ring"),
    (0xC8, 0xE8, "E", "grave"), (0xC9, 0xE9, "E", "acute"), (0xCA, 0xEA, "E", "circumflex"),
    (0xCB, 0xEB, "E", "diaeresis"), (0xCC, 0xEC, "I", "grave"), (0xCD, 0xED, "I", "acute"),
    (0xCE, 0xEE, "I", "circumflex"), (0xCF, 0xEF, "I", "diaeresis"), (0xD1, 0xF1, "N", "tilde"),
    (0xD2, 0xF2, "O", "grave"), (0xD3, 0xF3, "O", "acute"), (0xD4, 0xF4, "O", "circumflex"),
    (0xD5, 0xF5, "O", "tilde"), (0xD6, 0xF6, "O", "diaeresis"), (0xD9, 0xF9, "U", "grave"),
    (0xDA, 0xFA, "U", "acute"), (0xDB, 0xFB, "U", "circumflex"), (0xDC, 0xFC, "U", "diaeresis"),
    (0xDD, 0xFD, "Y", "acute"), (0x9F, 0xFF, "Y", "diaeresis"), (0x8A, 0x9A, "S", "caron"),
    (0x8E, 0x9E, "Z", "caron"),
]
# A cedilla hangs under the whole letter, in its empty eighth row.
CEDILLA = {0xC7: ("C", "18"), 0xE7: ("c", "0C")}


def _rows(hex_rows):
    return [int(hex_rows[i:i + 2], 16) for i in range(0, len(hex_rows), 2)]


def _face():
    """Every code of the face and its eight row bytes, in the order of the page."""
    face = {FIRST_CODE + i: _rows(bits) for i, bits in enumerate(GLYPHS)}
    more = {int(code, 16): _rows(bits) for code, bits in SIGNS.items()}
    for capital, small, base, accent in ACCENTED:
        mark = _rows(ACCENTS[accent])
        more[capital] = mark + _rows(SMALL_CAPITALS[base]) + [0]
        # A small letter keeps its own rows under the accent; an i loses its dot.
        more[small] = mark + face[ord(base.lower())][2:]
    for code, (base, hook) in CEDILLA.items():
        more[code] = face[ord(base)][:7] + _rows(hook)
    face.update(sorted(more.items()))
    return face


FACE = _face()
assert len(FACE) == 95 + 96 + 27, "ASCII, Latin-1's upper half and the 27 Windows-1252 extras"


def glyph_code(ch):
    """The code of the glyph a character takes, as the engine chooses it, or None."""
    code = ord(ch)
    if code <= 0xFF:
        return code
    try:
        return ch.encode("cp1252")[0]
    except UnicodeEncodeError:
        return None


def glyph_rows(code):
    """The eight row bytes of a code of the face."""
    return list(FACE[code])


def glyph_pixels(code):
    """(x, y) of every set pixel of the code's 8x8 glyph, y from the top."""
    for y, row in enumerate(glyph_rows(code)):
        for x in range(GLYPH_SIZE):
            if row >> x & 1:
                yield x, y


def _pow2(n):
    p = 1
    while p < n:
        p *= 2
    return p


class Font:
    """The console face laid out at one scale: page image and character records."""

    def __init__(self, name="system", scale=1):
        if scale < 1:
            raise ValueError("scale must be 1 or more")
        self.name = name
        self.scale = scale
        self.cell = GLYPH_SIZE * scale
        pitch = self.cell + 2
        codes = list(FACE)
        rows = (len(codes) + COLUMNS - 1) // COLUMNS
        self.width = _pow2(COLUMNS * pitch)
        self.height = _pow2(rows * pitch)
        self.page_file = "%s_0.tga" % name
        self.chars = []  # (id, x, y)
        self.page = tga.Image(self.width, self.height, (255, 255, 255, 0))
        for i, code in enumerate(codes):
            x = (i % COLUMNS) * pitch + 1
            y = (i // COLUMNS) * pitch + 1
            self.chars.append((code, x, y))
            for gx, gy in glyph_pixels(code):
                self.page.fill_rect(x + gx * scale, y + gy * scale, scale, scale,
                                    (255, 255, 255, 255))

    @property
    def material_name(self):
        """The material the engine asks for the page: "fonts/" + file without extension."""
        return "fonts/" + os.path.splitext(self.page_file)[0]

    def descriptor(self):
        """The ".fnt" text. Values never hold quotes, ampersands or angle brackets: the
        engine's XML reader decodes no entity references."""
        s = self.scale
        lines = [
            '<?xml version="1.0"?>',
            '<font>',
            '  <info face="%s" size="%d" bold="0" italic="0" charset="" unicode="0" '
            'stretchH="100" smooth="0" aa="1" padding="0,0,0,0" spacing="2,2" outline="0"/>'
            % (self.name, 8 * s),
            '  <common lineHeight="%d" base="%d" scaleW="%d" scaleH="%d" pages="1" packed="0"/>'
            % (10 * s, 7 * s, self.width, self.height),
            '  <pages>',
            '    <page id="0" file="%s"/>' % self.page_file,
            '  </pages>',
            '  <chars count="%d">' % len(self.chars),
        ]
        for code, x, y in self.chars:
            lines.append(
                '    <char id="%d" x="%d" y="%d" width="%d" height="%d" xoffset="0" '
                'yoffset="0" xadvance="%d" page="0" chnl="15"/>'
                % (code, x, y, self.cell, self.cell, self.cell))
        lines += ['  </chars>', '</font>', '']
        return "\n".join(lines)

    def write(self, out_dir):
        """Writes NAME.fnt and its page into out_dir; returns both paths."""
        os.makedirs(out_dir, exist_ok=True)
        fnt = os.path.join(out_dir, self.name + ".fnt")
        page = os.path.join(out_dir, self.page_file)
        with open(fnt, "w", encoding="ascii", newline="\n") as f:
            f.write(self.descriptor())
        tga.write_tga(page, self.page, bits=32, origin="bottom")
        return fnt, page

    def material_entry(self):
        """The materials.xml element of the page: alpha blended, unculled, sharp pixels."""
        return ('<material name="%s" RENDERPASS="ALPHA" CULLFACE="NONE">\n'
                '  <layer BLENDFUNC="BLEND" MAGFILTER="POINT" MAP="%s"/>\n'
                '</material>' % (self.material_name, self.material_name))


def draw_text(image, text, x, y, color, scale=1):
    """Draws text with the console face straight into an image (for logos and labels)."""
    for i, ch in enumerate(text):
        code = glyph_code(ch)
        if code not in FACE:
            continue
        left = x + i * GLYPH_SIZE * scale
        for gx, gy in glyph_pixels(code):
            for dy in range(scale):
                for dx in range(scale):
                    image.blend(left + gx * scale + dx, y + gy * scale + dy, color)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write the console bitmap font.")
    parser.add_argument("out_dir")
    parser.add_argument("--name", default="system")
    parser.add_argument("--scale", type=int, default=1, choices=(1, 2, 3, 4))
    parser.add_argument("--materials", metavar="FILE",
                        help="also write a materials.xml with the page's material")
    args = parser.parse_args(argv)
    font = Font(args.name, args.scale)
    for path in font.write(args.out_dir):
        print(path)
    if args.materials:
        os.makedirs(os.path.dirname(os.path.abspath(args.materials)), exist_ok=True)
        with open(args.materials, "w", encoding="ascii", newline="\n") as f:
            f.write('<?xml version="1.0"?>\n<materials>\n')
            f.write("".join("  " + line + "\n" for line in font.material_entry().splitlines()))
            f.write("</materials>\n")
        print(args.materials)


if __name__ == "__main__":
    main()

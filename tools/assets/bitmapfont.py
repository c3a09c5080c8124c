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
  chars   count, then one char per code 32..126: id, x, y (top-left of the cell in the page),
          width = height = 8 s, xoffset 0, yoffset 0, xadvance 8 s, page 0, chnl 15
Glyph cells sit on a grid of 16 columns with a gap of one empty pixel on every side, so
neighbouring glyphs never bleed into each other when filtered.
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


def glyph_rows(code):
    """The eight row bytes of a printable ASCII code."""
    bits = GLYPHS[code - FIRST_CODE]
    return [int(bits[i:i + 2], 16) for i in range(0, 16, 2)]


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
        codes = range(FIRST_CODE, FIRST_CODE + len(GLYPHS))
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
        code = ord(ch)
        if not FIRST_CODE <= code < FIRST_CODE + len(GLYPHS):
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

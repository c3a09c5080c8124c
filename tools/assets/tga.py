#!/usr/bin/python3.11
"""Uncompressed TGA images for the game's textures and the tests' pictures.

An Image keeps its pixels as RGBA bytes, rows from the top. write_tga stores it as
  32-bit BGRA with 8 alpha bits  (image type 2, descriptor 0x08),
  24-bit BGR                     (image type 2, descriptor 0x00),
  8-bit grey (the red channel)   (image type 3, descriptor 0x00),
with the rows from the top (descriptor bit 0x20 set) or from the bottom (the TGA default).
No image id, no colour map, no footer.

    tga.py pattern NAME OUT.tga [WIDTH HEIGHT] [--bits 32|24|8] [--origin top|bottom]
writes one of the pattern images below (solid, gradient, checker, test, frame).
"""
import argparse
import struct

HEADER_SIZE = 18
ORIGINS = ("top", "bottom")


class Image:
    """A width x height picture of RGBA pixels; (0, 0) is the top-left corner."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        if width <= 0 or height <= 0 or width > 0xFFFF or height > 0xFFFF:
            raise ValueError("TGA sizes run from 1 to 65535, not %dx%d" % (width, height))
        self.width = width
        self.height = height
        self.rgba = bytearray(bytes(_rgba(fill)) * (width * height))

    def get(self, x, y):
        i = (y * self.width + x) * 4
        return tuple(self.rgba[i:i + 4])

    def set(self, x, y, color):
        i = (y * self.width + x) * 4
        self.rgba[i:i + 4] = bytes(_rgba(color))

    def fill_rect(self, x, y, w, h, color):
        for yy in range(max(y, 0), min(y + h, self.height)):
            for xx in range(max(x, 0), min(x + w, self.width)):
                self.set(xx, yy, color)

    def blend(self, x, y, color):
        """Draws color over the pixel with its alpha ("over" compositing)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            return
        sr, sg, sb, sa = _rgba(color)
        dr, dg, db, da = self.get(x, y)
        a = sa / 255.0
        out_a = sa + da * (1 - a)
        if out_a <= 0:
            return
        mix = lambda s, d: round((s * sa + d * da * (1 - a)) / out_a)
        self.set(x, y, (mix(sr, dr), mix(sg, dg), mix(sb, db), round(out_a)))


def _rgba(color):
    """Accepts (r, g, b) or (r, g, b, a), each 0..255."""
    if len(color) == 3:
        color = tuple(color) + (255,)
    if len(color) != 4 or any(not 0 <= int(c) <= 255 for c in color):
        raise ValueError("not an RGBA colour: %r" % (color,))
    return tuple(int(c) for c in color)


def encode_tga(image, bits=32, origin="bottom"):
    """The TGA file bytes of image."""
    if bits not in (32, 24, 8):
        raise ValueError("bits must be 32, 24 or 8")
    if origin not in ORIGINS:
        raise ValueError("origin must be 'top' or 'bottom'")
    image_type = 3 if bits == 8 else 2
    descriptor = (8 if bits == 32 else 0) | (0x20 if origin == "top" else 0)
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, image_type, 0, 0, 0, 0, 0,
                         image.width, image.height, bits, descriptor)
    rows = range(image.height) if origin == "top" else range(image.height - 1, -1, -1)
    out = bytearray(header)
    stride = image.width * 4
    for y in rows:
        row = image.rgba[y * stride:(y + 1) * stride]
        if bits == 8:
            out += row[0::4]
            continue
        pixels = bytearray(len(row) // 4 * (bits // 8))
        step = bits // 8
        pixels[0::step] = row[2::4]  # blue
        pixels[1::step] = row[1::4]  # green
        pixels[2::step] = row[0::4]  # red
        if bits == 32:
            pixels[3::step] = row[3::4]
        out += pixels
    return bytes(out)


def write_tga(path, image, bits=32, origin="bottom"):
    with open(path, "wb") as f:
        f.write(encode_tga(image, bits, origin))


def decode_tga(data):
    """Reads back what encode_tga writes (uncompressed types 2 and 3): an Image."""
    if len(data) < HEADER_SIZE:
        raise ValueError("too short for a TGA header")
    (id_len, cmap_type, image_type, _, _, _, _, _, width, height, bits,
     descriptor) = struct.unpack_from("<BBBHHBHHHHBB", data)
    if cmap_type != 0 or (image_type, bits) not in ((2, 32), (2, 24), (3, 8)):
        raise ValueError("unsupported TGA: type %d, %d bits" % (image_type, bits))
    step = bits // 8
    start = HEADER_SIZE + id_len
    if len(data) < start + width * height * step:
        raise ValueError("TGA pixel data cut short")
    image = Image(width, height)
    for row in range(height):
        y = row if descriptor & 0x20 else height - 1 - row
        base = start + row * width * step
        for x in range(width):
            p = data[base + x * step:base + (x + 1) * step]
            if step == 1:
                color = (p[0], p[0], p[0], 255)
            else:
                color = (p[2], p[1], p[0], p[3] if step == 4 else 255)
            image.set(x, y, color)
    return image


# Pattern images ---------------------------------------------------------------------

def solid(width, height, color):
    return Image(width, height, color)


def gradient(width, height, top, bottom, vertical=True):
    """A linear blend from top to bottom (or from left to right when not vertical)."""
    image = Image(width, height)
    top, bottom = _rgba(top), _rgba(bottom)
    steps = (height if vertical else width) - 1 or 1
    for y in range(height):
        for x in range(width):
            t = (y if vertical else x) / steps
            image.set(x, y, tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)))
    return image


def checker(width, height, cell=8, first=(255, 255, 255), second=(96, 96, 96)):
    """Squares of cell pixels; the top-left square has the first colour."""
    image = Image(width, height)
    first, second = _rgba(first), _rgba(second)
    for y in range(height):
        for x in range(width):
            image.set(x, y, first if (x // cell + y // cell) % 2 == 0 else second)
    return image


# The four quadrants of the test pattern, so a reader can tell up from down and left
# from right: top-left red, top-right green, bottom-left blue, bottom-right white.
TEST_QUADRANTS = ((255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255))


def test_pattern(width, height):
    """Four coloured quadrants, and a half-transparent grey stripe along the top row."""
    image = Image(width, height)
    for y in range(height):
        for x in range(width):
            quadrant = (1 if x >= width // 2 else 0) + (2 if y >= height // 2 else 0)
            image.set(x, y, TEST_QUADRANTS[quadrant])
    if height > 2:
        for x in range(width):
            image.set(x, 0, (128, 128, 128, 128))
    return image


# The eight edge cells of the frame pattern, in reading order (top row left to right, the
# middle row's left and right, the bottom row); the centre cell stays clear.
FRAME_CELLS = ((255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255),
               (255, 255, 0, 255), (0, 255, 255, 255),
               (255, 0, 255, 255), (255, 255, 255, 255), (255, 128, 0, 255))


def frame_cells(width, height, border):
    """A nine-slice test frame: cuts at border pixels from every edge, each edge cell one
    colour of FRAME_CELLS, the centre transparent."""
    image = Image(width, height)
    xs = (0, border, width - border, width)
    ys = (0, border, height - border, height)
    colours = iter(FRAME_CELLS)
    for j in range(3):
        for i in range(3):
            if (i, j) == (1, 1):
                continue
            image.fill_rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j], next(colours))
    return image


PATTERNS = {
    "solid": lambda w, h: solid(w, h, (255, 255, 255, 255)),
    "gradient": lambda w, h: gradient(w, h, (0, 0, 0), (255, 255, 255)),
    "checker": lambda w, h: checker(w, h),
    "test": test_pattern,
    "frame": lambda w, h: frame_cells(w, h, min(w, h) // 3),
}


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write a pattern TGA image.")
    parser.add_argument("command", choices=["pattern"])
    parser.add_argument("name", choices=sorted(PATTERNS))
    parser.add_argument("out")
    parser.add_argument("width", type=int, nargs="?", default=64)
    parser.add_argument("height", type=int, nargs="?", default=64)
    parser.add_argument("--bits", type=int, choices=(32, 24, 8), default=32)
    parser.add_argument("--origin", choices=ORIGINS, default="bottom")
    args = parser.parse_args(argv)
    write_tga(args.out, PATTERNS[args.name](args.width, args.height), args.bits, args.origin)


if __name__ == "__main__":
    main()

#!/usr/bin/python3.11
"""Seed inputs for the fuzz targets whose files are binary, written at build time so none is
committed: OUT_DIR/<reader>/ for the readers package, texture, sound, font and localization.
Small, well-formed files of each kind (and a few near misses), from which the fuzzer mutates.

    make_seeds.py OUT_DIR
"""
import io
import os
import shutil
import struct
import sys
import tempfile
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "assets"))
import bitmapfont  # noqa: E402
import make_game_assets  # noqa: E402
import package  # noqa: E402
import png  # noqa: E402
import tga  # noqa: E402


def write(out_dir, reader, name, data):
    folder = os.path.join(out_dir, reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def packages(out_dir):
    def zip_of(members, method, comment=b""):
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", compression=method) as z:
            for name, data in members:
                z.writestr(name, data)
            z.comment = comment
        return buffer.getvalue()

    members = [("language/en/texts.txt", b"*TITLE\nLanternmoor\n" * 4),
               ("fonts/a.fnt", b"<font><info size='8'/></font>"),
               ("EMPTY", b"")]
    write(out_dir, "package", "stored.pak", zip_of(members, zipfile.ZIP_STORED))
    deflated = zip_of(members, zipfile.ZIP_DEFLATED)
    write(out_dir, "package", "deflated.pak", deflated)
    write(out_dir, "package", "comment.pak", zip_of(members[:1], zipfile.ZIP_STORED, b"note"))
    write(out_dir, "package", "truncated.pak", deflated[:40] + deflated[-22:])
    # Shapes that once cost memory or read the wrong bytes: a member claiming more than a
    # member may have, junk claiming a size deflate could give, a zip64 end record, and a
    # directory entry pointing at another member's local header.
    small = package.deflated("m.bin", b"lantern " * 64)
    write(out_dir, "package", "over-limit.pak",
          package.build([package.claiming("m.bin", small.packed, (256 << 20) + 1)]))
    junk = bytes((i * 73 + 41) & 0xFF for i in range(2048))
    write(out_dir, "package", "junk-claims.pak", package.build([package.claiming("m.bin", junk, 250 << 20)]))
    write(out_dir, "package", "zip64.pak",
          package.build([package.stored("m/%d" % i, b"%d" % i) for i in range(3)], zip64=True))
    twins = [package.stored("a.txt", b"first"), package.stored("b.txt", b"other")]
    twins[1].local_of = 0
    write(out_dir, "package", "shared-local.pak", package.build(twins))


def textures(out_dir):
    pattern = tga.test_pattern(8, 4)
    write(out_dir, "texture", "bgra_bottom.tga", tga.encode_tga(pattern, 32, "bottom"))
    write(out_dir, "texture", "bgr_top.tga", tga.encode_tga(pattern, 24, "top"))
    write(out_dir, "texture", "grey.tga", tga.encode_tga(tga.gradient(4, 4, (0, 0, 0), (255, 255, 255)), 8))
    # Run-length encoded true colour (type 10): one run of 3 texels, one raw packet of 1.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, 4, 1, 24, 0x20)
    write(out_dir, "texture", "rle.tga", header + bytes([0x82, 1, 2, 3, 0x00, 4, 5, 6]))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\x00" + bytes([x * 60, 255 - x * 60, 128, 255]) * 1 * 1 for x in range(4))
    rgba = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 4, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    write(out_dir, "texture", "rgba.png", rgba)
    pixels = bytes([255, 0, 0, 0, 255, 0]) + b"\x00\x00"  # a 2x1 row, padded to 4 bytes
    bmp_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 2, 1, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    write(out_dir, "texture", "bgr.bmp", bmp_header + info + pixels)
    # A large 1-bit image whose last row cannot be decoded (one of 16384 x 15000 is 30 KB).
    write(out_dir, "texture", "png-1bit-broken-last-row.png", png.one_bit(4096, 512, broken_last_row=True))


def sounds(out_dir):
    with tempfile.TemporaryDirectory() as tmp:
        ogg = os.path.join(tmp, "click.ogg")
        if not make_game_assets.write_click(ogg):
            sys.exit("make_seeds: no Ogg Vorbis encoder (sox with ogg, or oggenc)")
        with open(ogg, "rb") as f:
            data = f.read()
    write(out_dir, "sound", "click.ogg", data)
    write(out_dir, "sound", "truncated.ogg", data[:len(data) // 2])


def fonts(out_dir):
    descriptor = bitmapfont.Font("seed", 1).descriptor().encode("ascii")
    write(out_dir, "font", "system.fnt", descriptor)
    write(out_dir, "font", "few.fnt", b'<font><info size="-8" outline="1"/><common lineHeight="10" '
          b'base="7" scaleW="0" scaleH="64"/><pages><page id="31" file="a_0.tga"/></pages>'
          b'<chars><char id="65" x="1" y="2" width="8" height="8" xadvance="9"/>'
          b'<char id="255" xadvance="-4"/></chars></font>')


def texts(out_dir):
    write(out_dir, "localization", "texts.txt",
          b"// the menu\n*TITLE\nLanternmoor\n\n*Play\n  Play\n  a second line\r\n*title\nagain\n*\n")
    write(out_dir, "localization", "utf16.txt", "*KEY\ntext\n".encode("utf-16"))


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    if len(argv) != 1:
        sys.exit(__doc__)
    out_dir = argv[0]
    shutil.rmtree(out_dir, ignore_errors=True)
    for writer in (packages, textures, sounds, fonts, texts):
        writer(out_dir)


if __name__ == "__main__":
    main()

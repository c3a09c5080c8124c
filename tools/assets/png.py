#!/usr/bin/python3.11
"""PNG images of one bit a pixel (grey, colour type 0), the smallest a large image can be:
a 16384 x 15000 picture of one colour takes some 30 KB.

    import png
    data = png.one_bit(16384, 15000, broken_last_row=True)

broken_last_row gives the last row a filter type that does not exist (7), so a decoder reads
every row before it and then fails.
"""
import struct
import zlib


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def one_bit(width, height, broken_last_row=False):
    row = bytes((width + 7) // 8)
    packer = zlib.compressobj(9)
    parts = []
    for y in range(height):
        last = y == height - 1
        parts.append(packer.compress(bytes([7 if last and broken_last_row else 0]) + row))
    parts.append(packer.flush())
    header = struct.pack(">IIBBBBB", width, height, 1, 0, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", b"".join(parts)) +
            _chunk(b"IEND", b""))

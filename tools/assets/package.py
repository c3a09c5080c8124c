#!/usr/bin/python3.11
"""ZIP packages (pak0.pak ...) written by hand, so that a test can also write the shapes no
archiver makes: sizes that claim more than the data holds, a directory entry that points at
another member's local header, a zip64 end record for any number of members.

A Member is a name, the bytes as stored (packed), the method (0 stored, 8 deflated), the
uncompressed size and the CRC-32 stated in both headers. write_package lays out each member's
local header and data, the central directory, optionally the zip64 end record and its locator
(then the end record's count, size and offset are all ones), and the end record. No archive
comment, no extra fields, no data descriptors.

    import package
    package.write_package("game/pak0.pak", [package.stored("a.txt", b"text"),
                                            package.zeros("big.bin", 300 << 20)])
"""
import struct
import zlib

STORED, DEFLATED = 0, 8


class Member:
    def __init__(self, name, packed, method, size, crc):
        self.name = name.encode("utf-8") if isinstance(name, str) else name
        self.packed = packed
        self.method = method
        self.size = size
        self.crc = crc
        self.local_of = None  # another member's index: the directory entry points at its header


def stored(name, data):
    return Member(name, data, STORED, len(data), zlib.crc32(data))


def deflated(name, data):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return Member(name, packer.compress(data) + packer.flush(), DEFLATED, len(data), zlib.crc32(data))


def zeros(name, size):
    """A deflated member of size zero bytes. Each megabyte is deflated as a segment of its
    own (a full flush forgets the history), so one segment's bytes stand for every whole
    megabyte: a few hundred kilobytes, written at once, stand for hundreds of megabytes."""
    megabyte = bytes(1 << 20)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    segment = packer.compress(megabyte) + packer.flush(zlib.Z_FULL_FLUSH)
    whole, rest = divmod(size, len(megabyte))
    crc = 0
    for _ in range(whole):
        crc = zlib.crc32(megabyte, crc)
    crc = zlib.crc32(bytes(rest), crc)
    tail = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = segment * whole + tail.compress(bytes(rest)) + tail.flush()
    return Member(name, packed, DEFLATED, size, crc)


def claiming(name, packed, size):
    """A deflated member whose headers claim size bytes for whatever packed holds."""
    return Member(name, packed, DEFLATED, size, 0)


def build(members, zip64=False):
    """The package's bytes."""
    out = bytearray()
    offsets = []
    for m in members:
        offsets.append(len(out))
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, m.method, 0, 0, m.crc,
                           len(m.packed), m.size, len(m.name), 0)
        out += m.name
        out += m.packed
    directory = len(out)
    for i, m in enumerate(members):
        local = offsets[m.local_of if m.local_of is not None else i]
        out += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, m.method, 0, 0, m.crc,
                           len(m.packed), m.size, len(m.name), 0, 0, 0, 0, 0, local)
        out += m.name
    directory_size = len(out) - directory
    count = len(members)
    if zip64:
        record = len(out)
        out += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count,
                           directory_size, directory)
        out += struct.pack("<IIQI", 0x07064B50, 0, record, 1)
        count, directory_size, directory = 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count & 0xFFFF, count & 0xFFFF,
                       directory_size, directory, 0)
    return bytes(out)


def write_package(path, members, zip64=False):
    with open(path, "wb") as f:
        f.write(build(members, zip64))

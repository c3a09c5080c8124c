#!/usr/bin/python3.11
"""Block files: the tagged container of the engine's binary assets.

A block is its tag (four ASCII characters, in reading order), a signed 32-bit little-endian
size, then either a payload of size bytes (size > 0: a leaf) or its children back to back,
-size bytes in all (size <= 0: a container; size 0 is an empty container, never an empty
leaf). No padding anywhere. A file is one root block.

    blockfile.py dump FILE            prints a file's block tree
    blockfile.py entities OUT MODULE CLASS [MODULE CLASS ...]
                                      writes an entity file (scene.LoadEntities): the first
                                      entity under the scene, each following one a child
                                      of the one before

Building blocks in Python:
    leaf("RATE", int16(12)), container("ANIM", leaf("NAME", text("walk")), ...)
    entity_tree("game.objects", "Lantern", [entity_tree("game.objects", "Flame")])
    entity_file([entity_tree(...), ...]).write(path)
    sprite_file([("walk", 12, [frame(...), ...])], prefix=image_bytes)
"""
import argparse
import struct

HEADER = struct.Struct("<4si")


class Block:
    """A leaf (data is bytes, may not be empty) or a container (data is None)."""

    def __init__(self, tag, data=None, children=()):
        tag = tag.encode("ascii") if isinstance(tag, str) else bytes(tag)
        if len(tag) != 4:
            raise ValueError("a tag is four characters: %r" % tag)
        if data is not None and children:
            raise ValueError("a block holds data or children, not both")
        if data is not None and len(data) == 0:
            raise ValueError("a leaf needs at least one byte (size 0 means a container)")
        self.tag = tag
        self.data = None if data is None else bytes(data)
        self.children = list(children)

    @property
    def leaf(self):
        return self.data is not None

    def encode(self):
        if self.leaf:
            return HEADER.pack(self.tag, len(self.data)) + self.data
        body = b"".join(child.encode() for child in self.children)
        return HEADER.pack(self.tag, -len(body)) + body

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.encode())

    def find(self, tag):
        """Children with this tag, in order."""
        tag = tag.encode("ascii") if isinstance(tag, str) else tag
        return [c for c in self.children if c.tag == tag]


def leaf(tag, data):
    return Block(tag, data=data)


def container(tag, *children):
    return Block(tag, children=children)


def parse(data, offset=0):
    """Reads one block at offset: (Block, offset just past it). Refuses blocks that run
    past the data."""
    if offset + HEADER.size > len(data):
        raise ValueError("block header at %d runs past the end" % offset)
    tag, size = HEADER.unpack_from(data, offset)
    start = offset + HEADER.size
    if size > 0:
        if start + size > len(data):
            raise ValueError("payload of %s at %d runs past the end" % (tag, offset))
        return Block(tag, data=data[start:start + size]), start + size
    end = start - size
    if end > len(data):
        raise ValueError("container %s at %d runs past the end" % (tag, offset))
    block, pos = Block(tag), start
    while pos < end:
        child, pos = parse(data, pos)
        block.children.append(child)
    if pos != end:
        raise ValueError("children of %s at %d overrun its size" % (tag, offset))
    return block, end


def read(path):
    with open(path, "rb") as f:
        return parse(f.read())[0]


# Payload helpers -----------------------------------------------------------------------

def text(value, terminate=True):
    """A name payload; zero-ended for the entity-tree readers, exact for sprite names."""
    data = value.encode("latin-1")
    return data + b"\0" if terminate else data


def int16(*values):
    return struct.pack("<%dh" % len(values), *values)


def int32(*values):
    return struct.pack("<%di" % len(values), *values)


def float32(*values):
    return struct.pack("<%df" % len(values), *values)


# Entity trees: NAME (class), PACK (module), CHLD (child trees) ---------------------------

def entity_tree(module, cls, children=(), tag="CHLD"):
    """A tree the scene builds entities from: the class cls of module, with its children
    (blocks made by entity_tree too). The root takes the tag given; children are CHLD."""
    kids = [Block("CHLD", children=c.children) for c in children]
    return Block(tag, children=[leaf("NAME", text(cls)), leaf("PACK", text(module))] + kids)


def entity_file(trees):
    """A file scene.LoadEntities reads: its root block stands for the scene itself (the scene
    makes only its children), so the trees (made by entity_tree) hang under a root of their
    own."""
    return Block("ROOT", children=[Block("CHLD", children=t.children) for t in trees])


# Sprite files: an SPRT tree at the end of the file, behind its length and "SPRT" ----------

def frame(size, pack, rect, name=""):
    """One frame: size (w, h) of the untrimmed frame in pixels, pack (l, t, r, b) its
    texture rectangle in 0..1, rect (l, t, r, b) the part of the frame it shows."""
    kids = [leaf("NAME", text(name, False))] if name else []
    kids += [leaf("SIZE", int32(*size)), leaf("PACK", float32(*pack)), leaf("RECT", int32(*rect))]
    return Block("FRAM", children=kids)


def sprite_tree(animations):
    """animations: (name, rate, [frame blocks]) each; the first is the default animation."""
    anims = []
    for name, rate, frames in animations:
        anims.append(container("ANIM", leaf("NAME", text(name, False)),
                               leaf("RATE", int16(rate)), *frames))
    return Block("SPRT", children=anims)


def sprite_file(animations, prefix=b""):
    """The bytes of a sprite file: prefix (anything, e.g. an image), the tree, its length
    as uint32 and the four bytes "SPRT"."""
    tree = sprite_tree(animations).encode()
    return bytes(prefix) + tree + struct.pack("<I", len(tree)) + b"SPRT"


def dump(block, indent=0):
    tag = block.tag.decode("ascii", "replace")
    if block.leaf:
        shown = block.data[:16].hex(" ") + (" ..." if len(block.data) > 16 else "")
        return ["%s%s %d: %s" % ("  " * indent, tag, len(block.data), shown)]
    lines = ["%s%s [%d]" % ("  " * indent, tag, len(block.encode()) - HEADER.size)]
    for child in block.children:
        lines += dump(child, indent + 1)
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description="Write or show block files.")
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("dump")
    p.add_argument("file")
    p = sub.add_parser("entities")
    p.add_argument("out")
    p.add_argument("pairs", nargs="+", help="MODULE CLASS pairs, outermost first")
    args = parser.parse_args(argv)
    if args.command == "dump":
        with open(args.file, "rb") as f:
            data = f.read()
        if data[-4:] == b"SPRT" and len(data) >= 8:
            (length,) = struct.unpack_from("<I", data, len(data) - 8)
            data = data[len(data) - 8 - length:len(data) - 8]
        print("\n".join(dump(parse(data)[0])))
    else:
        if len(args.pairs) % 2:
            parser.error("entities takes MODULE CLASS pairs")
        pairs = list(zip(args.pairs[0::2], args.pairs[1::2]))
        tree = None
        for module, cls in reversed(pairs):
            tree = entity_tree(module, cls, [tree] if tree else [])
        entity_file([tree]).write(args.out)


if __name__ == "__main__":
    main()

#!/usr/bin/python3.11
"""Effect files (EFCT): mesh flip-books the engine plays by blending neighbouring frames.
A block file (see blockfile.py); every number little-endian, every float IEEE single.

EFCT:  RATE   int32, frames per second (default 30)
       SIZE   int32, the number of frames F (default 1); must come before the meshes
       TXTR   one per material: NAME, BTMP (an embedded image, optional); must come before
              the meshes that use it. With a BTMP the engine names the material FILE/NAME
              (FILE the file's name without its extension: effects/pulse/ring), the name a
              materials.xml element takes to set its blending; without, it looks up
              textures/NAME, and core.Effect raises RuntimeError "Error loading material
              textures/NAME." when that is not there
       MESH   TXID (int32 index into the TXTR blocks read so far), FACE (uint16 triples,
              counting from the start of a frame), NAME, VRTX (44-byte vertices of every
              frame, frame after frame: position, normal, colour 0xAARRGGBB, uv0, uv1)

    effectfile.py dump FILE      prints what an effect file holds
"""
import argparse
import struct

import blockfile
from blockfile import container, int32, leaf, text

VERTEX = struct.Struct("<3f3fI2f2f")
FACE = struct.Struct("<3H")


def vertex(position, colour=0xFFFFFFFF, uv0=(0.0, 0.0), normal=(0.0, 0.0, 1.0), uv1=(0.0, 0.0)):
    return VERTEX.pack(*position, *normal, colour & 0xFFFFFFFF, *uv0, *uv1)


class Mesh:
    """frames: one list of vertex records (vertex(...) bytes) per frame, all of one length;
    triangles: index triples into one frame; material: index into the file's materials or
    None."""

    def __init__(self, name="", material=None):
        self.name, self.material = name, material
        self.frames, self.triangles = [], []

    def add_frame(self, vertices):
        if self.frames and len(vertices) != len(self.frames[0]):
            raise ValueError("every frame of a mesh has the same number of vertices")
        self.frames.append(list(vertices))


def txtr(name, image=None):
    """A material block: its short name (the engine makes it FILE/NAME with an image,
    textures/NAME without) and, optionally, the bytes of its texture image."""
    kids = [leaf("NAME", text(name, False))]
    if image:
        kids.append(leaf("BTMP", image))
    return container("TXTR", *kids)


def effect_file(meshes, rate=30, materials=()):
    """meshes: Mesh list, all with the same number of frames; materials: (short name, image
    bytes or None) each, named by the engine as txtr() says. Written RATE, SIZE, TXTR...,
    MESH... so that the meshes see both."""
    counts = {len(m.frames) for m in meshes}
    if len(counts) > 1:
        raise ValueError("the meshes of one file have the same number of frames")
    frames = counts.pop() if counts else 1
    if frames < 1:
        raise ValueError("a mesh needs at least one frame")
    children = [leaf("RATE", int32(rate)), leaf("SIZE", int32(frames))]
    children += [txtr(name, image) for name, image in materials]
    for m in meshes:
        for t in m.triangles:
            if any(i >= len(m.frames[0]) for i in t):
                raise ValueError("a triangle names a vertex past its frame: %r" % (t,))
        kids = []
        if m.material is not None:
            kids.append(leaf("TXID", int32(m.material)))
        if m.triangles:
            kids.append(leaf("FACE", b"".join(FACE.pack(*t) for t in m.triangles)))
        if m.name:
            kids.append(leaf("NAME", text(m.name, False)))
        records = b"".join(v for f in m.frames for v in f)
        if records:
            kids.append(leaf("VRTX", records))
        children.append(container("MESH", *kids))
    return container("EFCT", *children)


def read_effect(data):
    """The blocks of an effect file as plain values, read the way the engine reads them."""
    root = blockfile.parse(data)[0]
    if root.tag != b"EFCT":
        raise ValueError("not an effect file")
    effect = {"rate": 30, "frames": 1, "materials": [], "meshes": []}
    for child in root.children:
        d = child.data
        if child.tag in (b"RATE", b"SIZE"):
            value = struct.unpack("<h", d)[0] if len(d) == 2 else struct.unpack("<i", d)[0] if len(d) == 4 else -1
            effect["rate" if child.tag == b"RATE" else "frames"] = value
        elif child.tag == b"TXTR":
            names, images = child.find("NAME"), child.find("BTMP")
            effect["materials"].append((names[0].data.decode("latin-1") if names else "",
                                        images[0].data if images else None))
        elif child.tag == b"MESH":
            mesh = {"frames": effect["frames"], "material": None, "triangles": [], "name": "",
                    "vertices": []}
            for m in child.children:
                md = m.data
                if m.tag == b"TXID":
                    mesh["material"] = struct.unpack_from("<i", md)[0] if md and len(md) >= 4 else None
                elif m.tag == b"FACE":
                    mesh["triangles"] = [FACE.unpack_from(md, i) for i in range(0, len(md) - 5, 6)]
                elif m.tag == b"NAME":
                    mesh["name"] = md.decode("latin-1")
                elif m.tag == b"VRTX":
                    mesh["vertices"] = [VERTEX.unpack_from(md, i) for i in range(0, len(md) - 43, 44)]
            effect["meshes"].append(mesh)
    return effect


def main(argv=None):
    parser = argparse.ArgumentParser(description="Show effect files.")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("dump").add_argument("file")
    args = parser.parse_args(argv)
    with open(args.file, "rb") as f:
        effect = read_effect(f.read())
    print("rate: %d, frames: %d" % (effect["rate"], effect["frames"]))
    for name, image in effect["materials"]:
        print("material %r%s" % (name, ", embedded image of %d bytes" % len(image) if image else ""))
    for m in effect["meshes"]:
        per_frame = len(m["vertices"]) // max(m["frames"], 1)
        print("mesh %r: material %r, %d triangles, %d vertices a frame" %
              (m["name"], m["material"], len(m["triangles"]), per_frame))


if __name__ == "__main__":
    main()

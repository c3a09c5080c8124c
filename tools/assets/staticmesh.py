#!/usr/bin/python3.11
"""Static mesh files (STMS): light-mapped, unskinned level geometry and props. A block file
(see blockfile.py); every number little-endian, every float IEEE single precision.

STMS:  LMAP   one light-map image (a TGA file), appended to the light maps
       TXTR   one material (modelfile.material_block): NAME, optionally BTMP
       GEOM   MESH blocks: LMID (int32 light map index), TXID (int32 material index),
              FACE (uint16 triples), NAME, MATR (16 floats per placement, row-major, the
              translation in elements 12-14), VRTX (44-byte vertices: position, normal,
              colour 0xAARRGGBB, texture u v, light map u v)
LMAP and TXTR blocks come before the GEOM blocks whose meshes name them.

The light maps are baked here: every texel of a mesh's light map gets the ambient light plus
each point light's colour, falling off linearly to its radius and turned away by the surface
normal, at the point of the mesh that texel covers.

    staticmesh.py dump FILE      prints what a static mesh file holds
"""
import argparse
import math
import struct

import tga
from blockfile import container, float32, int32, leaf, parse, text
from modelfile import material_block

VERTEX = struct.Struct("<3f3fI2f2f")
FACE = struct.Struct("<3H")
IDENTITY = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
assert VERTEX.size == 44


def translation(x, y, z):
    return (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1)


class Mesh:
    """vertices: (position, normal, colour, (u, v), (lu, lv)) each; triangles: index triples,
    each listing its corners clockwise seen from the side to be drawn (the renderer's front
    faces are clockwise on the screen, and a material of the default CULLFACE BACK hides the
    other side; the normals do not choose it): a triangle on the ground seen from above is
    (0, 0), (0, 1), (1, 0); add_quad turns its corners so;
    material and lightmap: indices into the file's lists, or None; matrices: its placements
    (16 floats each), none written when it is only the identity."""

    def __init__(self, name="", material=None, lightmap=None, matrices=None):
        self.name, self.material, self.lightmap = name, material, lightmap
        self.matrices = list(matrices or [])
        self.vertices, self.triangles = [], []

    def add_vertex(self, position, normal, uv, luv, colour=0xFFFFFFFF):
        self.vertices.append((tuple(position), tuple(normal), colour, tuple(uv), tuple(luv)))
        return len(self.vertices) - 1

    def add_quad(self, corners, normal, uvs, luvs):
        """Four corners counter-clockwise around the normal (seen from its tip). The triangles
        run the other way: the renderer's front faces are clockwise on the screen, as
        Direct3D's are."""
        first = len(self.vertices)
        for corner, uv, luv in zip(corners, uvs, luvs):
            self.add_vertex(corner, normal, uv, luv)
        self.triangles += [(first, first + 2, first + 1), (first, first + 3, first + 2)]


def mesh_block(mesh):
    children = []
    if mesh.lightmap is not None:
        children.append(leaf("LMID", int32(mesh.lightmap)))
    if mesh.material is not None:
        children.append(leaf("TXID", int32(mesh.material)))
    if mesh.triangles:
        children.append(leaf("FACE", b"".join(FACE.pack(*t) for t in mesh.triangles)))
    if mesh.name:
        children.append(leaf("NAME", text(mesh.name, False)))
    if mesh.matrices:
        children.append(leaf("MATR", b"".join(float32(*m) for m in mesh.matrices)))
    if mesh.vertices:
        children.append(leaf("VRTX", b"".join(VERTEX.pack(*p, *n, c, *uv, *luv)
                                              for p, n, c, uv, luv in mesh.vertices)))
    return container("MESH", *children)


def static_mesh_file(lightmaps, materials, geometries):
    """lightmaps: TGA file bytes each; materials: (name, image bytes or None) each;
    geometries: lists of Mesh."""
    children = [leaf("LMAP", image) for image in lightmaps]
    children += [material_block(name, image) for name, image in materials]
    children += [container("GEOM", *[mesh_block(m) for m in meshes]) for meshes in geometries]
    return container("STMS", *children)


# Light maps -----------------------------------------------------------------------------

def light_at(point, normal, lights, ambient):
    """lights: (position, (r, g, b) 0..1, radius) each; the light reaching the point."""
    r, g, b = ambient
    for position, colour, radius in lights:
        d = [position[i] - point[i] for i in range(3)]
        length = math.sqrt(sum(x * x for x in d)) or 1.0
        facing = max(0.0, sum(d[i] * normal[i] for i in range(3)) / length)
        fall = max(0.0, 1.0 - length / radius) * facing
        r, g, b = r + colour[0] * fall, g + colour[1] * fall, b + colour[2] * fall
    return tuple(min(255, int(round(255 * c))) for c in (r, g, b))


def bake(size, point_of, normal, lights, ambient):
    """A size x size light map; point_of(s, t) is the surface point of the texel centre
    (s, t in 0..1)."""
    image = tga.Image(size, size, (0, 0, 0, 255))
    for y in range(size):
        for x in range(size):
            p = point_of((x + 0.5) / size, (y + 0.5) / size)
            image.set(x, y, light_at(p, normal, lights, ambient) + (255,))
    return image


# The demo's pieces ----------------------------------------------------------------------

# The lanterns of the night scene stand here (z is up); the floor is lit by them.
LANTERNS = [((-100.0, 0.0, 40.0), (1.0, 0.7, 0.35), 260.0),
            ((0.0, 0.0, 40.0), (1.0, 0.7, 0.35), 260.0),
            ((100.0, 0.0, 40.0), (1.0, 0.7, 0.35), 260.0)]
NIGHT = (0.12, 0.13, 0.22)


def floor(half=320.0, tiles=10, lightmap_size=64, lights=LANTERNS, ambient=NIGHT):
    """The night scene's floor: a square in the plane z = 0 facing up, the checker texture
    repeated tiles times, its light map baked from the lanterns."""
    mesh = Mesh("floor", material=0, lightmap=0)
    corners = [(-half, -half, 0.0), (half, -half, 0.0), (half, half, 0.0), (-half, half, 0.0)]
    uvs = [(0, tiles), (tiles, tiles), (tiles, 0), (0, 0)]
    luvs = [(0, 1), (1, 1), (1, 0), (0, 0)]
    mesh.add_quad(corners, (0, 0, 1), uvs, luvs)
    lightmap = bake(lightmap_size, lambda s, t: (-half + 2 * half * s, half - 2 * half * t, 0.0),
                    (0, 0, 1), lights, ambient)
    return static_mesh_file([tga.encode_tga(lightmap, bits=24)], [("checker", None)], [[mesh]])


def crate(half=16.0, placements=((0.0, 0.0, 0.0),), lightmap_size=16):
    """A crate of side 2 * half standing on z = 0, one mesh per face sharing one light map
    that darkens towards the floor; placed once per translation given."""
    lightmap = tga.Image(lightmap_size, lightmap_size, (0, 0, 0, 255))
    for y in range(lightmap_size):
        shade = int(255 * (0.45 + 0.55 * (1 - (y + 0.5) / lightmap_size)))
        for x in range(lightmap_size):
            lightmap.set(x, y, (shade, shade, shade, 255))
    h = half
    faces = [  # corners counter-clockwise seen from outside, from the top-left texel
        ((0, 0, 1), [(-h, h, 2 * h), (-h, -h, 2 * h), (h, -h, 2 * h), (h, h, 2 * h)]),
        ((0, -1, 0), [(-h, -h, 2 * h), (-h, -h, 0), (h, -h, 0), (h, -h, 2 * h)]),
        ((1, 0, 0), [(h, -h, 2 * h), (h, -h, 0), (h, h, 0), (h, h, 2 * h)]),
        ((0, 1, 0), [(h, h, 2 * h), (h, h, 0), (-h, h, 0), (-h, h, 2 * h)]),
        ((-1, 0, 0), [(-h, h, 2 * h), (-h, h, 0), (-h, -h, 0), (-h, -h, 2 * h)]),
    ]
    matrices = [translation(*p) for p in placements] if len(placements) > 1 else []
    meshes = []
    for normal, corners in faces:
        mesh = Mesh("crate", material=0, lightmap=0, matrices=matrices)
        if not matrices and placements[0] != (0.0, 0.0, 0.0):
            mesh.matrices = [translation(*placements[0])]
        uvs = [(0, 0), (0, 1), (1, 1), (1, 0)]
        mesh.add_quad(corners, normal, uvs, uvs)
        meshes.append(mesh)
    return static_mesh_file([tga.encode_tga(lightmap, bits=24)], [("crate", None)], [meshes])


def box_faces(low, high):
    """The five faces of a box seen from above and the sides (no bottom), each (normal,
    corners counter-clockwise seen from outside, from the top-left texel)."""
    (x0, y0, z0), (x1, y1, z1) = low, high
    return [((0, 0, 1), [(x0, y1, z1), (x0, y0, z1), (x1, y0, z1), (x1, y1, z1)]),
            ((0, -1, 0), [(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)]),
            ((1, 0, 0), [(x1, y0, z1), (x1, y0, z0), (x1, y1, z0), (x1, y1, z1)]),
            ((0, 1, 0), [(x1, y1, z1), (x1, y1, z0), (x0, y1, z0), (x0, y1, z1)]),
            ((-1, 0, 0), [(x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (x0, y0, z1)])]


def cart(lightmap_size=16):
    """The lantern cart that trails the demo character: a plank bed on four block wheels and
    a post for its lantern, of the crates' planks and light map, standing on z = 0 round its
    origin (22 long in y, 16 wide)."""
    lightmap = tga.Image(lightmap_size, lightmap_size, (0, 0, 0, 255))
    for y in range(lightmap_size):
        shade = int(255 * (0.5 + 0.5 * (1 - (y + 0.5) / lightmap_size)))
        for x in range(lightmap_size):
            lightmap.set(x, y, (shade, shade, shade, 255))
    boxes = [((-8.0, -11.0, 5.0), (8.0, 11.0, 11.0)),  # the bed
             ((-10.0, -9.0, 0.0), (-8.0, -3.0, 7.0)), ((8.0, -9.0, 0.0), (10.0, -3.0, 7.0)),  # wheels
             ((-10.0, 3.0, 0.0), (-8.0, 9.0, 7.0)), ((8.0, 3.0, 0.0), (10.0, 9.0, 7.0)),
             ((-1.5, 6.0, 11.0), (1.5, 9.0, 26.0))]  # the lantern's post
    mesh = Mesh("cart", material=0, lightmap=0)
    uvs = [(0, 0), (0, 1), (1, 1), (1, 0)]
    for low, high in boxes:
        for normal, corners in box_faces(low, high):
            mesh.add_quad(corners, normal, uvs, uvs)
    return static_mesh_file([tga.encode_tga(lightmap, bits=24)], [("crate", None)], [[mesh]])


def crate_texture(size=32):
    """Planks: warm brown boards with darker seams and a frame."""
    image = tga.Image(size, size, (150, 100, 55, 255))
    for y in range(size):
        for x in range(size):
            if x < 2 or y < 2 or x >= size - 2 or y >= size - 2 or y % 8 == 0:
                image.set(x, y, (90, 58, 30, 255))
    return image


# Reading back ---------------------------------------------------------------------------

def read_static_mesh(data):
    """What a file holds: {"lightmaps": [bytes], "materials": [name], "geometries": [[mesh
    dict]]}, each mesh dict with lightmap, material, name, triangles, matrices, vertices."""
    root = parse(data)[0]
    if root.tag != b"STMS":
        raise ValueError("not a static mesh file: %r" % root.tag)
    out = {"lightmaps": [], "materials": [], "geometries": []}
    for child in root.children:
        if child.tag == b"LMAP":
            out["lightmaps"].append(child.data)
        elif child.tag == b"TXTR":
            names = [c.data.decode("latin-1") for c in child.find("NAME")]
            out["materials"].append(names[-1] if names else "")
        elif child.tag == b"GEOM":
            meshes = []
            for m in child.find("MESH"):
                mesh = {"lightmap": None, "material": None, "name": "", "triangles": [],
                        "matrices": [IDENTITY], "vertices": []}
                for b in m.children:
                    if b.tag == b"LMID":
                        mesh["lightmap"] = struct.unpack("<i", b.data[:4])[0]
                    elif b.tag == b"TXID":
                        mesh["material"] = struct.unpack("<i", b.data[:4])[0]
                    elif b.tag == b"NAME":
                        mesh["name"] = b.data.decode("latin-1")
                    elif b.tag == b"FACE":
                        mesh["triangles"] = [FACE.unpack_from(b.data, i) for i in range(0, len(b.data) - 5, 6)]
                    elif b.tag == b"MATR":
                        mesh["matrices"] = [struct.unpack_from("<16f", b.data, i)
                                            for i in range(0, len(b.data) - 63, 64)]
                    elif b.tag == b"VRTX":
                        mesh["vertices"] = [VERTEX.unpack_from(b.data, i) for i in range(0, len(b.data) - 43, 44)]
                meshes.append(mesh)
            out["geometries"].append(meshes)
    return out


def main(argv=None):
    parser = argparse.ArgumentParser(description="Show static mesh files.")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("dump").add_argument("file")
    args = parser.parse_args(argv)
    with open(args.file, "rb") as f:
        info = read_static_mesh(f.read())
    print("%d light maps, materials %s" % (len(info["lightmaps"]), info["materials"]))
    for g, meshes in enumerate(info["geometries"]):
        for m in meshes:
            print("geometry %d mesh %r: %d vertices, %d triangles, %d placements, material %s, light map %s"
                  % (g, m["name"], len(m["vertices"]), len(m["triangles"]), len(m["matrices"]),
                     m["material"], m["lightmap"]))


if __name__ == "__main__":
    main()

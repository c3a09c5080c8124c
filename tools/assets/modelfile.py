#!/usr/bin/python3.11
"""Model files (MODL) and animation files (ANIM): the skinned models and the keyframed
animations the engine plays. Both are block files (see blockfile.py); every number is
little-endian, every float IEEE single precision.

MODL:  BONE   80-byte bone records (name[32], key = slot, parent, position, rotation xyzw, scale)
       TXTR   one per material: NAME (the material name), BTMP (an embedded image, optional)
       GEOM   MESH blocks: TXID (int32 index into the TXTR blocks), FACE (uint16 triples),
              NAME, FLAG (int32, bit 0 a shadow mesh), VCLR (uint32 per vertex),
              WGHT (32-byte weights: position, normal in the bone's bind space, bone, weight),
              VRTX (16-byte vertices: u, v, first weight, weight count)
ANIM:  BONE (key = djb2 of the name), RATE and SIZE (int32), FLAG (uint32 per bone: 1 position,
       2 rotation, 4 scale track), ROTF (xyzw floats) or ROTN (x, y, z as int16 / 32767),
       POSN and SCAL (xyz floats); keys are frame-major: frame f of track t at f * tracks + t.

    modelfile.py dump FILE      prints what a model or animation file holds
"""
import argparse
import math
import struct

import blockfile
from blockfile import container, float32, int32, leaf, text

BONE = struct.Struct("<32sii3f4f3f")
VERTEX = struct.Struct("<ffii")
WEIGHT = struct.Struct("<3f3fif")
FACE = struct.Struct("<3H")
POSITION, ROTATION, SCALE = 1, 2, 4


def djb2(name):
    h = 5381
    for byte in name.encode("latin-1"):
        h = (h * 33 + byte) & 0xFFFFFFFF
    return h


def signed32(value):
    return value - (1 << 32) if value >= 1 << 31 else value


class Bone:
    """A bone relative to its parent (an index into the same list, -1 for none)."""

    def __init__(self, name, parent=-1, position=(0, 0, 0), rotation=(0, 0, 0, 1), scale=(1, 1, 1)):
        if len(name.encode("latin-1")) > 31:
            raise ValueError("bone names hold at most 31 characters: %r" % name)
        self.name, self.parent = name, parent
        self.position, self.rotation, self.scale = tuple(position), tuple(rotation), tuple(scale)


def bone_records(bones, keys):
    return b"".join(BONE.pack(b.name.encode("latin-1"), key, b.parent, *b.position, *b.rotation, *b.scale)
                    for b, key in zip(bones, keys))


# Rigid transforms (unit scale) for putting model-space vertices into a bone's bind space ----

def quat_mul(a, b):
    """The rotation by b, then by a."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def rotate(v, q):
    x, y, z, w = q
    vx, vy, vz, _ = quat_mul(quat_mul(q, (v[0], v[1], v[2], 0)), (-x, -y, -z, w))
    return (vx, vy, vz)


def axis_angle(axis, degrees):
    s = math.sin(math.radians(degrees) / 2)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(math.radians(degrees) / 2))


def bind_poses(bones):
    """Each bone's model-space (rotation, translation), parents first."""
    poses = []
    for b in bones:
        if any(abs(s - 1) > 1e-6 for s in b.scale):
            raise ValueError("bind_poses handles unit-scale bones only")
        if b.parent < 0:
            poses.append((b.rotation, b.position))
            continue
        pr, pt = poses[b.parent]
        moved = rotate(b.position, pr)
        poses.append((quat_mul(pr, b.rotation), tuple(pt[i] + moved[i] for i in range(3))))
    return poses


def to_bone_space(point, pose, is_direction=False):
    rotation, translation = pose
    inverse = (-rotation[0], -rotation[1], -rotation[2], rotation[3])
    p = point if is_direction else tuple(point[i] - translation[i] for i in range(3))
    return rotate(p, inverse)


# Models ---------------------------------------------------------------------------------

class Mesh:
    """vertices: (u, v, [(bone, weight), ...], model-space position, model-space normal);
    triangles: index triples, each listing its corners clockwise seen from the side to be
    drawn (the renderer's front faces are clockwise on the screen, as Direct3D's are, and a
    material of the default CULLFACE BACK hides the other side; the normals do not choose it):
    a triangle on the ground seen from above is (0, 0), (0, 1), (1, 0);
    material: index into the model's materials or None."""

    def __init__(self, name="", material=None, flags=None, colours=None):
        self.name, self.material, self.flags, self.colours = name, material, flags, colours
        self.vertices, self.triangles = [], []

    def add_vertex(self, u, v, weights, position, normal):
        if not 1 <= len(weights) <= 4:
            raise ValueError("a vertex has one to four weights")
        self.vertices.append((u, v, list(weights), tuple(position), tuple(normal)))
        return len(self.vertices) - 1


def mesh_block(mesh, poses):
    weights, vertices = [], []
    for u, v, bound, position, normal in mesh.vertices:
        vertices.append(VERTEX.pack(u, v, len(weights), len(bound)))
        for bone, weight in bound:
            p = to_bone_space(position, poses[bone])
            n = to_bone_space(normal, poses[bone], is_direction=True)
            weights.append(WEIGHT.pack(*p, *n, bone, weight))
    children = []
    if mesh.material is not None:
        children.append(leaf("TXID", int32(mesh.material)))
    if mesh.triangles:
        children.append(leaf("FACE", b"".join(FACE.pack(*t) for t in mesh.triangles)))
    if mesh.name:
        children.append(leaf("NAME", text(mesh.name, False)))
    if mesh.flags is not None:
        children.append(leaf("FLAG", int32(mesh.flags)))
    if mesh.colours:
        children.append(leaf("VCLR", struct.pack("<%dI" % len(mesh.colours), *mesh.colours)))
    if weights:
        children.append(leaf("WGHT", b"".join(weights)))
    if vertices:
        children.append(leaf("VRTX", b"".join(vertices)))
    return container("MESH", *children)


def material_block(name, image=None):
    """One TXTR block: the material's NAME and, optionally, its image embedded as BTMP. Model,
    static mesh and effect files share it."""
    kids = [leaf("NAME", text(name, False))]
    if image:
        kids.append(leaf("BTMP", image))
    return container("TXTR", *kids)


def model_file(bones, materials, meshes):
    """bones: Bone list; materials: (name, image bytes or None) each, written before the
    geometry so that mesh material indices refer to them; meshes: Mesh list."""
    poses = bind_poses(bones)
    children = [leaf("BONE", bone_records(bones, range(len(bones))))] if bones else []
    children += [material_block(name, image) for name, image in materials]
    children.append(container("GEOM", *[mesh_block(m, poses) for m in meshes]))
    return container("MODL", *children)


# Animations -----------------------------------------------------------------------------

def pack_rotation(q):
    """x, y, z of a unit quaternion with w >= 0 (the reader rebuilds w as a positive root)."""
    if q[3] < 0:
        q = tuple(-c for c in q)
    return struct.pack("<3h", *(max(-32767, min(32767, round(c * 32767))) for c in q[:3]))


def anim_file(bones, rate, frames, keys, packed_rotations=False):
    """keys(frame, bone) -> dict with any of "position", "rotation", "scale"; a bone gets
    a track of a kind when frame 0 gives it one, and then needs it in every frame."""
    flags = []
    for b in range(len(bones)):
        k = keys(0, b)
        flags.append((POSITION if "position" in k else 0) | (ROTATION if "rotation" in k else 0) |
                     (SCALE if "scale" in k else 0))
    positions, rotations, scales = [], [], []
    for f in range(frames):
        for b in range(len(bones)):
            k = keys(f, b)
            if flags[b] & POSITION:
                positions.append(float32(*k["position"]))
            if flags[b] & ROTATION:
                rotations.append(pack_rotation(k["rotation"]) if packed_rotations else float32(*k["rotation"]))
            if flags[b] & SCALE:
                scales.append(float32(*k["scale"]))
    children = [leaf("BONE", bone_records(bones, [signed32(djb2(b.name)) for b in bones])),
                leaf("RATE", int32(rate)), leaf("SIZE", int32(frames)),
                leaf("FLAG", struct.pack("<%dI" % len(flags), *flags))]
    if rotations:
        children.append(leaf("ROTN" if packed_rotations else "ROTF", b"".join(rotations)))
    if positions:
        children.append(leaf("POSN", b"".join(positions)))
    if scales:
        children.append(leaf("SCAL", b"".join(scales)))
    return container("ANIM", *children)


# Reading back ---------------------------------------------------------------------------

def read_bones(data):
    bones = []
    for i in range(len(data) // BONE.size):
        f = BONE.unpack_from(data, i * BONE.size)
        bones.append({"name": f[0].split(b"\0")[0].decode("latin-1"), "key": f[1], "parent": f[2],
                      "position": f[3:6], "rotation": f[6:10], "scale": f[10:13]})
    return bones


def read_model(data):
    """The blocks of a model file as plain values."""
    root = blockfile.parse(data)[0]
    if root.tag != b"MODL":
        raise ValueError("not a model file")
    model = {"bones": [], "materials": [], "meshes": []}
    for child in root.children:
        if child.tag == b"BONE":
            model["bones"] = read_bones(child.data)
        elif child.tag == b"TXTR":
            names = child.find("NAME")
            images = child.find("BTMP")
            model["materials"].append((names[0].data.decode("latin-1") if names else "",
                                       images[0].data if images else None))
        elif child.tag == b"GEOM":
            for m in child.find("MESH"):
                mesh = {"vertices": [], "weights": [], "triangles": [], "name": "", "material": None}
                for leaf_ in m.children:
                    d = leaf_.data
                    if leaf_.tag == b"VRTX":
                        mesh["vertices"] = [VERTEX.unpack_from(d, i) for i in range(0, len(d) - 15, 16)]
                    elif leaf_.tag == b"WGHT":
                        mesh["weights"] = [WEIGHT.unpack_from(d, i) for i in range(0, len(d) - 31, 32)]
                    elif leaf_.tag == b"FACE":
                        mesh["triangles"] = [FACE.unpack_from(d, i) for i in range(0, len(d) - 5, 6)]
                    elif leaf_.tag == b"NAME":
                        mesh["name"] = d.decode("latin-1")
                    elif leaf_.tag == b"TXID":
                        mesh["material"] = struct.unpack("<i", d)[0]
                model["meshes"].append(mesh)
    return model


def read_anim(data):
    root = blockfile.parse(data)[0]
    if root.tag != b"ANIM":
        raise ValueError("not an animation file")
    anim = {"bones": [], "rate": 30, "frames": 0, "flags": [], "rotations": [], "positions": [],
            "scales": [], "packed": None}
    for child in root.children:
        d = child.data
        if child.tag == b"BONE":
            anim["bones"] = read_bones(d)
        elif child.tag in (b"RATE", b"SIZE"):
            anim["rate" if child.tag == b"RATE" else "frames"] = struct.unpack("<i", d)[0]
        elif child.tag == b"FLAG":
            anim["flags"] = list(struct.unpack("<%dI" % (len(d) // 4), d[:len(d) // 4 * 4]))
        elif child.tag == b"ROTF":
            anim["rotations"] = [struct.unpack_from("<4f", d, i) for i in range(0, len(d) - 15, 16)]
            anim["packed"] = False
        elif child.tag == b"ROTN":
            rotations = []
            for i in range(0, len(d) - 5, 6):
                x, y, z = (c / 32767 for c in struct.unpack_from("<3h", d, i))
                rest = 1 - x * x - y * y - z * z
                rotations.append((x, y, z, math.sqrt(rest) if rest > 0 else 0.0))
            anim["rotations"] = rotations
            anim["packed"] = True
        elif child.tag in (b"POSN", b"SCAL"):
            anim["positions" if child.tag == b"POSN" else "scales"] = [
                struct.unpack_from("<3f", d, i) for i in range(0, len(d) - 11, 12)]
    return anim


def main(argv=None):
    parser = argparse.ArgumentParser(description="Show model and animation files.")
    sub = parser.add_subparsers(dest="command", required=True)
    sub.add_parser("dump").add_argument("file")
    args = parser.parse_args(argv)
    with open(args.file, "rb") as f:
        data = f.read()
    root = blockfile.parse(data)[0]
    values = read_model(data) if root.tag == b"MODL" else read_anim(data)
    for key, value in values.items():
        if isinstance(value, list):
            print("%s: %d" % (key, len(value)))
            for item in value[:8]:
                print("  %r" % (item,))
        else:
            print("%s: %r" % (key, value))


if __name__ == "__main__":
    main()

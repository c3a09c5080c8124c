#!/usr/bin/python3.11
"""The demo character: a boxy lantern-bearer of eight bones, z up, facing -y, feet at z = 0.

    models/hero.mdl      its skeleton, its parts as boxes coloured from the embedded texture
                         "skin" (a 2x2 atlas of colour cells); the vertices at a joint are
                         shared by two bones, never more than three (the skinning reads three)
    anims/hero_idle.anm  two seconds of breathing: packed rotations (ROTN) and a scale track
    anims/hero_walk.anm  one stride: full rotations (ROTF) and a bob of the hips (POSN)
    anims/hero_wave.anm  the right arm raised and waving: only those two bones, for layering
    anims/hero_idle_walk.anm  the step from standing into the walk (a bridge between the two)
    models/lantern.mdl   the lantern carried in the right hand while walking
"""
import math

import modelfile
import tga
from modelfile import Bone, Mesh, axis_angle

# name, parent, position relative to the parent (the bind pose turns nothing)
BONES = [
    Bone("hips", -1, (0, 0, 0.95)),
    Bone("spine", 0, (0, 0, 0.15)),
    Bone("head", 1, (0, 0, 0.6)),
    Bone("arm_l", 1, (-0.32, 0, 0.5)),
    Bone("arm_r", 1, (0.32, 0, 0.5)),
    Bone("hand_r", 4, (0, 0, -0.5)),
    Bone("leg_l", 0, (-0.13, 0, -0.05)),
    Bone("leg_r", 0, (0.13, 0, -0.05)),
]
BONE = {b.name: i for i, b in enumerate(BONES)}

# The atlas: texture coordinates of the middle of each 8x8 cell of the 16x16 "skin" image.
CELLS = {"skin": (0.25, 0.25), "shirt": (0.75, 0.25), "trousers": (0.25, 0.75), "boots": (0.75, 0.75)}
COLOURS = {"skin": (226, 180, 140), "shirt": (40, 92, 70), "trousers": (92, 64, 44), "boots": (40, 32, 30)}

# Parts: (bone, low corner, high corner, cell, the bone the bottom or top face shares or None,
# which face: "top" or "bottom", its share of that other bone).
PARTS = [
    ("hips", (-0.22, -0.13, 0.8), (0.22, 0.13, 1.05), "trousers", None, None, 0),
    ("spine", (-0.25, -0.14, 1.05), (0.25, 0.14, 1.65), "shirt", "hips", "bottom", 0.5),
    ("head", (-0.14, -0.14, 1.68), (0.14, 0.14, 2.0), "skin", None, None, 0),
    ("arm_l", (-0.40, -0.06, 1.05), (-0.27, 0.06, 1.62), "shirt", "spine", "top", 0.3),
    ("arm_r", (0.27, -0.06, 1.15), (0.40, 0.06, 1.62), "shirt", "spine", "top", 0.3),
    ("hand_r", (0.28, -0.05, 1.0), (0.39, 0.05, 1.15), "skin", "arm_r", "top", 0.5),
    ("leg_l", (-0.21, -0.08, 0.1), (-0.04, 0.08, 0.85), "trousers", "hips", "top", 0.4),
    ("leg_r", (0.04, -0.08, 0.1), (0.21, 0.08, 0.85), "trousers", "hips", "top", 0.4),
    ("leg_l", (-0.21, -0.16, 0.0), (-0.04, 0.08, 0.1), "boots", None, None, 0),
    ("leg_r", (0.04, -0.16, 0.0), (0.21, 0.08, 0.1), "boots", None, None, 0),
]

# The six faces of a box: normal, and the four corners (as 0/1 picks of low/high per axis)
# counter-clockwise seen from outside.
FACES = [
    ((1, 0, 0), [(1, 0, 0), (1, 1, 0), (1, 1, 1), (1, 0, 1)]),
    ((-1, 0, 0), [(0, 1, 0), (0, 0, 0), (0, 0, 1), (0, 1, 1)]),
    ((0, 1, 0), [(1, 1, 0), (0, 1, 0), (0, 1, 1), (1, 1, 1)]),
    ((0, -1, 0), [(0, 0, 0), (1, 0, 0), (1, 0, 1), (0, 0, 1)]),
    ((0, 0, 1), [(0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]),
    ((0, 0, -1), [(0, 1, 0), (1, 1, 0), (1, 0, 0), (0, 0, 0)]),
]


def skin_image():
    image = tga.Image(16, 16)
    for name, (u, v) in CELLS.items():
        image.fill_rect(int(u * 16) - 4, int(v * 16) - 4, 8, 8, COLOURS[name])
    return image


def add_box(mesh, bone, low, high, cell, shared, face, share):
    u, v = CELLS[cell]
    own = BONE[bone]
    for normal, corners in FACES:
        first = len(mesh.vertices)
        for pick in corners:
            position = tuple(high[i] if pick[i] else low[i] for i in range(3))
            weights = [(own, 1.0)]
            at_joint = shared and ((face == "top" and pick[2]) or (face == "bottom" and not pick[2]))
            if at_joint:
                weights = [(own, 1.0 - share), (BONE[shared], share)]
            mesh.add_vertex(u, v, weights, position, normal)
        mesh.triangles += [(first, first + 1, first + 2), (first, first + 2, first + 3)]


def hero_model():
    mesh = Mesh("body", material=0)
    for part in PARTS:
        add_box(mesh, *part)
    return modelfile.model_file(BONES, [("skin", tga.encode_tga(skin_image(), 32, "top"))], [mesh])


def _bind(b):
    return {"position": BONES[b].position, "rotation": BONES[b].rotation, "scale": BONES[b].scale}


def hero_idle(frames=61, rate=30):
    """A breath every two seconds: the chest swells, the spine sways, the head nods."""
    def keys(f, b):
        phase = 2 * math.pi * f / (frames - 1)
        k = {}
        if BONES[b].name == "spine":
            k["rotation"] = axis_angle((0, 1, 0), 2.0 * math.sin(phase))
            s = 1.0 + 0.02 * (1 - math.cos(phase)) / 2
            k["scale"] = (s, s, s)
        elif BONES[b].name == "head":
            k["rotation"] = axis_angle((1, 0, 0), 3.0 * math.sin(phase + 0.6))
        return k
    return modelfile.anim_file(BONES, rate, frames, keys, packed_rotations=True)


def hero_walk(frames=31, rate=30):
    """One stride a second: legs and arms swing about x, the hips bob twice."""
    def keys(f, b):
        phase = 2 * math.pi * f / (frames - 1)
        swing = 25.0 * math.sin(phase)
        name = BONES[b].name
        k = {}
        if name == "hips":
            x, y, z = BONES[b].position
            k["position"] = (x, y, z + 0.03 * math.cos(2 * phase))
        elif name in ("leg_l", "arm_r"):
            k["rotation"] = axis_angle((1, 0, 0), swing if name == "leg_l" else 0.6 * swing)
        elif name in ("leg_r", "arm_l"):
            k["rotation"] = axis_angle((1, 0, 0), -swing if name == "leg_r" else -0.6 * swing)
        return k
    return modelfile.anim_file(BONES, rate, frames, keys, packed_rotations=False)


def hero_wave(frames=31, rate=30):
    """The right arm raised sideways, the hand waving; only those two bones are in the file,
    so layered over another animation it leaves every other bone to that one."""
    arm, hand = BONES[BONE["arm_r"]], BONES[BONE["hand_r"]]
    bones = [Bone(arm.name, -1, arm.position), Bone(hand.name, 0, hand.position)]

    def keys(f, b):
        phase = 2 * math.pi * f / (frames - 1)
        if b == 0:
            return {"rotation": axis_angle((0, 1, 0), -150.0)}
        return {"rotation": axis_angle((0, 1, 0), 30.0 * math.sin(2 * phase))}
    return modelfile.anim_file(bones, rate, frames, keys, packed_rotations=True)


def hero_idle_walk(frames=16, rate=30):
    """The step from standing into the walk: the hips dip and the left leg starts forward."""
    def keys(f, b):
        s = math.sin(math.pi * f / (frames - 1))
        name = BONES[b].name
        if name == "hips":
            x, y, z = BONES[b].position
            return {"position": (x, y, z - 0.04 * s)}
        if name == "leg_l":
            return {"rotation": axis_angle((1, 0, 0), 12.0 * s)}
        return {}
    return modelfile.anim_file(BONES, rate, frames, keys, packed_rotations=False)


def lantern_model():
    """The lantern the character carries: a glowing box under a dark cap, one bone."""
    image = tga.Image(16, 16, (255, 190, 70, 255))
    image.fill_rect(0, 0, 16, 4, (40, 32, 30, 255))
    mesh = Mesh("lantern", material=0)
    bone = 0
    for low, high, v in (((-0.08, -0.08, -0.3), (0.08, 0.08, -0.08), 0.75), ((-0.1, -0.1, -0.08), (0.1, 0.1, -0.02), 0.1)):
        for normal, corners in FACES:
            first = len(mesh.vertices)
            for pick in corners:
                position = tuple(high[i] if pick[i] else low[i] for i in range(3))
                mesh.add_vertex(0.5, v, [(bone, 1.0)], position, normal)
            mesh.triangles += [(first, first + 1, first + 2), (first, first + 2, first + 3)]
    return modelfile.model_file([Bone("lantern")], [("glass", tga.encode_tga(image, 32, "top"))], [mesh])

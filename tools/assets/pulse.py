#!/usr/bin/python3.11
"""The demo's pulse (effects/pulse.efc): a ring of quads lying in the plane z = 0 that expands
over 12 frames while its vertex alpha fades to nothing, textured with a soft band embedded as
its one material, "ring" (so the engine names the material "effects/pulse/ring").
"""
import math

import effectfile
import tga

FRAMES = 12
RATE = 24
SEGMENTS = 24
INNER = (16.0, 84.0)   # inner radius at the first and the last frame
WIDTH = (10.0, 22.0)   # ring width at the first and the last frame
COLOUR = (255, 196, 80)


def ring_frame(frame):
    """The vertices of one frame: four a segment (inner and outer edge at both of its angles)."""
    t = frame / (FRAMES - 1)
    inner = INNER[0] + (INNER[1] - INNER[0]) * t
    outer = inner + WIDTH[0] + (WIDTH[1] - WIDTH[0]) * t
    alpha = round(255 * (1 - t))
    colour = alpha << 24 | COLOUR[0] << 16 | COLOUR[1] << 8 | COLOUR[2]
    vertices = []
    for s in range(SEGMENTS):
        for k, (angle_step, radius, u) in enumerate(((s, inner, 0.0), (s, outer, 1.0),
                                                    (s + 1, outer, 1.0), (s + 1, inner, 0.0))):
            a = 2 * math.pi * angle_step / SEGMENTS
            vertices.append(effectfile.vertex((radius * math.cos(a), radius * math.sin(a), 0.0),
                                              colour, (u, angle_step / SEGMENTS)))
    return vertices


def ring_radii(frame):
    """Inner and outer radius of the ring at a (possibly fractional) frame, as drawn: the
    vertices move linearly between frames."""
    t = frame / (FRAMES - 1)
    inner = INNER[0] + (INNER[1] - INNER[0]) * t
    return inner, inner + WIDTH[0] + (WIDTH[1] - WIDTH[0]) * t


def band(width=16, height=4):
    """White across the ring, brightest in its middle: u runs from the inner to the outer edge."""
    image = tga.Image(width, height, (255, 255, 255, 0))
    for y in range(height):
        for x in range(width):
            a = math.sin(math.pi * (x + 0.5) / width)
            image.set(x, y, (255, 255, 255, round(255 * a)))
    return image


def pulse_effect():
    mesh = effectfile.Mesh("ring", material=0)
    for f in range(FRAMES):
        mesh.add_frame(ring_frame(f))
    for s in range(SEGMENTS):
        b = 4 * s
        mesh.triangles += [(b, b + 1, b + 2), (b, b + 2, b + 3)]
    return effectfile.effect_file([mesh], rate=RATE, materials=[("ring", tga.encode_tga(band()))])

#!/usr/bin/python3
"""Computes the expected values of particles_golden_test.cpp from the generator's formula
alone (s = s*214013 + 2531011, value = (s >> 16) & 0x7FFF), rounding to single precision
after every operation as the engine's float arithmetic does. Run it to print the tables; the
test keeps the printed numbers, so the engine is never its own oracle."""
import math
import struct


def f(x):
    return struct.unpack("f", struct.pack("f", x))[0]


class Rand:
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def __call__(self):
        self.s = (self.s * 214013 + 2531011) & 0xFFFFFFFF
        return (self.s >> 16) & 0x7FFF

    def unit(self):
        return f(self() * f(1.0 / 32767.0))

    def signed(self):
        return f(f(self() * f(2.0 / 32767.0)) - 1.0)


def normalize(v):
    l = f(math.sqrt(f(f(f(v[0] * v[0]) + f(v[1] * v[1])) + f(v[2] * v[2]))))
    return tuple(f(c / l) for c in v) if l > 0 else v


def spawn(rng, shape, duration, lifespan, size, count):
    out = []
    for _ in range(count):
        random = rng.unit()
        position = shape(rng)
        delay = f(duration[0] + f(rng.unit() * f(duration[1] - duration[0])))
        life = f(lifespan[0] + f(f(rng.signed() * lifespan[1]) * 0.5))
        sz = f(size[0] + f(f(rng.signed() * size[1]) * 0.5))
        out.append(dict(position=position, age=-delay, lifespan=life, size=sz, random=random))
    return out


def box(extents, at):
    # The birth is turned a quarter about +z: (x, y, z) goes to (-y, x, z).
    def shape(rng):
        z = f(f(rng.signed() * extents[2]) * 0.5)
        y = f(f(rng.signed() * extents[1]) * 0.5)
        x = f(f(rng.signed() * extents[0]) * 0.5)
        return (f(-y + at[0]), f(x + at[1]), f(z + at[2]))
    return shape


def sphere(radius, at):
    def shape(rng):
        r = f(radius[0] + f(rng.unit() * f(radius[1] - radius[0])))
        c, b, a = rng.signed(), rng.signed(), rng.signed()
        d = normalize((a, b, c))
        return tuple(f(f(d[i] * r) + at[i]) for i in range(3))
    return shape


def cylinder(radius, height, at):
    def shape(rng):
        r = f(radius[0] + f(rng.unit() * f(radius[1] - radius[0])))
        b, a = rng.signed(), rng.signed()
        d = normalize((a, b, 0.0))
        h = f(rng.signed() * height)
        p = [f(f(d[i] * r) + at[i]) for i in range(3)]
        p[2] = f(p[2] + h)
        return tuple(p)
    return shape


def show(name, particles):
    print("// %s: position x, y, z, age, lifespan, size, random" % name)
    for p in particles:
        values = list(p["position"]) + [p["age"], p["lifespan"], p["size"], p["random"]]
        print("    {" + ", ".join("%.7gf" % v for v in values) + "},")


def main():
    common = dict(duration=(0.5, 2.0), lifespan=(3.0, 1.0), size=(5.0, 2.0), count=5)
    rng = Rand(1234)
    show("BirthBox, seed 1234", spawn(rng, box((100.0, 50.0, 20.0), (10.0, 0.0, 0.0)), **common))
    rng = Rand(99)
    show("BirthSphere, seed 99", spawn(rng, sphere((10.0, 20.0), (0.0, 0.0, 5.0)), **common))
    rng = Rand(7)
    show("BirthCylinder, seed 7", spawn(rng, cylinder((5.0, 10.0), 30.0, (1.0, 2.0, 3.0)), **common))

    # An explosion at (1, 0, 0), time 0, force 1000, over five particles born at once on a
    # sphere of radius 10 round the origin; two updates of 0.1 s. The first update draws a
    # spin for each particle and pushes nothing (the clock is 0); the second draws again and
    # pushes; afterwards no more draws.
    rng = Rand(2024)
    ps = spawn(rng, sphere((10.0, 10.0), (0.0, 0.0, 0.0)),
               duration=(0.0, 0.0), lifespan=(5.0, 0.0), size=(1.0, 0.0), count=5)
    dt = f(0.1)
    centre = (1.0, 0.0, 0.0)
    for frame in (1, 2):
        for p in ps:
            k = f(f(math.sqrt(rng.unit())) * 1000.0)
            p["spin"] = -k if rng() & 1 else k
            if frame == 2:
                away = normalize(tuple(f(p["position"][i] - centre[i]) for i in range(3)))
                p["velocity"] = tuple(f(c * k) for c in away)
                p["position"] = tuple(f(p["position"][i] + f(p["velocity"][i] * dt)) for i in range(3))
    print("// Explosion, seed 2024: spin, velocity x, y, z, position x, y, z after two updates")
    for p in ps:
        values = [p["spin"]] + list(p["velocity"]) + list(p["position"])
        print("    {" + ", ".join("%.7gf" % v for v in values) + "},")
    print("// the next rand() after the explosion has fired: %d" % rng())


if __name__ == "__main__":
    main()

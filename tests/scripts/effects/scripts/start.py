# Effect, Plane and Box as scripts see them: constructors and properties with their defaults,
# effects written at run time by the asset writer, the "source" setter raising for a missing
# file, subclasses of Plane and Box coming back as themselves, and a scene that plays an
# effect once (it disposes itself) while a default effect stays paused and alive.
import os

import core
import effectfile
from core import Lib
from core.geom import Box2, Color, Quaternion, Vector2, Vector3
from lmtest import check, equal, report


def same(v, expected, what):
    got = tuple(getattr(v, axis) for axis in "xyzw"[:len(expected)])
    check(all(abs(a - b) < 1e-5 for a, b in zip(got, expected)), "%s: got %r, expected %r" % (what, got, expected))


def transform_defaults(o, prefix):
    check(o.id.startswith(prefix) and o.id[len(prefix):].isdigit(), "%s id %r" % (prefix, o.id))
    same(o.position, (0, 0, 0), prefix + " position")
    same(o.rotation, (0, 0, 0, 1), prefix + " rotation")
    same(o.scale, (1, 1, 1), prefix + " scale")
    equal(o.color, Color(0xFFFFFFFF), prefix + " color")


# --- classes --------------------------------------------------------------------------------------
for name in ("Effect", "Plane", "Box"):
    equal(getattr(core, name).__bases__, (core.Object,), name + "'s base")

# --- Effect defaults: no file, paused, at frame 0 -------------------------------------------------
fx = core.Effect()
transform_defaults(fx, "Effect")
equal(fx.source, "", "an effect without a file has no source")
equal((fx.paused, fx.frame, fx.destroy_when_finished), (True, 0.0, True), "paused at 0, gone when played")
fx.frame = 2.5
fx.destroy_when_finished = False
equal((fx.frame, fx.destroy_when_finished), (2.5, False), "members read back")

placed = core.Effect(id="fx", position=Vector3(1, 2, 3), color=Color(0x80FFFFFF), source="nowhere.efc")
equal(placed.id, "fx", "the id keyword")
same(placed.position, (1, 2, 3), "the position keyword")
equal(placed.color, Color(0x80FFFFFF), "the color keyword")
equal(placed.source, "", "a source that doesn't exist leaves no file, and no error")

# --- Plane defaults, size and uv written in place -------------------------------------------------
plane = core.Plane()
transform_defaults(plane, "Plane")
same(plane.size, (100, 100), "Plane size")
same(plane.uv.min, (0, 0), "Plane uv min")
same(plane.uv.max, (1, 1), "Plane uv max")
check(plane.material is None, "no material")
plane.size.x = 200
plane.uv.max.x = 2
same(plane.size, (200, 100), "size is written in place")
same(plane.uv.max, (2, 1), "uv is written in place")
plane.size = Vector2(10, 20)
same(plane.size, (10, 20), "size assigned")
plane.material = "$BLANK"
equal(plane.material.width, 32, "a material name becomes the material")
plane.material = None
check(plane.material is None, "the material cleared")
made = core.Plane(size=Vector2(4, 8), uv=Box2(0, 0, 0.5, 0.5), material="$BLANK")
same(made.size, (4, 8), "the size keyword")
same(made.uv.max, (0.5, 0.5), "the uv keyword")
check(made.material is not None, "the material keyword")

# --- Box defaults; size reads a copy and writes through the bounds --------------------------------
box = core.Box()
transform_defaults(box, "Plane")  # the box takes the plane's id prefix
same(box.size, (100, 100, 100), "Box size")
check(not box.noclip, "a box clips")
box.size.x = 7
same(box.size, (100, 100, 100), "size reads a copy")
box.size = Vector3(2, 4, 6)
same(box.bbox.min, (-1, -2, 0), "bounds follow the size (min)")
same(box.bbox.max, (1, 2, 6), "bounds follow the size (max)")
box.size = Vector3(4, 4, 4)
same(box.bbox.min, (-2, -2, 0), "and again (min)")
same(core.Box(size=Vector3(1, 2, 3)).bbox.max, (0.5, 1, 3), "the size keyword")


# --- subclasses come back as themselves -----------------------------------------------------------
class Sign(core.Plane):
    def __init__(self):
        core.Plane.__init__(self, id="sign", size=Vector2(64, 16))
        self.text = "Lanternmoor"


class Hitbox(core.Box):
    def __init__(self):
        core.Box.__init__(self, id="hitbox")
        self.clicks = 0


root = core.Object()
sign, hitbox = Sign(), Hitbox()
root << sign
sign << hitbox
found = root.FindEntity("sign")
check(found is sign, "FindEntity gives the Plane subclass's own object")
equal(type(found).__name__, "Sign", "its class")
equal(found.text, "Lanternmoor", "its attributes")
check(root.FindEntity("hitbox") is hitbox, "and the Box subclass's")
check(hitbox.parent is sign, "a primitive parent comes back as itself")
root << fx
check(type(root.FindEntity(fx.id)) is core.Effect, "an effect comes back as an Effect")

# --- effects from files ---------------------------------------------------------------------------
folder = os.path.join(Lib.path_game, "effects")
os.makedirs(folder, exist_ok=True)


def write(name, frames, rate=30):
    mesh = effectfile.Mesh("m")
    for f in range(frames):
        mesh.add_frame([effectfile.vertex((f, 0, 0)), effectfile.vertex((f, 1, 0)), effectfile.vertex((f, 0, 1))])
    mesh.triangles = [(0, 1, 2)]
    effectfile.effect_file([mesh], rate=rate).write(os.path.join(folder, name))
    return "effects/" + name


ten = write("ten.efc", 10)
one = write("one.efc", 1)
playing = core.Effect(source=ten)
equal(playing.source, ten, "source reads the file's name")
equal((playing.paused, playing.frame), (False, 0.0), "an effect of many frames plays from 0")
single = core.Effect(source=one)
check(single.paused, "a single frame effect starts paused")

playing.frame = 4.5
playing.paused = True
try:
    playing.source = "effects/missing.efc"
    check(False, "setting a missing source raises")
except RuntimeError as error:
    equal(str(error), "File not found effects/missing.efc", "the message")
equal((playing.frame, playing.paused, playing.source), (4.5, True, ten), "frame, paused and file stay")
playing.source = one
equal((playing.source, playing.frame, playing.paused), (one, 4.5, True), "a new file; frame and paused stay")

# --- a scene plays an effect once; the default one stays ------------------------------------------
class Stage(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.gone = []
        self.idle = core.Effect()
        self.once = core.Effect(source=ten)
        self.once.Disposed += lambda sender, e: self.gone.append(sender.id)
        self << self.idle << self.once
        self.SceneOpen += self.opened

    def opened(self):
        self.result = "done"


stage = Stage()
Lib.scene = stage
equal(stage.Run(), "done", "the scene ran")
Lib.scene = None
equal(stage.gone, [stage.once.id], "the playing effect disposed itself once")
check(stage.once.disposed, "it is disposed")
check(stage.once.frame >= 9, "it reached its last frame (%.2f)" % stage.once.frame)
check(stage.FindEntity(stage.once.id) is None, "and the scene dropped it")
check(not stage.idle.disposed and stage.idle.paused, "the default effect stays, paused")
check(stage.FindEntity(stage.idle.id) is not None, "and in the scene")
report()

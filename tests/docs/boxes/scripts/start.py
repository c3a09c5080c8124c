# What the guide and the reference say of sys.argv, boxes, a tween's ends on one value, a scaled
# widget and files read again in one run, each read from the doc and checked against the engine.
#
# Sections:
#   sys.argv: the fixed word autolock, then every switch, its letters A to Z lower-cased
#   boxes: contains is strict, + grows, Box2() holds the origin, no overlap test
#   a tween's ends on one value: the last added wins
#   a scaled widget grows about its centre
#   a file written again in one run: the first read is kept until Lib.manager.Clear()
#   a weight of vars given as a text: named with the value
#   over frames
import os
import sys

import core
import core.mod as mod
from core.geom import Box2, Box3, Color, Vector2, Vector3
from lmtest import check, equal, every_frame, raises, report


def words(path):
    """A doc's text with its line breaks and runs of blanks made single blanks."""
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


GUIDE = words(os.environ["LM_GUIDE"])
REFERENCE = os.environ["LM_API_REFERENCE"]


def reference_line(where):
    """The line of the reference that holds where (a member's row, a constructor's text)."""
    with open(REFERENCE, encoding="utf-8") as f:
        return next((line for line in f if where in line), "")


def says(text, phrase, what):
    check(phrase in text, "%s says %r" % (what, phrase))


# --- sys.argv: the fixed word autolock, then every switch, its letters A to Z lower-cased ---------
says(GUIDE, "`sys.argv[0]` is the fixed word `autolock` (not the program nor the game), then every "
     "switch in order, lower-cased, unknown ones too", "the guide")
equal(sys.argv[0], "autolock", "sys.argv[0]")
check(any(w.startswith("-g=") for w in sys.argv[1:]), "the game's switch follows: %r" % sys.argv)
check("-seed=7" in sys.argv, "an unknown switch is kept, lower-cased: %r" % sys.argv)
equal([w for w in sys.argv if any("A" <= c <= "Z" for c in w)], [], "every word's A to Z lower-cased")
check("-name=jos\u00e9_\u00d1\u00fa\u00f1ez" in sys.argv, "-Name=Jos\u00e9_\u00d1\u00fa\u00f1ez keeps its other "
      "letters' case: %r" % sys.argv)
says(GUIDE, "Only the letters A to Z are lower-cased; every other letter keeps the case it was typed in "
     "(`-Name=Jos\u00e9_\u00d1\u00fa\u00f1ez` arrives as `-name=jos\u00e9_\u00d1\u00fa\u00f1ez`)", "the guide")

# --- boxes: contains is strict, + grows, Box2() holds the origin, no overlap test -----------------
for box in ("Box2", "Box3"):
    says(reference_line("| `contains` | method | `contains((%s)" % box),
         "strictly inside on every axis: a point on an edge or a face (min or max) is outside", box + ".contains")
    says(reference_line("| `contains` | method | `contains((%s)" % box), "Boxes have no overlap test", box + ".contains")
    says(reference_line("| `__add__` | method | `__add__((%s)" % box), "a copy grown to hold the point, as Add (the box is not moved)",
         box + ".__add__")
says(reference_line("A 2D box from min to max"), "Box2() is (0, 0)-(0, 0), not an empty box: growing it with add "
     "takes in the origin too", "Box2")
says(reference_line("A 3D box from min to max"), "Box3() is (0, 0, 0)-(0, 0, 0), not an empty box", "Box3")
says(GUIDE, "`contains(point)` is strict: a point on an edge or a face, `min` or `max` included, is outside", "the guide")
says(GUIDE, "There is no overlap test of two boxes: compare their sides per axis.", "the guide")

flat, solid = Box2(0, 0, 10, 20), Box3(0, 0, 0, 10, 10, 10)
for point, inside in (((5, 5), True), ((0, 0), False), ((10, 20), False), ((10, 5), False), ((0, 20), False),
                      ((5, 0), False), ((5, 20), False), ((-1, 5), False)):
    equal(flat.contains(Vector2(*point)), inside, "Box2(0, 0, 10, 20).contains%r" % (point,))
    equal(Box2.Contains(flat, Vector2(*point)), inside, "Box2.Contains(box, %r)" % (point,))
for point, inside in (((5, 5, 5), True), ((0, 0, 0), False), ((10, 10, 10), False), ((5, 5, 10), False),
                      ((0, 5, 5), False)):
    equal(solid.contains(Vector3(*point)), inside, "Box3(0, 0, 0, 10, 10, 10).contains%r" % (point,))


def corners(box):
    return tuple(getattr(c, a) for c in (box.min, box.max) for a in ("x", "y", "z") if hasattr(c, a))


equal(corners(Box2(0, 0, 1, 1) + Vector2(5, 5)), (0, 0, 5, 5), "Box2 + point grows the box to it")
equal(corners(Box2(2, 2, 3, 3) + Vector2(0, 0)), (0, 0, 3, 3), "Box2 + point grows the box down too")
equal(corners(Box3(0, 0, 0, 1, 1, 1) + Vector3(5, 5, 5)), (0, 0, 0, 5, 5, 5), "Box3 + point grows the box to it")
kept = Box2(0, 0, 1, 1)
_ = kept + Vector2(5, 5)
equal(corners(kept), (0, 0, 1, 1), "+ gives a copy")
equal(corners(Box2()), (0, 0, 0, 0), "Box2() is (0, 0)-(0, 0)")
equal(corners(Box3()), (0, 0, 0, 0, 0, 0), "Box3() is (0, 0, 0)-(0, 0, 0)")
equal(corners(Box2().add(Vector2(5, 5))), (0, 0, 5, 5), "Box2().add(p) holds the origin too")
equal(corners(Box2(Vector2(5, 5), Vector2(5, 5)).add(Vector2(8, 9))), (5, 5, 8, 9), "Box2(p, p) grows from p")
# No member of a box tests two boxes: the walk of the class's names finds none, and contains
# takes a point only.
for cls, corner in ((Box2, Vector2), (Box3, Vector3)):
    test_names = [n for n in dir(cls) if any(w in n.lower() for w in ("overlap", "intersect", "touch", "collide"))]
    equal(test_names, [], "%s has no overlap test" % cls.__name__)
raises(Exception, Box3(0, 0, 0, 1, 1, 1).contains, Box3(0, 0, 0, 1, 1, 1))
raises(Exception, Box2(0, 0, 1, 1).contains, Box2(0, 0, 1, 1))

# --- a tween's ends on one value: the last added wins ---------------------------------------------
says(reference_line("A tween: moves values"), "Of two ends that set the same value (the same Add twice, or AddColor "
     "and AddTransparency, the colour's alpha), the last added wins.", "Tween")
says(GUIDE, "Of two ends of a tween that set the same value, the last added wins", "the guide")
scene = core.Scene()
core.Lib.scene = scene


def tweened(add):
    thing = core.Object()
    scene << thing
    tween = mod.Tween()
    tween.time = 0.1
    add(tween)
    thing.Attach(tween)
    return thing


ENDS = [
    ("AddTransparency(0).AddColor('red')", lambda t: t.AddTransparency(0).AddColor("red"),
     lambda o: (round(o.color.alpha, 2), round(o.color.red, 2)), (1.0, 1.0)),
    ("AddColor('red').AddTransparency(0.25)", lambda t: t.AddColor("red").AddTransparency(0.25),
     lambda o: (round(o.color.alpha, 2), round(o.color.red, 2)), (0.25, 1.0)),
    ("AddPosition twice", lambda t: t.AddPosition(Vector3(10, 0, 0)).AddPosition(Vector3(0, 20, 0)),
     lambda o: (round(o.position.x, 3), round(o.position.y, 3)), (0.0, 20.0)),
    ("AddTransparency twice", lambda t: t.AddTransparency(0.5).AddTransparency(0.75),
     lambda o: round(o.transparency, 2), 0.75),
]
things = [(name, tweened(add), read, end) for name, add, read, end in ENDS]

# --- a scaled widget grows about its centre -------------------------------------------------------
says(GUIDE, "A widget's `scale` (set, or tweened with `AddScale`) grows it about its centre, not its top left", "the guide")
desktop = core.Desktop()
scene.ui = desktop
wide = core.Widget(width=400, height=100)
desktop << wide
wide.scale = Vector2(1.5, 1.5)
top_left, bottom_right = Vector3(0, 0, 0) * wide.matrix, Vector3(400, 100, 0) * wide.matrix
equal((top_left.x, top_left.y, bottom_right.x, bottom_right.y), (-100, -25, 500, 125), "scaled about (200, 50)")
wide.position = (200, 100)
top_left = Vector3(0, 0, 0) * wide.matrix
equal((top_left.x, top_left.y), (100, 75), "about the centre of where the position puts it")
grower = core.Widget(width=200, height=40)
desktop << grower
growing = mod.Tween()
growing.time = 0.1
growing.AddScale(Vector2(2, 2))
grower.Attach(growing)
unscaled = Vector3(0, 0, 0) * grower.matrix   # its top left at scale 1, where the column puts it

# --- a file written again in one run: the first read is kept until Lib.manager.Clear() ------------
says(GUIDE, "A file is read once a run: models, animations, materials, textures and sounds are kept by name, so a "
     "file written again under the same name in one run still gives what was first read (a model's embedded "
     "materials too), until `core.Lib.manager.Clear()` empties that store; the next load reads the file anew, "
     "even while objects made from the old one are still held", "the guide")
import modelfile  # noqa: E402
import tga  # noqa: E402
from modelfile import Bone, Mesh  # noqa: E402

os.makedirs("game/models", exist_ok=True)


def write_model(material):
    body = Mesh("body", material=0)
    body.triangles.append(tuple(body.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1))
                                for x, y in ((0, 0), (1, 0), (0, 1))))
    skin = tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24)
    modelfile.model_file([Bone("hip", -1, (0, 0, 1))], [(material, skin)], [body]).write("game/models/again.mdl")


def has_material(name):
    try:
        core.Plane(material=name)
        return True
    except RuntimeError:
        return False


write_model("first")
held = core.Model(source="models/again.mdl")
write_model("second")
again = core.Model(source="models/again.mdl")
equal((has_material("models/again/first"), has_material("models/again/second")), (True, False),
      "the file written again gives what was first read")
core.Lib.manager.Clear()
anew = core.Model(source="models/again.mdl")
equal(has_material("models/again/second"), True, "after Clear the file is read anew, the old model still held")

# --- a weight of vars given as a text: named with the value ---------------------------------------
says(GUIDE, "A wrong value given by keyword, by position or to a property gives a message that names it", "the guide")
mood = core.Object()
try:
    mood.vars.mood.calm = "half"
    check(False, "a weight given as a text raises")
except RuntimeError as error:
    equal(str(error), "Object.DistributionCategory.calm cannot take 'half' (str): it expects a number",
          "the message names the weight and the value")

# --- over frames ----------------------------------------------------------------------------------
frames = [0]


def tick(target):
    frames[0] += 1
    if frames[0] >= 30 and scene.time > 0.5:
        scene.result = "done"


every_frame(scene, tick)
equal(scene.Run(), "done", "the scene ran")
for name, thing, read, end in things:
    equal(read(thing), end, "%s: the last added wins" % name)
top_left = Vector3(0, 0, 0) * grower.matrix
equal((round(top_left.x, 3), round(top_left.y, 3)), (unscaled.x - 100, unscaled.y - 20),
      "a widget 200 by 40 tweened by AddScale to 2 grows about its centre")
report()

# Members a class declares over a name its bases already have. Boost.Python looks a name up on
# the most derived class that defines it, so such a declaration hides every form the bases
# declared under that name: the class must declare again each form scripts still call. The walk
# below lists every such name in core and its submodules, so that a new one fails here until it
# is covered; then every form of each is called.
import os
import types

import core
import core.anim
import core.geom
import core.media
import core.mod
import core.pflow
import modelfile
import tga
from lmtest import check, equal, raises, report
from modelfile import Bone, Mesh

# --- the walk -------------------------------------------------------------------------------------


def bound_classes():
    found, seen = [], set()

    def walk(holder):
        for name in sorted(dir(holder)):
            try:
                value = getattr(holder, name)
            except Exception:
                continue
            if id(value) in seen:
                continue
            if isinstance(value, types.ModuleType) and value.__name__.startswith("core"):
                seen.add(id(value))
                walk(value)
            elif isinstance(value, type) and value.__module__.startswith("core"):
                seen.add(id(value))
                found.append(value)
                walk(value)  # nested classes and enums

    walk(core)
    return found


# What every bound class carries for itself.
MACHINERY = {"__init__", "__reduce__", "__module__", "__doc__", "__instance_size__", "__dict__",
             "__weakref__", "__qualname__"}


def ours(cls):
    return [c for c in cls.__mro__ if c.__module__.startswith("core")]


def definer(cls, name):
    return next((c for c in ours(cls) if name in vars(c)), None)


def twice_defined():
    """(module.Class, name) for each name a class defines over a base's, or that two of its
    bases, neither derived from the other, define (the first in its order hides the other)."""
    result = set()
    for cls in bound_classes():
        title = cls.__module__ + "." + cls.__name__
        names = set().union(*(vars(c) for c in ours(cls))) - MACHINERY
        for name in names:
            if name in vars(cls):
                if any(name in vars(base) for base in ours(cls)[1:]):
                    result.add((title, name))
            elif len({definer(base, name) for base in cls.__bases__} - {None}) > 1:
                result.add((title, name))
    return result


# Overload families: each form of the base is declared again on the class, and called below.
FAMILIES = {
    ("core.anim.Switch", "Attach"), ("core.anim.Switch", "Detach"), ("core.anim.Switch", "__lshift__"),
    ("core.anim.Bridge", "__rshift__"),
}
# Properties and events that the class gives a meaning of its own, in place of the base's.
OWN_MEANING = {
    ("core.Model", "bbox"), ("core.Scene", "KeyDown"),
    ("core.media.Camera", "fov"), ("core.media.Camera", "znear"), ("core.media.Camera", "zfar"),
    ("core.mod.LookAt", "value"), ("core.mod.PathFollower", "value"),
    ("core.pflow.BirthBox", "size"), ("core.pflow.ColorCurveValue", "color"),
}
found = twice_defined()
equal(sorted(found - FAMILIES - OWN_MEANING), [], "twice-defined names that nothing here covers")
equal(sorted((FAMILIES | OWN_MEANING) - found), [], "covered names that are no longer twice-defined")

# --- files for the nodes and props ----------------------------------------------------------------


def mesh(name):
    m = Mesh(name, material=0)
    a = m.add_vertex(0, 0, [(0, 1.0)], (0, 0, 1), (0, 0, 1))
    b = m.add_vertex(1, 0, [(0, 1.0)], (1, 0, 1), (0, 0, 1))
    c = m.add_vertex(0, 1, [(0, 1.0)], (0, 1, 1), (0, 0, 1))
    m.triangles.append((a, b, c))
    return m


bones = [Bone("hip", -1, (0, 0, 1))]
for folder in ("models", "anims"):
    os.makedirs(folder, exist_ok=True)
skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
modelfile.model_file(bones, skin, [mesh("a")]).write("models/t.mdl")
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (0, 0, f * 0.1)}).write("anims/t.anm")


def sequence(name):
    return core.anim.Sequence("anims/t.anm", id=name, flags=0)


def bridge():
    return core.anim.Bridge("idle", "walk", "anims/t.anm")


def prop():
    return core.anim.Prop("hip", "models/t.mdl")


def holds(node, child):
    return any(c is child for c in node.linked)


HIDDEN = object()


def call(what, form, *args):
    """form(*args); a form the class hides raises ArgumentError (a TypeError), which becomes a
    failed check so that one run names every hidden form."""
    try:
        return form(*args)
    except TypeError as error:
        check(False, "%s: %s" % (what, " ".join(str(error).split("\n")[:2])))
        return HIDDEN


# --- Switch: the node's forms of Attach and Detach beside its own ---------------------------------

switch = core.anim.Switch("movement")
idle, walk = sequence("idle"), sequence("walk")
equal(call("Attach(node)", switch.Attach, idle), None, "Attach(node) answers nothing")
check(holds(switch, idle), "Attach(node) makes the node a child of the switch")
layer = core.anim.Blend("layer")
layer.Attach(walk)
call("Attach(node)", switch.Attach, walk)
equal([c.id for c in switch.linked], ["idle", "walk"], "Attach(node) appends the node last")
equal(list(layer.linked), [], "and takes it from its previous parent")

transition = bridge()
equal(call("Attach(transition)", switch.Attach, transition), None, "Attach(transition) answers nothing")
check(not holds(switch, transition), "Attach(bridge) makes it a transition, not a child")
equal(call("Detach(transition)", switch.Detach, transition), True, "Detach(transition) removes it")
equal(call("Detach(transition)", switch.Detach, transition), False, "Detach(transition) when not attached")

lantern = prop()
equal(call("Attach(prop)", switch.Attach, lantern), None, "Attach(prop) answers nothing")
equal(call("Detach(prop)", switch.Detach, lantern), True, "Detach(prop) removes an attached prop")
equal(call("Detach(prop)", switch.Detach, lantern), False, "Detach(prop) when not attached")
equal(len(list(switch.linked)), 2, "neither the bridge nor the prop is a child")

outer = core.anim.Blend("outer")
outer.Attach(switch)
check(holds(outer, switch), "a switch is attached under another node")
equal(call("Detach()", switch.Detach), True, "Detach() takes a switch from its parent")
equal(list(outer.linked), [], "which no longer holds it")
equal(call("Detach()", switch.Detach), False, "Detach() of a switch without a parent")
check(raises(TypeError, switch.Attach, "idle"), "Attach(text) is no form of Attach")

# switch << node, switch << transition, switch << prop: each attaches and gives back the switch.
switch = core.anim.Switch("movement")
run, transition, lantern = sequence("run"), bridge(), prop()
check(call("switch << node", switch.__lshift__, run) is switch, "switch << node gives back the switch")
check(holds(switch, run), "switch << node attaches the node")
check(call("switch << transition", switch.__lshift__, transition) is switch,
      "switch << transition gives back the switch")
check(not holds(switch, transition), "switch << bridge attaches it as a transition")
equal(switch.Detach(transition), True, "the transition attached by <<")
check(call("switch << prop", switch.__lshift__, lantern) is switch, "switch << prop gives back the switch")
equal(call("Detach(prop)", switch.Detach, lantern), True, "the prop attached by <<")

# --- Bridge: the transition's >> and the node's ---------------------------------------------------

switch = core.anim.Switch("movement")
transition = bridge()
check(call("bridge >> switch", lambda: transition >> switch) is transition, "bridge >> switch gives back the bridge")
check(not holds(switch, transition), "bridge >> switch attaches it as a transition")
equal(switch.Detach(transition), True, "the transition attached by >>")
for parent in (core.anim.Blend("layer"), sequence("idle"), bridge()):
    what = "bridge >> " + type(parent).__name__
    transition = bridge()
    check(call(what, lambda: transition >> parent) is transition, what + " gives back the bridge")
    check(holds(parent, transition), what + " makes the bridge a child")
    equal(transition.Detach(), True, what + ": the bridge leaves its parent again")
check(raises(TypeError, lambda: bridge() >> prop()), "bridge >> prop is no form of >>")

# --- properties and events with a meaning of their own --------------------------------------------

V = core.geom.Vector3
box = core.geom.Box3(V(0, 0, 0), V(1, 2, 3))
model = core.Model()
model.bbox = box
corner = model.bbox.max
equal((corner.x, corner.y, corner.z), (1, 2, 3), "a model's bbox is written")
check(raises(AttributeError, setattr, core.Object(), "bbox", box), "an object's bbox is read-only")

scene = core.Scene()
heard = []
scene.KeyDown += lambda sender, e: heard.append("scene")
entity_keys = core.Object.KeyDown.__get__(scene)
entity_keys += lambda sender, e: heard.append("entity")
scene.KeyDown(sender=scene, e=65)
equal(heard, ["scene"], "a scene's KeyDown is its own event, not the entity's")

camera = core.media.Camera()
for name, value in (("fov", 30.0), ("znear", 1.0), ("zfar", 500.0)):
    setattr(camera, name, value)
    equal(getattr(camera, name), value, "a camera's " + name + " is written")

for kind in (core.mod.LookAt, core.mod.PathFollower):
    controller = kind()
    controller.value = 0.5
    equal(controller.value, 0.0, kind.__name__ + ".value reads 0 and ignores writes")

extents = core.pflow.BirthBox().size
equal((extents.x, extents.y, extents.z), (100, 100, 100), "a birth box's size is its extents")
check(isinstance(core.pflow.BirthSphere().size, core.geom.Vector2), "other births' size is the particle size")
key = core.pflow.ColorCurveValue()
key.color = core.geom.Color(0xFF102030)
equal(key.color.internal, core.geom.Color(0xFF102030).internal, "a colour key's color is written")
equal(core.Object.color.__get__(key).internal, -1, "and is not the entity's colour, which stays white")
report()

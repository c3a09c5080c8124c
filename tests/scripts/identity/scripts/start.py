# A script's subclass comes back from the engine as the very object the script made, with its
# attributes, for every class a script can make: one row per class says how the object is
# passed through the engine and read back (a child's parent, an event's sender, a lookup by id,
# a list the engine keeps). The classes are found by walking core and its submodules, so a new
# class without a row, or a row for a class that is gone, fails the test.
import os

import core
import core.anim
import core.geom
import core.media
import core.mod
import core.pflow
import core.system
import core.text
import core.xml
import modelfile
import tga
from lmtest import check, equal, report

MODULES = [core, core.geom, core.xml, core.text, core.system, core.mod, core.anim, core.media, core.pflow]
REFUSAL = "cannot be instantiated"


# --- the classes a script can make ----------------------------------------------------------------

def all_classes():
    """Every class of the modules, nested classes too, by its first dotted name."""
    found = {}

    def walk(owner, prefix):
        for name, value in sorted(vars(owner).items()):
            if name.startswith("__") or not isinstance(value, type) or value in found.values():
                continue
            if issubclass(value, int):  # enumerations: values, not objects
                continue
            found[prefix + name] = value
            walk(value, prefix + name + ".")

    for module in MODULES:
        walk(module, module.__name__ + ".")
    return found


def creatable(cls):
    """False for a class whose constructor refuses scripts; a class that merely wants
    arguments can be made."""
    try:
        cls()
    except Exception as error:
        return REFUSAL not in str(error)
    return True


# --- the ways back --------------------------------------------------------------------------------

def tree_ways_back(kind):
    """A child's parent, the VisibleChanged sender, FindEntity and the linked list, with
    children and holders of the tree's own kind (core.Object or core.Widget)."""
    def ways_back(obj):
        child = kind(id="identity_child")
        obj.Attach(child)
        senders = []
        obj.VisibleChanged += lambda **kw: senders.append(kw["sender"])
        obj.visible = not obj.visible
        holder = kind(id="identity_holder")
        holder.Attach(obj)
        return [("a child's parent", child.parent),
                ("VisibleChanged's sender", senders[0] if senders else None),
                ("FindEntity", holder.FindEntity(obj.id)),
                ("linked", next(iter(holder.linked), None))]
    return ways_back


as_entity = tree_ways_back(core.Object)
as_widget = tree_ways_back(core.Widget)


def as_controller(obj):
    host = core.Object(id="identity_host")
    host.Attach(obj)
    return [("the host's controllers", next(iter(host.controllers), None))]


def as_node(obj):
    parent = core.anim.Blend("identity")
    back = obj >> parent
    return [("node >> parent", back), ("the parent's linked", next(iter(parent.linked), None))]


def as_sequence(obj):
    senders = []
    obj.SequenceFinished += lambda sender, e: senders.append(sender)
    obj.Animate(10 / 30, 1)
    return as_node(obj) + [("SequenceFinished's sender", senders[0] if senders else None)]


def as_prop(obj):
    return [("prop >> node", obj >> core.anim.Blend("identity"))]


def as_control(obj):
    window = core.system.Window("identity", core.Point(0, 0), core.Size(100, 100))
    window.Attach(obj)
    return [("window.ID", getattr(window, obj.id))]


def as_window(obj):
    senders = []
    obj.Disposed += lambda sender, e: senders.append(sender)
    obj.Dispose()
    return [("Disposed's sender", senders[0] if senders else None)]


def as_camera(obj):
    scene = core.Scene()
    scene.camera = obj
    return as_entity(obj) + [("the scene's camera", scene.camera)]


def as_desktop(obj):
    scene = core.Scene()
    scene.ui = obj
    return as_widget(obj) + [("the scene's ui", scene.ui)]


def unreachable(obj):
    """Nothing of the engine hands this class back to scripts."""
    return []


# A picture for the sprites.
os.makedirs("game/sprites", exist_ok=True)
tga.write_tga("game/sprites/dot.tga", tga.solid(8, 8, (255, 255, 255, 255)))
# An .anm file for the sequences: three frames at 30 a second, one bone.
os.makedirs("anims", exist_ok=True)
modelfile.anim_file([modelfile.Bone("hip", -1, (0, 0, 1))], 30, 3,
                    lambda f, b: {"position": (0, 0, f)}).write("anims/a.anm")

# name: (arguments, the way back)
ROWS = {
    "core.Object": ((), as_entity),
    "core.Scene": ((), as_entity),
    "core.Text": ((), as_entity),
    "core.Sprite": ({"source": "sprites/dot.tga"}, as_entity),
    "core.Model": ((), as_entity),
    "core.StaticMesh": ((), as_entity),
    "core.Effect": ((), as_entity),
    "core.Plane": ((), as_entity),
    "core.Box": ((), as_entity),
    "core.Grid": ((), as_entity),
    "core.media.Camera": ((), as_camera),
    "core.Widget": ((), as_widget),
    "core.Desktop": ((), as_desktop),
    "core.Pauser": ((), unreachable),
    "core.mod.Tween": ((), as_controller),
    "core.mod.LookAt": ((), as_controller),
    "core.mod.PathFollower": ((), as_controller),
    "core.mod.Follow": ((), as_controller),
    "core.mod.Timer": ((), as_controller),
    "core.mod.Animator": ((), as_controller),
    "core.anim.Switch": (("param",), as_node),
    "core.anim.Blend": (("param",), as_node),
    "core.anim.Sequence": (("anims/a.anm", "seq", 0), as_sequence),
    "core.anim.Bridge": (("from", "to", "anims/a.anm"), as_sequence),
    "core.anim.Prop": (("hand", ""), as_prop),
    "core.system.Window": (("w", core.Point(0, 0), core.Size(10, 10)), as_window),
    "core.system.Label": ((), as_control),
    "core.system.GroupBox": ((), as_control),
    "core.system.TextBox": ((), as_control),
    "core.system.Button": ((), as_control),
    "core.system.ComboBox": ((), as_control),
    "core.system.ListBox": ((), as_control),
    "core.system.RadioButton": ((), as_control),
    "core.system.CheckBox": ((), as_control),
    "core.system.TrackBar": ((), as_control),
    "core.system.ProgressBar": ((), as_control),
}
for name in ("Emitter", "Sprite", "Trail", "BirthBox", "BirthSphere", "BirthCylinder", "Wind", "Gravity",
             "Motor", "Explosion", "Plane", "ColorCurve", "ColorCurveValue"):
    ROWS["core.pflow." + name] = ((), as_entity)

# Classes that are no script objects: values the engine copies, resources it shares by name,
# readers, writers and services. Nothing of the engine hands a subclass of them back.
VALUES = {
    "core.Event", "core.MouseEventArgs", "core.Point", "core.Range", "core.Rectangle", "core.Size",
    "core.Sprite.FrameInfo", "core.Sprite.InnerSpace", "core.StringList",
    "core.geom.Box2", "core.geom.Box3", "core.geom.Color", "core.geom.Light", "core.geom.Light.Angle",
    "core.geom.Light.Attenuation", "core.geom.Light.Range", "core.geom.Line", "core.geom.Matrix",
    "core.geom.Quaternion", "core.geom.Triangle", "core.geom.Vector2", "core.geom.Vector3",
    "core.geom.Vector4",
    "core.Material", "core.media.Sound", "core.Resources",
    "core.File", "core.xml.Reader", "core.text.Localization", "core.MSG_ERROR_writer",
    "core.MSG_LOG_writer", "core.Random",
}

classes = all_classes()
made = sorted(name for name, cls in classes.items() if creatable(cls))
for name in made:
    check(name in ROWS or name in VALUES, "%s can be made by scripts but has no row" % name)
for name in sorted(set(ROWS) | VALUES):
    check(name in made, "%s has a row but is not a class scripts can make" % name)

for name, (arguments, way_back) in sorted(ROWS.items()):
    if name not in classes:
        continue
    subclass = type("Scripted" + name.rsplit(".", 1)[1], (classes[name],), {})
    obj = subclass(**arguments) if isinstance(arguments, dict) else subclass(*arguments)
    obj.tag = "tag of " + name
    paths = way_back(obj)
    if way_back is not unreachable:
        check(paths, "%s: a way back" % name)
    for path, got in paths:
        check(got is obj, "%s: %s is the script's own object (got %r)" % (name, path, got))
        equal(getattr(got, "tag", None), "tag of " + name, "%s: %s keeps the attribute" % (name, path))

report()

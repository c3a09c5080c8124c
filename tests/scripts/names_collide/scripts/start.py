# Every lookup by name on the script surface finds the object of that name, also when another
# object's name has the same 32-bit hash ("x25y0" and "x0y70", "ButtonNo" and "ButtonON", "Ab"
# and "BA", and "cell24x0" and "cell0x60" among the cells of a 61 by 61 grid). Each pair is
# tried in both orders of attachment, so that neither the first nor the last object met can
# answer for the one asked for.
#
# The module core is walked first: every member that takes a text (by its signature) or speaks
# of names and ids (by its docstring) must be in the table WALKED, either as a lookup this game
# tries with colliding names, or with the reason it looks nothing up by name. A new member that
# finds things by name fails the walk until it is tried here.
import inspect
import os
import re

import core
import core.anim
import core.xml
import core.geom as geom
import core.system as system
import blockfile
import modelfile
import tga
from lmtest import check, equal, report
from modelfile import Bone, Mesh


def djb2(text):
    h = 5381
    for c in text.encode():
        h = (h * 33 + c) & 0xFFFFFFFF
    return h


PAIRS = [("x25y0", "x0y70"), ("ButtonNo", "ButtonON"), ("Ab", "BA"), ("cell24x0", "cell0x60")]
for a, b in PAIRS:
    equal(djb2(a), djb2(b), "%s and %s hash alike" % (a, b))
# Each pair as (asked, other), the other attached first and then last.
ORDERS = [(asked, other, other_first) for a, b in PAIRS for asked, other in ((a, b), (b, a))
          for other_first in (True, False)]

# --- the walk -------------------------------------------------------------------------------------
TRIED = "tried here with colliding names"
TEXTS = "tried with keys that collide once upper-cased by script.texts_collisions"
CACHE = "the resource cache: a map ordered by whole names (file or material names)"
FILE = "a file name handed to the file system, which compares whole paths"
PYATTR = "a Python attribute or event of that name: Python compares the whole name"
MAKES = "names or stores something, or parses a text; looks nothing up"
GRAPH = "an animation node's id or a parameter's name, compared as a whole text"
WALKED = {
    # The lookups by name this game tries below.
    "core.Object.FindEntity": TRIED, "core.Object.Show": TRIED, "core.Object.Hide": TRIED,
    "core.Object.__rshift__": TRIED,
    "core.Widget.FindEntity": TRIED, "core.Widget.Show": TRIED, "core.Widget.Hide": TRIED,
    "core.Widget.__rshift__": TRIED,
    "core.system.Window.__getattr__": TRIED,
    "core.Model.SetSpine": TRIED,
    "core.Model.OverrideBoneRotation": TRIED, "core.Model.OverrideBonePosition": TRIED,
    "core.Model.RemoveOverridenBoneRotation": TRIED, "core.Model.RemoveOverridenBonePosition": TRIED,
    "core.Bucket.__getattr__": TRIED, "core.Bucket.__setattr__": TRIED,
    "core.Bucket.AddHandler": TRIED, "core.Bucket.RemoveHandler": TRIED,
    "core.Object.Distribution.__getattr__": TRIED, "core.Object.Distribution.__setattr__": TRIED,
    "core.Object.DistributionCategory.__getattr__": TRIED,
    "core.Object.DistributionCategory.__setattr__": TRIED,
    "core.Object.DistributionCategory.Check": TRIED,
    "core.xml.Node.GetNode": TRIED, "core.xml.Node.__getitem__": TRIED, "core.xml.Node.get": TRIED,
    "core.xml.Node.add": TRIED, "core.xml.Node.__rshift__": TRIED,
    "core.Sprite.animation": TRIED, "core.Sprite.PlayAnimation": TRIED, "core.Sprite.GetFrameInfo": TRIED,
    # Lookups by name tried elsewhere, or whose names are compared whole by what they use.
    "core.text.ILocalization.GetString": TEXTS, "core.text.Localization.__getattr__": TEXTS,
    "core.Widget.text": "a *KEY is the texts' GetString (" + TEXTS + "), a {name} Lib.vars's Bucket.__getattr__",
    "core.Material.__init__": CACHE, "core.Plane.material": CACHE, "core.Widget.image": CACHE,
    "core.pflow.Sprite.material": CACHE, "core.Scene.background": CACHE, "core.Text.font": CACHE,
    "core.Resources.Clear": CACHE,
    "core.anim.Prop.__init__": "the bone of that name: the model compares whole names, ignoring case",
    "core.anim.Bridge.__init__": GRAPH, "core.anim.Switch.__init__": GRAPH, "core.anim.Blend.__init__": GRAPH,
    "core.mod.LookAt.variable": GRAPH, "core.mod.PathFollower.variable": GRAPH,
    "core.mod.Animator.type": "an enum value by its name: Python compares the whole name",
    "core.mod.Tween.easer": "an enum value by its name: Python compares the whole name",
    "core.mod.Tween.flags": "an enum value by its name: Python compares the whole name",
    "core.mod.Tween.Variable": PYATTR,
    "core.Object.AddEventHandler": PYATTR, "core.Widget.AddEventHandler": PYATTR,
    "core.system.Widget.Attach": PYATTR,
    "core.Widget.AddTimeHandler": "code run at a time; looks nothing up",
    # File names.
    "core.File.Exists": FILE, "core.File.__init__": FILE, "core.IFileSystem.CheckFile": FILE,
    "core.ISoundSystem.LoadMusic": FILE, "core.ISoundSystem.LoadSound": FILE, "core.media.Sound.__init__": FILE,
    "core.Lib.path_create": FILE, "core.Model.ReplaceModel": FILE, "core.Model.SetShadowMesh": FILE,
    "core.Model.SwitchMesh": FILE, "core.Scene.LoadEntities": FILE, "core.Widget.LoadStyle": FILE,
    "core.text.Localization.AddFile": FILE, "core.text.Localization.__init__": FILE,
    "core.xml.Reader.__init__": FILE, "core.Effect.__init__": FILE, "core.StaticMesh.__init__": FILE,
    "core.Model.__init__": FILE, "core.Sprite.__init__": FILE, "core.Text.__init__": FILE,
    "core.anim.Sequence.__init__": FILE,
    # Texts taken as they are, names given or read back, texts parsed.
    "core.Console.Exec": MAKES, "core.File.WriteString": MAKES, "core.MSG_ERROR_writer.write": MAKES,
    "core.MSG_LOG_writer.write": MAKES, "core.Object.id": MAKES, "core.Widget.id": MAKES,
    "core.system.Widget.id": MAKES, "core.Widget.class": MAKES, "core.Object.color": MAKES,
    "core.Widget.color": MAKES, "core.Model.GetMeshName": MAKES, "core.Model.source": MAKES,
    "core.Sprite.source": MAKES, "core.xml.Reader.name": MAKES, "core.xml.Node.name": MAKES,
    "core.xml.Node.attributes": MAKES, "core.anim.IAnimation.id": MAKES, "core.anim.Sequence.emotion": MAKES,
    "core.system.Window.__init__": MAKES, "core.Box.__init__": MAKES, "core.Grid.__init__": MAKES,
    "core.Object.__init__": MAKES, "core.Plane.__init__": MAKES, "core.Widget.__init__": MAKES,
    "core.media.Camera.__init__": MAKES, "core.Point.__init__": MAKES, "core.Range.__init__": MAKES,
    "core.Rectangle.__init__": MAKES, "core.Size.__init__": MAKES, "core.geom.Box2.__init__": MAKES,
    "core.geom.Box3.__init__": MAKES, "core.geom.Color.__init__": MAKES,
    "core.geom.Quaternion.__init__": MAKES, "core.geom.Vector2.__init__": MAKES,
    "core.geom.Vector3.__init__": MAKES, "core.geom.Vector4.__init__": MAKES,
    # Events whose words name something; they look nothing up.
    "core.Model.EmotionChanged": MAKES, "core.Object.KeyUp": MAKES, "core.Widget.KeyUp": MAKES,
    "core.anim.Sequence.SequenceFinished": MAKES, "core.anim.Switch.StateFinished": MAKES,
    "core.anim.Switch.StateStarted": MAKES, "core.anim.Switch.StateStarting": MAKES,
}


SPEAKS = re.compile(r"\b(names?|named|ids?)\b")


def doc_of(member):
    """(signatures, text) of a member's docstring: the binding layer's signature lines apart from
    the author's words."""
    if isinstance(member, property):
        # The binding layer's properties keep their own docstring in property's slot.
        doc = vars(property)["__doc__"].__get__(member) or ""
    elif isinstance(member, (staticmethod, classmethod)):
        doc = member.__func__.__doc__ or ""
    else:
        doc = getattr(member, "__doc__", None) or ""
    signatures = " ".join(line for line in doc.split("\n") if re.match(r"\s*\w+\(.*\) -> ", line))
    words = " ".join(line for line in doc.split("\n") if not re.match(r"\s*\w+\(.*\) -> ", line)
                     and "C++ signature" not in line and not line.startswith("        "))
    return signatures, words


def is_enum(value):
    return isinstance(value, type) and any(b.__name__ == "enum" for b in value.__mro__[1:])


def members():
    """{qualified name: docstring} of every member of core's classes and modules (each class's
    own members) that takes a text, by its signature, or speaks of names or ids, by its words."""
    modules = [core] + [m for _, m in sorted(inspect.getmembers(core, inspect.ismodule))
                        if m.__name__.startswith("core.")]
    found = {}
    places = [(module.__name__, vars(module)) for module in modules]
    while places:
        where, space = places.pop()
        for name, member in sorted(space.items()):
            qualified = where + "." + name
            if is_enum(member) or inspect.ismodule(member) or (name.startswith("__") and name not in (
                    "__init__", "__getattr__", "__setattr__", "__getitem__", "__rshift__", "__lshift__",
                    "__call__")):
                continue
            if isinstance(member, type):
                if member.__module__.startswith("core") or member.__module__ == "Boost.Python":
                    places.append((qualified, vars(member)))
                continue
            if not (callable(member) or isinstance(member, (property, staticmethod, classmethod))):
                continue
            signatures, words = doc_of(member)
            # The parameters of each overload, without what it gives back.
            takes = " ".join(sig.split(" -> ")[0] for sig in re.findall(r"\w+\(.*?\) -> \S+", signatures))
            if "(str)" in takes or SPEAKS.search(words):
                found[qualified] = words
    return found


walked = members()
print("walked %d members that take a text or speak of names" % len(walked))
unknown = sorted(set(walked) - set(WALKED))
check(not unknown, "every member that takes a name is classified here: %s" % unknown)
stale = sorted(set(WALKED) - set(walked))
check(not stale, "every classified member is still on the surface: %s" % stale)

# --- entity and widget trees ----------------------------------------------------------------------
def pair_tree(make, asked, other, other_first):
    """A root with the colliding pair under it, the other first or last: the first attached a
    level deeper, under a holder, the last beside the holder, so the depth-first walk meets the
    first attached first."""
    root = make(id="root")
    holder = make(id="holder")
    root << holder
    made = {}
    for name in ((other, asked) if other_first else (asked, other)):
        made[name] = make(id=name)
        (holder if len(made) == 1 else root) << made[name]
    return root, made[asked], made[other]


for label, make in (("entity", core.Object), ("widget", core.Widget)):
    for asked, other, other_first in ORDERS:
        case = "%s %s (%s %s)" % (label, asked, other, "first" if other_first else "last")
        root, want, not_it = pair_tree(make, asked, other, other_first)
        found = root.FindEntity(asked)
        check(found is want, "%s: FindEntity finds it, not %r" % (case, found and found.id))
        found = root >> asked
        check(found is want, "%s: >> finds it, not %r" % (case, found and found.id))
        equal(root.Hide(asked), True, case + ": Hide finds it")
        equal((want.visible, not_it.visible), (False, True), case + ": Hide hides it alone")
        equal(root.Hide(other), True, case + ": Hide finds the other")
        equal(root.Show(asked), True, case + ": Show finds it")
        equal((want.visible, not_it.visible), (True, False), case + ": Show shows it alone")
        equal(root.FindEntity(asked + "x"), None, case + ": a name nobody has finds nothing")

    # A 61 by 61 grid of cells in rows: every cell's name finds that cell ("cell24x0" and
    # "cell0x60" hash alike, and so do many others).
    grid = make(id="grid")
    cells = {}
    for x in range(61):
        row = make(id="row%d" % x)
        grid << row
        for y in range(61):
            name = "cell%dx%d" % (x, y)
            cells[name] = make(id=name)
            row << cells[name]
    wrong = [name for name, cell in cells.items() if grid.FindEntity(name) is not cell]
    collide = len(cells) - len({djb2(name) for name in cells})
    check(collide > 0, "%s grid: names in it hash alike (%d)" % (label, collide))
    equal(wrong[:5], [], "%s grid: every cell's name finds that cell (%d do not)" % (label, len(wrong)))
    grid.Hide("cell24x0")
    equal((cells["cell24x0"].visible, cells["cell0x60"].visible), (False, True), label + " grid: Hide")

# The scene is an entity too.
scene = core.Scene()
for asked, other, other_first in ORDERS:
    first, last = (other, asked) if other_first else (asked, other)
    a, b = core.Object(id=first), core.Object(id=last)
    scene << a
    scene << b
    want = a if first == asked else b
    check(scene.FindEntity(asked) is want, "scene: FindEntity(%r) finds it" % asked)
    scene.Clear()
    scene.Animate(0)
    check(scene.childless, "scene: the pair has left")

# --- a native window's children -------------------------------------------------------------------
for asked, other, other_first in ORDERS:
    window = system.Window(text="names", position=core.Point(0, 0), size=core.Size(100, 100))
    controls = {}
    for name in ((other, asked) if other_first else (asked, other)):
        controls[name] = system.Button()
        window.Attach(controls[name], id=name)
    got = getattr(window, asked)
    check(got is controls[asked], "window.%s is that control, not %r" % (asked, got.id))

# --- a model's bones: the spine and the overrides -------------------------------------------------
os.makedirs("models", exist_ok=True)
os.makedirs("anims", exist_ok=True)
skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
mesh = Mesh("m", material=0)
v = [mesh.add_vertex(0, 0, [(0, 1.0)], (0, 0, 1), (0, 0, 1)),
     mesh.add_vertex(1, 0, [(0, 1.0)], (1, 0, 1), (0, 0, 1)),
     mesh.add_vertex(0, 1, [(0, 1.0)], (0, 1, 1), (0, 0, 1))]
mesh.triangles.append(tuple(v))
# The animation moves the hip alone: the colliding bones are the model's own.
modelfile.anim_file([Bone("hip", -1, (0, 0, 1))], 30, 10,
                    lambda f, b: {"position": (0, 0, 1 + f * 0.01)}).write("anims/hip.anm")


def bones_of(entity, into):
    for child in entity.linked:
        into[child.id] = child
        bones_of(child, into)
    return into


def turned(bone):
    r = bone.rotation
    return abs(r.w) < 0.999


Q = geom.Quaternion
for index, (asked, other, other_first) in enumerate(ORDERS):
    case = "model %s (%s %s)" % (asked, other, "first" if other_first else "last")
    first, last = (other, asked) if other_first else (asked, other)
    source = "models/pair%d.mdl" % index
    modelfile.model_file([Bone("hip", -1, (0, 0, 1)), Bone(first, 0, (0, 0, 0.5)), Bone(last, 0, (0, 0, 0.5))],
                         skin, [mesh]).write(source)
    model = core.Model(source=source)
    scene << model
    model.animation = core.anim.Sequence("anims/hip.anm", id="hip")
    bones = bones_of(model, {})
    check(asked in bones and other in bones, case + ": the model has both bones")
    if not (asked in bones and other in bones):
        continue
    sight = core.Object(id="sight", position=(10, 0.05, 1))
    scene << sight
    model.SetSpine([asked])
    model.SpineLookAt(sight, 90)
    for step in range(4):
        model.Animate(0.5)
    equal((turned(bones[asked]), turned(bones[other])), (True, False), case + ": SetSpine turns that bone alone")
    model.SpineLookAt(None)
    model.SetSpine([])
    for bone in bones.values():
        bone.rotation = Q(0, 0, 0, 1)

    held = Q(0, 0, 0.6, 0.8)
    model.OverrideBoneRotation(asked, held)
    model.OverrideBonePosition(asked, geom.Vector3(3, 4, 5))
    model.Animate(0.1)
    equal((turned(bones[asked]), turned(bones[other])), (True, False),
          case + ": OverrideBoneRotation holds that bone alone")
    equal((bones[asked].position.x, bones[other].position.x), (3, 0),
          case + ": OverrideBonePosition holds that bone alone")
    model.OverrideBoneRotation(other, held)
    model.OverrideBonePosition(other, geom.Vector3(6, 7, 8))
    model.RemoveOverridenBoneRotation(asked)
    model.RemoveOverridenBonePosition(asked)
    for bone in (bones[asked], bones[other]):
        bone.rotation = Q(0, 0, 0, 1)
        bone.position = geom.Vector3(0, 0, 0.5)
    model.Animate(0.1)
    equal((turned(bones[asked]), turned(bones[other])), (False, True),
          case + ": RemoveOverridenBoneRotation lets go of that bone alone")
    equal((bones[asked].position.x, bones[other].position.x), (0, 6),
          case + ": RemoveOverridenBonePosition lets go of that bone alone")
    scene.Clear()
    scene.Animate(0)

# --- the variable bucket, an entity's vars, XML nodes ---------------------------------------------
bucket = core.Lib.vars
for asked, other, other_first in ORDERS:
    holder = core.Object()
    first, last = (other, asked) if other_first else (asked, other)
    setattr(bucket, first, "value of " + first)
    setattr(bucket, last, "value of " + last)
    equal(getattr(bucket, asked), "value of " + asked, "Lib.vars.%s" % asked)
    setattr(holder.vars, first, "a" + first)
    setattr(holder.vars, last, "a" + last)
    equal(str(getattr(holder.vars, asked)), "a" + asked, "vars.%s" % asked)
    category = getattr(holder.vars, "options")
    setattr(category, first, 0.25)
    setattr(category, last, 0.75)
    equal(getattr(category, asked), 0.75 if asked == last else 0.25, "vars.options.%s" % asked)
    equal(category.Check(asked), asked == last, "vars.options.Check(%r)" % asked)

with open("game/names.xml", "w") as f:
    f.write("<root>\n")
    for asked, other, other_first in ORDERS:
        for name in ((other, asked) if other_first else (asked, other)):
            f.write('  <%s key="%s" %s="of %s"/>\n' % (name, name, name, name))
    f.write("</root>\n")
root = core.xml.Reader("names.xml").root
check(root is not None, "the XML file reads")
if root is not None:
    for asked, other, other_first in ORDERS:
        node = root.GetNode(asked)
        equal(node and node.name, asked, "GetNode(%r)" % asked)
        node = root.GetNode("key", asked)
        equal(node and node.name, asked, "GetNode('key', %r)" % asked)
        equal(node and node[asked], "of " + asked, "node[%r]" % asked)
        equal(node and node.get(asked, ""), "of " + asked, "node.get(%r)" % asked)
        if node:
            node.add(other, "added")
            equal((node[asked], node[other]), ("of " + asked, "added"), "add(%r) beside %r" % (other, asked))

# A handler of one variable hears that variable alone; removing it leaves the other's.
for asked, other, other_first in ORDERS:
    bucket.Clear()
    heard = []
    hear_asked = lambda sender, e: heard.append(("asked", sender))
    hear_other = lambda sender, e: heard.append(("other", sender))
    for name, handler in (((other, hear_other), (asked, hear_asked)) if other_first
                          else ((asked, hear_asked), (other, hear_other))):
        bucket.AddHandler(name, handler)
    setattr(bucket, asked, 1)
    equal(heard, [("asked", asked)], "AddHandler(%r): set, it alone hears" % asked)
    bucket.RemoveHandler(asked, hear_asked)
    del heard[:]
    setattr(bucket, asked, 2)
    setattr(bucket, other, 2)
    equal(heard, [("other", other)], "RemoveHandler(%r) removes that handler alone" % asked)
bucket.Clear()

if root is not None:
    for asked, other, other_first in ORDERS:
        node = root >> asked
        equal(node and node.name, asked, "node >> %r" % asked)
        node = root >> ("key", asked)
        equal(node and node.name, asked, "node >> ('key', %r)" % asked)

# --- a sprite's animations ------------------------------------------------------------------------
os.makedirs("game/sprites", exist_ok=True)
image = tga.encode_tga(tga.solid(2, 2, (255, 255, 255)), 24)
for index, (asked, other, other_first) in enumerate(ORDERS):
    # Each animation's rate and frame width tell it apart: the asked one 9, the other 5.
    anims = [(name, rate, [blockfile.frame((rate, rate), (0, 0, 1, 1), (0, 0, rate, rate))])
             for name, rate in (((other, 5), (asked, 9)) if other_first else ((asked, 9), (other, 5)))]
    source = "sprites/pair%d.tga" % index  # the image, its sprite tree after it
    with open("game/" + source, "wb") as f:
        f.write(blockfile.sprite_file(anims, prefix=image))
    sprite = core.Sprite(source=source)
    sprite.animation = asked
    equal((sprite.animation, sprite.rate), (asked, 9.0), "sprite.animation = %r plays it" % asked)
    equal(sprite.GetFrameInfo(asked, 0).rect.right, 9, "GetFrameInfo(%r)" % asked)
    sprite.animation = other
    equal(sprite.PlayAnimation(asked), True, "PlayAnimation(%r)" % asked)
    equal((sprite.animation, sprite.rate), (asked, 9.0), "PlayAnimation(%r) plays it" % asked)

report()

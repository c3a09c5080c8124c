# What the guide and the reference say of entities' categories, followers, the tree's iterators,
# the resource cache, the animation graph's nodes and props, StringList and Initializing, checked
# against the engine. The words checked are read from docs/authoring.md and docs/api.md, so a
# changed text fails here as a changed engine does.
#
# Sections:
#   the reference's words: the class and member texts the checks below hold to
#   categories: Check and str() of an empty category raise, a weight reads 0.0
#   iterators: every __next__ of the reference against what its properties yield
#   animation nodes: flags is the marker bit, linked a one-pass iterator
#   StringList: no call takes or gives one, a script's own works as a list
#   over frames: Follow's cone, ignoreobsacles, Resources.Clear, props, Initializing
import math
import os
import re

import core
import core.anim as anim
import core.mod as mod
from core.geom import Quaternion, Vector3
from lmtest import check, equal, every_frame, raises, report


# --- the reference's words: the class and member texts the checks below hold to -------------------
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    REFERENCE = f.read()


def section(name):
    """The text of the reference's section of a class (its heading line to the next heading)."""
    match = re.search(r"^#+ class `%s`[^\n]*\n(.*?)(?=^#+ class )" % re.escape(name), REFERENCE, re.M | re.S)
    check(match is not None, "the reference has the class %s" % name)
    return " ".join(match.group(1).split()) if match else ""


def member(cls, name):
    """(signature or type, description) of a member row of a class's section."""
    for line in section(cls).split("| `%s` |" % name)[1:2]:
        cells = [c.strip() for c in line.split(" | ")]
        return cells[1].strip("`"), cells[2].rstrip(" |")
    check(False, "the reference has %s.%s" % (cls, name))
    return "", ""


def says(text, words, what):
    check(" ".join(words.split()) in text, "%s: %r in %r" % (what, words, text[:300]))


scene = core.Scene()
core.Lib.scene = scene
for folder in ("game/textures", "game/models"):
    os.makedirs(folder, exist_ok=True)

import modelfile
import tga
from modelfile import Bone, Mesh


# --- categories: Check and str() of an empty category raise, a weight reads 0.0 -------------------
says(member("core.Object.DistributionCategory", "Check")[1],
     "like str(), raises RuntimeError 'Distribution category is empty.' for a category with no option set",
     "Check says it raises")
says(member("core.Object.DistributionCategory", "Check")[1], "vars.mood.happy, gives 0.0", "a weight reads 0.0")
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    guide = " ".join(f.read().split())
says(guide, "read a weight instead (`obj.vars.mood.happy` is 0.0 while unset)", "the guide reads a weight")
check("read it with `Check(option)`" not in guide, "the guide no longer reads an empty category with Check")
mood = core.Object().vars.mood
for name, read in (("Check", lambda: mood.Check("happy")), ("str", lambda: str(mood))):
    try:
        read()
        check(False, "%s of an empty category raises" % name)
    except RuntimeError as error:
        equal(str(error), "Distribution category is empty.", "%s of an empty category" % name)
equal(mood.happy, 0.0, "a weight of an empty category reads 0.0")
mood.happy = 0.5
equal((mood.Check("happy"), str(mood)), (True, "happy"), "with an option set both read")


# --- iterators: every __next__ of the reference against what its properties yield -----------------
# Every iterator class is named iterator; the reference lists the one each owner's attribute keeps,
# says which property makes it and what its __next__ yields, and each iterator property's row says
# what its items are.
holder = core.Object(id="holder")
holder << core.Object(id="child")
holder.Attach(mod.Timer())
menu = core.Widget(id="menu", classes="big red")
menu << core.Widget(id="entry")
menu.Attach(mod.Timer())
SAMPLES = {"core.Object": holder, "core.Widget": menu}
ITEMS = {"of the nodes": None, "of Controller": mod.Controller, "of texts, str": str}
import builtins

entries = re.findall(r"^#+ class `(core\.\w+)\.iterator`[^\n]*\n\n([^\n]*)\n(?:(?!^#+ class ).)*?"
                     r"\| `__next__` \| method \| `([^`]*)` \| ([^|]*)\|", REFERENCE, re.M | re.S)
equal(sorted(e[0] for e in entries), sorted(list(SAMPLES) + ["core.system", "core.xml"]),
      "the reference lists an iterator class for each node class and two modules")
# The modules' iterators are one class each and give any object: core.xml's, walked here (a box's
# items need a native window: docs.statements walks them).
with open("game/tree.xml", "w") as f:
    f.write('<root a="1"><b/><c/></root>')
import core.xml
root = core.xml.Reader("tree.xml").root
for made, kind in ((root.nodes, core.xml.Node), (root.attributes, tuple)):
    equal(type(made).__name__, "iterator", "core.xml's properties make an iterator")
    items = list(made)
    check(items and all(isinstance(i, kind) for i in items), "core.xml.iterator gives %s: %r" % (kind.__name__, items))
for owner_name, doc, signature, next_text in entries:
    if owner_name not in SAMPLES:
        equal(signature.rsplit("-> ", 1)[1], "object", "%s.iterator gives any object" % owner_name)
        continue
    owner = getattr(core, owner_name.split(".")[1])
    sample = SAMPLES[owner_name]
    made = re.match(r"The iterator that %s\.(\w+) makes, reached as type\(node\.\1\)" % owner.__name__, doc)
    check(made is not None, "%s.iterator says which property makes it: %r" % (owner_name, doc))
    if not made:
        continue
    prop = made.group(1)
    iterator = getattr(sample, prop)
    check(type(iterator) is owner.iterator, "%s.%s makes %s.iterator" % (owner_name, prop, owner_name))
    name = signature.rsplit("-> ", 1)[1]
    kind = getattr(core, name, None) or getattr(mod, name, None) or getattr(builtins, name, None)
    items = list(iterator)
    check(kind is not None and items and all(isinstance(i, kind) for i in items),
          "%s.iterator.__next__ gives %s: %r" % (owner_name, name, items))
    check(name in next_text, "__next__'s text names %s: %r" % (name, next_text))
    equal(list(iterator), [], "%s.%s is one pass" % (owner_name, prop))
    # The other iterator properties make classes of their own, also named iterator.
    rows = re.findall(r"\| `(\w+)` \| read-only property \| `iterator` \| ([^|]*)\|", section(owner_name))
    check(len(rows) >= 3, "%s has its iterator properties: %r" % (owner_name, rows))
    for other, text in rows:
        iterator = getattr(sample, other)
        equal((type(iterator).__name__, repr(type(iterator))), ("iterator", "<class 'core.iterator'>"),
              "%s.%s's iterator class is named iterator" % (owner_name, other))
        if other != prop:
            says(doc, other, "%s.iterator names %s as making a class of its own" % (owner_name, other))
            check(type(iterator) is not owner.iterator, "%s.%s makes a class of its own" % (owner_name, other))
        said = [k for words, k in ITEMS.items() if words in text]
        equal(len(said), 1, "%s.%s says what it yields: %r" % (owner_name, other, text))
        kind = (said or [str])[0] or owner
        items = list(iterator)
        check(items and all(isinstance(i, kind) for i in items),
              "%s.%s yields %s: %r" % (owner_name, other, kind.__name__, items))
        check("one-pass" in text and list(iterator) == [], "%s.%s is one pass, as it says" % (owner_name, other))
        check(getattr(sample, other) is not iterator, "each read of %s.%s makes a new iterator" % (owner_name, other))


# --- animation nodes: flags is the marker bit, linked a one-pass iterator -------------------------
bones = [Bone("hip", -1, (0, 0, 1))]
body = Mesh("body", material=0)
body.triangles.append(tuple(body.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1))
                            for x, y in ((0, 0), (1, 0), (0, 1))))
skin = tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24)
modelfile.model_file(bones, [("skin", skin)], [body]).write("game/models/m.mdl")
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (0, 0, 1)}).write("game/models/a.anm")

says(member("core.anim.Base", "flags")[1], "The marker bit 4 of the flags the node was made with (flags & 4; read-only)",
     "flags is the marker bit")
says(member("core.anim.Base", "linked")[1], "a new one-pass iterator at each read", "linked is one pass")
for flags in (0, 1, 2, 3, 4, 6, int(core.Model.Flags.ForceStart)):
    equal(anim.Sequence("models/a.anm", id="s", flags=flags).flags, flags & 4, "flags=%d reads its marker bit" % flags)
switch = anim.Switch("p")
switch << anim.Sequence("models/a.anm", id="one", flags=4) << anim.Sequence("models/a.anm", id="two", flags=4)
equal(switch.flags, 4, "a switch reads its heaviest child's flags")
equal(anim.Switch("q").flags, 0, "a switch without children reads 0")
linked = switch.linked
check(iter(linked) is linked, "linked is an iterator, not a list")
equal([node.__class__.__name__ for node in linked], ["Sequence", "Sequence"], "linked gives the children in order")
equal(list(linked), [], "a second walk of the same linked is empty")
equal(len(list(switch.linked)), 2, "each read of linked is a new iterator")


# --- StringList: no call takes or gives one, a script's own works as a list -----------------------
says(section("core.StringList"), "No call of core takes or gives one", "StringList says no call uses it")
others = re.sub(r"^#+ class `core\.StringList`.*?(?=^#+ class )", "", REFERENCE, flags=re.M | re.S)
signatures = re.findall(r"\| `[^`]*` \| [^|]* \| `([^`]*)` \|", others)
check(len(signatures) > 300, "the reference's signatures are read (%d)" % len(signatures))
equal([s for s in signatures if "StringList" in s], [], "no signature outside StringList takes or gives one")
texts = core.StringList()
texts.append("a")
texts.extend(["b", "c"])
equal((len(texts), texts[-1], list(texts[1:]), "b" in texts), (3, "c", ["b", "c"], True), "a StringList is a list of str")


# --- over frames: Follow's cone, ignoreobsacles, Resources.Clear, props, Initializing -------------
follow_class = section("core.mod.Follow")
says(follow_class, "an object upright when attached, under an upright parent, always has its target inside",
     "Follow says when the target is always inside")
says(follow_class, "neither GotSight nor LostSight fires", "Follow says no event fires for it")
says(member("core.mod.Follow", "LostSight")[1], "an object tilted beyond angle when attached fires it at once",
     "LostSight fires at once for a tilted object")
says(member("core.mod.Follow", "GotSight")[1], "comes back inside the cone after LostSight", "GotSight after LostSight")


def watcher(name, rotation, angle):
    """An object with a Follow of that angle toward a target behind it; answers (object, follow,
    the events fired, the target)."""
    target = core.Object(id=name + "_target", position=(0, 300, 0))
    scene << target
    entity = core.Object(id=name, rotation=rotation)
    scene << entity
    eyes = mod.Follow()
    eyes.angle = angle
    entity.Attach(eyes)
    eyes.target = target
    events = []
    eyes.GotSight += lambda: events.append("got")
    eyes.LostSight += lambda: events.append("lost")
    return entity, eyes, events, target


def facing(entity):
    """The direction of the object's -y axis, seen from above."""
    forward = Vector3(0, -1, 0) * entity.rotation
    return round(forward.x, 3), round(forward.y, 3)


upright, _, upright_events, upright_target = watcher("upright", Quaternion(), 30)
tilted, tilted_eyes, tilted_events, _ = watcher("tilted", Quaternion(60, 0, 0), 30)
tilted_start = facing(tilted)

says(member("core.mod.PathFollower", "ignoreobsacles")[1],
     "no route depends on it, and the follower walks round obstacles whatever it holds", "ignoreobsacles is stored only")
grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
scene << grid
scene.navigation = grid
walkers = []
for lane, ignore in ((-120, None), (120, True), (0, False)):
    scene << core.Box(position=(0, lane, 0), size=(60, 60, 40))
    walker = core.Object(position=(-200, lane, 0))
    scene << walker
    path = mod.PathFollower()
    walker.Attach(path)
    equal(path.ignoreobsacles, True, "a new follower's ignoreobsacles")
    if ignore is not None:
        path.ignoreobsacles = ignore
    path.speed = 200
    path.acceleration = 400
    path.target = Vector3(200, lane, 0)
    walkers.append((walker, lane, ignore, [0.0]))

says(member("core.Resources", "Clear")[1],
     "A texture file is read again only once nothing holds its old texture and a frame has passed since",
     "Clear says when a texture is read again")
says(section("core.Resources"), "Resources() makes an empty one of the script's own that no loader uses, so its "
     "Clear changes nothing; each read of Lib.manager wraps the one cache anew (Lib.manager is Lib.manager is False)",
     "Resources says what Resources() and Lib.manager are")
check(core.Lib.manager is not core.Lib.manager, "each read of Lib.manager is a new wrapper")
tga.write_tga("game/textures/r.tga", tga.solid(4, 4, (255, 0, 0, 255)))
kept = core.Material("textures/r")
equal(kept.width, 4, "the first texture")
tga.write_tga("game/textures/r.tga", tga.solid(8, 8, (0, 0, 255, 255)))
core.Lib.manager.Clear()
equal(core.Material("textures/r").width, 4, "in the frame of the Clear the old texture stays")

says(section("core.anim.Prop"), "it is no entity (in no scene.nodes, no model's linked) and has nothing to read",
     "Prop says what a script sees")
carrier = core.Model(id="carrier", source="models/m.mdl")
scene << carrier
walk = anim.Sequence("models/a.anm", id="walk")
lantern = anim.Prop("hip", "models/m.mdl")
walk << lantern
carrier.animation = walk
bare = core.Model(id="bare", source="models/m.mdl")
scene << bare
bare.animation = anim.Sequence("models/a.anm", id="walk")
equal(sorted(n for n in dir(lantern) if not n.startswith("_")), [], "a Prop has nothing to read")

says(member("core.Object", "Initializing")[1], "A Scene's own never fires", "a scene's Initializing never fires")
says(guide, "`Initializing` (of entities and widgets, in the first frame of a new scene; a scene's own never fires)",
     "the guide's table of handlers says a scene's Initializing never fires")
initialized = []
scene.Initializing += lambda: initialized.append("scene")
early = core.Object(id="early")
scene << early
early.Initializing += lambda: initialized.append("entity")
early.Attach(mod.Timer())   # an entity that updates
scene.ui = core.Desktop()
button = core.Widget(id="button")
scene.ui << button
button.Initializing += lambda: initialized.append("widget")

frames = [0]


def tick(target):
    frames[0] += 1
    n = frames[0]
    for walker, lane, ignore, widest in walkers:
        widest[0] = max(widest[0], abs(walker.position.y - lane))
    if n == 1:
        core.Lib.manager.Clear()
        equal(core.Material("textures/r").width, 4, "while the old texture is held, a new Material shows it")
    elif n == 3:
        global kept
        kept = None
        equal(core.Material("textures/r").width, 4, "the cache still holds the Material made after the Clear")
        core.Lib.manager.Clear()
    elif n == 5:
        equal(core.Material("textures/r").width, 8, "once nothing held it and a frame passed, the file is read again")
        tga.write_tga("game/textures/r.tga", tga.solid(16, 16, (0, 255, 0, 255)))
        core.Resources().Clear()
    elif n == 7:
        equal(core.Material("textures/r").width, 8, "a Resources() of the script's own: its Clear changes nothing")
        core.Lib.manager.Clear()
    elif n == 9:
        equal(core.Material("textures/r").width, 16, "Lib.manager's Clear does")
    elif n == 10:
        equal(upright_events, [], "an upright watcher fires neither event")
        equal(facing(upright), (0.0, 1.0), "it turned to the target behind it")
        equal(tilted_events, ["lost"], "a watcher tilted beyond angle when attached fires LostSight at its first step")
        equal(facing(tilted), tilted_start, "and does not turn")
        tilted_eyes.angle = 90
    elif n == 12:
        equal(tilted_events, ["lost", "got"], "widening the cone over the tilt fires GotSight")
        equal(facing(tilted), (0.0, 1.0), "and it turns to the target again")
        nodes = [node.id for node in scene.nodes]
        check("carrier" in nodes, "the carrier is a node: %r" % nodes)
        equal([node.id for node in carrier.linked], [node.id for node in bare.linked],
              "the model carrying a prop has the children of one without")
        check(all(type(node) is not anim.Prop for node in scene.nodes), "no node of the scene is the prop")
        equal(sorted(initialized), ["entity", "widget"], "the entity and the widget fire Initializing, the scene not")
    elif scene.time > 4 and not scene.result:
        for walker, lane, ignore, widest in walkers:
            check(widest[0] > 15, "the follower with ignoreobsacles %r walks round the box (%.1f aside)" % (ignore, widest[0]))
            check(abs(walker.position.x - 200) < 5, "and arrives: %r" % walker.position)
        scene.result = "done"


every_frame(scene, tick)
equal(scene.Run(), "done", "the frames ran")
report()

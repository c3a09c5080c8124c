# What the guide and the reference say of events, XML, materials, sequences, bones, a sprite's
# inner space and an interrupted script, checked against the engine. Each statement checked is
# read from the doc file it is written in, so a changed text fails here too.
#
# Sections:
#   an event's hitcount: the firings that ran to completion
#   AddEventHandler: sender and e for an event the entity had, kwargs for one the call makes
#   XML: the element's text is the attribute "text"; no writer, Python writes the file
#   materials: an embedded picture's size is 0 until drawn; Material.Pass and its repr
#   sequences: the id is the file's base name, SequenceFinished's e the source as given
#   bones: overrides and the spine need an animation; unknown names accepted; the cone's axis
#   a sprite's innerspace is a copy
#   an interrupted stuck callback: logged, Run returns "" and start.py goes on (last: it quits)
import os
import re
import signal
import sys
import xml.etree.ElementTree as ET

import core
import core.anim as anim
import core.mod as mod
import core.xml
from core import Lib
from core.geom import Quaternion, Vector3
from core.xml import Reader
import modelfile
import tga
from lmtest import check, equal, every_frame, report
from modelfile import Bone, Mesh


def words(path):
    """A doc's text with its line breaks and runs of blanks made single blanks."""
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


GUIDE = words(os.environ["LM_GUIDE"])
README = words(os.path.join(os.path.dirname(os.environ["LM_GUIDE"]), "..", "README.md"))
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    REFERENCE = f.read()


def api_section(title, joined=True):
    """The reference's section of a class or enum (its heading names `core.X`), blanks joined."""
    match = re.search(r"^#{3,4} \w+ `%s`.*?(?=^#{3,4} |\Z)" % re.escape(title), REFERENCE, re.M | re.S)
    text = match.group(0) if match else ""
    return " ".join(text.split()) if joined else text


def api_row(title, member):
    """The descriptions of one member in a section of the reference (every row of that name)."""
    rows = [line for line in api_section(title, joined=False).splitlines()
            if line.startswith("| `%s` |" % member)]
    return " ".join(" ".join(row.rstrip(" |").split(" | ")[-1].split()) for row in rows)


def says(text, phrase, what):
    """Checks that a doc's text holds the phrase; a failure names the line that asked."""
    check(phrase in text, "%s (line %d): %r" % (what, sys._getframe(1).f_lineno, phrase))


def new_scene():
    """A new current scene: each run of the frame loop below has its own, since a scene whose
    result was set has ended."""
    made = core.Scene()
    Lib.scene = made
    return made


def run_frames(scene, frames, tick=None, seconds=0.0):
    """Runs the scene's frame loop for a number of frames and at least that many seconds of the
    scene's clock, calling tick(n) each frame; the frame counter stops with its run."""
    count = [0]
    started = scene.time

    def step(target):
        if count[0] < 0:
            return
        count[0] += 1
        if tick:
            tick(count[0])
        if count[0] >= frames and scene.time - started >= seconds:
            scene.result = "done"
    every_frame(scene, step)
    result = scene.Run()
    count[0] = -1
    return result


# --- an event's hitcount: the firings that ran to completion --------------------------------------
hitcount = api_row("core.Event", "hitcount")
says(hitcount, "How many firings ran to completion", "Event.hitcount")
says(hitcount, "A firing that a raising handler ends is not counted", "Event.hitcount")
says(hitcount, "a raising bound method costs only its own call, and the firing still counts",
     "Event.hitcount")

later = []


def plain(sender, e):
    raise ValueError("a plain handler raises on purpose")


event = core.Event()
event += plain
event += lambda sender, e: later.append(e)
event(sender=None, e=1)
equal(event.hitcount, 0, "a firing a raising function ends is not counted")
equal(later, [], "the handlers after the raising function are not called")


class Listener:
    def bad(self, sender, e):
        raise ValueError("a bound handler raises on purpose")


listener = Listener()
bound = core.Event()
bound += listener.bad
bound += lambda sender, e: later.append(e)
bound(sender=None, e=2)
equal(bound.hitcount, 1, "a raising bound method costs its own call: the firing counts")
equal(later, [2], "the handler after the raising bound method is called")

# --- AddEventHandler: sender and e for an event the entity had, kwargs for one the call makes -----
says(GUIDE, "for a name the entity has no event of, the call makes the event and the text is the "
     "body of `def NAME_Callee(self, **kwargs):`", "the guide on AddEventHandler")
says(GUIDE, '`with_params=False` gives that form for any event', "the guide on AddEventHandler")
says(api_row("core.Object", "AddEventHandler"), "always for an event the call makes, it gets the "
     "keyword arguments as the dict kwargs", "Object.AddEventHandler")
box = core.Box(id="button")
check(not hasattr(box, "Poked"), "a box has no event Poked")
check(box.AddEventHandler("Poked", "    self.poked = e"), "a handler for a new event: True")
box.Poked(sender=box, e=5)
check(not hasattr(box, "poked"), "a new event's handler does not see e (NameError, logged)")
check(box.AddEventHandler("Prodded", "    self.prodded = (kwargs['sender'].id, kwargs['e'])"),
      "a kwargs handler for a new event")
box.Prodded(sender=box, e=6)
equal(getattr(box, "prodded", None), ("button", 6), "a new event's handler reads kwargs")
box.AddEventHandler("Click", "    self.clicked = (sender.id, e)")
box.AddEventHandler("Click", "    self.kw = sorted(kwargs)", with_params=False)
box.Click(sender=box, e=7)
equal(getattr(box, "clicked", None), ("button", 7), "an event the box had: sender and e")
equal(getattr(box, "kw", None), ["e", "sender"], "with_params=False: kwargs")

# --- XML: the element's text is the attribute "text"; no writer, Python writes the file -----------
says(api_row("core.xml.Node", "text"), "it is kept as the attribute 'text', so attributes "
     "and dict() list it as 'text'", "Node.text")
says(api_row("core.xml.Node", "text"), "keeps the content only", "Node.text")
says(api_row("core.xml.Node", "attributes"), "the element's text is among them as ('text', its text)",
     "Node.attributes")
says(api_row("core.xml.Node", "dict"), "the element's text under the key 'text'", "Node.dict")
says(GUIDE, "when a tag has both an attribute `text` and text content, the content is kept and the "
     "attribute is lost", "the guide on XML text")
says(GUIDE, "`core.xml` reads and never writes: there is no writer", "the guide on writing XML")
with open(os.path.join(Lib.path_game, "t.xml"), "w") as f:
    f.write('<a><b k="1">words</b><c text="attr">content</c><d k="1" text="words"/></a>')
root = Reader("t.xml").root
b, c, d = root >> "b", root >> "c", root >> "d"
equal(b.dict(), {"k": "1", "text": "words"}, "the text is listed as the attribute text")
equal(list(b.attributes), [("k", "1"), ("text", "words")], "attributes lists it too")
equal((b.text, b["text"]), ("words", "words"), "text and ['text'] read it")
equal((c["text"], c.dict()), ("content", {"text": "content"}), "the content replaces the attribute")
equal(d.dict(), b.dict(), "text as content or as the attribute text read alike")
equal([n for n in dir(core.xml) if not n.startswith("_")], ["Node", "Reader", "iterator"],
      "core.xml has no writer")
check(not [n for n in dir(core.xml.Node) if re.search("save|write", n, re.I)], "Node saves nothing")
pose = ET.Element("pose", bone="mid")
pose.text = "60"
ET.ElementTree(pose).write(os.path.join(Lib.path_game, "pose.xml"))
equal(Reader("pose.xml").root.dict(), {"bone": "mid", "text": "60"}, "Python writes, Reader reads")

# --- materials: an embedded picture's size is 0 until drawn; Material.Pass and its repr -----------
says(api_row("core.Material", "width"), "0 for a picture whose size is read when it is first drawn "
     "(a model's embedded picture, a picture file other than .tga) until then", "Material.width")
says(GUIDE, "An embedded picture's size is read when it is first drawn: until then the material's "
     "`width` and `height` (`model.GetMeshMaterial(0).width`) read 0", "the guide on sizes")
for folder in ("models", "anims", "textures"):
    os.makedirs(os.path.join(Lib.path_game, folder), exist_ok=True)


def game_file(name):
    return os.path.join(Lib.path_game, name)


tga.write_tga(game_file("textures/four.tga"), tga.solid(4, 2, (10, 200, 10)))
four = core.Material("textures/four")
equal((four.width, four.height), (4, 2), "a .tga file's material knows its size at once")

# An arm of three bones standing along +z from the origin, every bone at its rest rotation, and
# a big triangle facing the camera so the model is drawn.
BONES = [Bone("base", -1, (0, 0, 0)), Bone("mid", 0, (0, 0, 50)), Bone("tip", 1, (0, 0, 50))]


def arm_mesh():
    m = Mesh("body", material=0)
    m.triangles.append(tuple(m.add_vertex(u, v, [(1, 1.0)], (x, y, z), (0, -1, 0))
                             for u, v, x, y, z in ((0, 0, -200, 0, -200), (1, 0, 200, 0, -200),
                                                   (0, 1, 0, 0, 200))))
    return m


skin = tga.encode_tga(tga.solid(16, 8, (200, 30, 30)), 24)
modelfile.model_file(BONES, [("skin", skin)], [arm_mesh()]).write(game_file("models/arm.mdl"))
modelfile.anim_file(BONES, 30, 1, lambda f, bone: {}).write(game_file("anims/still.anm"))
modelfile.anim_file(BONES, 30, 4, lambda f, bone: {}).write(game_file("anims/sway.anm"))

scene = new_scene()
arm = core.Model(source="models/arm.mdl")
scene << arm
embedded = arm.GetMeshMaterial(0)
equal((embedded.width, embedded.height), (0, 0), "an embedded picture's size before it is drawn")
sizes = []
run_frames(scene, 60, lambda n: sizes.append((embedded.width, embedded.height)))
equal(sizes[-1], (16, 8), "its size once it has been drawn")

pass_section = api_section("core.Material.Pass")
says(pass_section, "Its values print under the enum's own name and the module core (Pass and a value's name), "
     "not the way a script reaches them: scripts write core.Material.Pass.Alpha and the like.", "Material.Pass")
says(pass_section, "A material's pass is set by RENDERPASS in materials/materials.xml", "Material.Pass")
equal(repr(core.Material.Pass.Alpha), "core.Pass.Alpha", "the repr the reference names")
check(not hasattr(core, "Pass"), "scripts reach the enum only through Material")
equal([n for n in dir(core.Material) if not n.startswith("_")], ["Pass", "height", "width"],
      "no member of Material takes or gives a pass")

# --- sequences: the id is the file's base name, SequenceFinished's e the source as given ----------
sequence_doc = api_section("core.anim.Sequence")
says(sequence_doc, "an empty id is the file's name without its folder and extension "
     "('anims/sway.anm' gives 'sway')", "Sequence")
says(sequence_doc, "e the source as given to Sequence ('anims/sway.anm'), not the id", "SequenceFinished")
sway = anim.Sequence("anims/sway.anm")
equal(sway.id, "sway", "an empty id: the file's base name")
equal(anim.Sequence("anims/sway.anm", id="mine").id, "mine", "a given id")
finished = []
sway.SequenceFinished += lambda sender, e: finished.append(e)
scene = new_scene()
looper = core.Model(source="models/arm.mdl")
looper.animation = sway
scene << looper
run_frames(scene, 10, seconds=0.5)
check(finished and set(finished) == {"anims/sway.anm"}, "SequenceFinished's e: %r" % finished[:3])

# --- bones: overrides and the spine need an animation; unknown names accepted; the cone's axis ----
says(GUIDE, "so on a model without an `animation` they change nothing", "the guide on overrides")
says(GUIDE, "an override of a name that is no bone of the model is accepted and does nothing",
     "the guide on bone names")
says(GUIDE, "a script reads one with `model.FindEntity(\"mid\")` (`None` for a name that is no "
     "bone: the way to check a name): its `position` and `rotation` are its pose in its parent bone's "
     "space as the last animation step left it", "the guide on reading bones")
says(GUIDE, "The look-at's cone is round the first spine bone's +y axis as it is posed when "
     "`SpineLookAt` is called, which for a bone at its rest rotation is the model's +y",
     "the guide on the spine")
says(GUIDE, "A target inside the cone at that call fires no `GotSight`", "the guide on the spine")
says(api_row("core.Model", "OverrideBoneRotation"), "a model without an animation is not changed",
     "Model.OverrideBoneRotation")
says(api_row("core.Model", "SpineLookAt"), "The cone is round the first spine bone's +y axis",
     "Model.SpineLookAt")
says(api_row("core.Model", "OverrideBoneRotation"), "FindEntity(id) gives it, to read its pose",
     "Model.OverrideBoneRotation")


def turn(bone):
    q = bone.rotation
    return tuple(round(v, 3) for v in (q.x, q.y, q.z, q.w))


scene = new_scene()
still_arm = core.Model(source="models/arm.mdl")
posed_arm = core.Model(source="models/arm.mdl")
posed_arm.animation = anim.Sequence("anims/still.anm")
scene << still_arm
scene << posed_arm
check(still_arm.FindEntity("nosuchbone") is None, "FindEntity of a name that is no bone: None")
still_mid, posed_mid = still_arm.FindEntity("mid"), posed_arm.FindEntity("mid")
check(still_mid is not None and posed_mid is not None, "FindEntity finds a bone")
pos = posed_mid.position
equal((pos.x, pos.y, pos.z), (0, 0, 50), "a bone's position: in its parent bone's space")
log_before = len(open(os.path.join(Lib.path_appdata, "system.log"), errors="replace").readlines())
for model in (still_arm, posed_arm):
    equal(model.OverrideBoneRotation("nosuchbone", Quaternion(0, 60, 0)), None, "an unknown bone: no error")
    model.OverrideBonePosition("nosuchbone", Vector3(1, 2, 3))
    model.OverrideBoneRotation("mid", Quaternion(0, 60, 0))
equal(open(os.path.join(Lib.path_appdata, "system.log"), errors="replace").readlines()[log_before:], [],
      "an unknown bone: nothing logged")
run_frames(scene, 5)
equal(turn(still_mid), (0, 0, 0, 1), "without an animation an override changes nothing")
equal(turn(posed_mid), (0, 0.5, 0, 0.866), "with one, the bone reads the override")

# Four arms, each looking at its own target: +y and -y with a still animation, -y without
# one, and -y then moved to +y. The events each arm heard are read after half a second.
cases = [("+y, animated", (0, 200, 60), True), ("-y, animated", (0, -200, 60), True),
         ("-y, no animation", (0, -200, 60), False), ("-y then +y", (0, -200, 60), True)]
heard = {}
targets = {}
scene = new_scene()
for i, (name, where, animated) in enumerate(cases):
    spine = core.Model(source="models/arm.mdl")
    if animated:
        spine.animation = anim.Sequence("anims/still.anm")
    scene << spine
    target = core.Object(position=where)
    scene << target
    targets[name] = target
    heard[name] = []
    spine.GotSight += lambda name=name: heard[name].append("got")
    spine.LostSight += lambda name=name: heard[name].append("lost")
    spine.SetSpine(["mid", "tip"])
    spine.SpineLookAt(target, 60)


moved = []


def move(n):
    if not moved and heard["-y then +y"]:
        moved.append(n)
        t = targets["-y then +y"]
        t.position = (t.position.x, 200, t.position.z)


run_frames(scene, 10, move, seconds=1.0)
equal(heard, {"+y, animated": [], "-y, animated": ["lost"], "-y, no animation": [],
              "-y then +y": ["lost", "got"]}, "the sight events by where the target stood")

# The angle's meaning: a model facing -y with one spine bone, at its rest rotation (+y its back)
# or made with a half turn about z (+y its front), a target at a bearing from straight ahead
# (degrees toward +x), looked at within an angle. Whether the target is in sight after two
# seconds, and where the bone's +y points then (it turns to the target while in sight).
says(GUIDE, "`angle` is half the cone's opening, in degrees: the target is in sight while the direction from the "
     "first spine bone to it, seen from above (heights do not count), lies less than `angle` from that axis. While it "
     "is in sight the spine turns that +y axis toward the target", "the guide on the spine's angle")
says(GUIDE, "a target straight in front is 180 degrees off the axis and never in sight, whatever the angle, and a wide "
     "angle (170 takes all but the 10 degrees either side of straight ahead) turns the model's back to what it sees",
     "the guide on a spine at rest")
says(GUIDE, "a rest rotation of half a turn about z (`modelfile.Bone`'s `rotation=(0, 0, 1, 0)`", "the guide on aiming")
says(api_row("core.Model", "SpineLookAt"), "angle is half its opening in degrees: the target is in sight while its "
     "direction from that bone, seen from above, lies less than angle from the axis", "Model.SpineLookAt")
import math  # noqa: E402

for name, rotation in (("rest", (0, 0, 0, 1)), ("turned", (0, 0, 1, 0))):
    chest_bones = [Bone("hip", -1, (0, 0, 0)), Bone("chest", 0, (0, 0, 50), rotation)]
    chest_mesh = Mesh("body", material=0)
    chest_mesh.triangles.append(tuple(chest_mesh.add_vertex(x, y, [(1, 1.0)], (x, y, 60), (0, 0, 1))
                                      for x, y in ((0, 0), (0, 10), (10, 0))))
    modelfile.model_file(chest_bones, [("skin", skin)], [chest_mesh]).write(game_file("models/%s.mdl" % name))
    modelfile.anim_file(chest_bones, 30, 1, lambda f, bone: {}).write(game_file("anims/%s.anm" % name))
# (the chest, the target's bearing, the angle, whether in sight)
AIMS = [("rest", 0, 170, False), ("rest", 5, 170, False), ("rest", 30, 170, True), ("rest", 150, 60, True),
        ("rest", 90, 60, False), ("turned", 0, 60, True), ("turned", 50, 60, True), ("turned", 70, 60, False),
        ("turned", 170, 170, False), ("turned", 150, 170, True)]
scene = new_scene()
aimed = []
for chest, bearing, angle, seen in AIMS:
    watcher = core.Model(source="models/%s.mdl" % chest)
    watcher.animation = anim.Sequence("anims/%s.anm" % chest)
    scene << watcher
    side = math.radians(bearing)
    target = core.Object(position=(200 * math.sin(side), -200 * math.cos(side), 90))
    scene << target
    watcher.lost = False
    watcher.LostSight += lambda watcher=watcher: setattr(watcher, "lost", True)
    watcher.SetSpine(["chest"])
    watcher.SpineLookAt(target, angle)
    aimed.append((chest, bearing, angle, seen, watcher))
run_frames(scene, 10, seconds=2.0)
for chest, bearing, angle, seen, watcher in aimed:
    axis = watcher.FindEntity("chest").matrix.right
    side = math.radians(bearing)
    toward = axis.x * math.sin(side) - axis.y * math.cos(side)      # the cosine from the axis to the target
    case = "a %s chest, a target %d degrees off ahead, angle %d" % (chest, bearing, angle)
    equal(not watcher.lost, seen, "%s: in sight" % case)
    if seen:
        check(toward > 0.95, "%s: the bone's +y turned to the target: %r" % (case, (axis.x, axis.y)))
    else:
        check(axis.y * (1 if chest == "rest" else -1) > 0.99, "%s: the bone's +y stays: %r" % (case, (axis.x, axis.y)))

# --- a sprite's innerspace is a copy --------------------------------------------------------------
says(api_row("core.Sprite", "innerspace"), "Reading it gives a copy: setting a field of that copy "
     "(sprite.innerspace.angle = 45) changes nothing", "Sprite.innerspace")
tga.write_tga(game_file("textures/dot.tga"), tga.solid(2, 2, (255, 255, 255)))
sprite = core.Sprite(source="textures/dot.tga")
sprite.innerspace.angle = 45
equal(sprite.innerspace.angle, 0, "a field set on the copy changes nothing")
space = sprite.innerspace
space.angle = 45
sprite.innerspace = space
equal(sprite.innerspace.angle, 45, "the copy set back")

# --- an interrupted stuck callback: logged, Run returns "" and start.py goes on (last: it quits) ---
# Last: the interrupt ends the frame loop for the rest of the run.
says(GUIDE, 'In a handler or a timer\'s callback that error is logged like any other of theirs: '
     '`scene.Run()` then returns `""` and `start.py` goes on after it (every later `Run` returns at '
     'once)', "the guide on Ctrl+C")
says(README, 'a handler\'s or a callback\'s is logged, `Run()` returns `""` and `start.py` goes on '
     'after it', "the README on Ctrl+C")
stuck_scene = new_scene()


def stuck(target):
    os.kill(os.getpid(), signal.SIGTERM)
    while True:
        pass


keeper = core.Object()
stuck_scene << keeper
timer = mod.Timer()
timer.time = 0.1
timer.repeats = 1
timer.callback = stuck
keeper.Attach(timer)
equal(stuck_scene.Run(), "", "an interrupted callback: Run returns an empty result")
print("start.py goes on after the interrupted Run")
again = new_scene()
equal(again.Run(), "", "a later Run returns at once")
report()

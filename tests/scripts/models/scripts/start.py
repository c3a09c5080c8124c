# The script class Model and core.anim's sequences, on model and animation files this test
# writes with the tools' writers.
import os

import core
import core.anim
import core.geom
import modelfile
import tga
from lmtest import check, equal, raises, report
from modelfile import Bone, Mesh


def mesh(name):
    m = Mesh(name, material=0)
    a = m.add_vertex(0, 0, [(0, 1.0)], (0, 0, 1), (0, 0, 1))
    b = m.add_vertex(1, 0, [(1, 1.0)], (1, 0, 1), (0, 0, 1))
    c = m.add_vertex(0, 1, [(0, 0.5), (1, 0.5)], (0, 1, 1), (0, 0, 1))
    m.triangles.append((a, b, c))
    return m


bones = [Bone("hip", -1, (0, 0, 1)), Bone("leg", 0, (0, 0, -0.5))]
skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
for folder in ("models", "anims"):
    os.makedirs(folder, exist_ok=True)
modelfile.model_file(bones, skin, [mesh("a"), mesh("b")]).write("models/t.mdl")
modelfile.model_file(bones, skin, [mesh("three_0"), mesh("three_1"), mesh("three_2")]).write("models/three.mdl")
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (0, 0, 1 + f * 0.1)} if b == 0 else {}).write("anims/t.anm")

# --- the model ------------------------------------------------------------------------------------
plain = core.Model()
equal(plain.source, "", "no file by default")
equal(plain.GetMeshCount(), 0, "no meshes")
check(plain.material is None, "no material without surfaces")
plain.material = core.Material("$BLANK")
check(plain.material is None, "setting it changes nothing")
check(plain.id.startswith("Model") and "#" not in plain.id, "the id takes a number")
equal(int(getattr(core.Model.Flags, "None")), 0, "Flags.None")
equal(int(core.Model.Flags.RandomFrame), 1, "Flags.RandomFrame")
equal(int(core.Model.Flags.ForceStart), 2, "Flags.ForceStart")

try:
    core.Model(source="models/none.mdl")
    check(False, "a missing file raises")
except RuntimeError as error:
    equal(str(error), "File not found models/none.mdl", "the block file's message")


class Hero(core.Model):
    def greet(self):
        return "hello from " + self.source


hero = Hero(source="models/t.mdl", team=3)
equal(hero.greet(), "hello from models/t.mdl", "a subclass keeps its methods")
equal(hero.GetMeshCount(), 2, "one surface per mesh")
equal([hero.GetMeshName(0), hero.GetMeshName(1), hero.GetMeshName(9)], ["a", "b", ""], "mesh names")
check(hero.material is not None, "the embedded skin")
check(hero.GetMeshMaterial(5) is None, "no material out of range")
hero.SetMeshMaterial(1, core.Material("$BLANK"))
equal(hero.GetMeshMaterial(1).width, 32, "SetMeshMaterial")
hero.ShowMesh(0, False)
hero.ToggleMesh(0)
hero.ShowMesh(99, False)
hero.ToggleMesh(99)
equal(hero.SwitchMesh("models/three.mdl", 0, 5), False, "SwitchMesh with another index out of range")
equal(hero.GetMeshName(0), "a", "nothing changed")
equal(hero.SwitchMesh("models/three.mdl", 0, 2), True, "SwitchMesh")
equal(hero.GetMeshName(0), "three_2", "the surface shows the other file's mesh")
hero.SetShadowMesh("models/three.mdl")
hero.SetShadowMesh("models/t.mdl")
equal(hero.GetMeshCount(), 5, "SetShadowMesh adds the first file's meshes only")
hero.bbox = core.geom.Box3(core.geom.Vector3(-1, -1, 0), core.geom.Vector3(1, 1, 2))
equal(hero.bbox.max.z, 2.0, "bbox")

# --- picking --------------------------------------------------------------------------------------
# The box first; a box with corners apart answers alone (coarse), a point box
# hands over to the triangles (the mesh triangle spans x, y >= 0, x + y <= 1 at z = 1).
V = core.geom.Vector3


def down(x, y):
    return core.geom.Line(V(x, y, 5), V(x, y, -5))


def at(hit):
    return None if hit is None else (round(hit.x, 4), round(hit.y, 4), round(hit.z, 4))


picked = core.Model(source="models/t.mdl")
picking = [("no box yet", None, (0.25, 0.25), None),
           ("coarse: the box's top, not the triangle", ((-1, -1, 0), (1, 1, 2)), (0.25, 0.25), (0.25, 0.25, 2.0)),
           ("coarse: beside the triangle, inside the box", ((-1, -1, 0), (1, 1, 2)), (0.75, 0.75), (0.75, 0.75, 2.0)),
           ("coarse: outside the box", ((-1, -1, 0), (1, 1, 2)), (1.5, 0.25), None),
           ("equal corners: the triangle", ((0.25, 0.25, 1), (0.25, 0.25, 1)), (0.25, 0.25), (0.25, 0.25, 1.0)),
           ("corners closer than 0.001: the triangle", ((0.75, 0.75, 0.9), (0.7509, 0.7509, 0.9009)),
            (0.7504, 0.7504), None),
           ("one pair of corners 0.002 apart: coarse", ((0.75, 0.75, 0.9), (0.752, 0.75, 0.9)), (0.751, 0.75),
            (0.751, 0.75, 0.9)),
           ("coarse off again: the triangle", ((0.25, 0.25, 1), (0.25, 0.25, 1)), (0.25, 0.25), (0.25, 0.25, 1.0))]
for name, box, (x, y), expected in picking:
    if box is not None:
        picked.bbox = core.geom.Box3(V(*box[0]), V(*box[1]))
    equal(at(picked.Intersect(down(x, y))), expected, "picking, " + name)
hero.shadowatfeet = True
check(hero.shadowatfeet, "shadowatfeet")
hero.hack_z = 0.5
hero.castshadow = True
hero.shadowmaterial = core.Material("$BLANK")
check(hero.shadowmaterial is not None, "shadowmaterial")
check(hero.host_model is None, "no host")
hero.overlay = core.geom.Color(0x80FF0000)

# --- sequences ------------------------------------------------------------------------------------
s = core.anim.Sequence("anims/t.anm")
equal(s.id, "t", "the id from the file name")
check(0 <= s.frame <= 8 and s.frame == int(s.frame), "flags default to RandomFrame: a start in 0..8")
equal(core.anim.Sequence("anims\\t.anm".replace("\\", "/"), id="").id, "t", "an empty id")
finished = []
once = core.anim.Sequence("anims/t.anm", id="walk", flags=0)
equal(once.frame, 0.0, "flags 0 start at the start frame")


def on_finished(sender, e):
    finished.append((sender.id, e))


once.SequenceFinished += on_finished
once.SequenceFinished += lambda sender, e: finished.append(sender is once)
once.Animate(10 / 30, 1)
equal(finished, [("walk", "anims/t.anm"), True], "SequenceFinished with sender (the node itself) and e")
frames = []
once.AddAction(2, lambda sender, e: frames.append(e))
once.AddAction(2, lambda sender, e: frames.append(sender is once))
equal(once.AddAction(10, on_finished), False, "an action past the frames")
equal(once.AddAction(-1, on_finished), False, "a negative frame")
equal(once.RemoveAction(3, on_finished), False, "no action at frame 3")
once.frame = 1.5
once.Animate(1 / 30, 0.25)
equal(frames, [0.25, True], "an action gets the weight as e, the node itself as sender")


# A script's own node class: events hand back the script's object, with what it keeps.
class Step(core.anim.Sequence):
    def __init__(self):
        super().__init__("anims/t.anm", id="step", flags=0)
        self.passes = 0


step = Step()
step.SequenceFinished += lambda sender, e: setattr(sender, "passes", sender.passes + 1)
step.Animate(10 / 30, 1)
step.Animate(9 / 30, 1)
equal(step.passes, 2, "the sender is the script's own object")
equal(once.Detach(), False, "Detach on a root node")
check((once >> s) is once, "node >> parent returns node")
equal([n.id for n in s.linked], ["walk"], "linked")
check((s << core.anim.Sequence("anims/t.anm", id="x")) is not None, "<<")
equal(len(list(s.linked)), 2, "two children")
check(raises(TypeError, core.anim.Base), "Base has no constructor")

lantern = core.anim.Prop("leg", "models/three.mdl")
check((lantern >> s) is lantern, "prop >> node returns the prop")
check((s << core.anim.Prop(bone="hip", source="models/t.mdl", sequence="", material="")) is s, "node << prop")
hero.animation = s
equal(hero.animation.id, "t", "the animation property")
emotions = []
hero.EmotionChanged += lambda sender, e: emotions.append((sender is hero, e))
s.emotion = "happy"
hero.OverrideBoneRotation("hip", core.geom.Quaternion(0, 0, 0, 1))
equal(emotions, [(True, "happy")], "EmotionChanged with the model itself and the text")
hero.animation = None
check(hero.animation is None, "None removes the animation")

movement = core.anim.Switch("movement")
equal(movement.id, "movement", "a switch's id is its parameter")
equal(core.anim.Switch("state", id="legs", fading=0.5).id, "legs", "or the id given")
equal(core.anim.Blend("layer").id, "layer", "a blend's id is its parameter too")
idle = core.anim.Sequence("anims/t.anm", id="idle", flags=0)
walk = core.anim.Sequence("anims/t.anm", id="walk", flags=0)
bridge = core.anim.Bridge("idle", "walk", "anims/t.anm")
equal(bridge.id, "t", "a bridge's id is its file name")
check((movement << idle << walk) is movement, "switch << node returns the switch")
check((bridge >> movement) is bridge, "transition >> switch returns the transition")
check((movement << core.anim.Prop("hip", "models/t.mdl")) is movement, "switch << prop")
movement.AddFadeIn(1, 0.25)
movement.RemoveFadeIn(1)
states = []
movement.StateStarted += lambda sender, e: states.append((sender.id, e))
movement.StateStarted += lambda sender, e: states.append(sender is movement)
starting = []
movement.StateStarting += lambda sender, e: starting.append((sender is walk, e))
hero.animation = movement
movement.Animate(0, 1)
hero.vars.movement = "walk"
states_before = len(states)
for step in range(12):
    movement.Animate(0.1, 1)
equal(states[states_before:], [("movement", "walk"), True],
      "the bridge from idle to walk ends in StateStarted, from the switch itself")
equal(starting, [(True, "idle")], "StateStarting comes from the child chosen, the script's own node")
equal(movement.Detach(bridge), True, "a bridge detaches once")
equal(movement.Detach(bridge), False, "and not twice")
hero.animation = None

hero.ReplaceModel("")
equal(hero.GetMeshCount(), 0, "ReplaceModel with no source drops every surface")
hero.ReplaceModel("models/three.mdl")
equal(hero.GetMeshCount(), 3, "and rebuilds them from the new file")
report()

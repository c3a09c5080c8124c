# Every event of the reference (docs/api.md), made to fire by the engine from this script, with
# a handler that records the arguments it gets: they must be the keywords the event's docstring
# names ("handler(sender, e)"), or none ("handlers take no arguments"). An event this game
# cannot make the engine fire (a user's input) is listed in ELSEWHERE with the tests that fire
# it; every other event of the reference needs a way to fire here, so a new event fails this
# test until it has one.
import os
import re

import core
import core.anim
import core.geom as g
import core.mod as mod
import core.system
import make_game_assets
import modelfile
import staticmesh
import tga
from lmtest import check, equal, report
from modelfile import Bone, Mesh

# --- what the reference says ----------------------------------------------------------------------
HEADING = re.compile(r"^### class `([\w.]+)`")
EVENT = re.compile(r"^\| `(\w+)` \| event \| `Event` \| (.*) \|$")


def reference():
    """{(class, event): the keyword names its docstring gives, or None for one that never fires}"""
    events, cls = {}, None
    with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
        for line in f:
            heading = HEADING.match(line)
            if heading:
                cls = heading.group(1)
            found = EVENT.match(line.rstrip("\n"))
            if found and cls:
                doc = found.group(2)
                if doc.startswith("Never fires"):
                    events[(cls, found.group(1))] = None
                elif "handlers take no arguments" in doc:
                    events[(cls, found.group(1))] = ()
                elif "handler(sender, e)" in doc:
                    events[(cls, found.group(1))] = ("e", "sender")
                else:
                    events[(cls, found.group(1))] = "unstated"
    return events


# Events this game cannot make the engine fire, and the tests that fire them.
MOUSE = "tests/core/input_dispatch_test.cpp, play.demo"
ELSEWHERE = {
    ("core.Object", "Click"): MOUSE,
    ("core.Object", "MouseDown"): MOUSE, ("core.Object", "MouseUp"): MOUSE,
    ("core.Object", "MouseMove"): MOUSE, ("core.Object", "MouseEnter"): MOUSE,
    ("core.Object", "MouseLeave"): MOUSE, ("core.Object", "KeyDown"): "docs.keys",
    ("core.Widget", "Click"): MOUSE,
    ("core.Widget", "MouseDown"): MOUSE, ("core.Widget", "MouseUp"): MOUSE,
    ("core.Widget", "MouseMove"): MOUSE, ("core.Widget", "MouseEnter"): MOUSE,
    ("core.Widget", "MouseLeave"): MOUSE, ("core.Widget", "KeyDown"): "docs.keys",
    ("core.Scene", "KeyDown"): "docs.keys", ("core.Scene", "Activate"): "play.demo",
    ("core.Scene", "Command"): "tests/core/console_test.cpp, play.demo",
    ("core.system.CheckBox", "CheckStateChanged"): "ui_tests, ui.tools_x11",
    ("core.system.ComboBox", "SelectedIndexChanged"): "ui_tests, ui.tools_x11",
    ("core.system.ComboBox", "SelectedItemChanged"): "ui_tests, ui.tools_x11",
    ("core.system.ListBox", "SelectedIndexChanged"): "ui_tests, ui.tools_x11",
    ("core.system.ListBox", "SelectedItemChanged"): "ui_tests, ui.tools_x11",
    ("core.system.TextBox", "TextChanged"): "ui_tests, ui.tools_x11",
    ("core.system.TrackBar", "ValueChanged"): "ui_tests, ui.tools_x11",
    ("core.system.Widget", "Click"): "ui_tests, ui.tools_x11",
}

got = {}


def listen(obj, cls, *names):
    """Adds a recording handler to each named event of obj, filed under the reference's class."""
    for name in names:
        def handler(*args, _key=(cls, name), **keywords):
            got.setdefault(_key, []).append((args, tuple(sorted(keywords))))
        event = getattr(obj, name)
        event += handler
        setattr(obj, name, event)


# --- files the animated events need ---------------------------------------------------------------
for folder in ("game/models", "game/anims", "game/sprites", "game/level", "game/textures"):
    os.makedirs(folder, exist_ok=True)
mesh = Mesh("body", material=0)
corner = [mesh.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1)) for x, y in ((0, 0), (1, 0), (0, 1))]
mesh.triangles.append(tuple(corner))
bones = [Bone("hip", -1, (0, 0, 1))]
skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
modelfile.model_file(bones, skin, [mesh]).write("game/models/m.mdl")
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (0, 0, 1 + f * 0.1)}).write("game/anims/a.anm")
with open("game/sprites/coin.tga", "wb") as f:
    f.write(make_game_assets.coin_sprite())
staticmesh.crate().write("game/level/crate.stm")  # a box 32 wide standing on z = 0
tga.write_tga("game/textures/crate.tga", staticmesh.crate_texture())

scene = core.Scene()
core.Lib.scene = scene
listen(scene, "core.Scene", "SceneOpen")

# --- entities and widgets: their lives ------------------------------------------------------------
LIFE = ("Created", "ParentChanged", "VisibleChanged", "Initializing", "GotFocus", "LostFocus", "Disposed")
newcomer = core.Object(id="newcomer")     # comes into the scene as it runs
listen(newcomer, "late", "Initializing")
entity = core.Object(id="entity")
listen(entity, "core.Object", *LIFE)


def busy(*objects):
    """A controller each, so the objects update every frame."""
    for obj in objects:
        timer = mod.Timer()
        timer.time, timer.repeats, timer.callback = 1, 0, lambda target: None
        obj.Attach(timer)


busy(entity, newcomer)
scene << entity
entity.selected = True
entity.selected = False
entity.visible = False

desktop = core.Desktop()
scene.ui = desktop
widget = core.Widget(id="widget")
listen(widget, "core.Widget", *LIFE)
desktop << widget
widget.selected = True
widget.selected = False
widget.visible = False

# --- controllers ----------------------------------------------------------------------------------
mover = core.Object(id="mover", position=(20, 20, 0))
scene << mover
timer = mod.Timer()
timer.time, timer.repeats, timer.callback = 0.05, 1, lambda target: None
listen(timer, "core.mod.Timer", "Finished")
tween = mod.Tween()
tween.AddPosition(g.Vector3(25, 20, 0))
tween.time = 0.1
listen(tween, "core.mod.Tween", "Finished")
animator = mod.Animator()
listen(animator, "core.mod.Animator", "CycleFinished")
look = mod.LookAt()
look.speed, look.acceleration = 360, 720
listen(look, "core.mod.LookAt", "RotationFinished")
for controller in (timer, tween, animator, look):
    mover.Attach(controller)
look.target = g.Vector3(-100, 20, 0)

watcher = core.Object(id="watcher", rotation=g.Quaternion(0, 60, 0))
seen = core.Object(id="seen", position=(10, 0, 0))
scene << watcher << seen
follow = mod.Follow()
follow.angle = 30
listen(follow, "core.mod.Follow", "GotSight", "LostSight")
watcher.Attach(follow)
follow.target = seen

grid = core.Grid()
scene << grid
walker = core.Object(id="walker", position=(20, 20, 0))
scene << walker
walk = mod.PathFollower()
walk.speed, walk.acceleration = 200, 400
listen(walk, "core.mod.PathFollower", "MovementStarted", "MovementFinished")
walker.Attach(walk)
lost_one = core.Object(id="lost")
scene << lost_one
lost = mod.PathFollower()
listen(lost, "core.mod.PathFollower", "MovementFailed")
lost_one.Attach(lost)
lost.target = g.Vector3(10, 10, 0)   # no navigation yet: the first step fails
lost_one.Animate(0.1)
scene.navigation = grid
walk.target = g.Vector3(60, 20, 0)

# --- triggers: a crate watching a visitor that the frame loop moves into its box and out again ----
crate = core.StaticMesh(id="crate", source="level/crate.stm", position=g.Vector3(200, 0, 0))
visitor = core.Object(id="visitor", position=g.Vector3(300, 0, 10))
scene << crate << visitor
listen(crate, "core.Object", "TriggerEnter", "TriggerLeave")
crate.AddTrigger(visitor)

# --- sprites, models and animation graphs ---------------------------------------------------------
coin = core.Sprite(source="sprites/coin.tga", animation="spin")
listen(coin, "core.Sprite", "AnimationFinished")
scene << coin

model = core.Model(source="models/m.mdl")
listen(model, "core.Model", "EmotionChanged")
scene << model
once = core.anim.Sequence("anims/a.anm", id="once", flags=0)
listen(once, "core.anim.Sequence", "SequenceFinished")
once.Animate(10 / 30, 1)
mood = core.anim.Sequence("anims/a.anm", id="mood", flags=0)
model.animation = mood
mood.emotion = "happy"
model.OverrideBoneRotation("hip", g.Quaternion(0, 0, 0, 1))
listen(model, "core.Model", "GotSight", "LostSight")
model.SetSpine(["hip"])
sight = core.Object(id="sight", position=(10, 0.05, 1))
scene << sight
model.SpineLookAt(sight, 90)
for step in range(4):
    model.Animate(0.5)
sight.position = g.Vector3(0, -10, 1)
model.Animate(0.1)
sight.position = g.Vector3(10, 0.05, 1)
model.Animate(0.1)
model.SpineLookAt(None)

movement = core.anim.Switch("movement")
idle = core.anim.Sequence("anims/a.anm", id="idle", flags=0)
stride = core.anim.Sequence("anims/a.anm", id="stride", flags=0)
movement << idle << stride
listen(movement, "core.anim.Switch", "StateStarted", "StateFinished", "StateStarting")
model.animation = movement
movement.Animate(0, 1)
model.vars.movement = "stride"
for step in range(12):
    movement.Animate(0.1, 1)

window = core.system.Window("Tools", core.Point(10, 10), core.Size(200, 100))
listen(window, "core.system.Window", "Disposed")
window.Dispose()

# --- the frame loop, then the reckoning -----------------------------------------------------------
frames = [0]


def each_frame(target):
    frames[0] += 1
    if frames[0] == 2:
        scene << newcomer
    elif frames[0] == 5:
        visitor.position = g.Vector3(205, 0, 10)
    elif frames[0] == 10:
        visitor.position = g.Vector3(300, 0, 10)
    elif frames[0] == 12:
        follow.angle = 80
    elif frames[0] == 20:
        entity.Dispose()
        widget.Dispose()
    elif frames[0] >= 60 and scene.time > 1.5 and ("core.Scene", "SceneOpen") in got:
        scene.result = "done"   # past the fade-in and the animator's first second, however fast


keeper = core.Object(id="keeper")
ticker = mod.Timer()
ticker.time, ticker.repeats, ticker.callback = 0, 0, each_frame
keeper.Attach(ticker)
scene << keeper
equal(scene.Run(), "done", "the scene ran")

ref = reference()
check(len(ref) > 50, "the reference lists the events")
for key in sorted(ref):
    expected = ref[key]
    check(expected != "unstated", "%s.%s: its docstring names its handler's arguments" % key)
    if expected is None:
        check(key not in got, "%s.%s: never fires, as its docstring says" % key)
        continue
    if key in ELSEWHERE:
        continue
    calls = got.get(key, [])
    check(calls, "%s.%s fired" % key)
    for args, keywords in calls:
        equal((args, keywords), ((), expected), "%s.%s: the handler's keywords" % key)
check(("late", "Initializing") not in got, "an entity that comes after the first frame gets no Initializing")
for key in ELSEWHERE:
    check(key in ref and ref[key] not in (None, "unstated"), "%s.%s is an event of the reference" % key)
report()

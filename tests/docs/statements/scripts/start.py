# What the guide and the reference say of colours, the plane's axes, timers, pausing, style
# sheet errors, Widget.window, missing files, a box's extent and a sprite's frame, checked against
# the engine.
#
# Sections:
#   files read unasked: a new scene's font, the first material's definitions
#   colours: a Color or a colour text wherever one is taken; a number or a tuple raises
#   the plane: size.x spans its y axis, size.y its x axis
#   Widget.window: the nearest workspace, else the ancestor right under the root
#   style sheets: the line named lies before the fault, at the end of the last rule read
#   missing files: which raise, which are logged, which are silent
#   a box stands on its z = 0; a sprite's frame reads back as set
#   timers and pausing, over a run of the frame loop
#   a handler's exception, when a script fires the event itself, is logged, not raised
#   Node.get: a math default gives the type only; a Quaternion default takes x, y, z, w
#   transparency is the colour's alpha: 1 opaque (a new object's), 0 invisible
#   noposition, bbox and Blend: what their docstrings say, read from the reference
#   Tween.easer: the setting eases, the reading is always Linear
#   over frames: wraps, the angle left, a fade-in, an easer that eases
#   TriggerOnce: the next firing only, and one added during a firing joins it
#   Random's bounds, a new scene's ui, Lib.path_game: as their docstrings say
#   the search: the current folder first, before the game folder
#   hovering: a pick shape and a Click, DoubleClick, MouseDown or MouseUp handler
#   native controls without a display: no events; a box's first item reads as selected
#   a duplicate text entry: reported on the standard output, not in the log
#   the grid's cells, entity files, tweening an integer, style states, a follower's first step
#   a new author's findings: sprites, categories, Node.get, sizes, cycles, triggers, pictures
#   an arcade author's questions: easing names, fonts, triggers again, classes inside classes
#   a 3D adventure author's findings: the background and the world, a time in a text, no start
#   the last authors' questions: timers' and tweens' defaults, alpha steps, a pointer's e
#   a text file's bytes: UTF-8, UTF-16 either way, and bytes that are not UTF-8
#   a trial game's findings: Node.get's defaults
#   a character's glyph: its code, Windows-1252's 27, a byte that is no UTF-8
#   a trial game's findings: Disposed's e, a call that fails before the function runs
#   a trial game's findings: particles go with their emitter, not with their birth
#   a trial game's findings: values a sheet cannot read, colours and volumes past 0..1
#   a second trial game's findings: walkers, sprites, names, animators, list items, music
#   a beekeeper's findings: an XML file is read anew at each Reader
#   a language author's findings: a timer without end, a clamp, a route, UTF-16 without its mark
import os
import re
import sys

import core
import core.media
import core.mod as mod
import core.pflow as pflow
from core.geom import Color, Line, Vector2, Vector3
from lmtest import check, equal, every_frame, raises, report

RED = Color(0xFFFF0000).internal


def logged_between(first, last):
    """The lines of system.log between the two lines a script printed."""
    path = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\n") for line in f]
    return lines[lines.index(first) + 1:lines.index(last)]


HALF_RED = Color(0x80FF0000).internal


def guide_words():
    """The guide's text with its line breaks and runs of blanks made single blanks."""
    with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
        return " ".join(f.read().split())


# --- files read unasked: a new scene's font, the first material's definitions ---------------------
# This game has neither file: the guide's folder table names what their absence logs, and when.
def folder_row(path):
    with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
        return next((line for line in f if line.startswith("| `%s`" % path)), "")


def quoted(row):
    return re.findall(r'"([^"]*)"', row)


print("A FIRST SCENE")
scene = core.Scene()
print("A FIRST SCENE MADE")
font_row = folder_row("fonts/NAME.fnt")
check("read as the first scene is made (once a run)" in font_row,
      "the folder table says the first scene reads the font: %r" % font_row)
equal(logged_between("A FIRST SCENE", "A FIRST SCENE MADE"), quoted(font_row),
      "the first scene made without fonts/system.fnt logs what the folder table says")
print("A SECOND SCENE")
core.Scene()
print("A SECOND SCENE MADE")
equal(logged_between("A SECOND SCENE", "A SECOND SCENE MADE"), [], "a second scene reads the font no more")
import tga  # noqa: E402

os.makedirs("game/textures", exist_ok=True)
tga.write_tga("game/textures/plain.tga", tga.solid(2, 2, (200, 30, 30)))
print("A FIRST MATERIAL")
first_plane = core.Plane(size=(10, 10), material="textures/plain")
print("A FIRST MATERIAL FOUND")
materials_row = folder_row("materials/materials.xml")
check("when the first material is looked up" in materials_row,
      "the folder table says a material's look-up reads the file: %r" % materials_row)
equal(logged_between("A FIRST MATERIAL", "A FIRST MATERIAL FOUND"), quoted(materials_row),
      "a texture's material looked up without materials/materials.xml logs what the folder table says")

# --- colours: a Color or a colour text wherever one is taken; a number or a tuple raises ----------
core.Lib.scene = scene


def colour_of(make, value):
    return make(value).internal


takers = {
    "Object(color=)": lambda v: core.Object(color=v).color,
    "Text(color=)": lambda v: core.Text(color=v).color,
    "Object.color": lambda v: (lambda o: (setattr(o, "color", v), o.color)[1])(core.Object()),
    "Widget.color": lambda v: (lambda w: (setattr(w, "color", v), w.color)[1])(core.Widget()),
    "Scene.background_color": lambda v: (setattr(scene, "background_color", v), scene.background_color)[1],
    "Model.overlay": lambda v: (lambda m: (setattr(m, "overlay", v), m.overlay)[1])(core.Model()),
    "ColorCurveValue.color": lambda v: (lambda c: (setattr(c, "color", v), c.color)[1])(pflow.ColorCurveValue()),
}
for name, take in takers.items():
    equal(colour_of(take, "#80FF0000"), HALF_RED, name + " takes '#AARRGGBB'")
    equal(colour_of(take, "#FF0000"), RED, name + " takes '#RRGGBB' as opaque")
    equal(colour_of(take, "red"), RED, name + " takes a name")
    equal(colour_of(take, Color(0x80FF0000)), HALF_RED, name + " takes a Color")
    raises(TypeError, take, 0x80FF0000)
    raises(TypeError, take, (1.0, 0.0, 0.0, 1.0))
tween = mod.Tween()
check(tween.AddColor("#80FF0000") is not None, "Tween.AddColor takes a colour text")
raises(TypeError, tween.AddColor, 0x80FF0000)
equal(Color(1, 0, 0, 1).internal, RED, "Color(red, green, blue, alpha) from 0 to 1")
equal(Color("nosuch").internal, Color(0xFFFFFFFF).internal, "an unknown name is opaque white")

# --- the plane: size.x spans its y axis, size.y its x axis ----------------------------------------
plane = core.Plane(size=(600, 200))


def hits(x, y):
    return plane.Intersect(Line(Vector3(x, y, 10), Vector3(x, y, -10))) is not None


check(hits(0, 290) and hits(0, -290), "600 spans the plane's y axis")
check(not hits(0, 310), "the plane ends 300 out along y")
check(hits(90, 0) and hits(-90, 0), "200 spans the plane's x axis")
check(not hits(110, 0), "the plane ends 100 out along x")

# --- Widget.window: the nearest workspace, else the ancestor right under the root -----------------
desktop = core.Desktop()
top, middle, leaf = core.Widget(id="top"), core.Widget(id="middle"), core.Widget(id="leaf")
desktop << top
top << middle
middle << leaf
equal(leaf.window.id, "top", "without a workspace: the ancestor right under the root")
equal(top.window.id, "top", "a widget right under the root is its own window")
equal(desktop.window.id, "desktop", "the root is its own")
middle.workspace = True
equal(leaf.window.id, "middle", "the nearest ancestor marked workspace")
equal(middle.window.id, "middle", "a workspace is its own window")

# --- style sheets: the line named lies before the fault, at the end of the last rule read ---------
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/faulty.css", "w") as f:
    f.write("Menu {\n  width: 100;\n  height: 50;\n}\n\nTitle {\n  width: 10;\n  colour: red;\n}\n")
try:
    desktop.LoadStyle("ui/faulty.css")
    check(False, "an unknown property fails LoadStyle")
except RuntimeError as error:
    equal(str(error), "Parsing of ui/faulty.css failed at line 3",
          "the line where the last rule read whole ends, five lines before the fault")
raises(RuntimeError, desktop.LoadStyle, "ui/missing.css")
for name, text, line in (("first", "Title {\n  colour: red;\n}\n", 0),
                         ("later", "\n\nTitle {\n  colour: red;\n}\n", 2)):
    with open("game/ui/%s.css" % name, "w") as f:
        f.write(text)
    try:
        desktop.LoadStyle("ui/%s.css" % name)
        check(False, "an unknown property fails LoadStyle")
    except RuntimeError as error:
        equal(str(error), "Parsing of ui/%s.css failed at line %d" % (name, line),
              "a failing first rule: the line feeds before its start")
# A later rule that fails names the line feeds before the end of the last rule read whole,
# comments and blank lines between them counted, whatever stops the reader.
for name, text, line in (
        ("combinator", "/* the HUD,\n   two lines */\nButton {\n  width: 1;\n}\n\nButton:hover {\n  width: 2;\n}\n"
                       "\n// the panel's buttons\nHud > Button {\n  width: 3;\n}\n", 8),
        ("adjacent", "A { width: 1; }\nB + C { width: 2; }\n", 0),
        ("attribute", "A {\n  width: 1;\n}\n\n\nButton[type] {\n  width: 2;\n}\n", 2),
        ("first_child", "A {\n  width: 1;\n}\nA:first-child {\n  width: 2;\n}\n", 2),
        ("commented", "A {\n  width: 1;\n} /* after the rule */\n// a line\n/* and\n   more */\nB {\n  Width: 2;\n}\n", 2)):
    with open("game/ui/%s.css" % name, "w") as f:
        f.write(text)
    try:
        desktop.LoadStyle("ui/%s.css" % name)
        check(False, "%s: the reader stops" % name)
    except RuntimeError as error:
        equal(str(error), "Parsing of ui/%s.css failed at line %d" % (name, line),
              "%s: the line feeds before the last whole rule's }, not the fault's line" % name)
check("a combinator such as `Hud > Button` or `a + b`, an attribute `[type]`, a pseudo-class with a `-` such as "
      "`:first-child`" in guide_words(), "the guide names the selectors that stop the reader")

# --- missing files: which raise, which are logged, which are silent -------------------------------
raises(RuntimeError, core.Sprite, source="sprites/missing.spr")
raises(RuntimeError, core.Model, source="models/missing.mdl")
raises(RuntimeError, scene.LoadEntities, "missing.blk")
raises(RuntimeError, core.Plane, material="no/such/material")
check(not core.media.Sound("sounds/missing.ogg").loaded, "a missing sound is not loaded")
print("A TEXT")
scene << core.Text(text="x", font="missingfont")
print("A TEXT MADE")
equal(logged_between("A TEXT", "A TEXT MADE"), ["File fonts/missingfont.fnt is not found",
      "Font missingfont can't be read from fonts/missingfont.fnt"], "a missing font is logged")
print("SILENT FROM HERE")
scene << core.StaticMesh(source="meshes/missing.stm")
scene << core.Effect(source="effects/missing.efc")
print("SILENT TO HERE")
equal(logged_between("SILENT FROM HERE", "SILENT TO HERE"), [],
      "a missing static mesh or effect is not logged")

# --- a box stands on its z = 0; a sprite's frame reads back as set --------------------------------
box = core.Box(size=(10, 10, 10))


def box_hit(z0, z1):
    return box.Intersect(Line(Vector3(0, 0, z0), Vector3(0, 0, z1))) is not None


check(box_hit(9, 1) and not box_hit(-1, -9), "a box rises from z = 0 to size.z, not about its position")
import make_game_assets
os.makedirs("game/sprites", exist_ok=True)
with open("game/sprites/coin.tga", "wb") as f:
    f.write(make_game_assets.coin_sprite())
coin = core.Sprite(source="sprites/coin.tga", animation="spin")
coin.frame = 1000
equal(coin.frame, 1000, "a sprite's frame reads back the number set, unwrapped")

# --- timers and pausing, over a run of the frame loop ---------------------------------------------
keeper = core.Object(id="keeper")
keeper.nopause = True
walker = core.Object(id="walker")
scene << keeper
scene << walker
seen = {"keeper": [], "twin": [], "walker": [], "bad": 0, "finished": 0}
pauser = [None]
attach = []


def keep(target):
    seen["keeper"].append(scene.time)
    n = len(seen["keeper"])
    if n == 10:
        pauser[0] = core.Pauser()
        check(scene.paused, "a pauser pauses the current scene while it is kept")
        seen["walker at pause"] = len(seen["walker"])
        seen["time at pause"] = scene.time
    elif n == 20:
        equal(len(seen["walker"]), seen["walker at pause"], "a paused scene's entities stand still")
        equal(scene.time, seen["time at pause"], "a paused scene's clock stands still")
        pauser[0] = None
        check(not scene.paused, "the scene runs again once the pauser is gone")
    elif n == 40:
        scene.result = "done"


def twin(target):
    seen["twin"].append(scene.time)


def bad(target):
    seen["bad"] += 1
    raise ValueError("a deliberate error in a timer's callback")


def finished():
    seen["finished"] += 1


for target, callback in ((keeper, keep), (keeper, twin), (walker, lambda t: seen["walker"].append(1)),
                         (walker, bad)):
    timer = mod.Timer()
    timer.time = 0
    timer.repeats = 0
    timer.callback = callback
    if callback is bad:
        timer.Finished += finished
    target.Attach(timer)
print("ATTACHING A PAUSER")
walker.Attach(core.Pauser())
print("ATTACHED A PAUSER")
equal(logged_between("ATTACHING A PAUSER", "ATTACHED A PAUSER"),
      ["Can't create an unsupported class instance"], "attaching a pauser is logged")
check(not scene.paused, "a pauser that is not kept pauses nothing")
equal(scene.Run(), "done", "the scene ran to its result")
times = seen["keeper"][:40]
check(len(times) == 40, "the keeper's timer ran every frame")
check(all(b > a for a, b in zip(times[:9], times[1:10])), "a time-0 timer runs once a frame, never twice in one")
equal(seen["twin"][:40], times, "two time-0 timers run in the same frames")
equal(seen["bad"], 1, "an error in a timer's callback ends that timer")
equal(seen["finished"], 0, "a timer ended by an error does not fire Finished")
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    said = next((line for line in f if "callback(target)" in line), "")
check("An exception in it is logged and ends the timer (Finished does not fire)" in said,
      "Timer.callback's docstring says what these checks and test.txt's traceback see: %r" % said)
check(len(seen["walker"]) > 20, "the game went on after the error")

# --- a handler's exception, when a script fires the event itself, is logged, not raised -----------
clicked = core.Box()
fired = []


def failing(sender, e):
    fired.append(sender)
    raise ValueError("a deliberate error in a handler the script fired")


clicked.Click += failing
print("FIRING")
try:
    clicked.Click(sender=clicked, e=None)
    reached = True
except ValueError:
    reached = False
print("FIRED")
check(reached and fired == [clicked], "the script's call returned after the handler raised")
check(any(line.startswith("ValueError: a deliberate error in a handler") for line in logged_between("FIRING", "FIRED")),
      "the handler's exception was logged")
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    check("the exception never reaches the caller, so a\n  `try` around it catches nothing" in f.read(),
          "the guide's 'When a script fails' says so")

# --- Node.get: a math default gives the type only; a Quaternion default takes x, y, z, w ----------
import core.xml
from core.geom import Quaternion

with open("game/values.xml", "w") as f:
    f.write('<v turn="30,0,0" colour="60;60;220" speed="fast"/>')
node = core.xml.Reader("values.xml").root
turn = node.get("turn", Quaternion(0, 0, 0, 1))
equal((turn.x, turn.w), (30, 0), "a Quaternion default reads the numbers as x, y, z, w")
check(abs(Quaternion("30,0,0").w - 0.9659) < 1e-3, "unlike Quaternion(text), which takes angles")
colour = node.get("colour", Vector3(1, 1, 1))
equal((colour.x, colour.y, colour.z), (60, 0, 0), "the numbers up to the first fault, then zeros")
missing = node.get("missing", Vector3(1, 2, 3))
equal((missing.x, missing.y, missing.z), (0, 0, 0), "a missing attribute with a math default: zeros")
equal(node.get("missing", Color(0x80FF0000)).internal, Color(0xFFFFFFFF).internal,
      "with a Color default: opaque white")
equal((node.get("speed", 7.0), node.get("missing", 7.0), node.get("missing", "x")), (7.0, 7.0, "x"),
      "a number default comes back when missing or unreadable, a text default when missing")

# --- transparency is the colour's alpha: 1 opaque (a new object's), 0 invisible -------------------
for make in (core.Widget, core.Object):
    thing = make()
    equal(thing.transparency, 1.0, "a new %s is opaque" % make.__name__)
    thing.transparency = 0.0
    equal((thing.color.alpha, thing.world_color.alpha), (0.0, 0.0), "transparency 0 is alpha 0")
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    said = [line for line in f if line.startswith(("| `transparency` |", "| `AddTransparency` |"))]
equal(len(said), 3, "the reference has Object.transparency, Widget.transparency and Tween.AddTransparency")
for line in said:
    check("0 (invisible) to 1 (opaque" in line or "0 invisible to 1 opaque" in line,
          "the reference says what these checks see: %r" % line)

# --- noposition, bbox and Blend: what their docstrings say, read from the reference ---------------
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    reference = f.read().splitlines()


def described(start, where=""):
    """The reference's line of a member (its table row's start) after the heading where."""
    at = next((i for i, l in enumerate(reference) if where in l), 0) if where else 0
    return next((l for l in reference[at:] if l.startswith(start)), "")


parent = core.Object(position=(100, 50, 0), rotation=(0, 0, 90))
scene << parent
child = core.Object(position=(10, 0, 0))
parent << child
child.noposition = True
t = child.matrix.translation
equal((round(t.x), round(t.y), round(t.z)), (150, -40, 0), "noposition under a parent turned about z")
check("(10, 0, 0) under a parent at (100, 50, 0) turned 90 degrees about z lands at (150, -40, 0)"
      in described("| `noposition` |", "### class `core.Object`"), "noposition's docstring gives that case")
parent.rotation = (0, 0, 0)
t = child.matrix.translation
equal((round(t.x), round(t.y)), (10, 0), "under an unturned parent the translation is taken out exactly")
walled = core.Box(position=(100, 0, 0), size=(10, 20, 30))
boxes = {"Box": walled.bbox, "Plane": core.Plane(size=(50, 50)).bbox, "Object": core.Object().bbox}
import modelfile  # noqa: E402
from modelfile import Bone, Mesh  # noqa: E402

os.makedirs("game/models", exist_ok=True)
triangle = Mesh("body")
triangle.triangles.append(tuple(triangle.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1))
                                for x, y in ((0, 0), (100, 0), (0, 100))))
modelfile.model_file([Bone("hip", -1, (0, 0, 1))], [], [triangle]).write("game/models/tri.mdl")
drawn_model = core.Model(source="models/tri.mdl")   # drawn by the later scene below
corners = lambda b: (b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z)
equal(corners(boxes["Box"]), (-5, -10, 0, 5, 10, 30), "a Box's bbox is its extent in its own space")
equal(corners(boxes["Plane"]), (0,) * 6, "a Plane's bbox is all zeros")
equal(corners(boxes["Object"]), (0,) * 6, "an Object's bbox is all zeros")
check("in its own space" in described("| `bbox` |", "### class `core.Object`")
      and "all zeros for every other entity (a Plane" in described("| `bbox` |", "### class `core.Object`"),
      "Object.bbox's docstring says so")
check("(0,0,0)-(0,0,0) until a script sets it" in described("| `bbox` |", "### class `core.Model`"),
      "Model.bbox's docstring says it is zeros until set")
blend_said = next((reference[i + 2] for i, l in enumerate(reference) if l.startswith("### class `core.anim.Blend`")), "")
check("the mean weighted by" in blend_said and "two children at weight 1 give halfway" in blend_said,
      "Blend's docstring says it averages, as the guide's Blends paragraph: %r" % blend_said)

# --- Tween.easer: the setting eases, the reading is always Linear ---------------------------------
from core.geom import Interpolation  # noqa: E402

probe = mod.Tween()
for curve in ("Cubic", Interpolation.Cubic, "Sine", "Bounce"):
    probe.easer = curve
    equal(probe.easer, Interpolation.Linear, "easer reads Linear after %r is set" % curve)
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    said = next((line for line in f if line.startswith("| `easer` | property |")), "")
check("Reading it gives Interpolation.Linear whatever was set" in said,
      "Tween.easer's docstring says what these checks see: %r" % said)

# --- over frames: wraps, the angle left, a fade-in, an easer that eases ---------------------------
# A sprite's AnimationFinished at every wrap; a follower's angle is what is left to turn; a fade-in
# tweens transparency up to 1; a Cubic easer eases though it reads Linear.
import make_game_assets  # noqa: E402 (written above)
later = core.Scene()
core.Lib.scene = later
grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
later << grid
later.navigation = grid
later << drawn_model
spinner = core.Sprite(source="sprites/coin.tga", animation="flash")   # 4 frames at 12 a second
later << spinner
wraps = []
spinner.AnimationFinished += lambda: wraps.append(later.time)
turner = core.Object(id="turner")
later << turner
follower = mod.PathFollower()
turner.Attach(follower)
follower.speed = 40
follower.acceleration = 1000
follower.target = Vector3(0, 200, 0)      # behind: -y faces away at the start
angles = []
later.ui = core.Desktop()
faded = core.Widget(id="faded")
later.ui << faded
faded.transparency = 0.0
fade_in = mod.Tween()
fade_in.time = 0.3
fade_in.AddTransparency(1.0)
faded.Attach(fade_in)
glides = {}
for curve in ("Linear", "Cubic"):
    glider = core.Object(id=curve)
    later << glider
    glide = mod.Tween()
    glide.time = 2.0
    glide.easer = curve
    glide.AddPosition(Vector3(100, 0, 0))
    glider.Attach(glide)
    glides[curve] = glider
early = {}


def watch(target):
    angles.append(follower.angle)
    if not early and later.time > 0.4:
        early.update((curve, glider.position.x) for curve, glider in glides.items())
    if len(wraps) >= 2 and later.time > 1.0:
        later.result = "done"
    elif later.time > 5:
        later.result = "late"


every_frame(later, watch)
equal(later.Run(), "done", "the sprite's looping animation wrapped twice")
equal(corners(drawn_model.bbox), (0,) * 6, "a Model's bbox is all zeros after drawing, until a script sets it")
picks = lambda x, y: drawn_model.Intersect(Line(Vector3(x, y, 10), Vector3(x, y, -10))) is not None
equal((picks(0, 0), picks(10, 10)), (True, False), "with the zero box only a line through the origin picks")
drawn_model.bbox = core.geom.Box3(0, 0, -1, 100, 100, 1)
equal(corners(drawn_model.bbox), (0, 0, -1, 100, 100, 1), "and reads back the box a script sets")
equal((picks(10, 10), picks(90, 90)), (True, True), "a set box alone answers, off the triangle too")
check("only a line through the model's origin can hit" in described("| `bbox` |", "### class `core.Model`"),
      "Model.bbox's docstring says how the zero box picks")
check(len(wraps) >= 2 and wraps[1] > wraps[0], "AnimationFinished fires at each wrap, without PlayAnimation")
check(abs(angles[0] - 180) < 1, "the angle to turn starts at 180 for a target behind: %r" % angles[:3])
check(angles[-1] < angles[0] - 90, "and shrinks as the walker turns: %r" % angles[-3:])
equal(faded.transparency, 1.0, "AddTransparency(1.0) fades a widget in to opaque")
check(early["Cubic"] < early["Linear"] - 5, "a Cubic easer starts slower than Linear: %r" % early)

# --- TriggerOnce: the next firing only, and one added during a firing joins it --------------------

once_event, fired = core.Event(), []
once_event.TriggerOnce(lambda: (fired.append(1), once_event.TriggerOnce(lambda: fired.append(2))))
once_event()
once_event()
equal(fired, [1, 2], "a TriggerOnce handler added while the event fires runs in that firing, and none after")

# --- Random's bounds, a new scene's ui, Lib.path_game: as their docstrings say --------------------
draw = core.Random(3)
equal({tuple(sorted({draw(low, high) for _ in range(2000)})) for low, high in ((1, 3), (-2, 2), (5, 5), (4, 1))},
      {(1, 2), (-2, -1, 0, 1), (5,), (2, 3, 4)}, "r(low, high) leaves high out; low == high gives low; low > high")
check("high left out (3, 5 gives 3 or 4); low when low == high; for low > high one from high + 1 to low"
      in described("| `__call__` |", "### class `core.Random`"), "Random's docstring gives its bounds")
equal(core.Scene().ui, None, "a new scene has no Desktop")
check("None in a new scene until a script sets one" in described("| `ui` |", "### class `core.Scene`"),
      "Scene.ui's docstring says it starts as None")
equal(core.Lib.path_game, os.getcwd() + "/game", "path_game joins the current folder and -g with a slash")
check("an absolute -g as it was given" in described("| `path_game` |"), "path_game's docstring says so")
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    check("or an absolute `-g` as it was given (`-g=/abs/path` reads `/abs/path`)" in " ".join(f.read().split()),
          "the guide says so")

# --- the search: the current folder first, before the game folder ---------------------------------

with open("searched_first.txt", "w") as f:      # the runner's current folder holds the game folder
    f.write("*WHERE\ncurrent\n")
with open("game/searched_first.txt", "w") as f:
    f.write("*WHERE\ngame\n")
equal(core.text.Localization("searched_first.txt").GetString("WHERE"), "current",
      "the current folder's file hides the game folder's of the same name")

# --- hovering: a pick shape and a Click, DoubleClick, MouseDown or MouseUp handler ----------------
# One entity at a time stands under the pointer for a few frames; it is hovered, and gets
# MouseEnter, only with a pick shape and one of the four click handlers, and when nothing keeps
# it out.
hover_scene = core.Scene()
core.Lib.scene = hover_scene


def flagged(entity, flags):
    for name, value in flags.items():
        setattr(entity, name, value)
    return entity


def box(**flags):
    return flagged(core.Box(size=(60, 60, 60)), flags)


def in_parent(**flags):
    def make():
        parent, child = flagged(core.Object(), flags), box()
        parent << child
        return parent, child
    return make


# (what, make: the entity, or (the one attached, the one under the pointer), events handled,
#  whether it has a pick shape, hovered)
HOVER_CASES = [
    ("a box with only a MouseEnter handler", box, (), True, False),
    ("a box with a Click handler", box, ("Click",), True, True),
    ("a box with a DoubleClick handler", box, ("DoubleClick",), True, True),
    ("a box with a MouseDown handler", box, ("MouseDown",), True, True),
    ("a box with a MouseUp handler", box, ("MouseUp",), True, True),
    ("a box with a MouseMove handler", box, ("MouseMove",), True, False),
    ("a sprite with a Click handler", lambda: core.Sprite(source="sprites/coin.tga", position=(0, 0, 30)),
     ("Click",), True, True),
    ("a text with a Click handler", lambda: core.Text(text="WWWW", position=(0, 0, 30)), ("Click",), False, False),
    ("a hidden box with a Click handler", lambda: box(visible=False), ("Click",), True, False),
    ("a nohover box with a Click handler", lambda: box(nohover=True), ("Click",), True, False),
    ("a nohoversolo box with a Click handler", lambda: box(nohoversolo=True), ("Click",), True, False),
    ("a box with a Click handler under a nohover parent", in_parent(nohover=True), ("Click",), True, False),
    ("a box with a Click handler under a hidden parent", in_parent(visible=False), ("Click",), True, False),
    ("a box with a Click handler under a nohoversolo parent", in_parent(nohoversolo=True), ("Click",), True, True),
]
entered, hover_seen, hover_step = [], [], [0]


def hover_tick(target):
    hover_step[0] += 1
    case, phase = divmod(hover_step[0] - 1, 5)
    if case == 0 and phase == 0:
        at = hover_scene.camera.GetScreenCoords(Vector3(0, 0, 30))
        core.Lib.window.mouse = core.Point(int(at.x), int(at.y))
    if case >= len(HOVER_CASES):
        hover_scene.result = "done"
        return
    what, make, handled, shaped, hovered = HOVER_CASES[case]
    if phase == 0:
        made = make()
        attached, probed = made if isinstance(made, tuple) else (made, made)
        probed.MouseEnter += lambda sender, e, what=what: entered.append((what, e))
        for name in handled:
            event = getattr(probed, name)
            event += lambda sender, e: None
            setattr(probed, name, event)
        hover_scene << attached
        hover_seen.append([what, attached, probed])
    elif phase == 4:
        attached, probed = hover_seen[-1][1:]
        ray_hits = probed.Intersect(hover_scene.camera.mouseray) is not None
        hover_seen[-1][1:] = [probed.hovered, ray_hits]
        attached.Dispose()


every_frame(hover_scene, hover_tick)
equal(hover_scene.Run(), "done", "the hovering cases ran")
equal(len(hover_seen), len(HOVER_CASES), "every hovering case ran")
for (what, make, handled, shaped, hovered), (_, was_hovered, ray_hits) in zip(HOVER_CASES, hover_seen):
    equal(ray_hits, shaped, "%s: the pointer's ray %s it" % (what, "hits" if shaped else "cannot hit"))
    equal(was_hovered, hovered, "%s: hovered" % what)
    equal([e for who, e in entered if who == what], [0] if hovered else [], "%s: MouseEnter, e 0" % what)
words = guide_words()
check("a `MouseEnter` handler alone leaves it unhovered" in words
      and "(a sprite, a model, a plane, a static mesh, or a box" in words and "a text never has one" in words
      and "a `Click`, `DoubleClick`, `MouseDown` or `MouseUp` handler, and neither it nor an ancestor is hidden "
          "or `nohover` (nor itself `nohoversolo`)" in words, "the guide's 'Keys and the mouse' says so")
check("a Click, DoubleClick, MouseDown or MouseUp handler is tested, while neither it nor an ancestor is hidden "
      "or nohover and it is not nohoversolo" in described("| `hovered` |", "### class `core.Object`"),
      "Object.hovered's docstring says so")
check("a MouseEnter handler alone is not enough" in described("| `MouseEnter` |", "### class `core.Object`"),
      "Object.MouseEnter's docstring says so")

# --- native controls without a display: no events; a box's first item reads as selected -----------
from core.system import ComboBox, ListBox, TextBox, Window  # noqa: E402

tools = Window("Tools", core.Point(10, 10), core.Size(200, 200))
tools.Attach(TextBox(), id="name", text="x", position=core.Point(0, 0), size=core.Size(100, 20))
changed, closed = [], []
tools.name.TextChanged += lambda sender, e: changed.append(e)
tools.Disposed += lambda sender, e: closed.append(e)
tools.name.text = "before Show"
tools.Show()
tools.name.text = "after Show"
equal(changed, [], "without an X display a text box's text fires no TextChanged, before or after Show")
tools.Dispose()
equal(closed, [0], "without an X display Dispose still fires Disposed")
check("Without an X display no control is ever made, so none of these events fires "
      "(`Window.Dispose()` still fires `Disposed`)" in words, "the guide's 'Native controls' says so")
with open(os.path.join(os.path.dirname(os.path.dirname(os.environ["LM_GUIDE"])), "README.md"), encoding="utf-8") as f:
    readme_words = " ".join(f.read().split())
check("Without an X display the windows are not shown (one logged line) and keep their stored state, and no "
      "control event fires" in readme_words and "`Window.Dispose()` still fires `Disposed`" in readme_words,
      "the README says so")
for kind in (ComboBox, ListBox):
    items = kind()
    equal((items.selectedindex, items.selecteditem), (0, None), "a new %s: index 0, no item" % kind.__name__)
    items.AddItem("first")
    items.AddItem("second")
    equal((items.selectedindex, items.selecteditem), (0, "first"), "%s: the first item added reads as selected" % kind.__name__)
    items.selectedindex = -1
    equal((items.selectedindex, items.selecteditem), (-1, None), "%s: -1 selects none" % kind.__name__)
    check("starts at 0; so, while the box has no control (before its window is shown, or without a display), the "
          "first item added reads as selected (selecteditem gives it) until -1 is set, which selects none" in described("| `selectedindex` |", "### class `core.system.%s`" % kind.__name__),
          "%s.selectedindex's docstring says so" % kind.__name__)

# --- a duplicate text entry: reported on the standard output, not in the log ----------------------
import ctypes  # noqa: E402

import tempfile  # noqa: E402

c_library = ctypes.CDLL(None)


def stream_lines(fd, action):
    """The lines the process writes to the descriptor fd (1, the standard output, or 2) while
    action() runs: what reaches the terminal, which a script's print (the log) does not."""
    c_library.fflush(None)
    kept = os.dup(fd)
    with tempfile.TemporaryFile() as caught:
        os.dup2(caught.fileno(), fd)
        try:
            action()
        finally:
            c_library.fflush(None)
            os.dup2(kept, fd)
            os.close(kept)
        caught.seek(0)
        return caught.read().decode("utf-8", "replace").splitlines()


def load_twice():
    print("DUPLICATE FROM HERE")
    twice = core.text.Localization("twice.txt")
    twice.AddFile("twice.txt")
    print("DUPLICATE TO HERE")


with open("game/twice.txt", "w") as f:
    f.write("*Twice\nonce\n")
on_stdout = stream_lines(1, load_twice)
check("Duplicate localization entry for Twice" in on_stdout,
      "loading a key again writes the report to the standard output: %r" % on_stdout)
equal([line for line in logged_between("DUPLICATE FROM HERE", "DUPLICATE TO HERE") if "Duplicate" in line], [],
      "and not to the log")
check('writes "Duplicate localization entry for KEY" to the standard output (the terminal, not the log nor '
      '`system.log`)' in words, "the guide's 'Texts in several languages' says so")

# --- the grid's cells, entity files, tweening an integer, style states, a follower's first step ---
# The grid marks a cell when its centre lies inside a box: on a 600-unit grid (cells of 6.25) a box
# whose edges cut cells has reachable points inside it, and unreachable ones outside it.
core.Lib.scene = cells_scene = core.Scene()
cells_grid = core.Grid(position=(-300, -300, 0), size=(600, 600))
cells_scene << cells_grid
cells_scene.navigation = cells_grid
cells_scene << core.Box(position=(0, 60, 0), size=(60, 60, 60))       # y 30..90: edge cells' centres out
cells_scene << core.Box(position=(150, 150, 0), size=(60, 60, 60))    # y 120..180: edge cells' centres in
CELL_CASES = [   # (point, inside the box, reachable)
    ((0, 31), True, True), ((0, 89), True, True), ((0, 60), True, False),
    ((150, 119), False, False), ((150, 121), True, False), ((150, 100), False, True),
]
for (x, y), inside, reachable in CELL_CASES:
    equal(cells_grid.IsReachable(Vector3(x, y, 0)), reachable, "(%d, %d), inside a box %s: reachable" % (x, y, inside))
check(cells_grid.GetRoute(Vector3(0, 89, 0), Vector3(200, 89, 0), True) is not None,
      "a route from a reachable point inside a box")
check("The grid lays 96 × 96 cells over its `size`: a grid of size (600, 600) has cells of 6.25 units. A cell is "
      "blocked when its centre lies inside an obstacle's box seen from above" in words
      and "A walker has no radius: routes hug the boxes." in words, "the guide's navigation grid rules say so")

# An entity file's class is called with no arguments; LoadEntities gives None.
import types  # noqa: E402
import blockfile  # noqa: E402

made_with = []


class Probe(core.Object):
    def __init__(self, *args, **kw):
        made_with.append((args, kw))
        core.Object.__init__(self)


probe_module = types.ModuleType("entityprobe")
probe_module.Probe = Probe
sys.modules["entityprobe"] = probe_module
blockfile.entity_file([blockfile.entity_tree("entityprobe", "Probe")]).write("game/probe.blk")
equal(cells_scene.LoadEntities("probe.blk"), None, "LoadEntities gives None")
equal(made_with, [((), {})], "an entity file's class is called with no arguments")
check(isinstance(list(cells_scene.linked)[-1], Probe), "what it made is last in the scene's linked")
check("the engine calls each class with no arguments" in words and "`LoadEntities` returns `None`" in words,
      "the guide's entity files say so")

# An effect file's embedded material is FILE/NAME, as a model's.
import effectfile  # noqa: E402

os.makedirs("game/effects", exist_ok=True)
band = effectfile.Mesh("band", material=0)
band.add_frame([effectfile.vertex((0, 0, 0)), effectfile.vertex((10, 0, 0)), effectfile.vertex((0, 10, 0))])
band.triangles.append((0, 1, 2))
band_picture = tga.encode_tga(tga.solid(2, 2, (30, 200, 30)), 24)
effectfile.effect_file([band], materials=[("band", band_picture)]).write("game/effects/ring.efc")
cells_scene << core.Effect(source="effects/ring.efc")
check(core.Plane(material="effects/ring/band") is not None, "the effect's material is effects/ring/band")
raises(RuntimeError, core.Plane, material="effects/ring/effects/ring/band")
check("With a BTMP the engine names the material FILE/NAME" in " ".join(effectfile.__doc__.split()),
      "effectfile's docstring says so")
check("a material `ring` whose picture is embedded in `effects/pulse.efc` is `effects/pulse/ring`" in words,
      "the guide's effects say so")

# A new scene stops while its window is inactive.
equal(core.Scene().stopifnotactive, True, "a new scene's stopifnotactive")
check("`scene.stopifnotactive` starts `True`" in words, "the guide's 'Sound and music' says so")
check("True (the default)" in described("| `stopifnotactive` |", "### class `core.Scene`"),
      "Scene.stopifnotactive's docstring gives its default")

# No script call presses a mouse button.
PRESSING = re.compile(r"press|button|click|down", re.IGNORECASE)
equal([name for name in dir(core.Lib.window) if PRESSING.search(name)], [],
      "the window has no member that presses a mouse button")
check("A script moves the pointer (`core.Lib.window.mouse`) but presses no mouse button" in words,
      "the guide's style sheets say so")

# A particle shell's radius is (least, most), in the reference and in the first game alike.
for shell in ("BirthSphere", "BirthCylinder"):
    check("(least, most)" in described("| `radius` |", "### class `core.pflow.%s`" % shell), shell + ".radius's docstring")
examples = os.path.join(os.path.dirname(os.environ["LM_GUIDE"]), "examples")
radius_comments = []
for folder, _, names in os.walk(examples):
    for name in names:
        if name.endswith(".py"):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                radius_comments += re.findall(r"\.radius = \([^)]*\)\s*#\s*(.*)", f.read())
check(radius_comments, "the examples set a shell's radius")
for comment in radius_comments:
    check(comment.startswith("(least, most)"), "an example's radius comment: %r" % comment)

# Over frames: Tween.Variable with an integer end on an integer attribute writes a float, which is
# refused; a float attribute moves. A hovered widget takes its :hover rule's size, but the
# sheet's colour does not show in color or world_color; one without a Click handler is hovered
# but takes no :hover rule. A follower attached
# before the run and given its target a frame later has already failed.
with open("game/ui/states.css", "w") as f:
    f.write("Btn { height: 40; width: 200; color: red; }\nBtn:hover { width: 300; color: blue; }\n")


class Btn(core.Widget):
    pass


core.Lib.scene = frames_scene = core.Scene()
frames_scene.ui = desktop = core.Desktop()
desktop.LoadStyle("ui/states.css")
clickable = Btn(id="clickable", position=Vector2(0, 0))
clickable.Click += lambda sender, e: None
plain = Btn(id="plain", position=Vector2(0, 100))    # laid out below the first: y 140..180
desktop << clickable
desktop << plain
narrow = core.Widget(width=100, height=20, position=Vector2(400, 400))
desktop << narrow
teamed = core.Object()
frames_scene << teamed
team_before = teamed.team
sized = core.Text(text="hi", size=10.0)
frames_scene << sized
tweened_finished = []
width_tween = mod.Tween().Variable("width", 300)
width_tween.time = 0.2
width_tween.Finished += lambda: tweened_finished.append("width")
narrow.Attach(width_tween)
team_tween = mod.Tween().Variable("team", 7)
team_tween.time = 0.2
teamed.Attach(team_tween)
size_tween = mod.Tween().Variable("size", 30.0)
size_tween.time = 0.2
size_tween.Finished += lambda: tweened_finished.append("size")
sized.Attach(size_tween)
frames_grid = core.Grid(position=(-300, -300, 0), size=(600, 600))
frames_scene << frames_grid
frames_scene.navigation = frames_grid
late_walker, timely_walker = core.Object(), core.Object()
frames_scene << late_walker
frames_scene << timely_walker
late, timely = mod.PathFollower(), mod.PathFollower()
walked = []
for who, walker, follower in (("late", late_walker, late), ("timely", timely_walker, timely)):
    walker.Attach(follower)
    follower.speed, follower.acceleration = 300, 600
    follower.MovementFailed += lambda who=who: walked.append((who, "failed"))
    follower.MovementFinished += lambda who=who: walked.append((who, "finished"))
timely.target = Vector3(50, 0, 0)
seen = {}
frames_phase = [0]


def frames_tick(target):
    frames_phase[0] += 1
    if frames_phase[0] == 1:
        late.target = Vector3(50, 0, 0)
        core.Lib.window.mouse = core.Point(50, 20)
    elif frames_phase[0] == 6:
        seen["clickable"] = (clickable.hovered, clickable.width, clickable.color.internal, clickable.world_color.internal)
        core.Lib.window.mouse = core.Point(50, 160)
    elif frames_phase[0] == 11:
        seen["plain"] = (plain.hovered, plain.width, plain.color.internal, plain.world_color.internal)
    elif frames_phase[0] > 11 and frames_scene.time > 1.5:
        frames_scene.result = "done"


every_frame(frames_scene, frames_tick)
print("TWEENS FROM HERE")
equal(frames_scene.Run(), "done", "the frames ran")
print("TWEENS TO HERE")
core.Lib.scene = scene
WHITE = Color(0xFFFFFFFF).internal
equal(seen.get("clickable"), (True, 300, WHITE, WHITE), "a hovered Btn with a Click: the :hover width, a white colour")
equal(seen.get("plain"), (True, 200, WHITE, WHITE), "a Btn without a Click under the pointer: hovered, no :hover rule")
equal((narrow.width, teamed.team, sized.size), (100, team_before, 30.0), "Variable moves the float, not the integers")
equal(tweened_finished, ["size"], "only the float tween fires Finished")
refused = [l for l in logged_between("TWEENS FROM HERE", "TWEENS TO HERE") if "TypeError" in l]
check(any("Widget.width cannot take" in l for l in refused), "the refused width is logged: %r" % refused)
equal(sorted(walked), [("late", "failed"), ("timely", "finished")],
      "a target a frame after the attach comes after the failed first step")
check("Never chosen for a number, even an integer" in mod.Tween.Variable.__doc__, "Tween.Variable's docstring says so")
check("`Tween.Variable(name, number)` moves a float attribute: a number, even an integer, makes a float worker"
      in words, "the guide says so")
check("A widget's `hovered` follows the pointer with or without a `Click` handler; only the `hover` state" in words
      and "`color` and `world_color` stay the script's own tint" in words, "the guide's style sheets say so")
check("Set `target` in the same script turn as the attach" in words, "the guide's follower rules say so")

# --- a new author's findings: sprites, categories, Node.get, sizes, cycles, triggers, pictures ----
# A played animation's return and rate, a sprite's source and flags, an empty category's str(),
# Node.get of an int, a Text's size and font-size as the em, CycleFinished once a second, a trigger
# added before the tree, opaque backgrounds, how a picture lies on a plane, the default addressing.
import bitmapfont  # noqa: E402
import core.media  # noqa: E402
import core.xml  # noqa: E402
import lmtest  # noqa: E402
import math  # noqa: E402

bitmapfont.Font("em").write("game/fonts")        # info size 8, lineHeight 10, every glyph 8 wide
quadrants = tga.Image(16, 16)
for y in range(16):
    for x in range(16):
        quadrants.set(x, y, tga.TEST_QUADRANTS[(x >= 8) + 2 * (y >= 8)])
os.makedirs("game/textures", exist_ok=True)
tga.write_tga("game/textures/quadrants.tga", quadrants)
with open("game/ui/finding.css", "w") as f:
    f.write("Solid { position: absolute; left: 0; top: 0; width: 100; height: 30; background-color: #FFFF0000; }\n"
            "Quarter { position: absolute; left: 200; top: 0; width: 100; height: 30; background-color: #40FF0000; }\n"
            "Sized { font-family: em; font-size: 16; }\n")

raises(RuntimeError, core.Sprite)
try:
    core.Sprite()
except RuntimeError as error:
    equal(str(error), "Error loading material .", "a sprite without a source raises what its docstring says")
check("required: without one, '' included, \"File NAME is not found\" is logged and RuntimeError 'Error loading "
      "material NAME.' raised" in described("- `Sprite(", "### class `core.Sprite`") + " " + described(
          "Makes a sprite", "### class `core.Sprite`"), "the Sprite constructor's docstring says the source is required")
F = core.Sprite.Flag.NonFixed
equal(core.Sprite(source="sprites/coin.tga", flags=F).flags, 0, "a sprite made with Flag bits reads flags 0")
check("the bits are taken when the sprite is made only; its `flags` property is the free number every entity "
      "has, which drawing never reads" in guide_words(), "the guide says where a sprite's Flag bits go")
check("read here only: the property flags is Object's free number" in described(
    "Makes a sprite", "### class `core.Sprite`"), "the Sprite constructor's docstring says flags is read there only")
check("core.Sprite.Align.Camera" in described("- `Sprite(", "### class `core.Sprite`")
      and core.Sprite.Align.Camera is not None, "the reference gives the align default as the sprite's own enum")

holder = core.Object()
raises(RuntimeError, str, holder.vars.never_set)
try:
    str(holder.vars.never_set)
except RuntimeError as error:
    equal(str(error), "Distribution category is empty.", "an empty category's str() raises")
check("raises RuntimeError 'Distribution category is empty.'" in described("DistributionCategory")
      + " ".join(l for l in reference if "Distribution category is empty." in l),
      "DistributionCategory's docstring says what str() of an empty one raises")

os.makedirs("game/data", exist_ok=True)
with open("game/data/level.xml", "w") as f:
    f.write('<level time="40"/>')
got = core.xml.Reader("data/level.xml").root.get("time", 5)
equal((got, type(got)), (40.0, float), "Node.get with an int default gives a float")
check("a number default, an `int` or a `bool` as much as a `float`, reads as a float" in guide_words(),
      "the guide says an int default reads as a float")
check("a number default, int or bool included, reads as a float" in described("| `get` |", "### class `core.xml.Node`"),
      "Node.get's docstring says an int default reads as a float")

em = core.Text(text="AB", font="em", size=50)
equal(em.width, 100.0, "a Text's size is its font's em: two glyphs of size 50 are 100 wide")
check("The em in world units (the face's info size scaled to it)" in described("| `size` |", "### class `core.Text`"),
      "Text.size's docstring says it is the em, not the line height")


class Sized(core.Widget):
    pass


sized = core.Desktop()
sized.LoadStyle("ui/finding.css")
plain = Sized(text="MMMM")
sized << plain
equal((plain.text_width, plain.text_height), (64, 20), "font-size 16 of a size-8 face, lineHeight 10: 16 a glyph, 20 a line")
check("`font-size`: pixels of the font's em" in guide_words(), "the guide's sheet table gives font-size's unit")

pictured = core.Scene()
core.Lib.scene = pictured
pictured.camera = core.media.Camera(id="above", position=Vector3(0, 0, 1000),
                                    fov=-math.degrees(2 * math.atan(600 / 2000)))
pictured << core.Plane(position=(-150, 0, 0), size=(200, 200), material="textures/quadrants")
pictured << core.Plane(position=(150, 0, 0), size=(200, 200), material="textures/quadrants",
                       uv=core.geom.Box2(0, 0, 2, 2))
played = core.Sprite(source="sprites/coin.tga", animation="spin", position=(0, 250, 0))   # 8 a second
pictured << played
ends = []
played.AnimationFinished += lambda: ends.append((played.animation, played.frame, pictured.time))
mover = core.Object(id="mover", position=(-1000, 0, 5))
pictured << mover
watcher = core.Box(id="watcher", position=(0, -1000, 0), size=(40, 40, 40))
watcher.AddTrigger(mover)          # before the watcher, or its parent, is in the tree
under = core.Object(id="under")
under << watcher
pictured << under
entered = []
watcher.TriggerEnter += lambda sender, e: entered.append(pictured.time)
cycles = []
pulsed = core.Object(id="pulsed")
pictured << pulsed
pulse = mod.Animator()
pulse.type = "Pulse"
pulse.amount = 0.2
pulse.speed = 4.0
pulsed.Attach(pulse)
pulse.CycleFinished += lambda: cycles.append(pictured.time)


class Solid(core.Widget):
    pass


class Quarter(core.Widget):
    pass


backgrounds = core.Desktop()
backgrounds.LoadStyle("ui/finding.css")
faded_red = Solid()
backgrounds << faded_red
backgrounds << Quarter()
pictured.ui = backgrounds
faded_red.transparency = 0.25
state = {"frames": 0, "played": None}


def trial_tick(target):
    state["frames"] += 1
    state["last"] = pictured.time
    if state["frames"] == 3:
        state["played"] = played.PlayAnimation("flash")                     # 12 a second, 4 frames
        mover.position = Vector3(0, -1000, 5)
    if pictured.time > 1.5 and not state.get("asked"):
        state["asked"] = True
        lmtest.press_f12()
    if pictured.time > 2.2 and os.path.isdir("screenshots") and os.listdir("screenshots"):
        state["after"] = (played.animation, played.rate)
        pictured.result = "done"
    elif pictured.time > 8:
        pictured.result = "late"


every_frame(pictured, trial_tick)
equal(pictured.Run(), "done", "the findings' scene ran to its end")
equal(state["played"], True, "PlayAnimation of a name the file has")
check(ends and ends[0][0] == "flash" and ends[0][1] >= 4, "the played animation's AnimationFinished sees it "
      "still current, at a frame of at least its count: %r" % ends[:2])
equal(state.get("after"), ("spin", 12.0), "the earlier animation is back, at the played one's rate")
check("from its first frame, but at the played animation's rate, which it keeps" in described(
    "| `PlayAnimation` |", "### class `core.Sprite`"), "PlayAnimation's docstring says the rate is kept")
check("which then runs at the played one's rate" in guide_words(), "the guide's event table says so too")
# Once a whole second, whatever the frames: a crowded machine's long frame may run past a second
# boundary late, but a cycle at speed 4 would fire about four times a second.
seconds = [int(t) for t in cycles]
check(1 <= len(cycles) <= int(state["last"] + 0.5) and seconds == sorted(set(seconds)) and seconds[0] >= 1,
      "CycleFinished at speed 4 fires once a second, never twice in one (%.2f s ran): %r" % (state["last"], cycles))
check("once per whole second of elapsed time, whatever the speed" in described(
    "| `CycleFinished` |", "### class `core.mod.Animator`"), "CycleFinished's docstring says so")
check(len(entered) == 1, "a trigger added before its watcher joined the tree fires: %r" % entered)
check("the trigger may be added before or after the watcher (or a parent of it) joins the scene's tree"
      in guide_words(), "the guide says a trigger may come first")
shot = sorted(os.listdir("screenshots"))[-1]
width, height, pixel = lmtest.read_bmp(os.path.join("screenshots", shot))
per_unit = height / 600.0


def seen(x, y):
    """The screenshot's colour at world (x, y) under the camera straight above."""
    return pixel(int(width / 2 + x * per_unit), int(height / 2 - y * per_unit))


def near(colour, expected):
    return all(abs(a - b) <= 8 for a, b in zip(colour, expected))


RGB = [q[:3] for q in tga.TEST_QUADRANTS]     # the picture's top-left, top-right, bottom-left, bottom-right
corners_seen = [seen(-150 + dx, dy) for dx, dy in ((-50, 50), (50, 50), (-50, -50), (50, -50))]
check(all(near(c, e) for c, e in zip(corners_seen, (RGB[2], RGB[0], RGB[3], RGB[1]))),
      "seen from above, a plane shows its picture's bottom-left, top-left, bottom-right, top-right at its "
      "top-left, top-right, bottom-left, bottom-right: %r" % corners_seen)
check("the picture's top-left corner is at the top right, its top-right at the bottom right, its bottom-left at "
      "the top left" in guide_words(), "the guide says how a picture lies on a plane")
clamped = (seen(150 + 75, 75), seen(150 - 25, 75))
check(near(clamped[0], RGB[0]) and near(clamped[1], RGB[2]),
      "uv 0..2 without ADDRESSING clamps: the picture once, its edge beyond (red, then blue, not red): %r" % (clamped,))
check("`CLAMP` (the default" in guide_words(), "the guide's materials table names the default addressing")
solid, quarter = pixel(50, 15), pixel(250, 15)
check(near(solid, (255, 0, 0)) and near(quarter, (255, 0, 0)),
      "a background-color is drawn opaque: at transparency 0.25 %r, at alpha 0x40 %r" % (solid, quarter))
check("A `background-color` is drawn opaque whatever its alpha, and a widget's `transparency` does not fade it"
      in guide_words(), "the guide says a background colour is opaque")

# --- an arcade author's questions: easing names, fonts, triggers again, classes inside classes ----
# A name that is no easing curve or end is written to the standard error, not to the log, and
# the tween takes Linear (InOut): the guide's table row and the two docstrings say so.
named = mod.Tween()


def name_unknown_easing():
    print("EASING FROM HERE")
    named.easer = "Quad"
    named.flags = "Sideways"
    print("EASING TO HERE")


on_stderr = stream_lines(2, name_unknown_easing)
eased_flags = named.flags
for message in ("Can't convert string 'Quad' to Interpolation type, assuming Linear.",
                "Can't convert string 'Sideways' to Ease type, assuming InOut."):
    check(message in on_stderr, "an unknown name writes %r to the standard error: %r" % (message, on_stderr))
    equal([line for line in logged_between("EASING FROM HERE", "EASING TO HERE") if "convert" in line], [],
          "and nothing to the log")
equal(eased_flags, core.geom.Ease.InOut, "an unknown end name sets InOut")
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    guide_lines = f.read().splitlines()
easing_row = next((line for line in guide_lines if line.startswith("| `Tween.easer` or `Tween.flags` set to a name")), "")
check("written to the standard error, not to the log: \"Can't convert string 'NAME' to Interpolation type, assuming "
      "Linear.\"" in easing_row and "assuming InOut" in easing_row, "the guide's table row says so: %r" % easing_row)
for member in ("easer", "flags"):
    check("to the standard error, not to the log" in described("| `%s` |" % member, "### class `core.mod.Tween`"),
          "Tween.%s's docstring says where an unknown name's message goes" % member)

# A widget's text needs a font-family: without one nothing is laid out (nor drawn).
unstyled = core.Widget(text="Score 10")
core.Desktop() << unstyled
equal(unstyled.text_width, 0, "a widget with a text and no font-family lays out nothing")
check("there is no default: a widget whose sheet gives it no `font-family` (itself or an ancestor) draws no text, "
      "and its `text_width` reads 0" in guide_words(), "the guide's sheet table says a font-family is needed")

# TriggerEnter fires at every entry: out, in, out, in is two.
core.Lib.scene = again_scene = core.Scene()
gate = core.Box(id="gate", position=(0, 0, 0), size=(20, 20, 20))
again_scene << gate
runner = core.Object(id="runner", position=(100, 0, 5))
again_scene << runner
gate.AddTrigger(runner)
entries, leaves = [], []
gate.TriggerEnter += lambda sender, e: entries.append(again_scene.time)
gate.TriggerLeave += lambda sender, e: leaves.append(again_scene.time)
PATH = [(100, 0, 5)] * 3 + [(0, 0, 5)] * 3 + [(100, 0, 5)] * 3 + [(0, 0, 5)] * 3 + [(100, 0, 5)] * 3   # a box stands on its z = 0
steps = {"n": 0}


def run_through(target):
    if steps["n"] < len(PATH):
        runner.position = Vector3(*PATH[steps["n"]])
    steps["n"] += 1
    if steps["n"] > len(PATH) + 3:
        again_scene.result = "done"


every_frame(again_scene, run_through)
equal(again_scene.Run(), "done", "the trigger scene ran")
equal((len(entries), len(leaves)), (2, 2), "in twice and out twice: two TriggerEnters, two TriggerLeaves")
check("`TriggerEnter` fires at every entry: an entity that leaves the box and comes back in" in guide_words(),
      "the guide says a trigger fires again at each entry")

# Classes and enumerations inside classes: reached by their dotted names, printed by their own.
nested = re.findall(r"^#### (?:class|enum) `(core\.[\w.]+)`", "\n".join(reference), re.M)
check(len(nested) >= 10, "the reference has classes inside classes: %d" % len(nested))
import importlib  # noqa: E402


def reach(dotted):
    """The object a dotted name of the reference reaches: its longest importable module, then
    attributes."""
    parts = dotted.split(".")
    for cut in range(len(parts), 0, -1):
        try:
            found = importlib.import_module(".".join(parts[:cut]))
        except ImportError:
            continue
        for name in parts[cut:]:
            found = getattr(found, name)
        return found


for dotted in nested:
    rest = dotted.rpartition(".")[2]
    inner = reach(dotted)
    printed = "%s.%s" % (inner.__module__, inner.__name__)
    check(printed != dotted and inner.__name__ == rest,
          "%s prints as %s, its module and its own name, not its dotted name" % (dotted, printed))
header = " ".join(" ".join(reference[:4]).split())
check("its `repr` and `type()` give only its module and its own name (`FrameInfo` under `core`), which reach nothing"
      in header, "the reference's opening says how such a class prints")

# --- a 3D adventure author's findings: the background and the world, a time in a text, no start ---
# A text that reads as a number is that number of seconds; one that does not raises.
equal(core.Widget().AddTimeHandler("1", "    pass"), True, "AddTimeHandler takes '1' as one second")
check("one that does, such as \"1\", counts as that number" in described("| `AddTimeHandler` |", "### class `core.Widget`"),
      "AddTimeHandler's docstring says a text that reads as a number counts")
# A game folder without start.py ends as a script's error does, with status 0 (the script test
# no_start holds the engine to it); the README and the guide say so.
with open(os.path.join(os.path.dirname(os.environ["LM_GUIDE"]), "..", "README.md"), encoding="utf-8") as f:
    readme_words = " ".join(f.read().split())
check("A script's error ends the game with 0, a game folder without `start.py` included" in readme_words,
      "the README's exit status names a missing start.py")
check("A game folder without `start.py` (a `-g=` that names no game) ends the same way" in guide_words(),
      "the guide's 'When a script fails' names it too")
# Every asset writer has its row in the writers' README, and the demo's writer says which
# files its materials name that it does not write.
ASSETS = os.path.join(os.path.dirname(os.environ["LM_GUIDE"]), "..", "tools", "assets")
with open(os.path.join(ASSETS, "README.md"), encoding="utf-8") as f:
    assets_readme = f.read()
writers = sorted(n for n in os.listdir(ASSETS) if n.endswith(".py"))
equal([n for n in writers if "| `%s` |" % n not in assets_readme], [], "every asset writer has a row in its README")
check("the materials name the shaders `shaders/skin` and `shaders/skin_shadow`, which it does not write"
      in " ".join(assets_readme.split()), "the writers' README says make_game_assets.py names shaders it does not write")
# Initializing reaches only the entities the first frame's update walk visits.
core.Lib.scene = first_scene = core.Scene()
initialized = []
kinds = {"plain": core.Object(id="plain"), "box": core.Box(id="box", size=(10, 10, 10)),
         "timed": core.Object(id="timed")}
kinds["timed"].Attach(mod.Timer())
for name, entity in kinds.items():
    first_scene << entity
    entity.Initializing += (lambda n: (lambda: initialized.append(n)))(name)
every_frame(first_scene, lambda target: setattr(first_scene, "result", "done") if first_scene.time > 0.2 else None)
equal(first_scene.Run(), "done", "the Initializing scene ran")
equal(sorted(initialized), ["box", "timed"], "Initializing: a Box and an Object with a Timer, not a plain Object")
check("a plain Object with none of them gets none, give it a Timer to have one"
      in described("| `Initializing` |", "### class `core.Object`"), "Initializing's docstring says which entities")
# system.log starts once the file system is up: the launcher's and the first start-up lines
# reach the terminal alone.
with open(os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log"),
          encoding="utf-8", errors="replace") as f:
    log_lines_now = f.read().splitlines()
equal(log_lines_now[:1], ["Standard filesystem initialized"], "system.log's first line")
for terminal_only in ("Framework version", "Debug helper initialized", "Script threads initialized",
                      "Script system initialized", "Starting client from"):
    check(not any(line.startswith(terminal_only) for line in log_lines_now),
          "%r reaches the terminal only, not system.log" % terminal_only)
check('`system.log` starts at "Standard filesystem initialized": the terminal alone has the lines before the file '
      'is open ("Framework version ...", "Debug helper initialized", "Script threads initialized", "Script system '
      'initialized"), the launcher\'s own "Starting client from ..." and "Launcher quit"' in guide_words(),
      "the guide says what system.log leaves out")

# --- the last authors' questions: timers' and tweens' defaults, alpha steps, a pointer's e --------
fresh_timer, fresh_tween = mod.Timer(), mod.Tween()
equal((fresh_timer.time, fresh_timer.repeats), (3.4028234663852886e+38, 1), "a new timer's time and repeats")
check("A new timer's is the largest float (about 3.4e38), so a timer whose time is never set never calls its callback"
      in described("| `time` |", "### class `core.mod.Timer`"), "Timer.time's docstring says so")
equal((fresh_tween.time, fresh_tween.flags), (0.0, core.geom.Ease.InOut), "a new tween's time and flags")
check("a new tween's is InOut" in described("| `flags` |", "### class `core.mod.Tween`"), "Tween.flags' docstring says so")
for kind, cls in (("Object", core.Object), ("Widget", core.Widget)):
    stepped = cls()
    stepped.transparency = 0.25
    check(abs(stepped.transparency - 63 / 255) < 1e-6, "%s: 0.25 is kept as 63/255: %r" % (kind, stepped.transparency))
    check("kept in 256 steps, so 0.25 reads back 63/255" in described("| `transparency` |", "### class `core.%s`" % kind),
          "%s.transparency's docstring says so" % kind)

# A script cannot make a pointer event's e with a place: only the engine fills one.
raises(TypeError, lambda: core.MouseEventArgs(x=5, y=6))
blank_args = core.MouseEventArgs()


def set_x():
    blank_args.x = 5


raises(AttributeError, set_x)
with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    reference_words = " ".join(f.read().split())
check("Only the engine fills one: MouseEventArgs() takes no keywords and its members are read-only" in reference_words,
      "the reference's MouseEventArgs says a script cannot fill one")

# --- a text file's bytes: UTF-8, UTF-16 either way, and bytes that are not UTF-8 ------------------
# One entry in each form the guide names; the code page's is read back replaced and logged.
SAVED = (("utf8.txt", "utf-8", ""), ("utf8_mark.txt", "utf-8", "\ufeff"),
         ("utf16_little.txt", "utf-16-le", "\ufeff"), ("utf16_big.txt", "utf-16-be", "\ufeff"))
for name, codec, mark in SAVED:
    with open("game/" + name, "wb") as f:
        f.write((mark + "*Word\ncaf\u00e9\n").encode(codec))
    equal(core.text.Localization(name).WORD, "caf\u00e9", "%s: read as its text" % name)
with open("game/latin1.txt", "wb") as f:
    f.write(b"*Word\ncaf\xe9\n")
equal(core.text.Localization("latin1.txt").WORD, "caf\ufffd", "a Latin-1 entry reads its byte as U+FFFD")
check(any(line.endswith("Localization file latin1.txt: entry Word is not UTF-8; the bytes that do not decode are "
                        "replaced") for line in lmtest.log_lines("latin1.txt")), "and one line names the file and the entry")
check("or as UTF-16 with its mark, little- or big-endian (what Windows editors save as \"Unicode\"): either is read "
      "as its text" in words and '"Localization file NAME: entry KEY is not UTF-8; the bytes that do not decode are '
      'replaced"' in words, "the guide's 'Texts in several languages' says so")

# --- a trial game's findings: Node.get's defaults -------------------------------------------------
# Each attribute read with a number and with a text default; the guide and the docstring give
# these very texts, so a statement changed without the engine (or the engine without it) fails.
GETS = [
    # (attribute, with the number default 7.5, with the text default "buoy")
    ("40", 40.0, "40"),
    ("12abc", 12.0, "12abc"),
    ("0x10", 0.0, "0x10"),
    ("1e3", 1000.0, "1e3"),
    ("1,5", 1.0, "1,5"),
    (" 3", 3.0, None),         # the reader drops the blank: the text is "3"
    ("", 7.5, "buoy"),
    ("abc", 7.5, "abc"),
    ("nan", 7.5, "nan"),
    ("inf", 7.5, "inf"),
    ("1e", 7.5, "1e"),
    ("1e39", 7.5, "1e39"),
]
with open("game/gets.xml", "w") as f:
    f.write("<gets %s/>" % " ".join('a%d="%s"' % (i, text) for i, (text, _, _) in enumerate(GETS)))
gets = core.xml.Reader("gets.xml").root
equal((gets.get("missing", 7.5), gets.get("missing", "buoy"), gets.get("missing", 7)), (7.5, "buoy", 7.0),
      "a missing attribute gives either default")
guide_get = guide_words().split("`node.get(name, default)`", 1)[-1].split("A math default only", 1)[0]
reference_get = next((l for l in reference if l.startswith("| `get` |") and "A text default" in l), "")
kept = guide_get.split("The number default comes back", 1)[-1]
for i, (text, number, as_text) in enumerate(GETS):
    name = "a%d" % i
    equal(gets.get(name, 7.5), number, "%r read with a number default" % text)
    if as_text is not None:
        equal(gets.get(name, "buoy"), as_text, "%r read with a text default" % text)
    if number == 7.5:
        check('`"%s"`' % text in kept, "the guide names %r among the texts that give the number default" % text)
        continue
    if text == "40":
        continue
    check('`"%s"` gives `%s`' % (text, number) in guide_get, "the guide says %r gives %s" % (text, number))
for text, number in (("12abc", 12.0), ("0x10", 0.0), ("1e3", 1000.0), (" 3", 3.0)):
    check("'%s' gives %s" % (text, number) in reference_get, "Node.get's docstring says %r gives %s" % (text, number))
check("`get(\"kind\", \"buoy\")` gives `\"ship\"` for `kind=\"ship\"`" in guide_get
      and "get('kind', 'buoy') gives 'ship' for 'ship'" in reference_get, "the docs say a text default comes back "
      "only when the attribute is missing or empty")

# --- a character's glyph: its code, Windows-1252's 27, a byte that is no UTF-8 --------------------
# A ladder font: the glyph of code c advances c + 1 pixels, so a text's width names its glyphs.
with open("game/fonts/ladder.fnt", "w") as f:
    f.write('<font><info size="8"/><common lineHeight="10"/><pages><page id="0" file="em_0.tga"/></pages><chars>%s'
            '</chars></font>' % "".join('<char id="%d" xadvance="%d"/>' % (c, c + 1) for c in range(256)))
with open("game/ui/ladder.css", "w") as f:
    f.write("Rung { font-family: ladder; letter-spacing: 2; }\n")


class Rung(core.Widget):
    pass


def drawn_codes_width(text):
    rung = Rung(text=text)
    rungs << rung
    return rung.text_width


rungs = core.Desktop()
rungs.LoadStyle("ui/ladder.css")
words = guide_words()
glyph_claims = re.findall(r"`(\S)` (?:is )?(0x[0-9A-F]{2})\b(?!-)", words)
check(len(glyph_claims) >= 9, "the guide's texts section gives characters' codes: %r" % glyph_claims)
for char, code in glyph_claims:
    equal(drawn_codes_width(char), int(code, 16) + 1 + 2, "the guide says %s takes the glyph %s" % (char, code))
equal([drawn_codes_width(c) for c in "\u2018\u2019\u201c\u201d"], [c + 3 for c in range(0x91, 0x95)],
      "‘ ’ “ ” take the glyphs 0x91-0x94, as the guide says")
extras = [bytes([b]).decode("cp1252") for b in range(0x80, 0xA0) if bytes([b]).decode("cp1252", "ignore")]
equal([drawn_codes_width(c) for c in extras], [ord(c.encode("cp1252")) + 3 for c in extras],
      "each of the %d characters Windows-1252 puts at 0x80-0x9F takes the glyph of its byte" % len(extras))
equal(len(extras), 27, "the guide's 27")
equal([drawn_codes_width(c) for c in "\u0100\u0151\u4e2d\U0001F600"], [2] * 4,
      "a character the guide says has no glyph takes no room but the letter spacing")
os.makedirs("game/language/en", exist_ok=True)
with open("game/language/en/saved.txt", "wb") as f:
    f.write("*Utf8\n\u201c\u00bfJugar?\u201d \u2013 5 \u20ac\n".encode("utf-8")
            + "*Windows\n\u201c\u00bfJugar?\u201d \u2013 5 \u20ac\n".encode("cp1252"))
core.Lib.texts.AddFile("saved.txt")
equal(drawn_codes_width("*Windows"), drawn_codes_width("*Utf8"),
      "an entry saved in Windows-1252 draws as the same text saved in UTF-8")
with open("game/fonts/em.fnt") as f:
    em_codes = sorted(int(c) for c in re.findall(r'<char id="(\d+)"', f.read()))
equal(em_codes, sorted(list(range(32, 127)) + list(range(0xA0, 0x100)) + [ord(c.encode("cp1252")) for c in extras]),
      "the face bitmapfont.py writes holds printable ASCII, 0xA0-0xFF and the 27")
check("each character of a text takes one glyph: a character from U+0000 to U+00FF" in words
      and "one of the 27 characters Windows-1252 puts at 0x80-0x9F the glyph of that code" in words
      and "A byte of an entry that begins no UTF-8 character is a character of its own code" in words
      and "draws nothing and takes no room but the letter spacing" in words,
      "the guide's texts section says how a character finds its glyph")
check("Give the font every character" not in words, "the guide no longer says a font's glyphs are enough")

# --- a trial game's findings: Disposed's e, a call that fails before the function runs ------------
lived = core.Scene()
core.Lib.scene = lived
lived.ui = core.Desktop()
states = []
for kind, make, parent in (("Object", core.Object, lived), ("Widget", core.Widget, lived.ui)):
    made = make()
    made.Created += lambda sender, e, kind=kind: states.append((kind, "Created", e))
    made.Disposed += lambda sender, e, kind=kind: states.append((kind, "Disposed", e))
    parent << made
    made.Dispose()
closing = Window("Closing", core.Point(0, 0), core.Size(100, 100))
closing.Disposed += lambda sender, e: states.append(("Window", "Disposed", e))
closing.Dispose()
equal(states, [("Object", "Created", True), ("Object", "Disposed", True), ("Widget", "Created", True),
               ("Widget", "Disposed", True), ("Window", "Disposed", 0)], "Created and Disposed give True, a native "
      "window's Disposed 0")
check("the new state (`True` for `Created` and `Disposed`), except a native window's: a `core.system.Window`'s "
      "`Disposed` (its `Dispose()`, its close box, another program closing it) gives `0`" in guide_words(),
      "the guide's table of events says so")
check("handler(sender, e), e 0." in described("| `Disposed` |", "### class `core.system.Window`")
      and "handler(sender, e), e True." in described("| `Disposed` |", "### class `core.Object`"),
      "the reference says so")


def keyless(key):                 # a KeyDown handler without sender and e
    states.append(key)


def tickless():                   # a timer's callback without its target
    states.append("ticked")


lived.KeyDown += keyless
print("A HANDLER THAT CANNOT BE CALLED")
lived.KeyDown(sender=lived, e="a")
print("A HANDLER NOT CALLED")
said = logged_between("A HANDLER THAT CANNOT BE CALLED", "A HANDLER NOT CALLED")
check(len(said) == 2 and "TypeError" in said[0] and "keyless() got an unexpected keyword argument 'sender'" in said[0]
      and "called keyless" in said[1] and "with sender and e" in said[1],
      "a handler that cannot take the event's keywords: Python's TypeError naming it, then the note naming "
      "the caller and what it passes: %r" % said)
ended = []
for callback in (tickless, "print('never')"):
    timer = mod.Timer()
    timer.time, timer.repeats, timer.callback = 0.05, 3, callback
    timer.Finished += lambda callback=callback: ended.append(callback)
    holder = core.Object()
    lived << holder
    holder.Attach(timer)
every_frame(lived, lambda target: setattr(lived, "result", "done") if lived.time > 0.6 else None)
print("TIMERS THAT CANNOT CALL")
equal(lived.Run(), "done", "the scene ran on after the failed calls")
print("TIMERS THAT COULD NOT CALL")
said = logged_between("TIMERS THAT CANNOT CALL", "TIMERS THAT COULD NOT CALL")
equal(states[5:], [], "no handler or callback ran")
timer_note = "a timer's callback is called with one value, the timer's target; the timer ends here, and its Finished does not fire"
check(len(said) == 4 and not any("Traceback" in line for line in said)
      and any("TypeError" in l and "tickless() takes 0 positional arguments but 1 was given" in l for l in said[::2])
      and any("TypeError" in l and "'str' object is not callable" in l for l in said[::2])
      and all("called its callback" in l and timer_note in l for l in said[1::2]),
      "each timer logs Python's TypeError once, then the note naming the timer, and no traceback: %r" % said)
equal(ended, [], "neither timer's Finished fired")
core.Lib.scene = scene
failing_words = guide_words().split("## When a script fails", 1)[-1]
check("A call that fails before the function's first line runs has no traceback" in failing_words
      and "(`on_key() got an unexpected keyword argument 'sender'`)" in failing_words
      and "(`'str' object is not callable`)" in failing_words
      and "such a timer calls nothing more and its `Finished` never fires" in failing_words
      and "under it a note that names the caller and what it passes" in failing_words,
      "the guide's 'When a script fails' says so")

# --- a trial game's findings: particles go with their emitter, not with their birth ---------------
# Seen from straight above: the emitter moved at a second carries its cloud along, and the birth
# moved within a still emitter leaves its first set where it was born, as the guide says.
wakes = core.Scene()
core.Lib.scene = wakes
wakes.camera = core.media.Camera(id="above", position=Vector3(0, 0, 1000),
                                 fov=-math.degrees(2 * math.atan(600 / 2000)))


def cloud(x, birth_y):
    emitter = pflow.Emitter()
    emitter.position = Vector3(x, 0, 0)
    look = pflow.Sprite()
    look.material = core.Material("$BLANK")
    emitter << look
    birth = pflow.BirthSphere()
    birth.position = Vector3(0, birth_y, 0)
    birth.radius = (0, 0)
    birth.size = (20, 0)
    birth.lifespan = (1000, 0)
    emitter << birth
    birth.count = 4
    wakes << emitter
    return emitter, birth


carried, _ = cloud(-150, 0)
still, moved_birth = cloud(150, -100)
moves = []


def move_them(target):
    if wakes.time > 0.8 and not moves:
        moves.append(wakes.time)
        carried.position = Vector3(-150, 200, 0)
        moved_birth.position = Vector3(0, 100, 0)
        moved_birth.count = 4                    # a second set, born where the birth is now


every_frame(wakes, move_them)
result, shots = lmtest.run_to_screenshot(wakes, after=1.6)
equal((result, len(shots)), ("shot", 1), "the particles' scene was pictured")
if shots:
    width, height, pixel = lmtest.read_bmp(shots[0])
    per_unit = height / 600.0

    def lit(x, y, dx=-8, dy=8):
        """Whether the particles born at world (x, y) show, seen from above: a point up and to the left
        of their middle (the first triangle of their square), or the one given."""
        return min(pixel(int(width / 2 + (x + dx) * per_unit), int(height / 2 - (y + dy) * per_unit))) > 200

    equal((lit(-150, 200), lit(-150, 0)), (True, False), "the moved emitter's particles moved with it")
    equal((lit(150, -100), lit(150, 100)), (True, True), "the moved birth's first set stayed where it was born")
    # Down and to the right of the middle lies the square's second triangle, which was once wound
    # the other way and culled.
    equal((lit(150, -100, 8, -8), lit(-150, 200, 8, -8)), (True, True),
          "under a material that culls, a particle's square shows whole")
check("Particles live in their emitter's space: a live particle moves and turns with its emitter" in guide_words()
      and "keep the emitter still and move its birth" in guide_words(), "the guide says so")
check("a material that culls (every material does unless it says `CULLFACE=\"NONE\"`, "
      "`core.Material(\"$BLANK\")` too) shows the whole square" in guide_words(),
      "the guide says a particle's square shows whole under a material that culls")
core.Lib.scene = scene

# --- a trial game's findings: values a sheet cannot read, colours and volumes past 0..1 -----------
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/unread.css", "w") as f:
    f.write("Unread { width: 20; height: 7; }\n"
            "// the rule that cannot be read\n"
            "Unread {\n  width: 300px;\n}\n")


class Unread(core.Widget):
    pass


print("A VALUE THAT CANNOT BE READ")
unread = core.Desktop()
unread.LoadStyle("ui/unread.css")
unread_widgets = [Unread(), Unread()]
for widget in unread_widgets:
    unread << widget
styled = [(w.width, w.height) for w in unread_widgets]     # styling is done when a value is read
print("A VALUE NOT READ")
said = logged_between("A VALUE THAT CANNOT BE READ", "A VALUE NOT READ")
equal(styled, [(unread.width, 7)] * 2, "the sheet styled the widgets, the width as if no rule gave it: the cell's")
check(len(said) == 1 and said[0].startswith("ui/unread.css, line 4: width 300px"),
      "one line for the two widgets, naming the file, the line counted from 1 and the declaration: %r" % said)
sheet_words = guide_words().split("A value the reader cannot read does not stop it", 1)[-1].split("A missing `;`")[0]
check("the property is left as if no rule gave it, and so is an earlier rule's value for it" in sheet_words
      and "one line is logged, once a run however many widgets the rule styles" in sheet_words
      and "counted from 1" in sheet_words and "`ui/hud.css, line 3: width 300px`" in sheet_words,
      "the guide's 'Widgets and style sheets' says so")
for parts, expected in (((255, 128, 0, 255), 0xFFFFFF00), ((2, 0.5, -1, 1), 0xFFFF7F00), ((1, 0.5, 0, 1), 0xFFFF7F00)):
    equal(Color(*parts).internal & 0xFFFFFFFF, expected, "Color%r: each part held to 0..1" % (parts,))
check("each held to 0..1 without a message" in guide_words()
      and "each held to 0..1 without a message: Color(255, 128, 0, 255) is opaque yellow" in described(
          "A colour: Color(0xAARRGGBB)"), "the guide and Color's docstring say so")
for volume in (60.0, 2.0, -1.0, 0.25):
    bell = core.media.Sound("sounds/missing.ogg")
    bell.Play(volume=volume)
    read = [bell.volume]
    bell.volume = volume
    equal(read + [bell.volume], [volume, volume], "a volume of %r reads back as given" % volume)
check("but a volume above 1 plays as 1, full loudness (`Play(volume=60)` is as loud as `Play()`), and one below 0 "
      "as 0, silent" in guide_words() and "one above 1 plays as 1, full loudness, and one below 0 (or NaN) as 0, "
      "silent" in described("| `volume` |", "### class `core.media.Sound`"), "the guide and Sound.volume's "
      "docstring say what a volume past 0..1 plays as (heard by Sounds.VolumesOutsideZeroToOnePlayAtTheirEnds)")


# --- a second trial game's findings: walkers, sprites, names, animators, list items, music --------
# A walker above the grid's plane comes down onto it within the walk; the follower turns at most
# the square root of its speed times 20 degrees a second; a sprite's picture is centred on its
# position, its frame's rect placing it; loose names ignore case; an unknown animator type goes
# to the standard error; a list box shows an item's str() of the moment; a second LoadMusic.
class Lamp(core.Object):
    pass


walked = core.Scene()
core.Lib.scene = walked
walked.camera = core.media.Camera(id="above", position=Vector3(0, 0, 1000))
walk_grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
walked << walk_grid
walked.navigation = walk_grid
raised = core.Object(id="raised", position=(-200, 150, 20))
walked << raised
down = mod.PathFollower()
raised.Attach(down)
down.speed, down.acceleration = 200, 400
down.target = Vector3(100, 150, 0)
left_at_start, time_at_start = down.distance_left, down.time
turning = core.Object(id="turning", position=(0, -150, 0))
walked << turning
turn = mod.PathFollower()
turning.Attach(turn)
turn.speed, turn.acceleration = 100, 400
turn.target = Vector3(5, 100, 0)                     # behind its -y: a turn of nearly 180 degrees
arrival = []
down.MovementFinished += lambda: arrival.append(walked.time)
os.makedirs("game/sprites", exist_ok=True)
for name, colour, frame_size in (("whole", (220, 30, 30), (32, 32)), ("feet", (30, 220, 30), (32, 64))):
    picture = tga.encode_tga(tga.solid(32, 32, colour + (255,)))
    frame = blockfile.frame(frame_size, (0, 0, 1, 1), (0, 0, 32, 32))
    with open("game/sprites/%s.tga" % name, "wb") as f:
        f.write(blockfile.sprite_file([("stand", 1, [frame])], prefix=picture))
whole = core.Sprite(source="sprites/whole.tga", position=(-100, 0, 0))
feet = core.Sprite(source="sprites/feet.tga", position=(100, 0, 0))
walked << whole
walked << feet
headings, started = [], [walked.time]


def heading(entity):
    facing = Vector3(0, -1, 0) * entity.rotation
    return math.degrees(math.atan2(facing.y, facing.x))


asked_shot = []


def walk_tick(target):
    headings.append((walked.time, heading(turning)))
    if walked.time >= 1.0 and not asked_shot:
        asked_shot.append(lmtest.screenshots())
        lmtest.press_f12()
    shot = asked_shot and lmtest.screenshots() - asked_shot[0]
    if arrival and shot and not walked.result:
        walked.result = "arrived"
    elif walked.time - started[0] > 2 * time_at_start + 3 and not walked.result:
        walked.result = "late"


every_frame(walked, walk_tick)
equal(walked.Run(), "arrived", "the walker arrived and the sprites' picture was taken")
shots = [os.path.join("screenshots", name) for name in sorted(lmtest.screenshots() - asked_shot[0])] if asked_shot else []
equal(round(left_at_start, 2), 320.0, "the way down, 20, counts in the distance left: 300 along, 20 down")
# The arrival is heard at the end of the frame it happened in, and a frame of a busy machine
# (the screenshot's, say) may last seconds: the walk must end in a frame that began in time.
arrival_frame = max([t for t, _ in headings if arrival and t < arrival[0]] or [started[0]])
check(arrival and arrival_frame - started[0] <= time_at_start * 1.1 + 0.2,
      "a walker above the grid arrives in the time the follower gave, %.2f s: in the frame from %.2f s to %r"
      % (time_at_start, arrival_frame, arrival))
equal((round(raised.position.x, 2), raised.position.z), (100.0, 0.0), "it ends on the grid's plane")
check("an entity standing above it (a sprite raised to show whole, say) is first brought down onto the plane, that "
      "way counting in the walk (`distance_left`, `time`), and it ends there" in guide_words(), "the guide says so")
most = math.sqrt(100) * 20                          # degrees a second for a speed of 100
rates = []
for (t0, a0), (t1, a1) in zip(headings, headings[1:]):
    if t1 > t0:
        rates.append(abs((a1 - a0 + 180) % 360 - 180) / (t1 - t0))
check(rates and max(rates) <= most * 1.01 + 1, "the follower turns at most %.0f degrees a second: %.1f" %
      (most, max(rates or [0])))
check(rates and max(rates) >= most * 0.8, "and reaches that rate on a turn of nearly 180: %.1f" % max(rates or [0]))
check("at most √`speed` × 20 degrees a second, gaining at most three times that a second" in guide_words()
      and "set `follow = False` and turn the entity yourself" in guide_words(), "the guide says how fast it turns")
check(len(shots) == 1, "a picture of the sprites: %r" % shots)
if shots:
    width, height, pixel = lmtest.read_bmp(shots[0])
    spots = {}
    for name, sprite in (("whole", whole), ("feet", feet)):
        at = walked.camera.GetScreenCoords(sprite.position)
        spots[name] = [pixel(int(at.x), int(at.y) + dy) for dy in (-12, 12)]
    green = lambda c: c[1] > 180 and c[0] < 80
    red = lambda c: c[0] > 180 and c[1] < 80
    check(red(spots["whole"][0]) and red(spots["whole"][1]),
          "a sprite of frames all picture shows above and below its position: %r" % spots["whole"])
    check(green(spots["feet"][0]) and not green(spots["feet"][1]),
          "a frame twice the picture's height, the picture in its top half, stands on its position: %r" % spots["feet"])
check("the middle of each frame, taken at the frame's whole size (the `size` given to `blockfile.frame`), stands on "
      "the point" in guide_words(), "the guide says where a sprite's position lies")
core.Lib.scene = scene

# Loose names are found in any case; packaged ones only in their own (docs.mistakes makes that).
os.makedirs("game/levels", exist_ok=True)
with open("game/levels/lower.xml", "w") as f:
    f.write('<lower kind="found"/>')
found = core.xml.Reader("Levels/LOWER.XML").root
equal((found.get("kind", "") if found else None, core.Lib.file.CheckFile("LEVELS/lower.xml")), ("found", True),
      "a loose file is found by its name in another case")
with open("game/levels/a\u00f1o.txt", "w") as f:
    f.write("year")
# Only A to Z fold: a letter beyond ASCII is found in its own case alone.
FILE_CASES = [("Levels/LOWER.XML", True), ("LEVELS/A\u00f1o.TXT", True), ("levels/a\u00d1o.txt", False),
              ("levels/A\u00d1O.txt", False)]
equal([(name, core.Lib.file.CheckFile(name)) for name, _ in FILE_CASES], FILE_CASES,
      "loose names fold the case of A to Z alone")
check("A loose file is found whatever the case of the letters A to Z in its name and its folders "
      "(`Music/Day.OGG` finds `music/day.ogg`), but a letter beyond ASCII only in its own case "
      "(`A\u00f1o.TXT` finds `a\u00f1o.txt`, `A\u00d1O.txt` does not)" in guide_words(), "the guide says so")

# Ids are found as written, in every letter's case, an entity's and a widget's alike.
holder, panel = core.Object(id="holder"), core.Widget(id="panel")
holder << core.Object(id="cup")
holder << core.Object(id="ni\u00f1o")
panel << core.Widget(id="cup")
panel << core.Widget(id="ni\u00f1o")
ID_CASES = [("cup", True), ("Cup", False), ("CUP", False), ("ni\u00f1o", True), ("NI\u00d1O", False),
            ("Ni\u00f1o", False), ("ni\u00d1o", False)]
for kind, tree in (("entity", holder), ("widget", panel)):
    equal([(name, (tree >> name) is not None) for name, _ in ID_CASES], ID_CASES,
          "a %s's id is found only in its own case" % kind)
check("An id is found only as it was written, in every letter's case (`scene >> \"Cup\"` does not find the id "
      "`cup`, nor `\"NI\u00d1O\"` the id `ni\u00f1o`), a widget's too." in guide_words(), "the guide says how ids compare")


def name_unknown_animator_type():
    print("ANIMATOR TYPE FROM HERE")
    spinning.type = "Spin"
    print("ANIMATOR TYPE TO HERE")


spinning = mod.Animator()
spinning.type = "Rotate"
on_stderr = stream_lines(2, name_unknown_animator_type)
message = "Can't convert string 'Spin' to Animator type, assuming Unknown."
check(message in on_stderr, "an unknown type writes %r to the standard error: %r" % (message, on_stderr))
equal([line for line in logged_between("ANIMATOR TYPE FROM HERE", "ANIMATOR TYPE TO HERE") if "convert" in line], [],
      "and nothing to the log")
equal(spinning.type, mod.Animator.Type.Unknown, "the type is Unknown")
type_row = next((line for line in guide_lines if line.startswith("| `Animator.type` set to a name")), "")
check("written to the standard error, not to the log: \"Can't convert string 'NAME' to Animator type, assuming "
      "Unknown.\"" in type_row, "the guide's table row says so: %r" % type_row)
check("is written to the standard error, not to the log" in described("| `type` |", "### class `core.mod.Animator`"),
      "Animator.type's docstring says so")


class Crate:
    def __init__(self, label):
        self.label = label

    def __str__(self):
        return "crate " + self.label


class Unnamed:
    def __str__(self):
        raise ValueError("no name yet")


crates = ListBox()
crates.sort = True
first_crate = Crate("b")
crates.AddItem(first_crate)
crates.AddItem(Crate("a"))
equal([str(item) for item in crates.items], ["crate a", "crate b"], "a sorted box orders its items by their str()")
first_crate.label = "z"                                  # its line stays "crate b"
crates.AddItem(Crate("m"))
equal([item.label for item in crates.items], ["a", "z", "m"],
      "a later change of the object leaves its line: m sorts after the 'crate b' it showed")
try:
    crates.AddItem(Unnamed())
    check(False, "an item whose str() fails is refused")
except ValueError:
    pass
equal(len(crates), 3, "and nothing is added")
check("shows it as its `str()`, taken when the item is added (`AddItem`) or put in a place (`box[i] = item`)"
      in guide_words() and "the box shows its str() as it is now" in described("| `AddItem` |",
      "### class `core.system.ListBox`"), "the guide and AddItem's docstring say so")
check("A second `LoadMusic` neither stops nor replaces the first music: that one plays on until it is stopped"
      in guide_words(), "the guide says a second LoadMusic leaves the first playing "
      "(heard by Sounds.PreviousMusicPlaysOnUntilStopped)")


# --- a beekeeper's findings: an XML file is read anew at each Reader ------------------------------
import core.xml
os.makedirs("game/data", exist_ok=True)
versions = []
for hives in ("3", "7"):
    with open("game/data/hives.xml", "w") as f:
        f.write('<hives count="%s"/>' % hives)
    versions.append(core.xml.Reader("data/hives.xml").root.get("count", ""))
equal(versions, ["3", "7"], "a Reader made after the file was written again reads what it holds now")
check("An XML file is not kept: each `core.xml.Reader` reads it anew" in guide_words()
      and "anew at each call: nothing is kept by name" in guide_words(),
      "the guide's list of what is read once a run, and its XML section, say so")


# --- a language author's findings: a timer without end, a clamp, a route, UTF-16 without its mark ---
# A timer of repeats -1 runs for every frame and never finishes, until its condition ends it; a
# change handler cannot change the value being set (the one that sets its own variable recurses
# to the limit, and the first value stays); a route keeps the obstacles of the moment its target
# was set, until the target is set again; a UTF-16 file without its mark finds no entry, silently.
from core import Lib  # noqa: E402

endless_calls, endless_ends, counted_calls, counted_ends = [], [], [], []
endless_scene = core.Scene()
core.Lib.scene = endless_scene
for calls, ends, condition in ((endless_calls, endless_ends, None),
                               (counted_calls, counted_ends, lambda target: len(counted_calls) < 3)):
    holder = core.Object()
    holder.noupdate = True                      # it holds the entity's own update, not its controllers
    endless_scene << holder
    endless = mod.Timer()
    endless.time, endless.repeats = 0, -1
    endless.callback = lambda target, calls=calls: calls.append(target)
    if condition:
        endless.condition = condition
    endless.Finished += lambda ends=ends: ends.append(True)
    holder.Attach(endless)
ran = []
every_frame(endless_scene, lambda target: ran.append(1) if len(ran) < 40 else setattr(endless_scene, "result", "ran"))
equal(endless_scene.Run(), "ran", "the frames ran")
check(len(endless_calls) >= 40 and not endless_ends, "repeats -1 calls its callback every frame, never finishing, "
      "on an entity whose noupdate is set: %d calls, %r" % (len(endless_calls), endless_ends))
check("its controllers still run" in described("| `noupdate` |", "### class `core.Object`"), "noupdate's docstring says so")
equal((len(counted_calls), counted_ends), (3, [True]), "a condition that answers False ends it, and Finished fires")
check("`repeats` times (0, or any number below it: for as long as it lives, so `repeats = -1` never ends by itself "
      "either" in guide_words() and "0 or less (-1 too) for as long as the timer lives" in described("| `repeats` |",
      "### class `core.mod.Timer`"), "the guide and Timer.repeats say so")
core.Lib.scene = scene


def clamped(handler, value):
    """The variable's value after setting it with the handler added, and the log lines between."""
    name = "clamped_%d" % len(clamp_runs)
    clamp_runs.append(name)
    Lib.vars.AddHandler(name, lambda sender, e: handler(name, e))
    print("CLAMP %s FROM HERE" % name)
    setattr(Lib.vars, name, value)
    print("CLAMP %s TO HERE" % name)
    return getattr(Lib.vars, name), logged_between("CLAMP %s FROM HERE" % name, "CLAMP %s TO HERE" % name)


clamp_runs = []
always, always_log = clamped(lambda name, e: setattr(Lib.vars, name, min(e, 100)), 150)
past, past_log = clamped(lambda name, e: setattr(Lib.vars, name, 100) if e > 100 else None, 150)
equal((always, past), (150, 150), "a handler that clamps its own variable leaves the value first set")
equal(len([line for line in always_log if line.startswith("RecursionError: maximum recursion depth exceeded")]), 1,
      "the one that always sets it recurses until the limit, logged once: %r" % always_log[-3:])
equal(past_log, [], "the one that sets it only past the limit logs nothing")
check("a handler that clamps its own variable (`Lib.vars.health = min(e, 100)`) sets it again, which calls the "
      "handler again, and so on until Python's recursion limit: one `RecursionError` is logged, and the variable is "
      "left at the value first set (150, not 100)" in guide_words()
      and "a handler that sets its own variable does not change the value" in described("| `AddHandler` |",
                                                                                       "### class `core.Bucket`"),
      "the guide and Bucket.AddHandler say so")

# Each way an obstacle comes into the straight way after the target was set: the route stays
# straight until the target is set again. The first walker is left on its old route over frames.
routed = core.Scene()
core.Lib.scene = routed
route_grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
routed << route_grid
routed.navigation = route_grid
walkers = []


def add(box):
    routed << box


def move(box):
    box.position = Vector3(0, box.position.y - 60, 0)


def clip(box):
    box.noclip = False


# (how, the box's place off the lane's y, whether it stands in the scene before, the change)
LANES = (("added", 0, False, add), ("moved", 60, True, move), ("made an obstacle", 0, True, clip))
for lane, (how, off, standing, change) in enumerate(LANES):
    y = 150 * (lane - 1)
    box = core.Box(position=(0, y + off, 0), size=(60, 60, 40))
    box.noclip = how == "made an obstacle"
    if standing:
        routed << box
    walker = core.Object(id="lane%d" % lane, position=(-200, y, 0))
    routed << walker
    follow = mod.PathFollower()
    walker.Attach(follow)
    follow.speed, follow.acceleration = 200, 400
    follow.target = Vector3(200, y, 0)
    straight = follow.distance_left
    change(box)
    equal((straight, follow.distance_left), (400, 400), "an obstacle %s after the target: the route stays straight" % how)
    walkers.append(walker)
    if lane:
        follow.target = Vector3(200, y, 0)
        check(follow.distance_left > 400, "the target set again routes round the box %s: %r" % (how, follow.distance_left))
through = []


def watch_lane(target):
    first = walkers[0]
    if abs(first.position.x) < 30 and abs(first.position.y + 150) < 30:
        through.append(first.position.x)
    if round(first.position.x) == 200 or routed.time > 10:
        routed.result = "walked"


every_frame(routed, watch_lane)
equal(routed.Run(), "walked", "the walkers walked")
check(through and round(walkers[0].position.x) == 200, "the walker left on its old route went through the box placed after: %d "
      "frames inside it" % len(through))
check("The route is found when `target` is set, round the obstacles as they stand then: a box added, moved or made an "
      "obstacle afterwards is not seen, and the walker goes on through it. Set `target` again (to the same point) to "
      "route anew from where the entity stands" in guide_words()
      and "one added or moved later is not seen until target is set again" in described("| `target` |",
                                                                                        "### class `core.mod.PathFollower`"),
      "the guide and PathFollower.target say so")
core.Lib.scene = scene

# A UTF-16 file without its mark, big-endian or starting with a comment: no entry, nothing logged.
for name, codec, text in (("unmarked_big.txt", "utf-16-be", "*Title\nDif\u00edcil\n"),
                          ("unmarked_comment.txt", "utf-16-le", "// menu\n*Title\nDif\u00edcil\n")):
    with open("game/" + name, "wb") as f:
        f.write(text.encode(codec))
    print("UNMARKED %s FROM HERE" % name)
    unmarked = core.text.Localization(name)
    print("UNMARKED %s TO HERE" % name)
    equal(unmarked.GetString("Title"), "Title", "%s: no entry is found" % name)
    equal(logged_between("UNMARKED %s FROM HERE" % name, "UNMARKED %s TO HERE" % name), [], "%s: nothing logged" % name)
check("A UTF-16 file needs its mark. Without it the file is read as bytes: the zero byte beside every letter keeps "
      "each `*KEY` line from starting an entry, and no key finds its text" in guide_words(), "the guide says so")

report()

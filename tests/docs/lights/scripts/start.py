# What the guide and the reference say of the scene's light, pausing, the fade-in, the cursor, the
# animators' pulses, the F12 picture and the asset writers' docstrings, checked against the
# engine: the words are read from docs/authoring.md and docs/api.md, the behaviour from the
# engine's frames, read back from F12 screenshots where it is drawn.
#
# Sections:
#   the doc words each check holds
#   shots: F12 asked for while a scene runs, its files waited for
#   a new scene's light
#   what the light reaches
#   the guide's lit shader, and what a model's vertex gives a shader
#   a pause
#   the fade-in
#   the loading display
#   the engine's cursor
#   AlphaPulse and ColorPulse
#   the asset writers' docstrings
import ast
import glob
import os
import re

import core
import core.anim as anim
import core.mod as mod
import core.pflow as pflow
import modelfile
from core.geom import Color, Light, Vector3
from lmtest import check, desktop_with, equal, every_frame, press_f12, report


def words(path):
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


GUIDE = words(os.environ["LM_GUIDE"])
API = words(os.environ["LM_API_REFERENCE"])


def says(text, phrase, what):
    check(phrase in text, "%s: %r is not in it" % (what, phrase))


# --- the doc words each check holds ---------------------------------------------------------------
for phrase in ("A new scene's light is off, of type 0 (none of the kinds), with every colour, vector, range, attenuation and angle 0",
               "Planes, sprites, texts, particles, static meshes and a model drawn without a shader look the same under any light, or none",
               "A `Spot` light reaches a shader as a `Directional` one: its `direction`, undimmed, without a cone",
               "are kept with it and read by no drawing",
               "meant in radians",
               "a `core.geom.Light()` a script makes is the same but for its three colours, opaque white",
               "emitters (`core.pflow`) keep moving and ageing their particles",
               "every `core.mod` controller (timers, tweens, animators, path followers, `LookAt` and `Follow`), on the scene too",
               "a model's animation plays on (its sequences advance and fire their events, and `model.time` runs)",
               "To hold one of those too, set its `noupdate` for as long as the pause lasts",
               "widgets keep running their tweens, animators and `AddTimeHandler` texts",
               "its children do not inherit it, and a timer on a child of a `nopause` entity stops like any other",
               "over its first half second of frame time the picture is drawn under black",
               "A screenshot taken in that first half second (or during the fade-out) is darker than the scene",
               "`Hand` when the pointer comes onto a widget or an entity that has a `Click`, `DoubleClick`, `MouseDown` or `MouseUp` handler, `Arrow` when it leaves one",
               "24 bits a pixel in the order blue, green, red, rows from the bottom, each row padded to a multiple of four bytes",
               "The number is the first free one from `001`"):
    says(GUIDE, phrase, "the guide")
for phrase in ("| `cutoff` | property | `float` | Meant as the distance where the light ends, in world units; kept, and read by no drawing. |",
               "| `falloff` | property | `float` | Meant as how the light fades toward its cutoff; kept, and read by no drawing. |",
               "| `inner` | property | `float` | Meant as a spot's inner cone angle in radians, fully lit; kept, and read by no drawing. |",
               "| `outer` | property | `float` | Meant as a spot's outer cone angle in radians, where its light ends; kept, and read by no drawing. |",
               "A new scene's light is off (enabled False), of type 0, with every colour, vector, range, attenuation and angle 0.",
               "the controllers (timers, tweens, animators, path followers, LookAt and Follow) of its entities stop, except on an entity marked nopause, whose children do not inherit it. The rest goes on: no entity's own update stops, so a model's animation plays on, sprites' and effects' frames go on and emitters move and age their particles (an entity's noupdate holds them); widgets run their controllers and time handlers",
               "a factor that swings from 1 up to 1 + amount and back, never below; a channel is held at 1, so a ColorPulse on white, or an AlphaPulse on an opaque object, changes nothing",
               "0 or less (a new animator's -1) for as long as it lives",
               "Rotate and Shake turn an entity about its own z axis (matrix.up), the turn applied before the rotation it had when the animator was attached",
               "The engine sets it too: Hand when the pointer comes onto a widget or an entity that has a Click, DoubleClick, MouseDown or MouseUp handler, Arrow when it leaves one"):
    says(API, phrase, "the reference")

# The guide's picture reader, as the guide gives it: the checks below read their screenshots with it.
reader = re.search(r"```python\n(import struct\n\n\ndef read_screenshot.*?)```", open(os.environ["LM_GUIDE"], encoding="utf-8").read(), re.S)
check(reader is not None, "the guide's Screenshots section gives read_screenshot and changed_pixels")
guide_code = {}
exec(reader.group(1) if reader else "", guide_code)
read_screenshot = guide_code.get("read_screenshot")
changed_pixels = guide_code.get("changed_pixels")


# --- shots: F12 asked for while a scene runs, its files waited for --------------------------------
def shots_taken():
    return sorted(os.listdir("screenshots")) if os.path.isdir("screenshots") else []


def run_with_shots(scene, steps, nopause=True):
    """Runs the scene; steps is a list of (when, action): at the first frame whose scene.time has
    come (when `when` is a string "frame N", the frame count; a function, once it answers True),
    action(scene) runs and an F12 picture is asked for; the next step waits until that picture is
    written. Answers the new files in order."""
    before = shots_taken()
    state = {"step": 0, "frame": 0, "asked": False, "wall": 0}

    def tick(target):
        state["frame"] += 1
        done = len(shots_taken()) - len(before)
        if state["asked"]:
            state["wall"] += 1
            if done > state["step"]:
                state["step"] += 1
                state["asked"] = False
            elif state["wall"] > 600:
                scene.result = "no picture"
            return
        if state["step"] == len(steps):
            if not scene.result:
                scene.result = "done"
            return
        when, action = steps[state["step"]]
        if callable(when):
            ready = when(scene)
        elif isinstance(when, str):
            ready = state["frame"] >= int(when.split()[1])
        else:
            ready = scene.time >= when
        if ready:
            if action:
                action(scene)
            press_f12()
            state["asked"], state["wall"] = True, 0

    every_frame(scene, tick, nopause=nopause)
    core.Lib.scene = scene
    equal(scene.Run(), "done", "the scene ran and its pictures were written")
    core.Lib.scene = None
    return [os.path.join("screenshots", name) for name in shots_taken() if name not in before]


def top_down(scene):
    """An orthographic camera over the origin: 600 world units tall, x right, y up."""
    import math
    scene.camera = core.media.Camera(position=(0, 0, 1000), fov=-math.degrees(2 * math.atan(600 / 2000)))


PX = 768 / 600.0   # pixels per world unit of top_down


def at(x, y):
    return int(512 + x * PX), int(384 - y * PX)


# --- a new scene's light --------------------------------------------------------------------------
fresh = core.Scene().light
check(not fresh.enabled and int(fresh.type) == 0, "a new scene's light is off and of type 0")
equal([fresh.diffuse.internal, fresh.specular.internal, fresh.ambient.internal], [0, 0, 0],
      "a new scene's light's colours are 0")
equal([(v.x, v.y, v.z) for v in (fresh.position, fresh.direction, fresh.fake_shadow_direction)], [(0, 0, 0)] * 3,
      "a new scene's light's vectors are 0")
equal([fresh.range.cutoff, fresh.range.falloff, fresh.attenuation.constant, fresh.attenuation.linear,
       fresh.attenuation.quadratic, fresh.angle.inner, fresh.angle.outer], [0] * 7,
      "a new scene's light's range, attenuation and angle are 0")
made = Light()
equal([made.diffuse.internal, made.specular.internal, made.ambient.internal], [Color(0xFFFFFFFF).internal] * 3,
      "a Light() a script makes has its three colours opaque white")
check(not made.enabled and int(made.type) == 0 and made.range.cutoff == made.angle.outer == 0,
      "and is otherwise as a new scene's light")

# --- what the light reaches -----------------------------------------------------------------------
# A model whose shader paints LightDiffuse, beside a plane and a model without a shader: the
# probe's colour follows the attenuation and nothing else of the light; the others never change.
os.makedirs("game/models", exist_ok=True)
os.makedirs("game/shaders", exist_ok=True)
os.makedirs("game/materials", exist_ok=True)
with open("game/shaders/probe.hlsl", "w") as f:
    f.write("""float4x4 WorldViewProj;
float4 LightDiffuse;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    o.col = float4(LightDiffuse.rgb, 1);
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col; }
#endif
""")
# The guide's lit shader, as the guide gives it, and a shader that paints a model's vertex
# inputs (COLOR0, TEXCOORD0 and TEXCOORD1) for the section after this one.
lit_block = re.search(r"```hlsl\n(// shaders/lit\.hlsl\n.*?)```", open(os.environ["LM_GUIDE"], encoding="utf-8").read(), re.S)
check(lit_block is not None, "the guide gives shaders/lit.hlsl")
with open("game/shaders/lit.hlsl", "w") as f:
    f.write(lit_block.group(1) if lit_block else "")
with open("game/shaders/inputs.hlsl", "w") as f:
    f.write("""float4x4 WorldViewProj;
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; };
#ifdef VERTEX_SHADER
VS_OUT vs_main(float4 pos : POSITION, float4 w : BLENDWEIGHT, float4 bones : BLENDINDICES,
               float4 col : COLOR0, float2 uv : TEXCOORD0, float2 uv1 : TEXCOORD1) {
    VS_OUT o;
    o.pos = mul(vs_skin(pos, w, bones), WorldViewProj);
    o.col = float4(uv.x, col.g * (1 - abs(uv1.x) - abs(uv1.y)), col.b * col.a, 1);
    return o;
}
#endif
#ifdef PIXEL_SHADER
float4 ps_main(float4 col : COLOR0) : COLOR { return col; }
#endif
""")
with open("game/materials/materials.xml", "w") as f:
    f.write('<materials>\n  <material name="models/probe/skin" SHADER="shaders/probe"><layer MAP="models/probe/skin"/></material>\n'
            '  <material name="models/facing_up/skin" SHADER="shaders/lit"><layer MAP="models/facing_up/skin"/></material>\n'
            '  <material name="models/facing_down/skin" SHADER="shaders/lit"><layer MAP="models/facing_down/skin"/></material>\n'
            '  <material name="models/inputs/skin" SHADER="shaders/inputs"><layer MAP="models/inputs/skin"/></material>\n'
            '</materials>\n')


def square_model(path, normal=(0, 0, 1)):
    """A model of one square 100 units wide round its origin, both windings, white; its u runs
    along x from 0 to 1."""
    import tga
    bones = [modelfile.Bone("hip", -1, (0, 0, 0))]
    body = modelfile.Mesh("body", material=0)
    corners = [body.add_vertex(u, v, [(0, 1.0)], (u * 100 - 50, v * 100 - 50, 0), normal)
               for u, v in ((0, 0), (1, 0), (1, 1), (0, 1))]
    for a, b, c in ((0, 1, 2), (0, 2, 3)):
        body.triangles.append((corners[a], corners[b], corners[c]))
        body.triangles.append((corners[a], corners[c], corners[b]))
    skin = tga.encode_tga(tga.solid(2, 2, (255, 255, 255)), 24)
    modelfile.model_file(bones, [("skin", skin)], [body]).write(path)


square_model("game/models/probe.mdl")
square_model("game/models/plain.mdl")


def light_scene():
    scene = core.Scene()
    scene.background_color = "#000000"
    top_down(scene)
    scene << core.Model(source="models/probe.mdl", position=(-150, 0, 0))
    scene << core.Model(source="models/plain.mdl", position=(0, 0, 0))
    scene << core.Plane(material="$BLANK", position=(150, 0, 0), color="#FF808080")
    return scene


def setting(**fields):
    def apply(scene):
        L = scene.light
        L.enabled = fields.get("enabled", True)
        L.type = fields.get("type", Light.Point)
        L.diffuse = Color(0xFF808080)
        L.position = Vector3(-1150, 0, 0)          # 1000 from the probe
        L.direction = fields.get("direction", Vector3(1, 0, 0))
        L.attenuation.constant, L.attenuation.linear, L.attenuation.quadratic = 1, fields.get("linear", 0), 0
        L.range.cutoff, L.range.falloff = fields.get("cutoff", 0), fields.get("falloff", 0)
        L.angle.inner, L.angle.outer = fields.get("angle", (0, 0))
    return apply


LIGHTS = [
    ("a point light, no attenuation", 1.0, dict(), 128),
    ("its range cut off at 500 of the probe's 1000", 1.1, dict(cutoff=500, falloff=1), 128),
    ("a cut-off of 1 and a falloff of 5", 1.2, dict(cutoff=1, falloff=5), 128),
    ("a spot turned away, its cone 0.1 to 0.2 radians", 1.3, dict(type=Light.Spot, direction=Vector3(-1, 0, 0), angle=(0.1, 0.2)), 128),
    ("a spot, its cone 5 to 10 (degrees, or radians)", 1.4, dict(type=Light.Spot, angle=(5, 10)), 128),
    ("a point light, linear attenuation 0.001", 1.5, dict(linear=0.001), 64),
    ("the light off", 1.6, dict(enabled=False), None),
]
pictures = run_with_shots(light_scene(), [(when, setting(**fields)) for _, when, fields, _ in LIGHTS])
equal(len(pictures), len(LIGHTS), "a picture of every light")
if read_screenshot and len(pictures) == len(LIGHTS):
    first = read_screenshot(pictures[0])
    width, height, _ = first
    equal((width, height), (1024, 768), "the picture is the whole window")
    for (what, _, _, expected), path in zip(LIGHTS, pictures):
        _, _, pixel = read_screenshot(path)
        probe, plain, plane = pixel(*at(-150, 0)), pixel(*at(0, 0)), pixel(*at(150, 0))
        print("%s: probe %r, shaderless model %r, plane %r" % (what, probe, plain, plane))
        if expected is not None:
            check(all(abs(c - expected) <= 2 for c in probe), "%s: the probe's LightDiffuse is %d: %r" % (what, expected, probe))
        equal(plain, first[2](*at(0, 0)), "%s: the model without a shader looks as under the first light" % what)
        equal(plane, first[2](*at(150, 0)), "%s: the plane looks as under the first light" % what)
    check(all(c > 200 for c in first[2](*at(0, 0))), "the model without a shader is drawn (white)")
    check(all(120 < c < 136 for c in first[2](*at(150, 0))), "the plane is drawn (its grey)")

# --- the guide's lit shader, and what a model's vertex gives a shader -----------------------------
# Two squares under the guide's lit shader, their normals up and down, lit from above: the one
# facing the light shows the ambient plus the diffuse, the other the ambient alone, so the
# vertex's NORMAL reached the shader. A third square paints COLOR0 (opaque white), TEXCOORD0
# (its u, along x) and TEXCOORD1 ((0, 0)) as the guide's table of inputs gives them.
for phrase in ("| `NORMAL` | `float3` | its normal in the bind pose, in the model's own space",
               "| `COLOR0` (`COLOR`) | `float4` | opaque white (1, 1, 1, 1)",
               "| `TEXCOORD0` | `float2` | the file's u and v |", "| `TEXCOORD1` | `float2` | (0, 0) |"):
    says(GUIDE, phrase, "the guide's table of a model's vertex inputs")
square_model("game/models/facing_up.mdl", normal=(0, 0, 1))
square_model("game/models/facing_down.mdl", normal=(0, 0, -1))
square_model("game/models/inputs.mdl")


def lit_scene():
    scene = core.Scene()
    scene.background_color = "#000000"
    top_down(scene)
    for name, x in (("facing_up", -200), ("facing_down", 0), ("inputs", 200)):
        scene << core.Model(source="models/%s.mdl" % name, position=(x, 0, 0))
    L = scene.light
    L.enabled, L.type, L.direction = True, Light.Directional, Vector3(0, 0, -1)
    L.diffuse, L.ambient = Color(0xFF808080), Color(0xFF202020)
    return scene


lit_shots = run_with_shots(lit_scene(), [(1.0, None)])
equal(len(lit_shots), 1, "a picture of the guide's lit shader")
with open(os.path.join(core.Lib.path_appdata, "system.log"), encoding="utf-8", errors="replace") as f:
    shader_faults = [line for line in f if line.startswith(("Vertex Shader:", "Pixel Shader:"))]
equal(shader_faults, [], "the guide's lit shader and the inputs' probe compile")
if read_screenshot and lit_shots:
    _, _, pixel = read_screenshot(lit_shots[0])
    up, down = pixel(*at(-200, 0)), pixel(*at(0, 0))
    left, right = pixel(*at(200 - 25, 0)), pixel(*at(200 + 25, 0))
    print("lit shader: facing up %r, facing down %r; inputs at u 0.25 %r, at u 0.75 %r" % (up, down, left, right))
    check(all(abs(c - 0xA0) <= 3 for c in up), "the square whose NORMAL faces the light: ambient + diffuse, 160: %r" % (up,))
    check(all(abs(c - 0x20) <= 3 for c in down), "the square whose NORMAL is turned away: the ambient, 32: %r" % (down,))
    for colour, u in ((left, 0.25), (right, 0.75)):
        check(abs(colour[0] - 255 * u) <= 4, "TEXCOORD0 is the file's u, %s here: %r" % (u, colour))
        check(colour[1] >= 250 and colour[2] >= 250, "COLOR0 is opaque white and TEXCOORD1 (0, 0): %r" % (colour,))


# --- a pause --------------------------------------------------------------------------------------
pause_scene = core.Scene()
pause_scene.background_color = "#000000"
top_down(pause_scene)
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/pause.css", "w") as f:
    f.write("#mover { position: absolute; left: 0; top: 0; width: 10; height: 10; }\n")
mover = desktop_with(pause_scene, "ui/pause.css", id="mover")
emitter = pflow.Emitter()
emitter.dispose_when_finished = False
emitter.position = Vector3(0, 200, 0)
look = pflow.Sprite()
look.material = core.Material("$BLANK")
emitter << look
birth = pflow.BirthBox()
birth.size = (10, 0)
birth.lifespan = (30, 0)
birth.count = 40
emitter << birth
wind = pflow.Wind()
wind.force = (0, -200, 0)
emitter << wind
pause_scene << emitter
keeper = core.Object(id="keeper")
keeper.nopause = True
child = core.Object(id="child")
keeper << child
pause_scene << keeper
# What an entity does by itself each frame goes on through a pause, its controllers do not: a
# model's animation runs on unless noupdate holds it (set as the pause begins), and a path
# follower stands. Neither draws: the pictures below compare the particles alone.
modelfile.anim_file([modelfile.Bone("hip", -1, (0, 0, 0))], 30, 30,
                    lambda frame, bone: {"position": (frame, 0, 0)}).write("game/models/sway.anm")
dancers = {}
for name in ("dancing", "held"):
    dancer = core.Model(source="models/plain.mdl")
    dancer.animation = anim.Sequence("models/sway.anm")
    dancer.norender = True
    pause_scene << dancer
    dancers[name] = dancer
dancers["held's child"] = core.Model(source="models/plain.mdl")
dancers["held's child"].animation = anim.Sequence("models/sway.anm")
dancers["held's child"].norender = True
dancers["held"] << dancers["held's child"]
core.Lib.scene = pause_scene                 # a follower's route is asked of the current scene
walk_grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
pause_scene << walk_grid
pause_scene.navigation = walk_grid
strider = core.Object(id="strider", position=(-200, 0, 0))
pause_scene << strider
stride = mod.PathFollower()
strider.Attach(stride)
stride.speed, stride.acceleration, stride.target = 20, 40, Vector3(200, 0, 0)
core.Lib.scene = None
ticks = {"keeper": 0, "child": 0, "time handler": 0}


def counting(name):
    def count(target):
        ticks[name] += 1
    return count


for who, name in ((keeper, "keeper"), (child, "child")):
    timer = mod.Timer()
    timer.time, timer.repeats, timer.callback = 0, 0, counting(name)
    who.Attach(timer)
paused = {}


def pause(scene):
    paused["pauser"] = core.Pauser()
    paused["msec"] = core.Lib.timer.msec
    paused["time"] = scene.time
    paused["ticks"] = dict(ticks)
    paused["x"] = mover.position.x
    dancers["held"].noupdate = True
    paused["own"] = (dancers["dancing"].time, dancers["held"].time, strider.position.x, dancers["held's child"].time)
    tween = mod.Tween().AddPosition(core.geom.Vector2(300, 0))
    tween.time = 0.5
    mover.Attach(tween)
    # A time handler fires once the widget's own clock passes its second: 0.3 s into the pause.
    check(mover.AddTimeHandler(mover.time + 0.3, "    import builtins\n    builtins.lights_time_handler = "
                               "getattr(builtins, 'lights_time_handler', 0) + 1\n"), "the time handler is added")
    import builtins
    paused["handler"] = getattr(builtins, "lights_time_handler", 0)


def later(scene):
    import builtins
    paused["after"] = (scene.time, dict(ticks), mover.position.x, getattr(builtins, "lights_time_handler", 0), scene.paused)
    paused["own after"] = (dancers["dancing"].time, dancers["held"].time, strider.position.x,
                           dancers["held's child"].time)


# The second picture waits for 0.8 s on the wall clock (the scene's clock stands still): the
# tween of 0.5 s has ended by then, and the time handler 0.3 s into the pause has fired.
pause_shots = run_with_shots(pause_scene, [(1.0, pause), (lambda scene: core.Lib.timer.msec - paused["msec"] >= 800, later)])
paused.pop("pauser", None)
equal(len(pause_shots), 2, "two pictures of the pause")
if "after" in paused:
    time_after, ticks_after, x_after, handler_after, still = paused["after"]
    check(still, "the scene was paused at the second picture")
    equal(time_after, paused["time"], "the paused scene's clock stood still")
    check(ticks_after["keeper"] > paused["ticks"]["keeper"], "a timer on a nopause entity ran during the pause")
    equal(ticks_after["child"], paused["ticks"]["child"], "a timer on a child of a nopause entity stopped")
    check(x_after > paused["x"] + 100, "a widget's tween went on during the pause: x %r -> %r" % (paused["x"], x_after))
    check(handler_after > paused["handler"], "a widget's time handler fired during the pause")
    (dancing, held, strode, child_held), (dancing_after, held_after, strode_after, child_after) = \
        paused["own"], paused["own after"]
    check(strode > -200 and strode_after == strode, "a path follower walked, and stood during the pause: x %r -> %r"
          % (strode, strode_after))
    check(dancing_after > dancing + 0.5, "a model's animation ran on during the pause: its time %r -> %r"
          % (dancing, dancing_after))
    equal(held_after, held, "a model whose noupdate was set as the pause began stood still")
    equal(child_after, child_held, "and so did its child")
if changed_pixels and len(pause_shots) == 2:
    moved = changed_pixels(*pause_shots)
    print("pause: %d pixels changed between the pictures" % len(moved))
    check(len(moved) > 50, "the particles moved while the scene was paused (%d pixels changed)" % len(moved))
    check(all(abs(x - 512) < 120 for x, y in moved), "only the particles changed: %r" % moved[:5])

# --- the fade-in ----------------------------------------------------------------------------------
fade_scene = core.Scene()
top_down(fade_scene)
fade_scene << core.Plane(material="$BLANK", size=(1000, 1000), color="#FFFFFFFF")
opened, before_half, frame_times, pressed = [], [], [], []
fade_scene.SceneOpen += lambda: opened.append(fade_scene.time)


def fade_tick(target):
    frame_times.append(fade_scene.time)
    if fade_scene.time < 0.5:
        before_half.append(bool(opened))


every_frame(fade_scene, fade_tick)
fade_shots = run_with_shots(fade_scene, [("frame 1", lambda scene: pressed.append(len(frame_times))), (1.0, None)])
equal(len(fade_shots), 2, "a picture at the first frame and one after a second")
# Frames are as long as the machine makes them: the fade-in ends at the first frame past half a
# second, and not one frame earlier.
check(len(opened) == 1 and opened[0] >= 0.5, "SceneOpen fired once, as the fade-in ended: %r" % opened)
check(before_half and not any(before_half), "no frame of the first half second saw SceneOpen: %r" % before_half)
if read_screenshot and len(fade_shots) == 2 and pressed:
    early, late = (read_screenshot(path)[2](512, 384) for path in fade_shots)
    # The picture is of a frame just after the press: white under black of alpha 1 - 2 t at the
    # scene's time t of that frame (opaque black at 0, clear from half a second on).
    around = frame_times[max(0, pressed[0] - 1):pressed[0] + 3]
    levels = [round(255 * min(1.0, 2 * t)) for t in around]
    print("fade-in: white drawn as %r at the first frames (times %r), %r after a second" % (early, around, late))
    equal(late, (255, 255, 255), "after the fade-in the white plane is white")
    check(any(all(abs(c - level) <= 6 for c in early) for level in levels),
          "at the first frames the fade-in darkens white to 255 x 2 t, one of %r: %r" % (levels, early))
    check(early[0] < 128 or min(around) >= 0.25, "the first frames' picture is dark: %r" % (early,))

# --- the loading display --------------------------------------------------------------------------
# A 128 by 128 picture of 16 frames of 32 by 32, frame n's red 16 n + 8. A scene shows the frame
# of its last NotifyLoading until its first picture: F12 pressed before Run is taken in the first
# frame, which draws nothing. Six calls leave frame 5 there, seventeen frame 0 again.
import tga  # noqa: E402

os.makedirs("game/textures", exist_ok=True)
loading_frames = tga.Image(128, 128)
for n in range(16):
    loading_frames.fill_rect(32 * (n % 4), 32 * (n // 4), 32, 32, (16 * n + 8, 200, 60))
tga.write_tga("game/textures/loading.tga", loading_frames)


def loading_shot(calls):
    """The first frame's picture of a scene whose loading display was shown calls times."""
    scene = core.Scene()
    scene.loadingdisplay = core.Material("textures/loading")
    for call in range(calls):
        scene.NotifyLoading()
    before = shots_taken()
    press_f12()
    every_frame(scene, lambda target: setattr(scene, "result", "shot") if len(shots_taken()) > len(before)
                or scene.time > 5 else None, nopause=True)
    core.Lib.scene = scene
    scene.Run()
    core.Lib.scene = None
    taken = [os.path.join("screenshots", name) for name in shots_taken() if name not in before]
    check(len(taken) == 1, "one picture of the first frame: %r" % taken)
    return read_screenshot(taken[0])[2] if taken and read_screenshot else None


says(GUIDE, "each call of `scene.NotifyLoading()` draws one frame at once, alone on a black window, then moves to "
     "the next. The frames go left to right along each row, the rows from the top, and the 17th call shows the first "
     "again", "the guide")
says(GUIDE, "A frame shows at its size in texels, a quarter of the material's `width` and `height`", "the guide")
says(GUIDE, "centred across the window with its middle a sixth of the window's height below the window's middle",
     "the guide")
says(GUIDE, "The last frame drawn stays on the window until the scene draws its first picture", "the guide")
says(API, "each call shows one frame of loadingdisplay and moves to the next, the 17th showing the first again",
     "NotifyLoading")
# The frame of 32 by 32 on the 1024 by 768 window: x from (1024 - 32) / 2 = 496, y from
# (768 - 32) / 2 + 768 / 6 = 496, to 528 each.
for calls, frame in ((6, 5), (17, 0)):
    pixel = loading_shot(calls)
    if pixel:
        inside = pixel(512, 512)
        check(abs(inside[0] - (16 * frame + 8)) <= 3 and abs(inside[1] - 200) <= 3,
              "after %d calls frame %d shows: %r" % (calls, frame, inside))
        corners = [pixel(x, y) for x, y in ((497, 497), (526, 526))]
        check(all(abs(c[0] - (16 * frame + 8)) <= 3 for c in corners), "the frame fills 496 to 528: %r" % corners)
        outside = [pixel(x, y) for x, y in ((493, 512), (531, 512), (512, 493), (512, 531), (10, 10), (1000, 700))]
        check(all(max(c) <= 3 for c in outside), "black round the frame: %r" % outside)

# --- the engine's cursor --------------------------------------------------------------------------
Cursor = core.IWindow.Cursor
cursor_scene = core.Scene()
with open("game/ui/cursor.css", "w") as f:
    f.write("#button { position: absolute; left: 100; top: 100; width: 100; height: 50; }\n")
button = desktop_with(cursor_scene, "ui/cursor.css", id="button")
button.Click += lambda sender, e: None
seen = []


def cursor_tick(target):
    t = cursor_scene.time
    if len(seen) == 0 and t > 0.7:
        core.Lib.window.mouse = core.Point(600, 600)
        core.Lib.window.cursor = Cursor.Wait
        seen.append(("set", core.Lib.window.cursor))
    elif len(seen) == 1 and t > 0.8:
        seen.append(("nothing under it", core.Lib.window.cursor))
        core.Lib.window.mouse = core.Point(150, 120)
    elif len(seen) == 2 and t > 0.9:
        seen.append(("onto the button", core.Lib.window.cursor))
        core.Lib.window.cursor = Cursor.Wait
        core.Lib.window.mouse = core.Point(600, 600)
    elif len(seen) == 3 and t > 1.0:
        seen.append(("off the button", core.Lib.window.cursor))
        cursor_scene.result = "done"


every_frame(cursor_scene, cursor_tick)
core.Lib.scene = cursor_scene
cursor_scene.Run()
core.Lib.scene = None
equal(seen, [("set", Cursor.Wait), ("nothing under it", Cursor.Wait), ("onto the button", Cursor.Hand),
             ("off the button", Cursor.Arrow)],
      "the script's Wait stays until the pointer comes onto something clickable (Hand), then Arrow as it leaves")

# --- AlphaPulse and ColorPulse --------------------------------------------------------------------
pulse_scene = core.Scene()
CASES = [("AlphaPulse on an opaque object", "AlphaPulse", "#FF808080", lambda o: o.color.alpha, (1.0, 1.0)),
         ("AlphaPulse from alpha 0.5", "AlphaPulse", "#80808080", lambda o: o.color.alpha, (0.5, 0.8)),
         ("ColorPulse on white", "ColorPulse", "#FFFFFFFF", lambda o: o.color.red, (1.0, 1.0)),
         ("ColorPulse from red 0.5", "ColorPulse", "#FF808080", lambda o: o.color.red, (0.5, 0.8))]
pulsed = []
for what, kind, colour, read, _ in CASES:
    thing = core.Object(color=colour)
    pulse_scene << thing
    animator = mod.Animator()
    animator.type, animator.amount, animator.speed = kind, 0.6, 2
    thing.Attach(animator)
    pulsed.append((thing, read, []))
equal(mod.Animator().time, -1.0, "a new animator's time is -1")


def pulse_tick(target):
    for thing, read, values in pulsed:
        values.append(read(thing))
    if pulse_scene.time > 3:
        pulse_scene.result = "done"


every_frame(pulse_scene, pulse_tick)
core.Lib.scene = pulse_scene
pulse_scene.Run()
core.Lib.scene = None
# Six swings, sampled once a frame: never below the value at attaching nor above 1 + amount times
# it (or 1), and, where there is room, well up toward the top.
for (what, _, _, _, (low, high)), (_, _, values) in zip(CASES, pulsed):
    print("%s: %.3f .. %.3f" % (what, min(values), max(values)))
    check(min(values) >= low - 0.005 and max(values) <= high + 0.005,
          "%s stays within %.2f .. %.2f: %.3f .. %.3f" % (what, low, high, min(values), max(values)))
    check(max(values) >= low + 0.6 * (high - low),
          "%s swings up toward %.2f: %.3f" % (what, high, max(values)))

# --- the asset writers' docstrings ----------------------------------------------------------------
# Every "name()" a writer's module docstring mentions is one of its functions, and every
# "Class(...).name()" a method of that class: the docstring is what an author calls.
folder = os.path.dirname(os.path.abspath(modelfile.__file__))
mentions = 0
for path in sorted(glob.glob(os.path.join(folder, "*.py"))):
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    doc = ast.get_docstring(tree) or ""
    functions = {node.name for node in tree.body if isinstance(node, ast.FunctionDef)}
    classes = {node.name: {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
               for node in tree.body if isinstance(node, ast.ClassDef)}
    for match in re.finditer(r"(?<![\w.])(?:(\w+)\([^()]*\)\.)?(\w+)\(\)", doc):
        owner, name = match.groups()
        mentions += 1
        if owner:
            check(name in classes.get(owner, ()), "%s: %s is a method of its class %s"
                  % (os.path.basename(path), match.group(0), owner))
        else:
            check(name in functions or name in classes, "%s: %s is a function of the module"
                  % (os.path.basename(path), match.group(0)))
check(mentions > 0, "the writers' docstrings mention calls (%d)" % mentions)
report()

# core.Sprite, core.Text and core.StaticMesh as scripts see them: classes and bases, the
# constructors' keywords and defaults, the nested classes and enums, ids, the material error,
# AnimationFinished without arguments, a subclass coming back as itself, sources of static
# meshes. The files are written by the asset tools as the test starts.
import os

import core
from core.geom import Box2, Vector2, Vector3
from lmtest import check, equal, raises, report

import bitmapfont
import make_game_assets
import staticmesh
import tga

for folder in ("sprites", "level", "textures", "fonts"):
    os.makedirs(os.path.join("game", folder), exist_ok=True)
with open("game/sprites/coin.tga", "wb") as f:
    f.write(make_game_assets.coin_sprite())
staticmesh.floor(lightmap_size=8).write("game/level/floor.stm")
staticmesh.crate().write("game/level/crate.stm")
bitmapfont.Font("system", 1).write("game/fonts")
tga.write_tga("game/textures/checker.tga", tga.checker(64, 64, 8))
tga.write_tga("game/textures/crate.tga", staticmesh.crate_texture())
with open("game/level/broken.stm", "wb") as f:
    f.write(b"STMS\x00\x00\x00\x80")

Sprite, Text, StaticMesh = core.Sprite, core.Text, core.StaticMesh

# --- classes, bases, nested classes and enums -----------------------------------------------------
for cls in (Sprite, Text, StaticMesh):
    equal(cls.__bases__, (core.Object,), cls.__name__ + "'s base")
for name in ("InnerSpace", "FrameInfo", "Flag", "Align"):
    check(hasattr(Sprite, name), "Sprite.%s" % name)
flags = {"NonFixed": 1, "LShape": 2, "Linear": 4, "IgnoreOffset": 8, "NoDepth": 16, "AddAlpha": 32}
for name, value in flags.items():
    equal(int(getattr(Sprite.Flag, name)), value, "Sprite.Flag." + name)
equal(int(getattr(Sprite.Flag, "None")), 0, "Sprite.Flag.None")
for value, name in enumerate(("Camera", "AxisX", "AxisY", "AxisZ")):
    equal(int(getattr(Sprite.Align, name)), value, "Sprite.Align." + name)
check(Sprite.Align.Camera != core.Align.Center, "the sprite's Align is its own enum")

# --- sprite defaults and keywords -----------------------------------------------------------------
coin = Sprite(source="sprites/coin.tga")
equal(coin.id, "Sprite%d" % coin.uid, "a sprite's id")
equal(coin.source, "sprites/coin.tga", "source")
equal((coin.size.x, coin.size.y), (16.0, 16.0), "the natural size is the frame's")
equal(coin.animation, "spin", "the default animation")
equal(coin.rate, 0.0, "the default animation stands still")
equal(coin.frame, 0, "frame")
equal(coin.count, 4, "count")
equal(coin.pause, False, "pause")
equal((coin.slice.x, coin.slice.y), (0.0, 0.0), "slice")
equal(coin.offset, 0.0, "offset")
equal(coin.align, Sprite.Align.Camera, "align")
r = coin.active_rect
equal((r.min.x, r.min.y, r.max.x, r.max.y), (0.0, 0.0, 1.0, 1.0), "active_rect")
equal(coin.alphareference, 1.0, "alphareference")
space = coin.innerspace
equal((space.x.x, space.x.y, space.y.x, space.y.y, space.angle), (1.0, 0.0, 0.0, 1.0, 0.0), "innerspace")
equal((coin.position.x, coin.scale.x), (0.0, 1.0), "position and scale")

flash = Sprite(id="flash#", position=Vector3(1, 2, 3), scale=Vector3(2, 2, 2), size=Vector2(3, 4),
               source="sprites/coin.tga", flags=Sprite.Flag.NonFixed, frame=2,
               slice=Vector2(0, 90), offset=5.0, align=Sprite.Align.AxisZ, animation="flash")
equal(flash.id, "flash%d" % flash.uid, "a given id")
equal((flash.size.x, flash.size.y), (3.0, 4.0), "a given size")
equal(flash.animation, "flash", "a given animation")
equal(flash.rate, 12.0, "the animation keyword plays at the file's rate")
equal(flash.frame, 2, "the frame keyword after the animation")
equal((flash.slice.x, flash.slice.y, flash.offset), (0.0, 90.0, 5.0), "slice and offset")
equal(flash.align, Sprite.Align.AxisZ, "align keyword")
equal(flash.position.z, 3.0, "position keyword")

# Properties, read and written.
coin.frame = 7
equal(coin.frame, 7, "frame reads back as set")
coin.rate = 2.75
equal(coin.rate, 2.0, "rate reads floor(rate)")
coin.animation = "flash"
equal((coin.animation, coin.rate, coin.frame), ("flash", 12.0, 0), "writing animation plays it")
coin.animation = "nothing"
equal(coin.animation, "flash", "an unknown animation changes nothing")
equal(coin.PlayAnimation("nothing"), False, "PlayAnimation of an unknown name")
coin.size = Vector2(10, 20)
equal((coin.size.x, coin.size.y), (10.0, 20.0), "size written")
coin.active_rect = Box2(0, 0, 0.5, 1)
equal(coin.active_rect.max.x, 0.5, "active_rect written")
inner = Sprite.InnerSpace()
inner.angle = 30.0
coin.innerspace = inner
equal(coin.innerspace.angle, 30.0, "innerspace written")
coin.pause = True
equal(coin.pause, True, "pause written")
coin.align = Sprite.Align.AxisY
equal(coin.align, Sprite.Align.AxisY, "align written")

info = coin.GetFrameInfo("spin", 1)
check(isinstance(info, Sprite.FrameInfo), "GetFrameInfo gives a FrameInfo")
equal((info.rect.left, info.rect.top, info.rect.right, info.rect.bottom), (0, 0, 16, 16), "FrameInfo.rect")
equal((info.pack.min.x, info.pack.max.x), (0.25, 0.5), "FrameInfo.pack")
none = coin.GetFrameInfo("spin", -1)
equal((none.rect.right, none.pack.max.x), (0, 0.0), "a negative index gives zeros")
equal(coin.GetFrameInfo("spin", 4).rect.right, 0, "an index past the frames gives zeros")

# --- the material's error leaves the constructor --------------------------------------------------
try:
    Sprite(source="sprites/missing.tga")
    check(False, "a sprite without material was made")
except RuntimeError as error:
    equal(str(error), "Error loading material sprites/missing.", "the material's error")

# --- AnimationFinished, called without arguments --------------------------------------------------
calls = []
played = Sprite(source="sprites/coin.tga", animation="spin")
played.AnimationFinished += lambda *args: calls.append(args)
played.Animate(0.3)   # 8 frames a second: 2.4 of 4
equal(calls, [], "no wrap yet")
played.Animate(0.3)   # 4.8: wraps once
equal(calls, [()], "AnimationFinished once, without arguments")
equal(played.frame, 0, "wrapped to frame 0")
played.PlayAnimation("flash")
played.Animate(0.5)   # 12 frames a second: 6 of 4 -> back to spin
equal(played.animation, "spin", "back to the loop after the played animation")
equal(len(calls), 2, "fired again")

# --- a subclass comes back as itself --------------------------------------------------------------
class Coin(Sprite):
    def __init__(self, value, **keywords):
        Sprite.__init__(self, source="sprites/coin.tga", **keywords)
        self.value = value

    def worth(self):
        return self.value * 2

holder = core.Object()
holder << Coin(5, id="gold")
(back,) = list(holder.linked)
check(isinstance(back, Coin), "the subclass comes back as itself: %r" % type(back))
equal(back.worth(), 10, "with its methods and attributes")
found = holder.FindEntity("gold")
check(found is back, "FindEntity gives the same object")
equal(type(found).__name__, "Coin", "its class")

# --- Text -----------------------------------------------------------------------------------------
t = Text()
equal(t.id, "Model%d" % t.uid, "a text's id keeps its old default")
equal((t.text, t.font, t.size, t.align), ("", "system", 50.0, core.Align.Center), "Text defaults")
equal(t.width, 0.0, "an empty text is 0 wide")
t.text = "Lanternmoor"
check(t.width > 0, "a text in a font takes room: %r" % t.width)
wide = t.width
t.size = 100.0
check(abs(t.width - 2 * wide) < 1e-3, "twice the size, twice the width")
t.align = core.Align.Right
equal(t.align, core.Align.Right, "align written")
t2 = Text(id="title", position=Vector3(1, 2, 3), text="Hi", font="system", align=core.Align.Left, size=8.0)
equal((t2.id, t2.text, t2.size, t2.align, t2.position.z), ("title", "Hi", 8.0, core.Align.Left, 3.0), "Text keywords")

class Title(Text):
    pass

holder << Title(id="sub")
check(isinstance(holder.FindEntity("sub"), Title), "a Text subclass comes back as itself")

# --- StaticMesh -----------------------------------------------------------------------------------
m = StaticMesh()
equal(m.id, "StaticMesh%d" % m.uid, "a static mesh's id")
equal(m.source, "", "the default source 'none' names no file")
floor = StaticMesh(source="level/floor.stm", position=Vector3(0, 0, -1))
equal(floor.source, "level/floor.stm", "source")
box = floor.bbox
equal((box.min.x, box.max.x, box.min.z, box.max.z), (-320.0, 320.0, 0.0, 0.0), "the bounding box is the file's")
equal(floor.position.z, -1.0, "position keyword")
hit = floor.Intersect(core.geom.Line(Vector3(10, 20, 50), Vector3(10, 20, -50)))
check(hit is not None and abs(hit.x - 10) < 1e-3 and abs(hit.z) < 1e-3, "the floor is hit, in its own space: %r" % ((hit.x, hit.y, hit.z),))
m.source = "level/crate.stm"
equal(m.source, "level/crate.stm", "source written")
try:
    m.source = "level/missing.stm"
    check(False, "a missing source was accepted")
except RuntimeError as error:
    equal(str(error), "File not found level/missing.stm", "the setter's error")
equal(StaticMesh(source="level/missing.stm").source, "", "a missing source at construction")
equal(StaticMesh(source="level/broken.stm").source, "", "a damaged file at construction leaves it empty")

report()

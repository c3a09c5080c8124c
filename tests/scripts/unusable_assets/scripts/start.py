# Files a game cannot use, drawn over many frames: each is named once in system.log, with what
# is wrong, and none floods it. A material repeating a frame 2^31 times is made at once, held
# to the frames a layer holds; animation speeds of nan, inf and -1e30 draw; a sound whose
# header states a sample rate of 2^32 - 1 stays unloaded.
import os
import shutil
import struct
import subprocess

import core
from core.geom import Vector2, Vector3
from lmtest import check, equal, report

import tga

for folder in ("textures", "materials", "sounds"):
    os.makedirs(os.path.join("game", folder), exist_ok=True)
for name, colour in (("red", (255, 0, 0)), ("green", (0, 255, 0)), ("blue", (0, 0, 255))):
    tga.write_tga("game/textures/%s.tga" % name, tga.solid(8, 8, colour))
whole = tga.encode_tga(tga.solid(64, 64, (200, 200, 200)))
with open("game/textures/broken.tga", "wb") as f:
    f.write(whole[:200])  # the header of 64 x 64 texels, and few of them
with open("game/textures/empty.tga", "wb"):
    pass
with open("game/textures/noise.jpg", "wb") as f:
    f.write(b"\xff\xd8\xff\xe0" + bytes(range(256)) * 4)

FRAMES = '<map NAME="textures/red"/><map NAME="textures/green"/><map NAME="textures/blue"/>'
with open("game/materials/materials.xml", "w") as f:
    f.write('<materials>'
            '<material name="fx/forever"><layer ANIMSPEED="30">'
            '<map NAME="textures/red" REPEAT="2147483647"/></layer></material>'
            '<material name="fx/nan"><layer ANIMSPEED="nan">%s</layer></material>'
            '<material name="fx/inf"><layer ANIMSPEED="inf">%s</layer></material>'
            '<material name="fx/huge"><layer ANIMSPEED="-1e30">%s</layer></material>'
            '</materials>' % (FRAMES, FRAMES, FRAMES))

LOG = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")


def log_lines(text):
    with open(LOG, errors="replace") as log:
        return [line.rstrip("\n") for line in log if text in line]


forever = core.Material("fx/forever")
equal((forever.width, forever.height), (8, 8), "the repeated frame's size")
equal(log_lines("fx/forever"),
      ["Material fx/forever asks for more than 4096 frames in a layer; the rest are left out"],
      "the material says once that its repeats were cut")

names = ["fx/forever", "fx/nan", "fx/inf", "fx/huge", "textures/broken", "textures/empty",
         "textures/noise", "textures/red"]
scene = core.Scene()
for i, name in enumerate(names):
    scene << core.Plane(position=Vector3(-140 + 40 * i, 0, 0), size=Vector2(32, 32),
                        material=core.Material(name))
scene.SceneOpen += lambda: setattr(scene, "result", "shown")
core.Lib.scene = scene
for run in range(2):
    equal(scene.Run(), "shown", "the scene ran")
    check(scene.time >= 1.0, "frames over a second of the scene's clock (%.2f s)" % scene.time)
core.Lib.scene = None

equal(log_lines("textures/broken.tga"),
      ["Texture textures/broken.tga cannot be used: the renderer cannot make a texture of it"],
      "a texture cut short is named once")
equal(log_lines("textures/noise.jpg"),
      ["Texture textures/noise.jpg cannot be used: the renderer cannot make a texture of it"],
      "an image that is no image is named once")
equal(log_lines("textures/empty.tga"), ["Texture textures/empty.tga cannot be used: it is empty"],
      "an empty image says so, once")
renderer_lines = log_lines("returned D3DXERR_INVALIDDATA")
check(1 <= len(renderer_lines) <= 4,
      "the renderer's own lines, at most two for each of the two images: %r" % renderer_lines)
equal(len(log_lines("fx/")), 1, "the animation speeds log nothing")

# --- sounds ---------------------------------------------------------------------------------------


def page_checksum(page):
    crc = 0
    for byte in page:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def with_sample_rate(data, rate):
    """The Ogg Vorbis file with its identification header stating another sample rate."""
    data = bytearray(data)
    segments = data[26]
    packet = 27 + segments
    check(data[packet:packet + 7] == b"\x01vorbis", "the first page holds the identification header")
    struct.pack_into("<I", data, packet + 12, rate)
    length = 27 + segments + sum(data[27:27 + segments])
    struct.pack_into("<I", data, 22, 0)
    struct.pack_into("<I", data, 22, page_checksum(data[:length]))
    return bytes(data)


# sox (tools/install-deps.sh) writes the test sound; without it the sound checks fail rather
# than vanish.
check(shutil.which("sox") is not None, "sox is installed to write the test sound")
if shutil.which("sox"):
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "game/sounds/tone.ogg",
                    "synth", "0.5", "sine", "440"], check=True)
if os.path.exists("game/sounds/tone.ogg"):
    with open("game/sounds/tone.ogg", "rb") as f:
        tone = f.read()
    with open("game/sounds/rate.ogg", "wb") as f:
        f.write(with_sample_rate(tone, 0xFFFFFFFF))
    with open("game/sounds/empty.ogg", "wb"):
        pass
    good = core.media.Sound("sounds/tone.ogg")
    check(good.loaded and abs(good.length - 0.5) < 0.01, "the tone itself loads: %r" % good.length)
    bad = core.media.Sound("sounds/rate.ogg")
    equal((bad.loaded, bad.length), (False, 0.0), "a rate of 2^32 - 1 leaves the sound unloaded")
    bad.Play()
    equal(log_lines("sounds/rate.ogg"),
          ["sounds/rate.ogg has a sample rate of 4294967295 Hz; only rates from 1 to 768000 Hz are played"],
          "the rate is named once")
    empty = core.media.Sound("sounds/empty.ogg")
    equal(empty.loaded, False, "an empty sound file loads nothing")
    equal(log_lines("sounds/empty.ogg"), ["Cannot open sounds/empty.ogg for reading: the file is empty."],
          "and says so once")
report()

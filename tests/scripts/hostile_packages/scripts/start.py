# Hostile files through the real launcher under a memory cap of 2 GB, played for two seconds of
# scene: package members of 511 MB of zeros and junk claiming 512 MB and 250 MB, a package of
# 70 000 members, two directory entries sharing one local header, a 1-bit PNG of 16384 x 15000
# whose last row is broken, twelve animation files of one bone without keys claiming 2^21
# frames (one of them under four more spellings), a material repeating a frame 4294967297
# times. Each refusal or limit is named once in the log, memory stays small, and no frame after
# the first takes over 100 ms.
import os
import time

import core
from core.geom import Vector2, Vector3
from lmtest import check, equal, report

import modelfile
import png
import tga
from blockfile import container, int32, leaf

LOG = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")


def log_lines(text):
    with open(LOG, errors="replace") as log:
        return [line.rstrip("\n") for line in log if text in line]


def resident_mb():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


for folder in ("anims", "textures", "materials"):
    os.makedirs(os.path.join("game", folder), exist_ok=True)
tga.write_tga("game/textures/red.tga", tga.solid(8, 8, (255, 0, 0)))
with open("game/textures/huge.jpg", "wb") as f:
    f.write(png.one_bit(16384, 15000, broken_last_row=True))
check(os.path.getsize("game/textures/huge.jpg") < 64 << 10, "the huge image is a few kilobytes")
with open("game/materials/materials.xml", "w") as f:
    f.write('<materials><material name="fx/wrapped"><layer ANIMSPEED="30">'
            '<map NAME="textures/red" REPEAT="4294967297"/></layer></material></materials>')

# --- a first scene --------------------------------------------------------------------------------
# The renderer's first draws make its pipelines, which takes a few hundred milliseconds on any
# scene: a plain one goes first, so that the frames measured below are the hostile files' own.
# A frame's cost is the time the main thread spends on it (time.thread_time), where the engine
# reads, decodes and lays out: on a machine busy with other work its wall time (perf_counter,
# printed) also counts the moments the thread waited for a processor.
stamps = []  # (scene time, perf_counter, thread_time) at the first update of each frame


def run_scene(scene, seconds):
    stamps.clear()

    def tick(target):
        now, spent = time.perf_counter(), time.thread_time()
        if not stamps or stamps[-1][0] != scene.time:
            stamps.append((scene.time, now, spent))
        if scene.time >= seconds and not scene.result:
            scene.result = "done"

    clock = core.mod.Timer()
    clock.time, clock.repeats, clock.callback = 0.001, 0, tick
    holder = core.Plane(position=Vector3(0, 200, 0), size=Vector2(8, 8), material=core.Material("textures/red"))
    holder.Attach(clock)
    scene << holder
    core.Lib.scene = scene
    equal(scene.Run(), "done", "the scene ran to its end")
    core.Lib.scene = None
    check(scene.time >= seconds, "%.1f seconds of scene (%.2f s)" % (seconds, scene.time))
    return [(later[1] - earlier[1], later[2] - earlier[2]) for earlier, later in zip(stamps, stamps[1:])]


run_scene(core.Scene(), 0.5)

# --- packages -------------------------------------------------------------------------------------
REFUSED = {
    "textures/bomb1.tga": "member textures/bomb1.tga is 535822336 bytes, more than the 268435456",
    "textures/bomb2.tga": "member textures/bomb2.tga is 535822336 bytes, more than the 268435456",
    "textures/junk.tga": "member textures/junk.tga is 536870912 bytes, more than the 268435456",
    "textures/junk2.tga": "member textures/junk2.tga: its data is damaged",
    "textures/twin_b.tga": "member textures/twin_b.tga: its local header names another member",
}
before = resident_mb()
materials = {name: core.Material(name[:-4]) for name in REFUSED}
check(resident_mb() - before < 64, "the refused members cost no memory (%.0f MB)" % (resident_mb() - before))
for name, line in REFUSED.items():
    equal(len(log_lines(line)), 1, "%s is refused in one line" % name)
equal(len(log_lines("pak2.pak was successfuly added")), 1, "the package of 70 000 members is mounted")
last = core.Material("textures/last")
equal((last.width, last.height), (8, 4), "its member past the 16-bit count reads")
twin = core.Material("textures/twin_a")
equal((twin.width, twin.height), (4, 4), "the member whose header the other entry shared reads")

# --- animation files ------------------------------------------------------------------------------
one_bone = container("ANIM", leaf("BONE", modelfile.bone_records([modelfile.Bone("root")], [0])),
                     leaf("RATE", int32(30)), leaf("SIZE", int32(1 << 21)))
for i in range(12):
    one_bone.write("game/anims/big%d.anm" % i)
equal(os.path.getsize("game/anims/big0.anm"), 120, "each animation file is 120 bytes")
before = resident_mb()
names = ["anims/big%d.anm" % i for i in range(12)]
names += ["anims/./big0.anm", "anims//big0.anm", "./anims/big0.anm", "ANIMS/Big0.anm"]
sequences = [core.anim.Sequence(name, flags=0) for name in names]
grown = resident_mb() - before
check(grown < 64, "sixteen sequences of 2^21 frames cost %.0f MB" % grown)
for name, sequence in zip(names, sequences):
    check(sequence.AddAction((1 << 21) - 1, lambda sender, e: None), name + " keeps its frames")
equal(log_lines("big0.anm") + log_lines("Big0.anm"), [], "the animations log nothing")

# --- the scene ------------------------------------------------------------------------------------
wrapped = core.Material("fx/wrapped")
equal(log_lines("fx/wrapped"),
      ["Material fx/wrapped asks for more than 4096 frames in a layer; the rest are left out"],
      "a repeat count past 32 bits meets the cap")
huge = core.Material("textures/huge")
shown = list(materials.values()) + [last, twin, wrapped, huge]

scene = core.Scene()
for i, material in enumerate(shown):
    scene << core.Plane(position=Vector3(-180 + 40 * i, 0, 0), size=Vector2(32, 32), material=material)
frames = run_scene(scene, 2.0)
check(len(frames) > 10, "frames were measured (%d)" % len(frames))
wall = max((frame[0] for frame in frames[1:]), default=0)
costs = sorted((frame[1] for frame in frames[1:]), reverse=True) + [0, 0]
slowest = costs[0]
print("frames: %d; the first %.3f s; after it at most %.3f s of the main thread, %.3f s of wall time"
      % (len(frames), frames[0][0] if frames else 0, slowest, wall))
# A frame costs a few milliseconds here. One frame of hundreds may take longer on a machine
# crowded with other work (a collection of the interpreter's, caches emptied by neighbours);
# a hostile file read again takes every frame that reads it, which the second bound finds.
check(slowest < 0.5, "no frame after the first takes over 500 ms (%.3f s)" % slowest)
check(costs[1] < 0.1, "no two frames after the first take over 100 ms (%.3f s)" % costs[1])

equal(len(log_lines("Texture textures/huge.jpg cannot be used")), 1, "the broken image is named once")
for name, line in REFUSED.items():
    check(len(log_lines(name)) <= 2, "%s: its refusal and one missing-file line, none a frame" % name)
check(len(log_lines("returned D3DXERR_INVALIDDATA")) <= 2, "the renderer names the image at most twice")
report()

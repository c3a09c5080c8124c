# A particle look at its bound leaves the rest of the frame room in the frame's vertex pool: a
# HUD widget drawn after it (the desktop comes after the scene) is on the screenshot, read back
# pixel by pixel, beside the look's own particles. The look is driven past the whole pool
# (1 100 000 sprites of four 64-byte vertices, more than 256 MiB), so that a look allowed the
# whole pool would fill it and leave the HUD out; the frame does not outgrow the pool, so the
# pool's own warning is not given.
import gc
import os

import core
import core.mod
import core.pflow as pflow
from lmtest import check, check_resident_growth, desktop_with, equal, log_lines, press_f12, read_bmp, report, restart_peak, status_kb

MB = 1 << 20
PARTICLES = 1100000
POOL_VERTICES = (256 * MB) // 64

os.makedirs("game/ui", exist_ok=True)
with open("game/ui/hud.css", "w") as sheet:
    sheet.write("#hud { position: absolute; left: 20; top: 20; width: 120; height: 60;"
                " background-color: #FF00FF00; }\n")


before = restart_peak()
scene = core.Scene()
core.Lib.scene = scene
scene.background_color = "#000000"
hud = desktop_with(scene, "ui/hud.css", id="hud")
emitter = pflow.Emitter()
emitter.id = "emitter"
look = pflow.Sprite()
look.id = "look"
look.material = core.Material("$BLANK")
emitter << look
left = PARTICLES
while left > 0:
    birth = pflow.BirthBox()
    birth.size = (0.5, 0)
    birth.lifespan = (1000, 0)
    birth.count = min(left, 10 ** 6)
    left -= birth.count
    emitter << birth
scene << emitter
asked = []


def tick(target):
    # A scene fades in over its first half second: the screenshot is asked for after it, and the
    # scene ends once the shot is written, before its fade-out could darken it.
    if scene.time >= 1.0 and not asked:
        press_f12()
        asked.append(scene.time)
    if asked and os.path.isdir("screenshots") and os.listdir("screenshots") and not scene.result:
        scene.result = "done"
    if scene.time >= 30 and not scene.result:
        scene.result = "no screenshot"


clock = core.Object()
timer = core.mod.Timer()
timer.time, timer.repeats, timer.callback = 0, 0, tick
clock.Attach(timer)
scene << clock
equal(scene.Run(), "done", "the scene ran its frames")
grown = (status_kb("VmHWM") - before) * 1024
core.Lib.scene = None
del scene, emitter, look, clock, timer, tick, hud
gc.collect()

print("a look at its bound beside a HUD: peak resident memory +%d MB" % (grown // MB))
said = log_lines("look draws")
check(len(said) == 1 and ("of its %d particles" % PARTICLES) in said[0],
      "the look is at its bound, and says so once: %r" % said)
drawn = int(said[0].split(" draws ")[1].split(" of ")[0]) if said else 0
check(0 < drawn * 4 <= POOL_VERTICES // 2,
      "a look takes a share of the pool that leaves the frame room (%d of %d vertices)"
      % (drawn * 4, POOL_VERTICES))
equal(log_lines("outgrew"), [], "the frame does not outgrow its vertex pool")
# The look's share of the pool twice over (its batch and the pool's copy, in both halves of the
# pool) and the particles themselves; a look given the whole pool takes four times as much.
check_resident_growth(grown, 700 * MB, "the look at its bound holds its share (%d MB)" % (grown // MB))

shots = sorted(os.listdir("screenshots")) if os.path.isdir("screenshots") else []
check(len(shots) == 1, "the screenshot was taken: %r" % shots)
if shots:
    width, height, pixel = read_bmp(os.path.join("screenshots", shots[-1]))

    def count(box, test):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y)))
    green = count((24, 24, 136, 76), lambda p: p[0] < 64 and p[1] > 192 and p[2] < 64)
    print("HUD: %d green pixels of %d" % (green, 112 * 52))
    equal(green, 112 * 52, "the HUD is drawn whole beside the look (green pixels)")
    lit = count((0, 100, width, height), lambda p: p[0] > 128 and p[1] > 128 and p[2] > 128)
    print("look: %d white pixels" % lit)
    check(lit > 0, "and the look's particles are drawn too (%d white pixels)" % lit)
report()

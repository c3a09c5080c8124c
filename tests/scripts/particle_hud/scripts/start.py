# Particle looks at their bound leave the rest of the frame room in the frame's vertex pool: a
# HUD widget drawn after them (the desktop comes after the scene) is on the screenshot, read back
# pixel by pixel, beside the looks' own particles. One look is driven past the whole pool
# (1 100 000 sprites of four 64-byte vertices, more than 256 MiB), so that a look allowed the
# whole pool would fill it and leave the HUD out; four looks are each driven past a quarter of it
# (300 000 sprites), so that looks bounded one by one would fill it together. The frame does not
# outgrow the pool, so the pool's own warning is not given.
import gc
import os

import core
import core.pflow as pflow
from lmtest import (check, check_resident_growth, desktop_with, equal, log_lines, read_bmp, report, restart_peak,
                    run_to_screenshot, status_kb)

MB = 1 << 20
POOL_VERTICES = (256 * MB) // 64

os.makedirs("game/ui", exist_ok=True)
with open("game/ui/hud.css", "w") as sheet:
    sheet.write("#hud { position: absolute; left: 20; top: 20; width: 120; height: 60;"
                " background-color: #FF00FF00; }\n")


# (looks, particles of each): one look past the whole pool, four past a quarter of it each.
CASES = ((1, 1100000), (4, 300000))


def run(looks, particles):
    """Runs a scene of `looks` emitters of `particles` particles each beside the HUD until an F12
    screenshot taken once it has faded in is written; answers the rise of the peak resident
    memory and the screenshots written."""
    before = restart_peak()
    scene = core.Scene()
    core.Lib.scene = scene
    scene.background_color = "#000000"
    hud = desktop_with(scene, "ui/hud.css", id="hud")
    for n in range(looks):
        emitter = pflow.Emitter()
        emitter.id = "emitter%d_%d" % (looks, n)
        look = pflow.Sprite()
        look.id = "look%d_%d" % (looks, n)
        look.material = core.Material("$BLANK")
        emitter << look
        left = particles
        while left > 0:
            birth = pflow.BirthBox()
            birth.size = (0.5, 0)
            birth.lifespan = (1000, 0)
            birth.count = min(left, 10 ** 6)
            left -= birth.count
            emitter << birth
        scene << emitter
    result, new = run_to_screenshot(scene)
    equal(result, "shot", "%d looks: the scene ran its frames" % looks)
    grown = (status_kb("VmHWM") - before) * 1024
    core.Lib.scene = None
    del scene, emitter, look, hud
    gc.collect()
    return grown, new


for looks, particles in CASES:
    grown, new = run(looks, particles)
    print("%d looks at their bound beside a HUD: peak resident memory +%d MB" % (looks, grown // MB))
    drawn = 0
    for n in range(looks):
        said = log_lines("look%d_%d draws" % (looks, n))
        check(len(said) == 1 and ("of its %d particles" % particles) in said[0],
              "%d looks: look %d is at its bound, and says so once: %r" % (looks, n, said))
        drawn += int(said[0].split(" draws ")[1].split(" of ")[0]) if said else 0
    check(0 < drawn * 4 <= POOL_VERTICES // 2,
          "%d looks take together a share of the pool that leaves the frame room (%d of %d vertices)"
          % (looks, drawn * 4, POOL_VERTICES))
    equal(log_lines("outgrew"), [], "%d looks: the frame does not outgrow its vertex pool" % looks)
    # The looks' share of the pool twice over (their batches and the pool's copy, in both halves
    # of the pool) and the particles themselves; looks given the whole pool take four times as
    # much.
    check_resident_growth(grown, 700 * MB, "%d looks at their bound hold their share (%d MB)"
                          % (looks, grown // MB))

    check(len(new) == 1, "%d looks: the screenshot was taken: %r" % (looks, new))
    if new:
        width, height, pixel = read_bmp(new[0])

        def count(box, test):
            x0, y0, x1, y1 = box
            return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(pixel(x, y)))
        green = count((24, 24, 136, 76), lambda p: p[0] < 64 and p[1] > 192 and p[2] < 64)
        print("%d looks: HUD: %d green pixels of %d" % (looks, green, 112 * 52))
        equal(green, 112 * 52, "%d looks: the HUD is drawn whole beside them (green pixels)" % looks)
        lit = count((0, 100, width, height), lambda p: p[0] > 128 and p[1] > 128 and p[2] > 128)
        print("%d looks: %d white pixels" % (looks, lit))
        check(lit > 0, "%d looks: and their particles are drawn too (%d white pixels)" % (looks, lit))
report()

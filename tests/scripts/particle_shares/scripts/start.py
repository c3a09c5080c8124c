# Particle looks that ask together for more than their share of the frame's vertex pool (a
# quarter of its 256 MiB: 1 048 576 vertices, 262 144 sprites of four) each draw one particle and
# the same fraction of the rest of their particles, whichever of them is built first: none is
# drawn whole while another is cut, none is left out, from the first frame that draws them: each
# look tells at its update what it will ask, before any look is built. Each says once, in the
# frame's log line, how many of its particles it draws, and says it in that first frame. Looks of
# one particle beside a look of a million each draw theirs.
import gc

import core
import core.pflow as pflow
from lmtest import check, equal, log_lines, report, run_ticking

SHARE = (256 << 20) // 4 // 64   # vertices of 64 bytes
FRAMES = 6

# (name, particles of each look): three alike, as an effect copied three times; three unlike.
CASES = (("alike", (200000, 200000, 200000)),
         ("unlike", (50000, 150000, 400000)))


def run(name, looks):
    """Runs a scene of one emitter a look, each with its particles alive throughout, for FRAMES
    frames."""
    scene = core.Scene()
    core.Lib.scene = scene
    for n, particles in enumerate(looks):
        emitter = pflow.Emitter()
        look = pflow.Sprite()
        look.id = "%s%d" % (name, n)
        look.material = core.Material("$BLANK")
        emitter << look
        birth = pflow.BirthBox()
        birth.size = (0.5, 0)
        birth.lifespan = (1000, 0)
        birth.count = particles
        emitter << birth
        scene << emitter
    frames = []

    def tick(target):
        frames.append(scene.time)
        if len(frames) == 2:
            # The first frame has drawn the looks: each said its cut there.
            first_frame.append([len(log_lines("%s%d draws" % (name, n))) for n in range(len(looks))])
        if len(frames) > FRAMES and not scene.result:
            scene.result = "done"

    equal(run_ticking(scene, tick), "done", "%s: the scene ran its frames" % name)
    core.Lib.scene = None
    del scene, emitter, look, birth, tick
    gc.collect()


for name, looks in CASES:
    first_frame = []
    run(name, looks)
    equal(first_frame, [[1] * len(looks)],
          "%s: each look is cut to its fraction in the first frame that draws them all, and says so there" % name)
    # Every look asks for four vertices a particle; together they ask for more than the share.
    fraction = SHARE / (4.0 * sum(looks))
    drawn = []
    for n, particles in enumerate(looks):
        said = log_lines("%s%d draws" % (name, n))
        check(len(said) == 1 and ("of its %d particles: the looks of a frame draw at most %d vertices together"
                                  % (particles, SHARE)) in said[0],
              "%s: look %d of %d particles says once that it is cut: %r" % (name, n, particles, said))
        # A look that says nothing was not cut: it was drawn whole.
        count = int(said[0].split(" draws ")[1].split(" of ")[0]) if said else particles
        drawn.append(count)
        print("%s: look %d draws %d of its %d particles (%.4f of them, the share %.4f)"
              % (name, n, count, particles, count / particles, fraction))
        check(0 < count < particles, "%s: look %d is drawn in part, neither whole nor left out (%d of %d)"
              % (name, n, count, particles))
        # The fraction of each, to one particle and a thousandth of them: its vertices are floored
        # to whole sprites of four.
        check(abs(count - particles * fraction) <= 1 + particles / 1000.0,
              "%s: look %d draws its fraction of its particles (%d of %d, %.1f expected)"
              % (name, n, count, particles, particles * fraction))
    total = 4 * sum(drawn)
    check(SHARE - 4 * len(looks) <= total <= SHARE,
          "%s: the looks take the share together, no more and no less (%d of %d vertices)" % (name, total, SHARE))
    equal(log_lines("outgrew"), [], "%s: the frame does not outgrow its vertex pool" % name)

# A look of a million beside twenty looks of one: each draws one particle and the same fraction
# of the rest of what it asks, so every small look draws its one (whole: it says nothing) and the
# big one what is left of the share.
SMALL = 20
first_frame = []
run("few", (10 ** 6,) + (1,) * SMALL)
said = log_lines("few0 draws ")
check(len(said) == 1 and ("few0 draws %d of its %d particles" % (SHARE // 4 - SMALL, 10 ** 6)) in said[0],
      "the million draws the share but for the small looks' %d: %r" % (SMALL, said))
for n in range(1, SMALL + 1):
    equal(log_lines("few%d draws " % n), [], "the look of one particle number %d draws it" % n)
report()

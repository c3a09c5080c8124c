# A particle look builds no more than its share of one frame's vertex pool, a quarter of the
# render list's 256 MiB (64 MiB: 262 144 sprites of four vertices, 29 127 trails of thirty-six),
# and says once that it cuts. A Sprite look on 2 000 000 particles and a Trail look on 1 000 000 are each judged against
# the same look on just as many particles as it draws: their frames cost the main thread what
# drawing that much costs, the rest being the particles' own simulation.
import gc
import time

import core
import core.pflow as pflow
from lmtest import SANITIZED, check, check_resident_growth, equal, log_lines, report, restart_peak, run_ticking, status_kb

MB = 1 << 20
SLOWER = 3.0 if SANITIZED else 1.0
FRAMES = 4
VERTICES = (256 * MB) // 4 // 64  # a look's share of the pool, in vertices of 64 bytes


def middle(values):
    return sorted(values)[len(values) // 2]


def frames_with(look, particles):
    """Runs a scene holding an emitter of `particles` particles, alive throughout, drawn by the
    look; answers the main thread's CPU seconds of its middle frame after the first (which grows
    the pools) and the rise of the peak resident memory. The middle frame, not the costliest: one
    frame slowed by the machine's other work (page faults under memory pressure, a busy core)
    moves the middle no more than one place, where a look built whole slows every frame."""
    before = restart_peak()
    scene = core.Scene()
    core.Lib.scene = scene
    emitter = pflow.Emitter()
    emitter.id = "emitter"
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
    costs = []
    marks = []

    def tick(target):
        now = time.thread_time()
        if marks and marks[-1][0] != scene.time:
            costs.append(now - marks[-1][1])
        marks.append((scene.time, now))
        if len(costs) > FRAMES and not scene.result:
            scene.result = "done"

    equal(run_ticking(scene, tick), "done", "the scene ran its frames")
    core.Lib.scene = None
    del scene, emitter, tick
    gc.collect()
    return middle(costs[1:]), (status_kb("VmHWM") - before) * 1024


# What a particle holds itself, drawn or not: its record in the emitter's two lists, and a trail's
# nine points.
for kind, make, particles, drawn, held in (("Sprite", pflow.Sprite, 2000000, VERTICES // 4, 2 * 60),
                                           ("Trail", pflow.Trail, 1000000, VERTICES // 36, 2 * 60 + 148)):
    at_bound = make()
    at_bound.id = "bound" + kind
    bound_cpu, bound_peak = frames_with(at_bound, drawn)
    past = make()
    past.id = "past" + kind
    past_cpu, past_peak = frames_with(past, particles)
    print("%s: %d particles %.2f s a frame, +%d MB; %d particles %.2f s a frame, +%d MB"
          % (kind, drawn, bound_cpu, bound_peak // MB, particles, past_cpu, past_peak // MB))
    # In proportion to the bound's frame, so that the check holds on a machine of any speed: the
    # particles past the bound add their simulation, a part of a frame, while a look built whole
    # builds 7.6 (Sprite) and 34 (Trail) times the vertices. The constant is the clock's grain.
    check(past_cpu < bound_cpu * 3 + 0.05 * SLOWER,
          "%s on %d particles: a frame costs what %d do (%.2f s against %.2f s)"
          % (kind, particles, drawn, past_cpu, bound_cpu))
    # Room for one pool of vertices more: the peak counts the pools that happened to be resident
    # at once, which varies from run to run by about that (a look built whole takes gigabytes).
    extra = (particles - drawn) * held + 100 * MB + 256 * MB
    check_resident_growth(past_peak - bound_peak, extra, "%s: and no more memory than the particles past the "
                          "bound hold themselves (%d MB, against %d MB)"
                          % (kind, (past_peak - bound_peak) // MB, extra // MB))
    equal(log_lines("bound" + kind + " draws"), [], "%s: %d particles are drawn whole" % (kind, drawn))
    said = log_lines("past" + kind + " draws")
    check(len(said) == 1 and said[0].endswith("of its %d particles: the looks of a frame draw at most %d vertices together"
                                              % (particles, VERTICES)),
          "%s: one line says the look is cut: %r" % (kind, said))
    # A trail's points grow frame by frame: the line counts the frame that says it, after the first.
    if kind == "Sprite":
        check(said and ("pastSprite draws %d of" % drawn) in said[0], "Sprite: it draws as many as fit: %r" % said)
report()

# An emitter holds at most 2 000 000 particles alive or waiting, tried at that count and one past
# it; and an emitter that spawns again and again goes on making its bursts in the same memory,
# its finished particles giving their room to new ones: bursts of 500 000 living 0.01 s, 30 frames
# apart, twelve times (six million made in all).
import core
import core.pflow as pflow
from lmtest import check, check_resident_growth, equal, log_lines, report, restart_peak, run_ticking, status_kb

MB = 1 << 20


def emitter(name):
    e = pflow.Emitter()
    e.id = name
    e.dispose_when_finished = False
    return e


def birth(name, count, lifespan=10.0, delay=0.0):
    b = pflow.BirthBox()
    b.id = name
    b.lifespan = (lifespan, 0)
    b.duration = (delay, delay)
    b.count = count  # detached: nothing is made until the birth is attached
    return b


# --- the bound at its edge ------------------------------------------------------------------------
# The births' own cut (1 000 000 a spawn) stays out of the way: 1 000 000 + 999 999 + 1 is the
# bound exactly, and a birth of 2 after them makes none.
edge = emitter("edge")
for name, count in (("first", 10 ** 6), ("second", 10 ** 6 - 1), ("last", 1)):
    edge << birth(name, count)
equal(log_lines("Emitter edge holds"), [], "2 000 000 particles alive or waiting fit, and nothing is said")
edge << birth("past", 2)
said = log_lines("Emitter edge holds")
equal(len(said), 1, "one line says the emitter is full")
check(said and said[0].endswith("Emitter edge holds 2000000 particles, the most an emitter holds; birth past makes 0 of its 2"),
      "and the birth past the bound makes none: %r" % said)
del edge


# --- bursts past the bound ------------------------------------------------------------------------
scene = core.Scene()
core.Lib.scene = scene
bursts = emitter("bursts")
burst = birth("burst", 500000, lifespan=0.01)
bursts << burst
scene << bursts
frames = []
state = {"last": False, "after": 0, "kept": 0}
resident_before = restart_peak()


def tick(target):
    if frames and frames[-1] == scene.time:
        return
    frames.append(scene.time)
    n = len(frames)
    if n % 30 == 0 and n <= 11 * 30:
        burst.count = 500000  # the 2nd to 12th bursts
    elif n == 12 * 30:
        # The emitter goes at the first update in which nothing waits or lives: a last burst
        # that lives longer than any frame keeps it.
        bursts.dispose_when_finished = True
        bursts << birth("lives", 500000, lifespan=60)
        state["last"] = True
    elif state["last"] and state["after"] < 3:  # the scene fades out after its result
        state["after"] += 1
        state["kept"] += 0 if bursts.disposed else 1
        if state["after"] == 3:
            scene.result = "done"


equal(run_ticking(scene, tick), "done", "the scene ran to its end")
grown = (status_kb("VmHWM") - resident_before) * 1024
print("%d frames; peak +%d MB" % (len(frames), grown // MB))
equal(log_lines("Emitter bursts holds"), [], "every burst is made: finished particles give their room")
equal(state["kept"], 3, "the burst after six million made still makes its particles: the emitter stays")
# Two lists of at most 2 000 000 records of 60 bytes.
check_resident_growth(grown, 300 * MB, "the bursts stay in the room of the bound (%d MB)" % (grown // MB))
report()

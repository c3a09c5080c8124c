# Animation sequences and timers given values no game means but a file or a script can give:
# huge rates and frames, positions that are no number, frame counts with nothing behind them,
# periods too small to count. Each call does a bounded amount of work and leaves sane state.
import math
import os

import core
import core.anim
import core.mod as mod
import modelfile
from blockfile import container, int32, leaf
from lmtest import check, equal, report
from modelfile import Bone

os.makedirs("anims", exist_ok=True)
bones = [Bone("hip", -1, (0, 0, 1)), Bone("leg", 0, (0, 0, -0.5))]
# 31 frames, the hip at x = frame.
modelfile.anim_file(bones, 30, 31, lambda f, b: {"position": (f, 0, 0)} if b == 0 else {}).write("anims/walk.anm")
modelfile.anim_file(bones, 2147483647, 31, lambda f, b: {"position": (f, 0, 0)} if b == 0 else {}).write(
    "anims/fast.anm")


def played(sequence, dt, what):
    """One Animate with an action on every frame: each fires once per loop crossed, at most 16
    times as the end is announced at most 16 times, and the position stays inside the loop.
    Answers how many actions fired and how many times the end was announced."""
    hits = [0] * 31
    for f in range(31):
        check(sequence.AddAction(f, lambda sender, e, f=f: hits.__setitem__(f, hits[f] + 1)), what + ": action")
    passes = []
    sequence.SequenceFinished += lambda sender, e: passes.append(e)
    sequence.Animate(dt, 1)
    check(max(hits) <= 16, "%s: each action at most 16 times (%s)" % (what, hits))
    check(sequence.startframe <= sequence.frame < 30, "%s: the frame %r lies in the loop" % (what, sequence.frame))
    check(1 <= len(passes) <= 16, "%s: the end announced a bounded number of times (%d)" % (what, len(passes)))
    return sum(hits), len(passes)


# A second of play at 30 frames a second over a loop of 10 frames: three loops, so the end is
# announced three times and the action at frame 5 fires three times, in one step as in ten.
os.makedirs("anims", exist_ok=True)
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (f, 0, 0)} if b == 0 else {}).write("anims/ten.anm")
for steps in (1, 10):
    ten = core.anim.Sequence("anims/ten.anm", flags=0)
    fired, ends = [], []
    ten.AddAction(5, lambda sender, e: fired.append(1))
    ten.SequenceFinished += lambda sender, e: ends.append(1)
    for _ in range(steps):
        ten.Animate(1 / steps, 1)
    equal((len(fired), len(ends)), (3, 3), "10 frames, 1 s in %d steps: the action and the end three times each" % steps)


# --- sequences ------------------------------------------------------------------------------------
fast = core.anim.Sequence("anims/fast.anm", flags=0)
fast.Animate(0, 1)  # the restart's own call of frame 0 is not part of the pass
equal(played(fast, 1 / 30, "RATE 2147483647"), (31 * 16, 16), "a file rate of 2^31 - 1: 16 loops, each frame's action in each")

quick = core.anim.Sequence("anims/walk.anm", flags=0, rate=1e9)
quick.Animate(0, 1)
equal(played(quick, 1 / 30, "rate=1e9"), (31 * 16, 16), "Sequence(path, rate=1e9): 16 loops")

far = core.anim.Sequence("anims/walk.anm", flags=0)
far.Animate(0, 1)
far.frame = 1e10
played(far, 1 / 30, "frame = 1e10")
equal(far.frame, 1e10 % 30, "frame 1e10 keeps its place in the loop")

faster = core.anim.Sequence("anims/walk.anm", flags=0, startframe=3)
faster.Animate(0, 1)
faster.rate = 1e12
equal(played(faster, 1 / 30, "rate = 1e12"), (31 * 16, 16), "rate = 1e12: 16 loops")

for value in (math.inf, -math.inf, math.nan):
    s = core.anim.Sequence("anims/walk.anm", flags=0, startframe=4)
    s.frame = value
    s.Animate(0, 1)
    equal(s.frame, 4.0, "frame = %r plays from the start frame" % value)
    s.rate = value
    s.Animate(0.1, 1)
    equal(s.frame, 4.0, "rate = %r: a step that is no number goes to the start frame" % value)
    s.rate = 1
    s.Animate(1 / 30, 1)
    check(abs(s.frame - 5) < 1e-4, "then it plays on from there (%r)" % s.frame)

# Frame counts with nothing behind them: a file of a few bytes claiming billions of frames.
container("ANIM", leaf("RATE", int32(30)), leaf("SIZE", int32(2147483647))).write("anims/claims.anm")
container("ANIM", leaf("SIZE", int32(100000000))).write("anims/hundred.anm")
equal(os.path.getsize("anims/claims.anm"), 32, "the file is 32 bytes")
for name in ("anims/claims.anm", "anims/hundred.anm"):
    s = core.anim.Sequence(name, flags=0)
    equal(s.AddAction(5, lambda sender, e: None), False, name + ": no frames to put actions on")
    s.Animate(1, 1)
    equal(s.frame, 0.0, name + ": nothing to play")

# The fuzzer's 330 bytes: bones in a block of another tag, 536 872 451 frames claimed.
container("ANIM",
          leaf("BONA", modelfile.bone_records([Bone("root"), Bone("arm", 0, (0, 1, 0))], [0, 0])),
          leaf("RATE", int32(10782)), leaf("SIZE", int32(536872451)), leaf("FLAG", int32(5, 2)),
          leaf("ROTN", bytes(18)), leaf("POSN", bytes(36)), leaf("SCAL", bytes(36))).write("anims/huge.anm")
equal(os.path.getsize("anims/huge.anm"), 330, "the file is 330 bytes")
huge = core.anim.Sequence("anims/huge.anm", flags=0)
equal(huge.AddAction(1, lambda sender, e: None), False, "its frames are refused")
huge.Animate(1, 1)
equal(huge.frame, 0.0, "nothing to play")


# --- timers ---------------------------------------------------------------------------------------
class Holder(core.Object):
    pass


def timer(time, rate=1.0):
    calls = []
    tm = mod.Timer()
    tm.time, tm.repeats, tm.rate = time, 0, rate
    tm.callback = lambda target: calls.append(1)
    owner = Holder()
    owner.Attach(tm)
    return owner, tm, calls


owner, tm, calls = timer(1e-30)
owner.Animate(0.016)
check(0 < len(calls) <= 256, "a period of 1e-30 calls back a bounded number of times (%d)" % len(calls))
first = len(calls)
owner.Animate(0.016)
equal(len(calls) - first, first, "and as many in the next frame")
check(0 <= tm.value < 1, "value stays a fraction of the period (%r)" % tm.value)
check(not tm.disposed, "the timer runs on")

owner, tm, calls = timer(1, math.inf)
owner.Animate(0.016)
equal(len(calls), 1, "an infinite rate expires once in a frame")
owner.Animate(0.016)
equal(len(calls), 2, "and once in the next")
check(math.isfinite(tm.value), "value is a number (%r)" % tm.value)

owner, tm, calls = timer(0.001)
owner.Animate(10)
check(0 < len(calls) <= 256, "a stall of 10 s owing 10000 calls makes a bounded number (%d)" % len(calls))
check(0 <= tm.value < 1, "the rest is dropped (%r)" % tm.value)

owner, tm, calls = timer(0.5)
owner.Animate(1.25)
equal((len(calls), tm.value), (2, 0.5), "a sane long frame still catches up in full")

report()

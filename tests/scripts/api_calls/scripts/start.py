# Random calls of the script classes' members from a running scene, for a few fixed seeds: each
# frame makes objects of every class, reads and writes their properties, calls their methods with
# arguments of every kind (numbers at the ends of their ranges, NaN, long texts, other objects,
# handlers that make more such calls), links them into trees and controllers, drops them and
# collects. The engine may refuse any call with an exception; it must not crash, hang or stop
# its frames. Calls of this kind found a freed entity left in its former parent's update list, a
# loop of parent links through a child dropped for disposal, and enum values of more than 30
# bits written over their names.
import gc
import random
import types

import core
import core.anim
import core.geom as g
import core.mod as mod
import core.pflow
from lmtest import check, equal, report

SEEDS = (1, 2, 6)    # 1 met the freed entity in its former parent's list
TICKS = 200          # frames of calls for each seed
CALLS = 20           # calls a frame
# What would end or stop the run this test counts frames on, or reach outside the game: the
# scene's own loop (Run, Quit), a Pauser (it pauses the scene), the console, the files, Lib.
LEFT_OUT_NAMES = {"Run", "Quit", "Exit"}
LEFT_OUT_CLASSES = {"Lib", "Console", "File", "IFileSystem", "Pauser"}


def script_classes():
    found = []
    for module in (core, g, mod, core.anim, core.pflow):
        for name in dir(module):
            value = getattr(module, name)
            if isinstance(value, type) and name not in LEFT_OUT_CLASSES:
                found.append(value)
    return found


CLASSES = script_classes()


class Calls:
    def __init__(self, seed, scene, desktop):
        self.random = random.Random(seed)
        self.scene, self.desktop = scene, desktop
        self.pool = []
        self.depth = 0
        self.made = self.refused = 0

    def value(self):
        r = self.random
        kind = r.randrange(12)
        if kind == 0:
            return None
        if kind == 1:
            return r.choice([0, 1, -1, 7, 2**31, -2**31, 2**63])
        if kind == 2:
            return r.choice([0.0, -1.5, 0.25, 1e30, float("nan"), float("inf")])
        if kind == 3:
            return r.choice(["", "x", "a" * 500, "#id", "Widget:hover", "..", "ui/none.css"])
        if kind == 4:
            return g.Vector3(r.uniform(-100, 100), r.uniform(-100, 100), r.uniform(-10, 10))
        if kind == 5:
            return r.choice([True, False])
        if kind == 6:
            return lambda *args, **keywords: self.call()
        if kind == 7:
            return g.Quaternion(0, r.uniform(0, 360), 0)
        if kind == 8:
            return g.Vector2(r.uniform(-10, 10), r.uniform(-10, 10))
        return r.choice(self.pool) if self.pool else None

    def call(self):
        """One call, made from a frame or from a handler an earlier call added."""
        if self.depth > 3:
            return
        self.depth += 1
        try:
            self.one()
        except Exception:
            self.refused += 1
        finally:
            self.depth -= 1

    def one(self):
        r = self.random
        kind = r.randrange(10)
        if kind == 0 or not self.pool:
            cls = r.choice(CLASSES)
            self.pool.append(cls(*[self.value() for _ in range(r.choice([0, 0, 0, 1, 2]))]))
            self.made += 1
        elif kind == 1 and len(self.pool) > 4:
            self.pool.pop(r.randrange(len(self.pool)))
        elif kind == 2:
            a, b = r.choice(self.pool), r.choice(self.pool)
            r.choice([lambda: a << b, lambda: a.Attach(b), lambda: self.scene << a, lambda: self.desktop << a])()
        else:
            target = r.choice(self.pool)
            names = [n for n in dir(target) if not n.startswith("_") and n not in LEFT_OUT_NAMES]
            if not names:
                return
            name = r.choice(names)
            member = getattr(target, name)
            if isinstance(member, core.Event):
                member += lambda *args, **keywords: self.call()
                setattr(target, name, member)
            elif callable(member):
                member(*[self.value() for _ in range(r.randrange(4))])
            else:
                setattr(target, name, self.value())


def run(seed):
    scene = core.Scene()
    desktop = core.Desktop()
    scene.ui = desktop
    calls = Calls(seed, scene, desktop)
    ticks = [0]

    def tick(target):
        ticks[0] += 1
        for _ in range(CALLS):
            calls.call()
        if ticks[0] % 50 == 0:
            gc.collect()
        if ticks[0] >= TICKS:
            scene.result = "done"

    keeper = core.Object()
    keeper.nopause = True
    clock = mod.Timer()
    clock.time, clock.repeats, clock.callback = 0, 0, tick
    keeper.Attach(clock)
    scene << keeper
    core.Lib.scene = scene
    result = scene.Run()
    core.Lib.scene = None
    equal(result, "done", "seed %d: the scene ran its frames to the end" % seed)
    check(ticks[0] >= TICKS, "seed %d: %d frames of calls" % (seed, ticks[0]))
    check(calls.made > 50, "seed %d: %d objects made, %d calls refused" % (seed, calls.made, calls.refused))
    calls.pool.clear()
    gc.collect()


for seed in SEEDS:
    run(seed)
# What the runs left behind is whole: new objects work as before.
parent, child = core.Object(id="after"), core.Object()
parent << child
equal(child.parent.id, "after", "a new tree after the runs")
report()

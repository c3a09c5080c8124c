# Random changes of the tree made by script code that runs inside update walks (tween setters),
# for a few fixed seeds: objects moved under parents that go at once, disposed, attached,
# reparented, let go of, collected, walked by nested updates, cleared, and churned in numbers
# large enough that what the tree lets go of during a walk goes before the walk ends. The walks
# must reach only live objects (the sanitized suite checks that), and once the game lets go of
# its trees every object is freed: nothing the walks kept or pinned outlives them.
import gc
import random
import weakref

import core
import core.geom as g
import core.mod as mod
from lmtest import check, equal, report

SEEDS = (3, 11, 29, 40)
FRAMES = 60
STEPS = 20000   # the most handler steps a seed runs


class Act(core.Object):
    """An object whose tween's writes of v run a random step of changes."""
    @property
    def v(self):
        return 0.0

    @v.setter
    def v(self, x):
        state.act(self)


def tween():
    t = mod.Tween().Variable("v", 10.0)
    t.time = 100.0
    t.easer = g.Interpolation.Linear
    return t


class State:
    def __init__(self, seed):
        self.rnd = random.Random(seed)
        self.pool = []
        self.depth = 0
        self.steps = 0
        self.made = []
        self.roots = [core.Object() for _ in range(2)]

    def make(self):
        o = Act() if self.rnd.random() < 0.6 else core.Object()
        if isinstance(o, Act) and self.rnd.random() < 0.8:
            o.Attach(tween())
        self.made.append(weakref.ref(o))
        return o

    def everything(self):
        out = []
        for r in self.roots:
            out.append(r)
            out.extend(r.nodes)
        return out

    def pick(self):
        return self.rnd.choice(self.everything())

    def churn(self, count):
        other = core.Object()
        for i in range(count):
            o = core.Object()
            other.Attach(o)
            o.Dispose()
            self.made.append(weakref.ref(o))
            if i % 97 == 96:
                other.Animate(0.1)

    def nested(self):
        if self.depth < 3:
            self.depth += 1
            try:
                self.pick().Animate(0.05)
            finally:
                self.depth -= 1

    def act(self, me):
        self.steps += 1
        if self.steps > STEPS:
            return
        rnd = self.rnd
        for _ in range(rnd.randint(0, 3)):
            k = rnd.random()
            try:
                if k < 0.15:
                    core.Object().Attach(self.pick())   # under a parent that goes at once
                elif k < 0.3:
                    self.pick().Dispose()
                elif k < 0.45:
                    p = self.pick()
                    for _ in range(rnd.randint(1, 4)):
                        p.Attach(self.make())
                elif k < 0.55:
                    self.pick().Attach(self.pick())      # may be refused
                elif k < 0.65:
                    if self.pool:
                        del self.pool[rnd.randrange(len(self.pool))]
                elif k < 0.7:
                    self.pool.append(self.pick())
                elif k < 0.75:
                    gc.collect()
                elif k < 0.82:
                    self.nested()
                elif k < 0.87:
                    self.churn(rnd.choice([10, 1100]))
                elif k < 0.88:
                    me.Clear()
                elif k < 0.96:
                    self.pick().Undispose()
                else:
                    self.roots[rnd.randrange(len(self.roots))] = self.make()
            except RuntimeError:
                pass   # a change the tree refuses (a loop of parents)

    def play(self):
        for r in self.roots:
            for _ in range(20):
                r.Attach(self.make())
        for _ in range(FRAMES):
            for r in list(self.roots):
                if sum(1 for _ in r.nodes) < 30:
                    for _ in range(10):
                        self.pick().Attach(self.make())
                r.Animate(0.05)
            if self.rnd.random() < 0.3:
                gc.collect()


for seed in SEEDS:
    state = State(seed)
    state.play()
    check(state.steps > 200, "seed %d: the handlers ran (%d steps)" % (seed, state.steps))
    made = state.made
    state = None
    gc.collect()
    alive = sum(1 for ref in made if ref() is not None)
    equal(alive, 0, "seed %d: every one of the %d objects made is freed once the game lets go" % (seed, len(made)))
report()

# Random changes of widget trees and scenes made by script code that runs inside the widgets'
# own walks, for a few fixed seeds: time handlers, Timer callbacks, focus and visibility
# handlers and the __del__ of widgets and controllers swap the scene's desktop, add, dispose,
# reparent, hide and clear widgets, move the focus, attach and drop controllers, animate
# widgets from inside their walks, and change entities beside them. The walks must reach only
# live objects (the sanitized suite checks that), and once the game lets go of its scenes every
# object made is freed.
#
# LM_CHURN_SEEDS (seeds separated by commas) and LM_CHURN_FRAMES run other seeds for longer.
import gc
import os
import random
import weakref

import core
import core.mod as mod
from lmtest import check, equal, report

SEEDS = [int(s) for s in os.environ.get("LM_CHURN_SEEDS", "5,17,23").split(",")]
FRAMES = int(os.environ.get("LM_CHURN_FRAMES", "40"))
STEPS = 100 * FRAMES   # the most random steps a seed runs, handlers and __del__ included
MOST = 400             # a desktop is topped up when it has fewer than a quarter of these
FRAME_STEPS = 400      # and the most one frame runs


class Handy:
    """What every widget of the game does when a handler runs on it."""
    def act(self):
        if state is not None:
            state.act()


class Box(core.Widget, Handy):
    pass


class Dying(core.Widget, Handy):
    """A widget whose release runs a random step: it walks, swaps and disposes anew."""
    def __del__(self):
        if state is not None:
            state.act(from_del=True)


class Top(core.Desktop, Handy):
    pass


class Ticker(mod.Timer):
    """A timer whose release runs a random step too."""
    def __del__(self):
        if state is not None:
            state.act(from_del=True)


class Thing(core.Object):
    pass


class State:
    def __init__(self, seed):
        self.rnd = random.Random(seed)
        self.made = []
        self.pool = []
        self.depth = 0
        self.steps = 0
        self.frame_steps = 0
        self.swaps = 0
        self.scene = None

    # --- making -----------------------------------------------------------------------------------

    def keep(self, obj):
        self.made.append(weakref.ref(obj))
        return obj

    def widget(self):
        rnd = self.rnd
        w = self.keep((Dying if rnd.random() < 0.3 else Box)(id="w", width=rnd.randint(0, 40),
                                                              height=rnd.randint(0, 40)))
        if rnd.random() < 0.4:
            w.AddTimeHandler(rnd.choice([0.0, 0.02, 0.05, 0.1]), "    self.act()\n")
        if rnd.random() < 0.15:
            w.LostFocus += lambda sender, e: sender.act()
        if rnd.random() < 0.15:
            w.GotFocus += lambda sender, e: sender.act()
        if rnd.random() < 0.15:
            w.VisibleChanged += lambda sender, e: sender.act()
        if rnd.random() < 0.1:
            w.Disposed += lambda sender, e: sender.act()
        if rnd.random() < 0.2:
            self.attach_timer(w)
        return w

    def desktop(self):
        d = self.keep(Top())
        if self.rnd.random() < 0.5:
            d.AddTimeHandler(self.rnd.choice([0.0, 0.03]), "    self.act()\n")
        for _ in range(self.rnd.randint(1, 12)):
            d << self.widget()
        return d

    def attach_timer(self, target):
        t = self.keep(Ticker() if self.rnd.random() < 0.5 else mod.Timer())
        t.time = self.rnd.choice([0.0, 0.01, 0.04])
        t.repeats = self.rnd.choice([0, 1, 3])
        t.callback = lambda target: target.act() if isinstance(target, Handy) else state and state.act()
        target.Attach(t)

    # --- choosing ---------------------------------------------------------------------------------

    def widgets(self):
        ui = self.scene.ui if self.scene is not None else None
        out = [] if ui is None else [ui] + list(ui.nodes)
        return out + [w for w in self.pool if isinstance(w, core.Widget)]

    def pick(self):
        ws = self.widgets()
        return self.rnd.choice(ws) if ws else None

    # --- one random step --------------------------------------------------------------------------

    def act(self, from_del=False):
        if self.steps >= STEPS or self.frame_steps >= FRAME_STEPS or self.depth >= 4:
            return
        self.steps += 1
        self.frame_steps += 1
        self.depth += 1
        try:
            for _ in range(self.rnd.randint(1, 3)):
                self.step(from_del)
        finally:
            self.depth -= 1

    def step(self, from_del):
        rnd = self.rnd
        k = rnd.random()
        w = self.pick()
        if w is None or self.scene is None:
            return
        try:
            if k < 0.08:
                self.swaps += 1
                self.scene.ui = self.desktop()          # nothing else may hold the old one
            elif k < 0.2:
                for _ in range(rnd.randint(1, 4)):
                    w << self.widget()
            elif k < 0.3:
                w.Dispose()
            elif k < 0.36:
                other = self.pick()
                if other is not None:
                    w << other                            # may be refused: a loop of parents
            elif k < 0.42:
                away = core.Widget(id="away")             # under a parent that goes at once
                away << w
            elif k < 0.48:
                w.selected = rnd.random() < 0.7
            elif k < 0.54:
                w.visible = not w.visible
            elif k < 0.58:
                w.enabled = not w.enabled
            elif k < 0.64:
                self.attach_timer(w)
            elif k < 0.68:
                for c in list(w.controllers):
                    if rnd.random() < 0.5:
                        c.Dispose()
            elif k < 0.7:
                w.ClearControllers()
            elif k < 0.77:
                w.Animate(rnd.choice([0.0, 0.01, 0.05]))  # a walk inside a walk
            elif k < 0.8:
                w.AddTimeHandler(w.time + rnd.choice([0.0, 0.01, 0.1]), "    self.act()\n")
            elif k < 0.84:
                if self.pool:
                    del self.pool[rnd.randrange(len(self.pool))]
            elif k < 0.87:
                self.pool.append(w)
            elif k < 0.89:
                w.Clear()
            elif k < 0.91:
                if not from_del:
                    gc.collect()
            elif k < 0.93:
                w.Undispose()
            elif k < 0.97:
                self.entities()
            else:
                w.UpdateStyle()
        except RuntimeError:
            pass                                          # a change the tree refuses

    def entities(self):
        rnd = self.rnd
        scene = self.scene
        kids = list(scene.linked)
        k = rnd.random()
        if k < 0.4 or not kids:
            o = self.keep(Thing())
            t = mod.Timer()
            t.time = 0.02
            t.repeats = 0
            t.callback = lambda target: state and state.act()
            o.Attach(t)
            scene.Attach(o)
        elif k < 0.7:
            rnd.choice(kids).Dispose()
        else:
            rnd.choice(kids).Animate(0.01)

    # --- the frames -------------------------------------------------------------------------------

    def frame(self, scene):
        self.frame_steps = 0
        ui = scene.ui
        if ui is not None and sum(1 for _ in ui.nodes) < MOST // 4:
            for _ in range(self.rnd.randint(1, 20)):
                (self.pick() or ui) << self.widget()
        if self.rnd.random() < 0.2:
            gc.collect()
        self.frames += 1
        if self.frames >= FRAMES:
            scene.Dispose()

    def play(self):
        scene = self.keep(core.Scene())
        self.scene = scene
        scene.ui = self.desktop()
        self.frames = 0
        t = mod.Timer()
        t.time = 0.0
        t.repeats = 0
        t.callback = lambda target: self.frame(target)
        scene.Attach(t)
        core.Lib.scene = scene
        scene.Run()
        core.Lib.scene = None
        self.scene = None
        self.pool.clear()


state = None
for seed in SEEDS:
    state = State(seed)
    state.play()
    check(state.steps > 100, "seed %d: the handlers ran (%d steps)" % (seed, state.steps))
    check(state.swaps > 0, "seed %d: desktops were swapped (%d times)" % (seed, state.swaps))
    made = state.made
    state = None
    gc.collect()
    alive = [r() for r in made if r() is not None]
    equal([type(o).__name__ for o in alive], [],
          "seed %d: every one of the %d objects made is freed once the game lets go" % (seed, len(made)))
report()

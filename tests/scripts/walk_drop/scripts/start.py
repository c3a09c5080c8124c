# A sibling taken out of the tree and let go of by script code that runs inside an update walk
# (here a tween's setter on the sibling before it): the walk still reaches the sibling, whose
# own tween must then write to a live object, and the sibling is freed once the walk is past.
# Once through a plain Animate of a parent, once through the frames of a running scene.
import gc
import weakref

import core
import core.geom as g
import core.mod as mod
from lmtest import check, equal, report

ROUNDS = 200
held = {}
log = []


class OnWrite(core.Object):
    """An object whose attribute v, which its tween writes inside the update walk, runs
    written() instead of storing the value."""
    @property
    def v(self):
        return 0.0

    @v.setter
    def v(self, x):
        self.written()


class Dropping(OnWrite):
    """Its attribute v, when assigned, takes the sibling named by drops out of the tree and lets
    go of it."""
    def __init__(self, drops):
        OnWrite.__init__(self)
        self.drops = drops

    def written(self):
        victim = held.pop(self.drops, None)
        if victim is not None:
            # Moved under a parent of its own, which then goes with it.
            core.Object().Attach(victim)
            del victim
            # Memory the freed object gave back is taken again at once, as a game would.
            held["litter"] = [core.Object() for _ in range(8)]


class Written(core.Object):
    """Records whether the object its v is written on is still alive."""
    def __init__(self, name):
        core.Object.__init__(self)
        self.name = name
        self._v = 0.0

    @property
    def v(self):
        return self._v

    @v.setter
    def v(self, x):
        log.append((self.name, held_alive(self)))
        self._v = x


def held_alive(obj):
    ref = refs.get(obj.name)
    return ref is not None and ref() is obj


refs = {}


def tween():
    t = mod.Tween().Variable("v", 10.0)
    t.time = 100.0
    t.easer = g.Interpolation.Linear
    return t


def build(parent, n):
    """Pairs of a dropper and the sibling after it, each with a tween of its own."""
    for i in range(n):
        name = "s%d" % i
        dropper = Dropping(name)
        victim = Written(name)
        dropper.Attach(tween())
        victim.Attach(tween())
        parent.Attach(dropper)
        parent.Attach(victim)
        held[name] = victim
        refs[name] = weakref.ref(victim)
        del victim


# --- a plain walk ---------------------------------------------------------------------------------
root = core.Object()
build(root, ROUNDS)
root.Animate(0.1)
held.pop("litter", None)
gc.collect()
check(log and all(alive for _, alive in log), "every write of the walk landed on a live object")
equal(sorted(name for name, ref in refs.items() if ref() is not None), [],
      "every dropped sibling is freed once the walk is past")
root.Animate(0.1)
check(all(alive for _, alive in log), "the next walk writes nothing dropped")

# --- a running scene ------------------------------------------------------------------------------
log.clear()
refs.clear()
frames = []


class Stage(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.SceneOpen += self.Opened

    def Opened(self):
        self.Dispose()


stage = Stage()
build(stage, ROUNDS)
core.Lib.scene = stage
stage.Run()
core.Lib.scene = None
held.pop("litter", None)
gc.collect()
check(log and all(alive for _, alive in log), "every write of the scene's frames landed on a live object")
equal(sorted(name for name, ref in refs.items() if ref() is not None), [],
      "every sibling dropped in the scene is freed")

# --- a handler that drops many objects in frames of its own ---------------------------------------
# What the tree lets go of while an update walks is kept for the walk; a handler that runs a long
# loop of frames of its own, dropping objects all along, must not keep them all until it returns,
# and the walk must still reach live siblings after it.
CHURN = 6000
log.clear()
refs.clear()
churned = []
churn = {}


class Churning(OnWrite):
    """When its v is first assigned, attaches and disposes of CHURN objects on a root of its
    own, whose update (every 50 of them) drops them, and counts how many of them are still
    alive."""
    def written(self):
        if churn:
            return
        other = core.Object()
        for i in range(CHURN):
            o = core.Object()
            other.Attach(o)
            o.Dispose()
            if i % 50 == 49:
                other.Animate(0.1)
            churned.append(weakref.ref(o))
            del o
        gc.collect()
        churn["alive"] = sum(1 for ref in churned if ref() is not None)


root = core.Object()
churner = Churning()
churner.Attach(tween())
root.Attach(churner)
del churner
build(root, 20)
root.Animate(0.1)
check("alive" in churn, "the handler ran")
check(churn.get("alive", CHURN) < CHURN // 2,
      "objects dropped in the handler's own frames are freed before it returns (%s of %d alive)"
      % (churn.get("alive"), CHURN))
check(log and all(alive for _, alive in log), "the walk after the handler wrote on live objects")
held.pop("litter", None)
gc.collect()
equal(sum(1 for ref in churned if ref() is not None), 0, "every churned object is freed after the walk")

# --- a sibling dropped before what was kept goes early --------------------------------------------
# Once what the tree let go of outgrows the walks' entries, each entry still to be reached gets a
# share of its own and the rest goes: a script's object among them, dropped before that, must
# keep its Python object too, for its tween writes on it when the walk gets there.
log.clear()
refs.clear()
churned.clear()
churn.clear()


class DropThenChurn(Churning):
    """Drops the sibling held as "late", then churns."""
    def written(self):
        if churn:
            return
        victim = held.pop("late", None)
        if victim is not None:
            core.Object().Attach(victim)
            del victim
        Churning.written(self)


root = core.Object()
first = DropThenChurn()
first.Attach(tween())
root.Attach(first)
late = Written("late")
late.Attach(tween())
root.Attach(late)
held["late"] = late
refs["late"] = weakref.ref(late)
del late, first
root.Animate(0.1)
check(churn.get("alive", CHURN) < CHURN // 2, "what was kept went early (%s of %d alive)" % (churn.get("alive"), CHURN))
equal(log, [("late", True)], "the dropped sibling's tween wrote on it alive after what was kept went")
gc.collect()
check(refs["late"]() is None, "the dropped sibling is freed once the walk is over")

# --- a handler that drops an object the walk has not reached yet ----------------------------------
# An object taken out of a later sibling's subtree, and let go of, goes with the tree's reference
# at the end of the update; until then it is still its children's parent, and a script reading
# a child's parent must get that object, alive, not one already gone.
moved = {}


class Mover(OnWrite):
    """When its v is first assigned, moves the object held under "inner" to a parent that goes
    at once, lets go of it, and reads its child's parent."""
    def written(self):
        inner = moved.pop("inner", None)
        if inner is None:
            return
        core.Object().Attach(inner)
        del inner
        gc.collect()
        parent = moved["child"].parent
        moved["parent"] = (parent is not None and parent.id, moved["inner_ref"]() is parent)


root = core.Object()
mover = Mover()
mover.Attach(tween())
root.Attach(mover)
later = core.Object()
inner = core.Object("Inner")
child = core.Object()
inner.Attach(child)
later.Attach(inner)
root.Attach(later)
moved.update(inner=inner, child=child, inner_ref=weakref.ref(inner))
del inner, mover
root.Animate(0.1)
equal(moved.get("parent"), ("Inner", True), "the dropped object is its child's parent, alive, while the walk runs")
gc.collect()
check(moved["inner_ref"]() is None, "the dropped object is freed once the walk is over")
check(moved["child"].parent is None, "and its child is left a root")
report()

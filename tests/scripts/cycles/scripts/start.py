# Cycles through the kit's script objects are collected: each pattern is made, its last name
# let go of, the collector run, and a weak reference tells whether the object went. Bound
# methods on events, held weakly, go without the collector. Then 20 000 parents and children
# naming each other, made and let go of round after round, must not grow the process.
import gc
import weakref

import core
import core.anim as anim
import core.mod as mod
import core.system
from lmtest import check, check_resident_growth, equal, report


class Thing(core.Object):
    pass


class Part(core.Widget):
    pass


class Owned(mod.Tween):
    pass


class Node(anim.Blend):
    pass


def naming_itself():
    t = Thing()
    t.me = t
    return t


def child_naming_parent():
    p, c = Thing(), Thing()
    p.Attach(c)
    c.owner = p
    return p


def child_naming_parent_only_held_by_it():
    p, c = Thing(), Thing()
    p.Attach(c)
    c.owner = p
    return c


def lambda_on_own_event():
    t = Thing()
    t.Click += lambda sender, e: t.Hide()
    return t


def lambda_on_plain_entity():
    t = core.Object()
    t.Click += lambda sender, e: t.Hide()
    return t


def tween_naming_owner():
    e = Thing()
    tw = Owned().Variable("v", 1.0)
    tw.owner = e
    e.Attach(tw)
    return e


def tween_finished_naming_owner():
    e = Thing()
    tw = mod.Tween().Variable("v", 1.0)
    tw.Finished += lambda: e.Hide()
    e.Attach(tw)
    return e


def timer_calling_owner():
    e = Thing()
    t = mod.Timer()
    t.callback = lambda target: e.Hide()
    e.Attach(t)
    return e


def widget_child_naming_parent():
    p, c = Part(), Part()
    p.Attach(c)
    c.owner = p
    return p


def widget_lambda_on_own_event():
    w = core.Widget()
    w.Click += lambda sender, e: w.Hide()
    return w


def node_naming_itself():
    n = Node("weight")
    n.me = n
    return n


def node_child_naming_parent():
    p, c = Node("weight"), Node("weight")
    c >> p
    c.owner = p
    return p


def node_handler_naming_itself():
    n = anim.Switch("weight")
    n.StateStarted += lambda sender, e: n.Reset()
    return n


def system_button_handler_naming_itself():
    b = core.system.Button()
    b.Click += lambda sender, e: b.Dispose()
    return b


def event_naming_itself():
    ev = core.Event()
    ev += lambda: ev.Clear()
    return ev


def scene_lambda_on_own_event():
    s = core.Scene()
    s.SceneOpen += lambda: s.Dispose()
    return s


class Listener(core.Object):
    def Heard(self, sender, e):
        pass


def bound_method_on_own_event():
    t = Listener()
    t.Click += t.Heard
    return t


patterns = [naming_itself, child_naming_parent, child_naming_parent_only_held_by_it,
            lambda_on_own_event, lambda_on_plain_entity, tween_naming_owner,
            tween_finished_naming_owner, timer_calling_owner, widget_child_naming_parent,
            widget_lambda_on_own_event, node_naming_itself, node_child_naming_parent,
            node_handler_naming_itself, system_button_handler_naming_itself,
            scene_lambda_on_own_event, event_naming_itself]

for make in patterns:
    gone = weakref.ref(make())
    gc.collect()
    check(gone() is None, "%s: collected" % make.__name__)

gc.disable()
gone = weakref.ref(bound_method_on_own_event())
check(gone() is None, "a bound method on the object's own event needs no collector")
gc.enable()

# An object in a cycle that something outside still names is kept, and so is what it holds.
p, c = Thing(), Thing()
p.Attach(c)
c.owner = p
c.Click += lambda sender, e: None
kept = weakref.ref(c)
del c
gc.collect()
check(kept() is not None and kept().owner is p, "a child named by a live parent stays, with its attributes")
equal(len(list(p.linked)), 1, "the live parent keeps its child")
del p, kept
gc.collect()


# --- many pairs -----------------------------------------------------------------------------------
def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


def pairs(n):
    for _ in range(n):
        p, c = Thing(), Thing()
        p.Attach(c)
        c.owner = p
        p.child = c


pairs(20000)  # warm-up: free lists and arenas at their working size
gc.collect()
before = resident()
for _ in range(3):
    pairs(20000)
    gc.collect()
grown = resident() - before
check_resident_growth(grown, 5 * 1024 * 1024 - 1,
                      "3 x 20 000 parent/child pairs naming each other grew resident memory by %.1f MB"
                      % (grown / 1048576.0))
report()

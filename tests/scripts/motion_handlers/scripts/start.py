# Handlers that take away what is running them: animation nodes that detach themselves (or the
# node walking them) in their own events, a graph dropped by its model from inside its step, a
# timer that disposes of itself in its callback, a walk that loses its route when it starts.
# Each step ends cleanly where the handler left it, and nothing runs on what was let go of.
import gc
import os
import weakref

import core
import core.anim
import core.geom as g
import core.mod as mod
import modelfile
import tga
from lmtest import check, equal, report
from modelfile import Bone, Mesh

os.makedirs("anims", exist_ok=True)
os.makedirs("models", exist_ok=True)
bones = [Bone("hip", -1, (0, 0, 1)), Bone("leg", 0, (0, 0, -0.5))]
# 10 frames at 30 a second: one second of play crosses the end three times.
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (f, 0, 0)} if b == 0 else {}).write("anims/ten.anm")


def sequences(parent, count, on_finished=None, action=None):
    """count looping sequences under parent, held by nothing but the graph."""
    for i in range(count):
        s = core.anim.Sequence("anims/ten.anm", id="s%d" % i, flags=0)
        if on_finished:
            s.SequenceFinished += on_finished
        if action:
            s.AddAction(*action)
        parent.Attach(s)
    del s


# --- sequences that detach themselves when they finish ----------------------------------------------
calls = []


def leave(sender, e):
    calls.append(sender.id)
    sender.Detach()


blend = core.anim.Blend("mix")
sequences(blend, 3, on_finished=leave)
blend.Animate(1.0, 1)
equal(calls, ["s0", "s1", "s2"], "each announced once, then its step ended with its leaving")
equal(list(blend.linked), [], "all three left the blend")
gc.collect()
blend.Animate(1.0, 1)
equal(len(calls), 3, "nothing is announced for them afterwards")

# The same under a blend that goes on with others after them.
calls = []
mixed = core.anim.Blend("mix")
sequences(mixed, 2, on_finished=leave)
stays = core.anim.Sequence("anims/ten.anm", id="stays", flags=0)
stays.SequenceFinished += lambda sender, e: calls.append(sender.id)
mixed.Attach(stays)
mixed.Animate(1.0, 1)
equal(calls, ["s0", "s1", "stays", "stays", "stays"], "the one that stays still plays its three loops")
equal([n.id for n in mixed.linked], ["stays"], "only it is left")

# --- a sequence that detaches the blend walking it ----------------------------------------------------
calls = []
root = core.anim.Blend("root")
middle = core.anim.Blend("middle")
root.Attach(middle)
held = weakref.ref(middle)
del middle


def leave_parent(sender, e):
    calls.append(sender.id)
    m = held()
    if m is not None:
        m.Detach()


sequences(held(), 3, on_finished=leave_parent)
root.Animate(1.0, 1)
gc.collect()
equal(list(root.linked), [], "the middle blend left the root")
equal(calls, ["s0", "s0", "s0"], "the first sequence, still in its place, plays its step out; the others wait")
check(held() is None, "the middle blend is gone once its step is done")

# --- frame actions that detach their own sequence and collect ------------------------------------------
hits = []


def act_and_leave(sender, e):
    hits.append(sender.id)
    sender.Detach()
    gc.collect()


actions = core.anim.Blend("mix")
sequences(actions, 3, action=(3, act_and_leave))
actions.Animate(0.2, 1)
equal(hits, ["s0", "s1", "s2"], "each action once")
equal(list(actions.linked), [], "every sequence left")
actions.Animate(1.0, 1)
equal(len(hits), 3, "and none plays on")

# --- a graph its model drops while it plays -------------------------------------------------------------


def mesh(name):
    m = Mesh(name, material=0)
    a = m.add_vertex(0, 0, [(0, 1.0)], (0, 0, 1), (0, 0, 1))
    b = m.add_vertex(1, 0, [(1, 1.0)], (1, 0, 1), (0, 0, 1))
    c = m.add_vertex(0, 1, [(0, 0.5), (1, 0.5)], (0, 1, 1), (0, 0, 1))
    m.triangles.append((a, b, c))
    return m


skin = [("skin", tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24))]
modelfile.model_file(bones, skin, [mesh("a")]).write("models/t.mdl")
hero = core.Model(source="models/t.mdl")
dropped = []


def drop_graph(sender, e):
    dropped.append(sender.id)
    hero.animation = None
    gc.collect()


hero.animation = core.anim.Sequence("anims/ten.anm", id="walk", flags=0)
hero.animation.SequenceFinished += drop_graph
hero.Animate(1.0)
equal(dropped, ["walk"], "the dropped graph ended its step")
check(hero.animation is None, "the model has no graph")
hero.Animate(1.0)
equal(dropped, ["walk"], "and it never plays again")

# A graph that gives its model another one: the new graph plays from the next frame.
swap = []
first = core.anim.Blend("mix")
sequences(first, 2, on_finished=lambda sender, e: (swap.append(sender.id),
                                                   setattr(hero, "animation",
                                                           core.anim.Sequence("anims/ten.anm", id="next", flags=0))))
hero.animation = first
del first
hero.Animate(1.0)
gc.collect()
equal(swap[0], "s0", "the first sequence swapped the graph")
equal(hero.animation.id, "next", "the model plays the new graph")
hero.Animate(0.1)

# --- a timer that disposes of itself in its callback -----------------------------------------------------
owner = core.Object()
timer = mod.Timer()
timer.time, timer.repeats = 0.01, 0
ticks = []


def once(target):
    ticks.append(1)
    timer.Dispose()


timer.callback = once
owner.Attach(timer)
owner.Animate(1.0)
equal(len(ticks), 1, "a disposed timer makes no further call in the step that owed a hundred")
owner.Animate(1.0)
equal(len(ticks), 1, "nor later")

# --- a walk whose start handler takes its route away -----------------------------------------------------
scene = core.Scene()
core.Lib.scene = scene
grid = core.Grid()
scene << grid
scene.navigation = grid
walker = core.Object(id="walker", position=(20, 20, 0))
scene << walker
walk = mod.PathFollower()
walk.speed, walk.acceleration = 40, 40
events = []


def lose_route():
    events.append("started")
    scene.navigation = None
    walk.target = g.Vector3(60, 20, 0)


walk.MovementStarted += lose_route
walk.MovementFailed += lambda: events.append("failed")
walker.Attach(walk)
walk.target = g.Vector3(120, 20, 0)
check(walk.has_route, "a route at first")
walker.Animate(0.05)
check(not walk.has_route, "the handler left it without a route")
walker.Animate(0.05)
equal(events, ["started", "failed"], "the walk fails at its next step")

report()

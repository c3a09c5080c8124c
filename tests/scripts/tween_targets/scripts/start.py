# How tweens reach their targets and how their owners step them: a target the script lets go
# of mid-tween, tweens stopped by another tween's event in the middle of a step, and many
# tweens on one target stepping and finishing in the order they were attached. Each case runs
# with an entity and with a widget as the owner, since the two keep their controllers apart.
import gc
import weakref

import core
import core.geom as g
import core.mod as mod
from lmtest import check, equal, report

writes = []


class Recording:
    """Its attribute v records every value assigned, with the object's own name."""
    def recording(self, name):
        self.name = name
        self._v = 0.0

    @property
    def v(self):
        return self._v

    @v.setter
    def v(self, x):
        writes.append((self.name, round(x, 4)))
        self._v = x


class RecObject(Recording, core.Object):
    """An entity that records its v."""
    def __init__(self, name):
        core.Object.__init__(self)
        self.recording(name)


class RecWidget(Recording, core.Widget):
    """The same on a widget."""
    def __init__(self, name):
        core.Widget.__init__(self, id=name)
        self.recording(name)


def tween(end, time=1.0):
    t = mod.Tween().Variable("v", end)
    t.time = time
    t.easer = g.Interpolation.Linear
    return t


for kind in (RecObject, RecWidget):
    label = kind.__name__

    # --- a target let go of mid-tween -------------------------------------------------------------
    # The tween is stepped by one owner and targets another (the last attach names the
    # target): when the script drops the target, the target really goes, nothing more is
    # written, no error is printed, and Finished still fires at the end.
    del writes[:]
    owner, target = kind("owner"), kind("target")
    t = tween(4.0)
    fired = []
    t.Finished += lambda: fired.append("finished")
    owner.Attach(t)
    target.Attach(t)
    owner.Animate(0.25)
    owner.Animate(0.25)
    equal(writes, [("target", 0.0), ("target", 1.0)], label + ": the tween writes its target")
    gone = weakref.ref(target)
    del target
    gc.collect()
    check(gone() is None, label + ": a tween keeps no hold on its target")
    owner.Animate(0.25)
    equal((writes[2:], fired, t.disposed), ([], [], False), label + ": no write once the target is gone")
    owner.Animate(0.25)
    equal((writes[2:], fired, t.disposed), ([], ["finished"], True),
          label + ": Finished fires without a target")
    equal(owner.v, 0.0, label + ": the owner was never written")

    # A tween attached to a second target after it wrote the first: from then on it writes
    # the second one only, whichever owner steps it.
    del writes[:]
    a, b = kind("a"), kind("b")
    t = tween(4.0)
    a.Attach(t)
    a.Animate(0.25)
    b.Attach(t)
    b.Animate(0.25)
    a.Animate(0.25)
    equal(writes, [("a", 0.0), ("b", 1.0), ("b", 2.0)], label + ": a moved tween writes its new target")
    equal((a.v, b.v), (0.0, 2.0), label + ": and leaves the old one where it was")

    # The target dropped by its own assignment, between two of the tween's attributes: the
    # step in progress completes on it, later steps write nothing.
    del writes[:]
    holder = []

    class Dropping(kind):
        @property
        def w(self):
            return 0.0

        @w.setter
        def w(self, x):
            writes.append(("dropped", round(x, 4)))
            holder.clear()

    owner = kind("owner")
    holder.append(Dropping("target"))
    t = tween(4.0).Variable("w", 8.0)
    owner.Attach(t)
    holder[0].Attach(t)
    gone = weakref.ref(holder[0])
    owner.Animate(0.25)
    gc.collect()
    check(gone() is None, label + ": the target dropped during the step is gone after it")
    owner.Animate(0.25)
    owner.Animate(0.5)
    equal((writes, t.disposed), ([("target", 0.0), ("dropped", 0.0)], True),
          label + ": the step finished on the dropped target, later steps wrote nothing")

    # The target dropped by a setter that is no Python function (no frame of the script holds
    # the target through the call), and its memory taken at once by objects of its class made
    # as the last reference goes: the workers after the drop still write the target, not what
    # now lies where it was.
    del writes[:]
    keeper = {}
    refills = []

    class Refiller:
        def __del__(self):
            refills.extend(Dropped("refill") for _ in range(2000))

    class Dropped(kind):
        w = property(lambda self: 0.0, keeper.pop)

        @property
        def x(self):
            return 0.0

        @x.setter
        def x(self, value):
            writes.append((self.name + ".x", round(value, 4)))

    owner = kind("owner")
    dropped = Dropped("target")
    keeper[dropped] = Refiller()
    t = tween(4.0).Variable("w", 8.0).Variable("x", 2.0)
    owner.Attach(t)
    dropped.Attach(t)
    gone = weakref.ref(dropped)
    del dropped
    owner.Animate(0.25)
    equal((writes, len(refills)), ([("target", 0.0), ("target.x", 0.0)], 2000),
          label + ": the workers after the drop wrote the target, not the objects made in its place")
    del refills[:]
    gc.collect()
    check(gone() is None, label + ": the target dropped by the setter is gone after the step")
    owner.Animate(0.25)
    equal(writes[2:], [], label + ": and later steps write nothing")

    # An attribute added by the assignment of another during a step joins at the next step;
    # the attributes added before it keep their places.
    del writes[:]

    class Growing(kind):
        @property
        def u(self):
            return 1.0

        @u.setter
        def u(self, x):
            writes.append(("u", round(x, 4)))
            if len(writes) == 1:
                grown.Variable("v", 3.0)

    o = Growing("o")
    grown = mod.Tween().Variable("u", 5.0).Variable("w", 2.0)
    grown.time = 1.0
    grown.easer = g.Interpolation.Linear
    o.w = 0.0
    o.Attach(grown)
    o.Animate(0.5)
    equal(writes, [("u", 1.0)], label + ": the attribute added mid-step waits")
    o.Animate(0.25)
    equal(writes[1:], [("u", 3.0), ("o", 1.5)], label + ": and steps after the ones before it")
    equal((o.w, grown.disposed), (1.0, False), label + ": the attribute after the first still steps")

    # --- tweens stopped from another tween's event during a step ----------------------------------
    del writes[:]
    o = kind("o")
    first, second, third = tween(1.0, 0.0), tween(2.0), tween(3.0)
    events = []
    first.Finished += lambda: (events.append("first"), second.Dispose())
    second.Finished += lambda: events.append("second")
    third.Finished += lambda: events.append("third")
    for t in (first, second, third):
        o.Attach(t)
    o.Animate(0.25)
    # The first wrote its end; the third starts from it; the second wrote nothing.
    equal(writes, [("o", 1.0), ("o", 1.0)], label + ": the disposed tween did not step after the event")
    equal((events, second.disposed, third.disposed), (["first"], True, False),
          label + ": disposed from the event, without its Finished")
    o.Animate(0.25)
    equal(len(list(o.controllers)), 1, label + ": both finished tweens left at the next update")

    # A tween finalized from another's event writes its end and fires once; the walk then
    # passes it by.
    del writes[:]
    o = kind("o")
    first, second = tween(1.0, 0.0), tween(2.0)
    events = []
    first.Finished += lambda: (events.append("first"), second.Finalize())
    second.Finished += lambda: events.append("second")
    o.Attach(first)
    o.Attach(second)
    o.Animate(0.25)
    o.Animate(0.25)
    equal((writes, events), ([("o", 1.0), ("o", 2.0)], ["first", "second"]),
          label + ": finalized from the event, once")

    # A tween disposing one that came before it in the same walk, and attaching a new one:
    # the earlier one has stepped already; the new one waits for the next update.
    del writes[:]
    o = kind("o")
    early, late = tween(5.0), tween(6.0, 0.0)
    added = tween(7.0, 0.0)
    late.Finished += lambda: (early.Dispose(), o.Attach(added))
    o.Attach(early)
    o.Attach(late)
    o.Animate(0.5)
    equal(writes, [("o", 0.0), ("o", 6.0)], label + ": an earlier tween stepped before its disposal")
    o.Animate(0.5)
    equal(writes[2:], [("o", 7.0)], label + ": the attached tween ran at the next update")
    equal(early.disposed, True, label + ": the earlier tween is disposed")

    # --- many tweens on one target ----------------------------------------------------------------
    # They step in the order attached, and those ending on the same update fire in that order.
    del writes[:]
    o = kind("o")
    count = 40
    order = []
    tweens = []
    for i in range(count):
        t = tween(float(i + 1), 1.0)
        t.Finished += (lambda i=i: order.append(i))
        o.Attach(t)
        tweens.append(t)
    o.Animate(0.5)
    equal(writes, [("o", 0.0)] * count, label + ": every tween starts from the value before it")
    del writes[:]
    o.Animate(0.25)
    equal(writes, [("o", round((i + 1) * 0.5, 4)) for i in range(count)],
          label + ": each step writes in the order attached")
    del writes[:]
    o.Animate(0.25)
    equal(writes, [("o", float(i + 1)) for i in range(count)], label + ": the ends in the order attached")
    equal(order, list(range(count)), label + ": Finished in the order attached")
    equal(o.v, float(count), label + ": the last attached has the last word")

    # Tweens on many targets, interleaved with the stepping of others, stay apart.
    del writes[:]
    targets = [kind("t%d" % i) for i in range(10)]
    stepper = kind("stepper")
    for i, target in enumerate(targets):
        t = tween(float(i), 1.0)
        stepper.Attach(t)
        target.Attach(t)
    stepper.Animate(0.5)
    del writes[:]
    stepper.Animate(0.25)
    equal(writes, [("t%d" % i, round(i * 0.5, 4)) for i in range(10)],
          label + ": one owner steps tweens of ten targets in order")

    # --- a target's hold on its tweens ------------------------------------------------------------
    # A tween its target has dropped (disposed, gone at the next update) still writes the ends
    # when finalized while the target lives, and nothing once the target is gone.
    del writes[:]
    target = kind("target")
    t = tween(4.0)
    fired = []
    t.Finished += lambda: fired.append("finished")
    target.Attach(t)
    target.Animate(0.25)
    t.Dispose()
    target.Animate(0.25)
    equal(len(list(target.controllers)), 0, label + ": the disposed tween left its target")
    t.Finalize()
    equal((writes, fired), ([("target", 0.0), ("target", 4.0)], ["finished"]),
          label + ": a dropped tween finalized on its living target writes the end")
    del writes[:]
    gone = weakref.ref(target)
    del target
    gc.collect()
    check(gone() is None, label + ": the target is gone")
    t.Finalize()
    equal((writes, fired), ([], ["finished", "finished"]), label + ": finalized after the target went, nothing is written")

    # A tween moved to a second target: the first, still stepping it, goes away and the
    # second goes on being written; when the second goes, nothing is.
    del writes[:]
    first, second, stepper = kind("first"), kind("second"), kind("stepper")
    t = tween(4.0)
    stepper.Attach(t)
    first.Attach(t)
    second.Attach(t)
    stepper.Animate(0.25)
    del first
    gc.collect()
    stepper.Animate(0.25)
    equal(writes, [("second", 0.0), ("second", 1.0)], label + ": the earlier target going leaves the later one written")
    gone = weakref.ref(second)
    del second
    gc.collect()
    check(gone() is None, label + ": the later target is gone")
    stepper.Animate(0.25)
    equal((writes[2:], t.disposed), ([], False), label + ": and then nothing is written")



# --- an entity and a widget as targets of one tween -----------------------------------------------
# The entity is written while it lives, then the widget; each holds the tween in its list.
del writes[:]
entity, widget = RecObject("entity"), RecWidget("widget")
t = tween(4.0)
widget.Attach(t)
entity.Attach(t)
widget.Animate(0.25)
entity.Animate(0.25)
equal(writes, [("entity", 0.0), ("entity", 1.0)], "the entity wins over the widget")
del entity
gc.collect()
widget.Animate(0.25)
equal(writes[2:], [("widget", 2.0)], "once the entity is gone, the widget is written")

# The entity still wins when it has dropped the tween and the widget has not.
del writes[:]
entity, widget = RecObject("entity"), RecWidget("widget")
t = tween(4.0)
widget.Attach(t)
entity.Attach(t)
entity.Animate(0.25)
t.Dispose()
entity.Animate(0.25)
t.Finalize()
equal(writes, [("entity", 0.0), ("entity", 4.0)], "a living entity that dropped the tween still wins when it is finalized")

report()

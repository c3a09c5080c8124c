# A handler removed from an event that is not firing is let go of at once, with everything its
# closure holds, and no longer counts; one removed during a firing is skipped by that firing and
# let go of when it completes. Every event the script classes expose is walked, and the bucket's
# RemoveHandler. Letting go of a handler may run script code that reaches the same event.
import gc
import time
import weakref

import core
import core.anim
import core.mod
import core.pflow
from core import Lib
from lmtest import SANITIZED, check, equal, report

SLOWER = 3.0 if SANITIZED else 1.0  # the sanitizers' build runs some three times slower
MB = 1 << 20
calls = []


def holding(name):
    """A handler whose closure holds a megabyte, and a weak reference to the handler."""
    big = bytearray(MB)

    def handler(*args, **kwargs):
        calls.append((name, len(big)))

    return handler, weakref.ref(handler)


# --- every event of every script class ------------------------------------------------------------

def owners():
    """(label, object) for every class of the script modules made without arguments."""
    made = []
    for module in (core, core.mod, core.anim, core.pflow):
        for name in sorted(dir(module)):
            cls = getattr(module, name)
            if not isinstance(cls, type) or cls is core.Event:
                continue
            try:
                obj = cls()
            except Exception:
                continue
            made.append(("%s.%s" % (module.__name__, name), obj))
    return made


walked = []
for label, obj in owners() + [("core.Event", core.Event())]:
    names = ["(itself)"] if isinstance(obj, core.Event) else \
        [n for n in sorted(dir(type(obj))) if not n.startswith("_") and isinstance(getattr(obj, n, None), core.Event)]
    for name in names:
        where = "%s.%s" % (label, name)
        handler, held = holding(where)
        if name == "(itself)":
            obj += handler
            obj -= handler
        else:
            event = getattr(obj, name)
            event += handler
            setattr(obj, name, event)
            event = getattr(obj, name)
            event -= handler
            setattr(obj, name, event)
            del event
        del handler
        check(held() is None, where + ": a removed handler is let go of at once")
        walked.append(where)
print("walked %d events of %d classes" % (len(walked), len({where.rsplit(".", 1)[0] for where in walked})))
for expected in ("core.Object.Click", "core.Object.MouseDown", "core.Widget.Click", "core.Scene.KeyDown",
                 "core.mod.Timer.Finished", "core.Event.(itself)"):
    check(expected in walked, "the walk reached " + expected)

# The bucket's change handlers.
handler, held = holding("bucket")
Lib.vars.AddHandler("removal", handler)
Lib.vars.RemoveHandler("removal", handler)
del handler
check(held() is None, "a handler removed with Lib.vars.RemoveHandler is let go of at once")
del calls[:]
Lib.vars.removal = 1
equal(calls, [], "... and is not called")

# --- removal during a firing ----------------------------------------------------------------------

ev = core.Event()
later, held = holding("later")
def remover(*args, **kwargs):
    global ev
    calls.append("remover")
    ev -= held()
    check(held() is not None, "a handler removed while its event fires is kept by the firing")
ev += remover
ev += later
del later
del calls[:]
ev()
equal(calls, ["remover"], "a handler removed earlier in the same firing is not called")
check(held() is None, "it is let go of when the firing completes")

# A handler that removes itself, in an event fired from inside another of its firings.
nested = core.Event()
depth = []
def self_removing(*args, **kwargs):
    global nested
    depth.append(1)
    if len(depth) == 1:
        nested()
    nested -= own()
nested += self_removing
own = weakref.ref(self_removing)
del self_removing
nested()
equal(len(depth), 2, "the inner firing called it too")
check(own() is None, "a handler removed in nested firings is let go of once the outer one completes")

# --- what a handler's release runs ----------------------------------------------------------------

class Releasing:
    """A handler whose release runs `action` (its __del__)."""
    def __init__(self, action):
        self.action = action

    def __call__(self, *args, **kwargs):
        calls.append("releasing")

    def __del__(self):
        self.action()


def recorder(name):
    return lambda *args, **kwargs: calls.append(name)


# (case, what the release does to the event, the calls of the firing after the removal)
ev = core.Event()
cases = (
    ("adds a handler", lambda: ev.__iadd__(recorder("added")), ["kept", "added"]),
    ("clears the event", lambda: ev.Clear(), []),
    ("fires the event", lambda: ev(), ["kept"]),
    ("removes the handler after it", lambda: ev.__isub__(kept), []),
)
for case, action, expected in cases:
    ev = core.Event()
    kept = recorder("kept")
    releasing = Releasing(lambda: (calls.append("released"), action()))
    ev += releasing
    ev += kept
    ev -= releasing
    del calls[:]
    del releasing
    equal(calls[:1], ["released"], case + ": the release ran at the removal")
    del calls[:]
    ev()
    equal(calls, expected, case + ": the firing after it")

# An event that goes with its owner, whose release of a handler drops the owner.
holder = [core.Object()]
owner = weakref.ref(holder[0])
gone = Releasing(lambda: holder.clear())
holder[0].Click += gone
holder[0].Click -= gone
del gone
gc.collect()
check(owner() is None, "a handler's release that drops the event's owner: the owner is freed")

# --- many pairs on an event that never fires ------------------------------------------------------

for size in (20000, 80000):
    ev = core.Event()
    handlers = [recorder(i) for i in range(size)]
    start = time.thread_time()
    for h in handlers:
        ev += h
        ev -= h
    spent = time.thread_time() - start
    print("%d additions and removals: %.3f s of the main thread" % (size, spent))
    check(spent < 0.5 * SLOWER, "%d additions and removals take %.2f s of the main thread" % (size, spent))
    del calls[:]
    ev()
    equal(calls, [], "%d pairs leave no handler" % size)

# Count: an entity's click events with their last handler removed count none (a widget's alike);
# the input dispatch is held to it in C++.
report()

# The measuring game of bench/objects/objects.py: prints "MEASURE name value" lines.
# Its settings come from the environment: LM_BENCH_COUNT (objects of each kind), LM_BENCH_PART
# ("time" or "memory": the memory run keeps its objects, so it runs in a process of its own).
import gc
import os
import sys
import time
from itertools import repeat

import core

COUNT = int(os.environ.get("LM_BENCH_COUNT", "100000"))
PART = os.environ.get("LM_BENCH_PART", "time")


def measure(name, value):
    print("MEASURE %s %.6g" % (name, value))
    sys.stdout.flush()


# --- memory ---------------------------------------------------------------------------------------
def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


def heap():
    """malloc's bytes in use (the C and C++ heap, and the interpreter's larger blocks)."""
    import ctypes

    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                     "uordblks", "fordblks", "keepcost")]

    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


class Plain:
    """A plain Python object holding the five values every core.Object starts with."""

    def __init__(self):
        self.id = "Object"
        self.position = (0.0, 0.0, 0.0)
        self.rotation = (0.0, 0.0, 0.0, 1.0)
        self.scale = (1.0, 1.0, 1.0)
        self.color = 0xFFFFFFFF


kept = []


def memory(name, kind):
    gc.collect()
    r, h, b = resident(), heap(), sys.getallocatedblocks()
    kept.append([kind() for _ in range(COUNT)])
    measure(name + ".resident", (resident() - r) / COUNT)
    measure(name + ".heap", (heap() - h) / COUNT)
    measure(name + ".blocks", (sys.getallocatedblocks() - b) / COUNT)


# --- time handlers --------------------------------------------------------------------------------
HANDLER = "    self.fired += 1\n"


def add_handlers(n):
    w = core.Widget()
    start = time.perf_counter()
    for i in range(n):
        w.AddTimeHandler(i / 1000.0 + 0.0005, HANDLER)
    return (time.perf_counter() - start) / n


def plain_handlers(n):
    """The same work in plain Python: each handler compiled and kept by its time."""
    by_time = {}
    start = time.perf_counter()
    for i in range(n):
        ms = int((i / 1000.0 + 0.0005) * 1000)
        space = {}
        exec(compile("def Time_msec%d_Callee(self, **kwargs):\n" % ms + HANDLER, "handler", "exec"),
             {"__builtins__": __builtins__}, space)
        by_time.setdefault(ms, []).append(space["Time_msec%d_Callee" % ms])
    return (time.perf_counter() - start) / n


# --- firing ---------------------------------------------------------------------------------------
def handler(sender=None, e=None):
    pass


def plain_calls(n):
    start = time.perf_counter()
    for i in range(n):
        handler(sender=None, e=i)
    return (time.perf_counter() - start) / n


def script_firings(ev, n):
    start = time.perf_counter()
    for i in range(n):
        ev(sender=None, e=i)
    return (time.perf_counter() - start) / n


# --- setting a number property --------------------------------------------------------------------
class Guarded(core.Text):
    """Text.size as every script sets it."""


def binding_setter(cls, name):
    """The binding layer's own setter of a property: property's own slot holds it, whatever a
    subclass of property shows as fset."""
    return vars(property)["fset"].__get__(vars(cls)[name])


class Bare(core.Text):
    """The binding layer's own setter of Text.size under a plain property: what the guarded
    property adds is measured against it."""
    size = property(vars(core.Text)["size"].fget, binding_setter(core.Text, "size"))


def property_sets(target, n):
    start = time.perf_counter()
    for i in range(n):
        target.size = 12.5
    return (time.perf_counter() - start) / n


def best(function, *args, rounds=5):
    return min(function(*args) for _ in range(rounds))


if PART == "memory":
    for kind in (core.Object, core.Widget, Plain):  # a first few settle the caches and fonts
        [kind() for _ in range(100)]
    memory("object", core.Object)
    memory("widget", core.Widget)
    memory("plain", Plain)
else:
    ev = core.Event()
    ev += handler
    owner = core.Object()
    owner.Click += handler
    calls = max(1000, COUNT * 2)
    for _ in range(2):  # warm-up
        plain_calls(calls // 10), script_firings(ev, calls // 10), script_firings(owner.Click, calls // 10)
    for _ in range(3):
        measure("fire.plain", best(plain_calls, calls) * 1e9)
        measure("fire.event", best(script_firings, ev, calls) * 1e9)
        measure("fire.objects_event", best(script_firings, owner.Click, calls) * 1e9)
    guarded, bare = Guarded(), Bare()
    for _ in range(2):  # warm-up
        property_sets(guarded, calls // 10), property_sets(bare, calls // 10)
    for _ in range(3):
        measure("set.bare", best(property_sets, bare, calls) * 1e9)
        measure("set.guarded", best(property_sets, guarded, calls) * 1e9)
    few, many = max(10, COUNT // 10), max(40, int(COUNT / 2.5))
    measure("handlers.few", add_handlers(few) * 1e6)
    measure("handlers.many", add_handlers(many) * 1e6)
    measure("handlers.plain_many", plain_handlers(many) * 1e6)

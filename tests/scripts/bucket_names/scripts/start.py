# A variable that holds no value, no listener and no handler is let go of: a game that shows,
# listens to or sets to None ever new names keeps memory flat round after round. What the
# bucket still holds stays: values, handlers and listeners of the names that have them, each
# kept while another of the three goes.
import gc

import core
from core import Lib
from lmtest import check, check_resident_growth, equal, report, status_kb

v = Lib.vars
seen = []


def handler(sender, e):
    seen.append((sender, e))


# --- what stays -----------------------------------------------------------------------------------

w = core.Widget(text="{kept}")
v.kept = "value"
w.text = ""
equal(v.kept, "value", "a value stays after its last listener went")

v.AddHandler("heard", handler)
w.text = "{heard} {heard}"
w.text = ""
v.heard = 1
equal(seen, [("heard", 1)], "a handler stays after the listeners of its name went")
v.RemoveHandler("heard", handler)

w.text = "{shown}/{shown}"
v.AddHandler("shown", handler)
v.RemoveHandler("shown", handler)
v.shown = 2
equal((w.text, seen[1:]), ("2/2", []), "a listener stays after the handler of its name went")

v.nothing = "x"
v.nothing = None
other = core.Widget(text="{nothing}")
v.nothing = 3
equal(other.text, "3", "a name set to None is heard again by a widget bound later")
other.text = "{a}{b}{a}"
other.text = "{b}"
v.b = "B"
equal(other.text, "B", "a name let go of and named again is heard again")


# A handler that takes itself off while it runs, on a name set to None: nothing calls it again.
def once(sender, e):
    seen.append(("once", e))
    v.RemoveHandler("gone", once)


v.AddHandler("gone", once)
v.gone = None
v.gone = None
equal(seen[1:], [("once", None)], "a handler that took itself off is not called again")
equal(v.gone, None, "a name set to None reads None")

# A listener that ends its registrations while notified: the others of the name still hear it.
third = core.Widget(text="{n}")
fourth = core.Widget(text="{n}!")


class Retext:
    def __str__(self):
        third.text = "plain"
        return "R"


v.n = Retext()
equal((third.text, fourth.text), ("plain", "R!"), "a widget that let go of its name while notified; the other heard it")

# --- memory over rounds of new names --------------------------------------------------------------

ROUND = 100000  # names a round: kept, they hold 10 MB and more
GROWTH = 2 * 1024 * 1024
counter = iter(range(10**9))


def names():
    return ["n%d" % next(counter) for _ in range(ROUND)]


def shown_in_a_text(ns):
    for n in ns:
        w.text = "score {%s}" % n
    w.text = ""


def shown_twice(ns):
    for n in ns:
        w.text = "{%s} of {%s}" % (n, n)
    w.text = ""


def shown_by_a_dropped_widget(ns):
    for n in ns:
        core.Widget(text="{%s}" % n)


def handler_added_and_removed(ns):
    for n in ns:
        v.AddHandler(n, handler)
        v.RemoveHandler(n, handler)


def handler_removed_unadded(ns):
    for n in ns:
        v.RemoveHandler(n, handler)


def set_to_none(ns):
    for n in ns:
        setattr(v, n, None)


def read(ns):
    for n in ns:
        getattr(v, n)


# Every way a script reaches the bucket by name: its attributes, its methods, and the widgets'
# texts that listen to it. A method the table does not cover fails the test.
CASES = [
    ("a text naming a new name, then another", shown_in_a_text, ["text"]),
    ("a text naming a new name twice", shown_twice, ["text"]),
    ("a widget showing a new name, dropped", shown_by_a_dropped_widget, ["text"]),
    ("AddHandler and RemoveHandler on a new name", handler_added_and_removed, ["AddHandler", "RemoveHandler"]),
    ("RemoveHandler of a new name", handler_removed_unadded, ["RemoveHandler"]),
    ("a new name set to None", set_to_none, ["__setattr__"]),
    ("a new name read", read, ["__getattr__"]),
]
covered = {what for _, _, reached in CASES for what in reached} | {"Clear"}  # Clear forgets all
methods = {n for n in dir(type(v)) if not n.startswith("_")} | {"__getattr__", "__setattr__"}
equal(sorted(methods - covered), [], "every way of naming a variable has a case")

for what, make, _ in CASES:
    make(names())  # warm-up: free lists and the interpreter's caches
    grown = []
    for _ in range(2):
        gc.collect()
        before = status_kb("VmRSS")
        make(names())
        gc.collect()
        grown.append((status_kb("VmRSS") - before) * 1024)
    print("%s: %d names a round, resident growth %s kB" % (what, ROUND, [g // 1024 for g in grown]), flush=True)
    # A leak grows every round: the smaller of two is what counts.
    check_resident_growth(min(grown), GROWTH, "%s: resident memory grows %d kB a round of %d"
                          % (what, min(grown) // 1024, ROUND))
report()

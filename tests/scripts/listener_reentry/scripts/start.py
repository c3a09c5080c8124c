# Script code run while the engine stands on a listener list, a text binding or a format in
# progress: a bucket value's __str__ that sets the text of the widget showing it (so its binding
# is let go of under its own notification), that sets a variable the same text shows, that drops
# the widget; an event's handler list compared (__eq__) by a removal that clears or drops the
# event. Each ends with what the script set last, and nothing runs over freed memory
# (AddressSanitizer reports it at once; the plain build shows a stale text).
import gc
import time
import weakref

import core
from core import Lib
from lmtest import SANITIZED, check, equal, report

v = Lib.vars


class Shown:
    """A variable's value whose text runs `action` the first time it is asked for."""
    def __init__(self, text, action=None):
        self.text, self.action, self.calls = text, action, 0

    def __str__(self):
        self.calls += 1
        action, self.action = self.action, None
        if action:
            action()
        return self.text


refills = []


def refill():
    """Takes the memory freed bindings leave, with texts that show if anything writes them."""
    refills.extend(core.Widget(text="refill {z}") for _ in range(64))


# --- a binding let go of under its own notification -----------------------------------------------

def set_text(widget, text):
    return lambda: (setattr(widget, "text", text), refill())


cases = [
    # (case, the widget's text, the text __str__ sets, what the widget shows at the end)
    ("a plain text", "{a}", "plain", "plain"),
    ("a text of a second variable", "{a}", "b is {b}", "b is B"),
    ("the same text again", "{a} shown", "{a} shown", "A shown"),
]
for case, text, set_to, shown in cases:
    v.a, v.b = "old", "B"
    w = core.Widget(text=text)
    v.a = Shown("A", set_text(w, set_to))
    equal(w.text, shown, case + ": the text set last stands")
    v.a = "later"
    equal(w.text, shown.replace("A", "later"), case + ": the binding set last follows its variables")
    v.b = "B2"
    equal(w.text, shown.replace("A", "later").replace("B", "B2"), case + ": ... of either bucket variable")
    w.text = ""

# The same from a second bucket variable shown by the same text, set through its own change.
v.c = "c"
w = core.Widget(text="{c}/{d}")
v.d = Shown("D", set_text(w, "{c}!"))
equal(w.text, "c!", "a second variable's value that sets the text: the new text stands")
v.d = "D2"
equal(w.text, "c!", "the variable the old text showed no longer reaches the widget")

# A value whose text sets the text of a second widget showing it, whose turn comes next: the
# second one's old binding is not called, and the words set stand.
first, second = core.Widget(text="{k}"), core.Widget(text="{k}")
v.k = Shown("K", lambda: (setattr(second, "text", "other"), refill()))
equal((first.text, second.text), ("K", "other"), "a binding let go of by an earlier listener is not called")

# A value whose text sets another variable the same text shows, before it: the inner format is
# the newest, and the outer one, done with the old value, does not overwrite it.
v.first = "B1"
w = core.Widget(text="{first} {second}")
v.second = Shown("A", lambda: setattr(v, "first", "B2"))
equal(w.text, "B2 A", "a variable set while its text was being formatted shows its new value")

# A value whose text drops the last reference to the widget showing it.
holder = [core.Widget(text="{gone}")]
gone = weakref.ref(holder[0])
v.gone = Shown("G", lambda: (holder.clear(), refill()))
gc.collect()
check(gone() is None, "the widget dropped under its own format is freed")
v.gone = "again"
equal(v.gone, "again", "a variable whose widget is gone is set as any other")

equal(sorted({w.text for w in refills}), ["refill None"], "no binding wrote into freed memory")
refills.clear()

# --- a listener list walked while a removal compares ----------------------------------------------

calls = []


class Key:
    """Compares as no handler, and meanwhile runs `action` once."""
    def __init__(self, action):
        self.action = action

    def __eq__(self, other):
        action, self.action = self.action, None
        if action:
            action()
        return False

    __hash__ = object.__hash__


def handler(name):
    return lambda *args, **kwargs: calls.append(name)


def refill_events():
    keep = []
    for _ in range(64):
        e = core.Event()
        e += handler("refill")
        keep.append(e)
    return keep


ev = core.Event()
for i in range(4):
    ev += handler(i)
kept = []
ev -= Key(lambda: (ev.Clear(), kept.append(refill_events()), ev.__iadd__(handler("after"))))
ev()
equal(calls, ["after"], "a removal whose comparison cleared the event: only the handler added since runs")

del calls[:]
w = core.Widget()
for i in range(4):
    w.Click += handler(i)
w.Click.__isub__(Key(lambda: (setattr(w, "Click", core.Event()), kept.append(refill_events()))))
w.Click()
equal(calls, [], "a removal whose comparison replaced the widget's event: none of the old handlers runs")

# A handler whose release (a clearing, the end of a single firing) adds a handler: the one added
# stands.
class Releasing:
    def __init__(self, action):
        self.action = action

    def __call__(self, *args, **kwargs):
        calls.append("releasing")

    def __del__(self):
        self.action()


del calls[:]
cleared = core.Event()
cleared += Releasing(lambda: cleared.__iadd__(handler("added")))
cleared.Clear()
cleared()
equal(calls, ["added"], "a handler added by a handler's release while the event was cleared runs")

del calls[:]
once = core.Event()
once.TriggerOnce(Releasing(lambda: once.TriggerOnce(handler("again"))))
once()
once()
equal(calls, ["releasing", "again"], "a single firing's handler whose release asks for another: it runs next")

# --- one format a change, however many placeholders -----------------------------------------------

class Counted:
    def __init__(self):
        self.calls = 0

    def __str__(self):
        self.calls += 1
        return "x"


for n in (100, 10000):
    w = core.Widget(text="{many}" * n)
    value = Counted()
    start = time.thread_time()
    for _ in range(10):
        v.many = value
        if time.thread_time() - start > 1.0:
            break  # already too slow: the checks below fail without waiting for the rest
    spent = time.thread_time() - start
    equal(value.calls, 10, "ten sets of a variable a text shows %d times: ten formats" % n)
    equal(w.text, "x" * n, "every placeholder filled")
    check(spent < 1.0, "ten sets of a variable shown %d times take %.2f s of the main thread" % (n, spent))
    w.text = ""

# A value whose text writes its own placeholder back is filled again for each repetition.
v.self_ref = "y{self_ref}"
w = core.Widget(text="{self_ref}{self_ref}")
equal(w.text, "yy{self_ref}yy{self_ref}", "a placeholder written back by a value is filled by the next repetition")

SLOWER = 3.0 if SANITIZED else 1.0  # the sanitizers' build runs the format some three times slower

# Texts of many different placeholders: a text set, and a set of each variable, cost one pass over
# the text each, not one a name.
n = 20000
for i in range(n):
    setattr(v, "b%d" % i, i % 10)
start = time.thread_time()
w = core.Widget(text="".join("{b%d}" % i for i in range(n)))
for i in range(0, n, n // 20):
    setattr(v, "b%d" % i, 7)
spent = time.thread_time() - start
equal(w.text, "".join(str(7 if i % (n // 20) == 0 else i % 10) for i in range(n)), "every one of %d names filled" % n)
# Twice what it takes (0.4 s, sanitized 1.5 s at worst), so that it holds on a machine half as
# fast: a pass a name costs a thousand times more.
check(spent < 2.0 * SLOWER, "a text of %d names set, then twenty of them, take %.2f s of the main thread" % (n, spent))
w.text = ""


# --- what a format makes --------------------------------------------------------------------------

def placeholder_names(text):
    """The names in braces, in order with repetitions: each from a '{' to the first '}' after it."""
    names, start, end = [], 0, 0
    while end != -1:
        if end > start:
            names.append(text[start + 1:end])
        start = text.find("{", end)
        if start == -1:
            break
        end = text.find("}", start)
    return names


def filled_in_turn(text):
    """The text with each name, in turn, filled in what the earlier ones made."""
    result = text
    for name in placeholder_names(text):
        result = result.replace("{" + name + "}", str(getattr(v, name)))
    return result


v.a, v.b, v.empty = "A", 2, ""
v.opens, v.closes, v.both = "{", "}", "{b}"
setattr(v, "a{b", "inner")
setattr(v, "", "nameless")
for text in ["plain", "{a}", "{a}{a}{b}", "x{a}y{b}z{missing}", "{}", "{a", "a}", "}{a}{",
             "{a{b}", "{{a}}", "{opens}a}", "{opens}{closes}", "{both}", "{b}{both}", "{opens}b}{b}",
             "{closes}{a}", "{a}{empty}{a}", "{self_ref}{b}"]:
    equal(core.Widget(text=text).text, filled_in_turn(text), "the text %r filled" % text)

report()

# Widgets showing bucket variables, each registered once per placeholder of its text: a widget
# given a plain text, or dropped, ends its own registrations, whatever the bucket holds besides;
# the other widgets of the same variables go on hearing them. Ten thousand widgets each showing
# its own variable are given plain texts, and as many dropped, in a small part of a second of the
# main thread.
import gc
import os
import time
import weakref

import core
from core import Lib
from lmtest import SANITIZED, check, equal, report

SLOWER = 3.0 if SANITIZED else 1.0  # the sanitizers' build runs some three times slower
v = Lib.vars


class Counted:
    """A value that counts how often a text asked for it."""
    def __init__(self, text):
        self.text, self.calls = text, 0

    def __str__(self):
        self.calls += 1
        return self.text


# --- registrations ended one widget at a time -----------------------------------------------------

v.a, v.b = "A", "B"
twice, once, other = core.Widget(text="{a} {a}"), core.Widget(text="{a}/{b}"), core.Widget(text="{b}")
v.a = "A2"
equal((twice.text, once.text, other.text), ("A2 A2", "A2/B", "B"), "every widget of a follows it")

twice.text = "plain"
value = Counted("A3")
v.a = value
equal((twice.text, once.text), ("plain", "A3/B"), "a widget given a plain text no longer follows a; the other does")
equal(value.calls, 1, "the remaining widget formats once for the change")

once.text = "{b}!"
v.a, v.b = "A4", "B2"
equal((once.text, other.text), ("B2!", "B2"), "a widget given a text of other names follows those only")

del other
gc.collect()
v.b = "B3"
equal(once.text, "B3!", "a dropped widget leaves the others of its variable registered")

twice.text = "{a}{a}"
v.a = "x"
equal(twice.text, "xx", "a widget bound again follows its variable again")

# Clear drops every registration: a widget bound before it is not told of later changes, and
# ending such a widget's binding afterwards (a new text, the widget dropped) reaches nothing Clear
# let go of. A Clear that kept the registrations would end the process there, so those steps run
# first in a child process, whose end this process reads and names; only when it came through
# are they run here.
v.Clear()
v.a = "after"
equal(twice.text, "xx", "after Clear the old bindings hear nothing")


def bound_again_after_clear():
    """A widget bound before Clear given a text of the variable, then a plain one, and a widget
    bound before Clear dropped: what each binding then shows."""
    twice.text = "{a}"
    shown = [twice.text]
    twice.text = ""
    bystander = core.Widget(text="{a}")
    v.Clear()
    del bystander
    gc.collect()
    v.a = "again"
    return shown + [twice.text]


EXPECTED = ["after", ""]
child = os.fork()
if child == 0:
    try:
        code = 0 if bound_again_after_clear() == EXPECTED else 1
    except BaseException:
        code = 2
    os._exit(code)
_, status = os.waitpid(child, 0)
ended = ("by signal %d" % os.WTERMSIG(status) if os.WIFSIGNALED(status) else
         "with status %d" % os.WEXITSTATUS(status))
equal(ended, "with status 0", "a widget bound before Clear, bound again and ended after it, or dropped, "
      "leaves the process running (0; 1: it showed other texts; 2: it raised)")
if ended == "with status 0":
    equal(bound_again_after_clear(), EXPECTED, "a binding made after Clear hears its variable, and a plain text "
          "ends it")

# --- ten thousand widgets, each its own variable --------------------------------------------------

N = 10000
for i in range(N):
    setattr(v, "own%d" % i, i)
retexted = [core.Widget(text="{own%d}" % i) for i in range(N)]
dropped = [core.Widget(text="{own%d} {own%d}" % (i, i)) for i in range(N)]
equal((retexted[-1].text, dropped[-1].text), (str(N - 1), "%d %d" % (N - 1, N - 1)), "the widgets show their variables")

start = time.thread_time()
for w in retexted:
    w.text = "plain"
retext = time.thread_time() - start
last = weakref.ref(dropped[-1])
start = time.thread_time()
del dropped[:]
gc.collect()
drop = time.thread_time() - start
check(last() is None, "the dropped widgets are freed")
print("%d widgets given plain texts: %.3f s; %d dropped: %.3f s of the main thread" % (N, retext, N, drop))
check(retext < 0.5 * SLOWER, "%d widgets given plain texts take %.2f s of the main thread" % (N, retext))
check(drop < 0.5 * SLOWER, "%d widgets dropped take %.2f s of the main thread" % (N, drop))
v.own7 = "seven"
equal(retexted[7].text, "plain", "a widget given a plain text keeps it")
report()

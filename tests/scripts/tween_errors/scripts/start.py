# Script errors inside controllers: a tween or timer whose script part raises during a frame
# is printed and disposed without Finished, and the frame goes on; a script's own Finalize
# call still raises to it.
import core
import core.mod as mod
from lmtest import check, equal, raises, report


class Things(core.Object):
    pass


o = Things()
o.v = 0.0
bad = mod.Tween().Variable("missing", 1.0)
bad.time = 1
good = mod.Tween().Variable("v", 5.0)
finished = []
bad.Finished += lambda: finished.append("bad")
good.Finished += lambda: finished.append("good")
o.Attach(bad)
o.Attach(good)
o.Animate(0.5)
equal((bad.disposed, finished), (True, ["good"]), "a missing attribute disposes without Finished")
equal((good.disposed, o.v), (True, 5.0), "the next tween still ran")

refused = mod.Tween().Variable("v", 1.0)
o.v = "text"
o.Attach(refused)
o.Animate(0.1)
check(refused.disposed, "a value that does not convert disposes the tween")

t = mod.Tween().Variable("disposed", 1.0)
o.Attach(t)
raises(AttributeError, t.Finalize)

def broken(target):
    raise ValueError("callback fails")

tm = mod.Timer()
tm.time = 0.5
tm.callback = broken
ended = []
tm.Finished += lambda: ended.append(1)
o.Attach(tm)
o.Animate(1)
equal((tm.disposed, ended, tm.value), (True, [], 2.0), "a failing callback disposes without Finished")

tm = mod.Timer()
tm.time = 0.5
tm.condition = lambda target: "yes"
o.Attach(tm)
o.Animate(0.5)
check(tm.disposed, "a condition answering a string is an error")

tm = mod.Timer()
tm.callback = broken
o.Attach(tm)
raises(ValueError, tm.Finalize)

an = mod.Animator()
an.type = "Spin"
equal(an.type, mod.Animator.Unknown, "Spin is Unknown")
# A curve's or an end's name in bytes that are not text is written to standard error with
# those bytes as \xNN, so the line stays UTF-8 (test.txt reads each).
tw = mod.Tween()
tw.easer = b"Cu\xffbic"
tw.flags = b"\xfeOut"
report()

import core
from core import Lib
from lmtest import check, equal, raises, report

v = Lib.vars
equal(v.x, None, "a variable never assigned")
v.name = "Ann"
equal(v.name, "Ann", "a stored value")
v.Score = 1
v.score = 2
equal((v.Score, v.score), (1, 2), "names are case-sensitive")
check(Lib.vars.name == "Ann", "every Lib.vars is the one bucket")

seen = []
def changed(sender, e):
    seen.append((sender, e, Lib.vars.name))
v.AddHandler("name", changed)
v.name = "Bob"
equal(seen, [("name", "Bob", "Ann")], "the handler sees the old value")
v.name = "Bob"
equal(len(seen), 2, "an equal value fires too")
v.RemoveHandler(variable="name", handler=changed)
v.name = "Cy"
equal(len(seen), 2, "a removed handler is not called")
v.RemoveHandler("unknown", changed)

def failing(sender, e):
    raise RuntimeError("handler failure")
v.AddHandler(variable="n", handler=failing)
v.n = 5
equal(v.n, 5, "a failing handler does not stop the assignment")

# Clearing the bucket from a change handler destroys the firing event: nothing runs after.
order = []
def clearing(sender, e):
    order.append("clearing")
    Lib.vars.Clear()
v.AddHandler("z", clearing)
v.AddHandler("z", lambda sender, e: order.append("late"))
v.z = 1
equal(order, ["clearing"], "no handler runs after the bucket was cleared")
equal(v.z, 1, "the value is stored after the clearing handler")

v.Clear = 3
check(callable(v.Clear), "Clear stays the method")
v.Clear()
equal(v.name, None, "Clear empties the bucket")
report()

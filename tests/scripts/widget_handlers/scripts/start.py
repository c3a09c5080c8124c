import core
from lmtest import check, equal, raises, report


class Button(core.Widget):
    pass


b = Button(id="b")
b.log = []  # handlers see only builtins and core: they reach the log through self

# A Click handler takes (self, sender, e); with_params False, or a name that is no event,
# takes keywords only.
check(b.AddEventHandler("Click", "    self.log.append(('click', sender is self, e))\n"), "Click")
b.Click(sender=b, e=7)
equal(b.log, [("click", True, 7)], "the compiled Click handler")
check(b.AddEventHandler("DoubleClick", "    self.log.append(('double', kwargs))\n", False),
      "with_params False")
b.DoubleClick(x=1)
equal(b.log[-1], ("double", {"x": 1}), "keywords only")
check(b.AddEventHandler("Opened", "    self.log.append('opened')\n"), "a new event")
equal(type(b.Opened).__name__, "Event", "the name became an event")
b.Opened()
equal(b.log[-1], "opened", "its handler runs")
b.Misc = 5
check(b.AddEventHandler("Misc", ""), "empty code")
equal(type(b.Misc).__name__, "Event", "empty code on a non-event: an empty event")
check(b.AddEventHandler("MouseMove", "    x = 1\r\n    self.log.append(('move', x))\r\n"),
      "code written with CR LF line ends")
b.MouseMove(sender=b, e=None)
equal(b.log[-1], ("move", 1), "the carriage returns are dropped before compiling")
check(raises(SyntaxError, b.AddEventHandler, "KeyUp", "    def (\n"), "a syntax error raises")
check(not hasattr(b, "KeyUp_Callee"), "nothing was added")

# Time handlers: names from the milliseconds, both handlers of one time fire once each.
check(not b.AddTimeHandler(-1, "    pass\n"), "a time below 0")
check(b.AddTimeHandler(0.0015, "    self.log.append('first')\n"), "0.0015 s")
check(hasattr(b, "Time_msec1"), "the event Time_msec1")
check(b.AddTimeHandler(0.0015, "    self.log.append('second')\n"), "the same time again")
check(b.AddTimeHandler(0.25, "    self.log.append('quarter')\n"), "0.25 s")
check(hasattr(b, "Time_msec250"), "the event Time_msec250")
del b.log[:]
b.Animate(0.1)
equal(b.log, ["first", "second"], "both handlers of one time, once each")
b.Animate(0.2)
equal(b.log, ["first", "second", "quarter"], "the next time")
check(raises(SyntaxError, b.AddTimeHandler, 1.0, "    (\n"), "a time handler's syntax error")
check(not hasattr(b, "Time_msec1000") or type(b.Time_msec1000).__name__ == "Event",
      "no time handler added")
b.Animate(1.0)
equal(b.log[-1], "quarter", "the broken handler never runs")

# Attach with keywords.
parent = core.Widget(id="parent")
panel = core.Widget(id="panel")
got = parent.Attach(panel, show="Click", flags=3)
check(got is panel, "Attach with keywords gives the object")
check(panel.parent is parent, "and attaches it")
equal((panel.visible, panel.flags), (False, 3), "hidden until Click; other keywords are set")
parent.Click(sender=parent, e=None)
check(panel.visible, "Click shows it (Show ignores the event's sender and e)")
check(parent.Hide("panel") and not panel.visible, "Hide by name")
check(parent.Show(name="panel") and panel.visible, "Show by keyword")
check(not parent.Show("nobody"), "Show of an id nobody has")
check(raises(TypeError, parent.Show, "a", "b"), "one name at most")
other = core.Widget(id="other")
check(parent.Attach(other) is None, "Attach(widget) alone gives None")
check(parent.Attach(3) is None, "an unsupported object gives None")
check(parent.Attach("text", x=1) is None, "text is unsupported too")

# Operators and identity.
a, c = core.Widget(id="a"), core.Widget(id="c")
check((a << c) is a, "a << c gives a")
check(c.parent is a, "c under a")
d = core.Widget(id="d")
check((d >> a) is d, "d >> a gives d")
check(d.parent is a, "d under a")
check(a == a and a != c and a != None and not (a == None), "== and != by uid")
equal(hash(a), a.uid, "hash by uid")
# Controllers on widgets: << and Attach add them; an Animator is one of a kind per target.
import core.mod
host = core.Widget(id="host")
first = core.mod.Animator()
check((host << first) is host, "<< a controller gives the widget")
second = core.mod.Animator()
check(host.Attach(second) is second, "Attach(controller) gives the controller")
check(first.disposed and not second.disposed, "the second Animator displaces the first")
tween = core.mod.Tween()
check(host.Attach(tween, rate=2.0) is tween, "Attach with keywords sets them on the controller")
equal(tween.rate, 2.0, "the keyword")
equal(len(list(host.controllers)), 3, "all three in the list until the next update")
host.Animate(0.1)
equal(len(list(host.controllers)), 2, "the disposed one is dropped at the update")
host.ClearControllers()
check(second.disposed and tween.disposed, "ClearControllers disposes them")
host.Animate(0.1)
equal(list(host.controllers), [], "and the next update drops them")
report()

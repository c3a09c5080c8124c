# A running scene's desktop replaced, or its widgets and controllers let go of, by the very
# handlers its own walks run: a time handler, a Timer, a LostFocus handler, a controller's
# __del__ that animates again, a child whose __del__ walks 3 000 widgets. The old desktop
# outlives the walk that started on it, the new one is walked from the next frame, and every
# object made is freed once the game lets go of it.
#
# Right after each switch the game makes desktops that take the freed one's memory, each with a
# widget whose handler marks it when run, and each selected, with a LostFocus handler that marks
# it: no scene ever animates them and nothing unselects them, so a walk that went on over freed
# memory shows as a mark (AddressSanitizer reports it at once).
import gc
import weakref

import core
import core.mod as mod
from lmtest import check, equal, report

made = []      # weak references to every object the cases make
refills = []   # the desktops made right after a switch
unselected = []  # the refills a focus walk unselected


def track(obj):
    made.append(weakref.ref(obj))
    return obj


class Marked(core.Widget):
    pass


def lost_focus(sender, e):
    unselected.append(sender.id)


def refill():
    for _ in range(64):
        d = core.Desktop()
        d.id = "refill"
        w = Marked(id="refill")
        w.ran = False
        w.AddTimeHandler(0.0, "    self.ran = True\n")
        d << w
        d.selected = True
        d.LostFocus += lost_focus
        refills.append(d)


def switch():
    """Gives the running scene a new desktop: nothing else holds the old one."""
    fresh = track(Fresh())
    core.Lib.scene.ui = fresh
    refill()


class Fresh(core.Desktop):
    """The desktop a switch puts in place: walked from the next frame on."""
    def __init__(self):
        core.Desktop.__init__(self)
        self.frames = 0
        self.AddTimeHandler(0.0, "    self.frames += 1\n")


class Root(core.Desktop):
    def swap(self):
        switch()


class Leaf(core.Widget):
    def swap(self):
        switch()


def end_when(scene, done):
    """Ends the run once done() holds after a frame, or after 1 000 frames."""
    frames = [0]

    def frame(target):
        frames[0] += 1
        if done() or frames[0] >= 1000:
            target.Dispose()
    t = mod.Timer()
    t.time = 0.0
    t.repeats = 0
    t.callback = frame
    scene.Attach(t)


def switched(scene):
    return lambda: isinstance(scene.ui, Fresh) and scene.ui.frames >= 2


def run(scene, done=None):
    end_when(scene, done or switched(scene))
    core.Lib.scene = scene
    scene.Run()
    core.Lib.scene = None


def old_desktop(with_leaves=3):
    d = track(Root())
    for i in range(with_leaves):
        d << track(Leaf(id="leaf%d" % i, width=20, height=20))
    return d


def finish(case, scene):
    ui = scene.ui
    check(isinstance(ui, Fresh), "%s: the scene has the new desktop" % case)
    check(ui.frames >= 1, "%s: the new desktop was walked from the next frame" % case)
    equal([w.id for d in refills for w in d.nodes if w.ran], [],
          "%s: no walk went on over freed memory" % case)
    equal(unselected, [], "%s: no focus walk went on over freed memory" % case)
    refills.clear()


# --- a desktop replaced from its own walk ---------------------------------------------------------

def from_time_handler(on_root):
    scene = track(core.Scene())
    d = old_desktop()
    owner = d if on_root else list(d.nodes)[1]
    owner.AddTimeHandler(0.05, "    self.swap()\n")  # finish() sees that it switched
    scene.ui = d
    d = owner = None
    return scene


def from_timer(on_root):
    scene = track(core.Scene())
    d = old_desktop()
    owner = d if on_root else list(d.nodes)[1]
    t = mod.Timer()
    t.time = 0.05
    t.callback = lambda target: target.swap()
    owner.Attach(t)
    scene.ui = d
    d = owner = t = None
    return scene


SWITCHES = [
    ("a time handler of the desktop", lambda: from_time_handler(True)),
    ("a time handler of a widget", lambda: from_time_handler(False)),
    ("a Timer on the desktop", lambda: from_timer(True)),
    ("a Timer on a widget", lambda: from_timer(False)),
]
for case, make in SWITCHES:
    scene = make()
    run(scene)
    finish(case, scene)
    scene = None


# --- a desktop replaced from a focus walk ---------------------------------------------------------

scene = track(core.Scene())
d = old_desktop()
a, b = list(d.nodes)[:2]
a.selected = True
a.LostFocus += lambda sender, e: switch()
scene.ui = d
d = None
core.Lib.scene = scene
b.selected = True   # unselects the whole tree first: a's handler frees the old desktop
core.Lib.scene = None
check(b.selected and not a.selected, "the focus walk finished on the old desktop")
check(isinstance(scene.ui, Fresh), "a LostFocus handler gave the scene its new desktop")
a = b = None
run(scene)
finish("a LostFocus handler", scene)
scene = None


# --- a controller let go of in a nested Animate, whose __del__ animates again ---------------------

class Sleeper(mod.Timer):
    """A timer that never fires; let go of, it attaches more and animates its widget again."""
    def __init__(self, widget):
        mod.Timer.__init__(self)
        self.time = 1000.0
        self.widget = widget

    def __del__(self):
        w = self.widget()
        if w is not None:
            for _ in range(300):
                w.Attach(track(Idle()))
            w.Animate(0.01)


class Idle(mod.Timer):
    def __init__(self):
        mod.Timer.__init__(self)
        self.time = 1000.0


w = track(core.Widget(id="owner"))
for _ in range(100):
    w.Attach(track(Idle()))
dying = track(Sleeper(weakref.ref(w)))
w.Attach(dying)
nested = []


def release_and_nest(target):
    # The outer walk still holds the sleeper in its running list; the nested one drops it from
    # the widget's own, so the outer walk lets go of it last.
    global dying
    if dying is not None:
        dying.Dispose()
        dying = None
        nested.append(True)
        target.Animate(0.01)


t = mod.Timer()
t.time = 0.0
t.callback = release_and_nest
w.Attach(t)
t = None
w.Animate(0.01)
equal(nested, [True], "the timer let go of the sleeper in a nested Animate")
w.Animate(0.01)
check(sum(1 for _ in w.controllers) >= 400, "the sleeper's __del__ attached its timers")
w = None


# --- a child moved away mid-walk, whose __del__ walks a widget of 3 000 children ------------------

big = track(core.Widget(id="big"))
for _ in range(3000):
    big << core.Widget(id="small")
walked = []


class Walker(core.Widget):
    def __del__(self):
        big.Animate(0.01)
        walked.append(True)


class Mover(core.Widget):
    def move(self):
        # The walker goes under a parent that goes at once: the walk holds the last share.
        away = core.Widget(id="away")
        for child in list(self.parent.linked):
            if isinstance(child, Walker):
                away << child


scene = track(core.Scene())
d = track(core.Desktop())
mover = Mover(id="mover")
mover.AddTimeHandler(0.05, "    self.move()\n")  # the walkers' count below sees that it moved them
d << mover
for _ in range(5):
    d << track(Walker(id="walker"))
scene.ui = d
d = mover = None
run(scene, lambda: len(walked) == 5)
equal(len(walked), 5, "each walker's __del__ walked the 3 000 children once its walk let go")
scene = None
big = None



# --- a disposed controller whose __del__ attaches another to its owner ----------------------------
# The owner's update lets go of the disposed one once its list is whole again: the __del__ finds
# the list without holes, and the controller it attaches stays.

class Replacer(Idle):
    """A disposed timer that, let go of, attaches a fresh one to its owner and looks at its list."""
    seen = []

    def __init__(self, owner):
        Idle.__init__(self)
        self.owner = owner

    def __del__(self):
        owner = self.owner()
        if owner is not None:
            owner.Attach(track(Idle()))
            Replacer.seen.append([type(c).__name__ for c in owner.controllers])


for case, owner in [("an entity", core.Object()), ("a widget", core.Widget())]:
    track(owner)
    Replacer.seen.clear()
    kept = [track(Idle()) for _ in range(3)]
    for c in kept:
        owner.Attach(c)
        gone = track(Replacer(weakref.ref(owner)))
        owner.Attach(gone)
        gone.Dispose()
    c = gone = None
    owner.Animate(0.01)
    equal(Replacer.seen, [["Idle"] * n for n in (4, 5, 6)],
          "%s: each __del__ found the list whole, with what it attached" % case)
    equal(sum(1 for _ in owner.controllers), 6, "%s: the attached controllers stay" % case)
    kept = owner = None


# --- a release that sets the same property again --------------------------------------------------
# The old value's last share goes while the property is set: its __del__ sets the property once
# more, and finds the new value in place, not the one being freed.

class Again:
    """Sets a property of its holder again when let go of (at most twice)."""
    times = []

    def __init__(self, store):
        self.store = store

    def __del__(self):
        if len(Again.times) < 2:
            Again.times.append(True)
            self.store()


class AgainDesktop(core.Desktop):
    pass


class AgainObject(core.Object):
    pass


scene = track(core.Scene())
follow = mod.Follow()
clicked = core.Widget(id="clicked")


def set_ui():
    scene.ui = AgainDesktop()


def set_target():
    follow.target = AgainObject()


fired = []


def set_event():
    source = core.Widget()
    source.Click += lambda sender, e: fired.append("again")
    clicked.Click = source.Click


def give(make, store):
    obj = make()
    obj.again = Again(store)
    return obj


AGAIN = [
    ("scene.ui", lambda: setattr(scene, "ui", give(AgainDesktop, set_ui)), lambda: scene.ui),
    ("Follow.target", lambda: setattr(follow, "target", give(AgainObject, set_target)),
     lambda: follow.target),
]
for case, first, read in AGAIN:
    Again.times.clear()
    first()
    first()                      # lets go of the first one, whose __del__ sets it again,
    #                              which lets go of the second one, whose __del__ does too
    equal(len(Again.times), 2, "%s: each old value's release set it again" % case)
    check(read() is not None, "%s: the property holds a live value" % case)

Again.times.clear()
handler = Again(set_event)
clicked.Click += lambda sender, e, keep=handler: None
handler = None
clicked.Click = core.Widget().Click   # the old handlers go, and the last one sets Click again
equal(len(Again.times), 1, "Click: the old handler's release set the event again")
clicked.Click(sender=clicked, e=None)
equal(fired, ["again"], "Click holds what was set last, by the release")
scene = follow = clicked = None

gc.collect()
alive = [r() for r in made if r() is not None]
equal([type(o).__name__ for o in alive], [], "every object the cases made is freed")
report()

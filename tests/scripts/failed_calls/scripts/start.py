# The engine calls a script's handlers, callbacks, conditions, time handlers and the classes of
# entity trees; a call that fails says who made it. A call that fails before the script's code
# runs (a handler with other parameters, a callback that is a text) has no traceback: its
# error's note names the event and its owner, the timer or the tween, and what the call passes.
# An error raised in the script's own code keeps its traceback and gets the same note. Each
# mistake is made here and the log is read for the exact lines; the tweens' deferred mistakes
# (a misspelt attribute, a value of another kind) and the style reader's are read for words of
# the binding layer or of C++ as well.
import os

import blockfile
import core
import core.mod as mod
from lmtest import check, equal, log_lines, report

# What no line of the log may hold.
FORBIDDEN = ["std::", "boost::", "math::", "client::", "shared_ptr", "{lvalue}", "did not match C++ signature",
             "lexical cast", "rvalue", "converter", "_object", "basic_string"]

scene = core.Scene()
scene.id = "harbour"
core.Lib.scene = scene
fired = []


class Dusk(core.Object):
    def Listen(self):  # a bound method that takes no sender and e
        fired.append("Listen")


dusk = Dusk(id="dusk")
scene << dusk
tower = core.Object(id="tower")
scene << tower


# --- fired at once --------------------------------------------------------------------------------
# A handler of the key, as other engines write it, fired by the script itself.
def on_key(key):
    fired.append("on_key")


scene.KeyDown += on_key
scene.KeyDown(sender=scene, e="a")
scene.KeyDown -= on_key

# A bound method, fired by the engine: a console line fires Command with sender and e.
scene.Command += dusk.Listen
scene.console.Exec("ships")

# Entity events the engine fires without arguments, and with sender and e.
holder = core.Object(id="holder")
holder.ParentChanged += lambda sender, e: fired.append("ParentChanged")
holder.Created += lambda: fired.append("Created")
dusk << holder

# A variable of Lib.vars whose handler takes nothing.
core.Lib.vars.AddHandler("ships", lambda: fired.append("ships"))
core.Lib.vars.ships = 3

# An entity tree whose class wants an argument.
with open("game/scripts/trees.py", "w") as f:
    f.write("import core\n\nclass Buoy(core.Object):\n    def __init__(self, colour):\n"
            "        core.Object.__init__(self)\n")
blockfile.entity_file([blockfile.entity_tree("trees", "Buoy")]).write("game/buoys.blk")
scene.LoadEntities("buoys.blk")

# A style value with a unit.
with open("game/px.css", "w") as f:
    f.write("Widget { width: 300px; height: 20; }\n")
desktop = core.Desktop()
scene.ui = desktop
desktop.LoadStyle("px.css")
label = core.Widget(id="label", text="px")
desktop << label
equal(label.height, 20, "the declaration after the one that cannot be read still applies")


# --- fired in the frames that follow --------------------------------------------------------------
def opener():  # a handler made inside a function is named without the function around it
    def on_open(sender, e):
        fired.append("on_open")
    return on_open


scene.SceneOpen += opener()


def attach(timer_or_tween, **values):
    for key, value in values.items():
        setattr(timer_or_tween, key, value)
    timer_or_tween.Finished += lambda: fired.append("Finished of %s" % values.get("note"))
    dusk.Attach(timer_or_tween)
    return timer_or_tween


def tick():
    fired.append("tick")


attach(mod.Timer(), time=0.01, callback=tick, note="tick")
attach(mod.Timer(), time=0.01, callback="print('x')", note="text")
attach(mod.Timer(), time=0.01, repeats=3, callback=lambda target: None, condition=lambda: True, note="condition")
misspelt = mod.Tween()
misspelt.Variable("lh_fal", 1.0)
attach(misspelt, time=0.2, note="misspelt")
dusk.lh_fall = 0.0
two = mod.Tween().AddPosition((150, 150))
tower.Attach(two)
two.time = 0.1
two.Finished += lambda: fired.append("Finished of two")
# A number for a text: the conversion of the text would have named its library.
worded = mod.Tween()
worded.Variable("text", 1.0)
worded.time = 0.1
label.Attach(worded)
ended = mod.Tween()
ended.time = 0.01
ended.Finished += lambda sender, e: fired.append("Finished with sender and e")
dusk.Attach(ended)
walker = mod.PathFollower()
walker.MovementFailed += lambda sender, e: fired.append("MovementFailed")
tower.Attach(walker)
label.AddTimeHandler(0.01, "    1 / 0")
pulse = mod.Animator()
pulse.rate = 4  # four seconds of its own in the scene's one: CycleFinished fires
pulse.CycleFinished += lambda sender, e: fired.append("CycleFinished")
tower.Attach(pulse)
turn = mod.LookAt()
turn.speed = 3600
turn.target = (0, 100, 0)
turn.RotationFinished += lambda sender, e: fired.append("RotationFinished")
dusk.Attach(turn)
badge = core.Widget(id="badge")
badge.Created += lambda: fired.append("badge Created")
desktop << badge

# A second of the scene's time: the fade-in (half a second) ends, and every timer expires.
keeper = core.Object(id="keeper")
scene << keeper
end = mod.Timer()
end.time = 1.0
end.callback = lambda target: setattr(scene, "result", "done")
keeper.Attach(end)
try:
    equal(scene.Run(), "done", "the scene ran its second")
except Exception as error:  # a failed call must never leave the frame
    check(False, "the scene's Run raised %s: %s" % (type(error).__name__, error))

# None of the handlers above ran, and the timers and tweens that failed fired no Finished.
equal(fired, [], "no failed handler ran, and no timer or tween whose call failed fired Finished")


# --- what the log says ----------------------------------------------------------------------------
with open(__file__, encoding="utf-8") as f:
    FIRED_AT = [n for n, line in enumerate(f, 1) if line.startswith("scene.KeyDown(sender=scene")][0]
def logged(line):
    """The count of log lines that are exactly this line."""
    return sum(1 for text in log_lines(line) if text == line)


LINES = [
    # the error, then its note, each a whole line of the log (and whether it comes again)
    ("TypeError: on_key() got an unexpected keyword argument 'sender'",
     "an event fired at start.py, line %d, with sender and e called on_key" % FIRED_AT),
    ("TypeError: Dusk.Listen() got an unexpected keyword argument 'sender'",
     "Command of Scene 'harbour' called Dusk.Listen: its handlers are called with sender and e"),
    ("TypeError: <lambda>() missing 2 required positional arguments: 'sender' and 'e'",
     "ParentChanged of Object 'holder' called <lambda>: its handlers are called with no arguments"),
    ("TypeError: <lambda>() got an unexpected keyword argument 'sender'",
     "Created of Object 'holder' called <lambda>: its handlers are called with sender and e"),
    ("TypeError: <lambda>() got an unexpected keyword argument 'sender'",
     "the change of the variable ships of Lib.vars called <lambda>: its handlers are called with sender "
     "(the variable's name) and e (its new value)"),
    ("TypeError: Buoy.__init__() missing 1 required positional argument: 'colour'",
     "LoadEntities made trees.Buoy of the file's tree: the class is called with no arguments and makes an entity"),
    ("TypeError: opener.<locals>.on_open() missing 2 required positional arguments: 'sender' and 'e'",
     "SceneOpen of Scene 'harbour' called on_open: its handlers are called with no arguments"),
    ("TypeError: tick() takes 0 positional arguments but 1 was given",
     "the Timer on Dusk 'dusk' called its callback tick: a timer's callback is called with one value, the "
     "timer's target; the timer ends here, and its Finished does not fire"),
    ("TypeError: 'str' object is not callable",
     "the Timer on Dusk 'dusk' called its callback str \"print('x')\": a timer's callback is called with one "
     "value, the timer's target; the timer ends here, and its Finished does not fire"),
    ("TypeError: <lambda>() takes 0 positional arguments but 1 was given",
     "the Timer on Dusk 'dusk' asked its condition <lambda>: a timer's condition is called with one value, the "
     "timer's target, and answers True to go on; the timer ends here, and its Finished does not fire"),
    ("AttributeError: 'Dusk' object has no attribute 'lh_fal'. Did you mean: 'lh_fall'?",
     "the Tween on Dusk 'dusk' moves lh_fal to float 1.0; the tween ends here, and its Finished does not fire"),
    ("TypeError: Tween on Object 'tower' cannot move position, Vector3 (0, 0, 0), to Vector2 (150, 150): it "
     "takes a Vector3 or (x, y, z) there",
     "the Tween on Object 'tower' moves position to Vector2 (150, 150); the tween ends here, and its Finished "
     "does not fire"),
    ("TypeError: Tween on Widget 'label' cannot move text, str 'px', to float 1.0: it takes a text there",
     "the Tween on Widget 'label' moves text to float 1.0; the tween ends here, and its Finished does not fire"),
    ("TypeError: <lambda>() missing 2 required positional arguments: 'sender' and 'e'",
     "Finished of the Tween on Dusk 'dusk' called <lambda>: its handlers are called with no arguments"),
    ("TypeError: <lambda>() missing 2 required positional arguments: 'sender' and 'e'",
     "MovementFailed of the PathFollower on Object 'tower' called <lambda>: its handlers are called with no "
     "arguments"),
    ("ZeroDivisionError: division by zero",
     "Time_msec9 of Widget 'label' called Time_msec9_Callee: its handlers are called with no arguments"),
    ("TypeError: <lambda>() missing 2 required positional arguments: 'sender' and 'e'",
     "CycleFinished of the Animator on Object 'tower' called <lambda>: its handlers are called with no arguments",
     "at each firing"),
    ("TypeError: <lambda>() missing 2 required positional arguments: 'sender' and 'e'",
     "RotationFinished of the LookAt on Dusk 'dusk' called <lambda>: its handlers are called with no arguments"),
    ("TypeError: <lambda>() got an unexpected keyword argument 'sender'",
     "Created of Widget 'badge' called <lambda>: its handlers are called with sender and e"),
    ("px.css, line 1: width 300px cannot be read: it takes a whole number (pixels), written without a unit: "
     "300, not 300px", None),
]
with open(os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log"),
          errors="replace") as f:
    log = [line.rstrip("\n") for line in f]
for error, note, *repeated in LINES:
    check(error in log, "the log has the error %r" % error)
    if note is None:
        continue
    places = [i for i, line in enumerate(log) if line == note]
    if repeated:  # an event that fires again fails again: each firing is told
        check(len(places) >= 1, "the note is logged: %r" % note)
    else:
        equal(len(places), 1, "the note is logged once: %r" % note)
    check(any(log[i - 1] == error for i in places), "the note %r follows its error %r" % (note, error))
for word in FORBIDDEN:
    held = [line for line in log if word in line]
    check(not held, "no line of the log holds %r: %r" % (word, held[:2]))
report()

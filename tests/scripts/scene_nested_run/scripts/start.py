# A scene run again from inside its own frame: a timer of the scene calls Run on it, and the
# nested frame loop runs the scene (and the timers it gained meanwhile) until the scene closes.
# Then the outer frame resumes where it stood and its Run returns the same result. One-shot
# timers that end inside the nested run fire once each; those of objects outside the scene
# never fire.
import core
import core.mod as mod
from lmtest import check, equal, report

fired = {}
nested = []
outside_fired = []


def one_shot(name, seconds, callback=None):
    t = mod.Timer()
    t.time = seconds
    t.repeats = 1

    def call(target):
        fired[name] = fired.get(name, 0) + 1
        if callback:
            callback(target)
    t.callback = call
    return t


class Stage(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.depth = 0


stage = Stage()
core.Lib.scene = stage


def run_again(scene):
    # The scene's list of controllers grows before the nested run, so the run walks a longer
    # list than the frame it stands in.
    for i in range(64):
        scene.Attach(one_shot("inner%d" % i, 0.01 * (1 + i % 5)))
    for i in range(16):
        child = core.Object()
        child.Attach(one_shot("child%d" % i, 0.02))
        scene.Attach(child)
    scene.Attach(one_shot("close", 0.2, lambda s: s.Dispose()))
    scene.depth += 1
    nested.append(scene.Run())
    scene.depth -= 1


# Controllers after the one that runs the scene again, in the same frame's walk.
stage.Attach(one_shot("again", 0.05, run_again))
for i in range(32):
    stage.Attach(one_shot("outer%d" % i, 0.05 + 0.01 * (i % 3)))

loose = core.Object()
loose.Attach(one_shot("loose", 0.01, lambda o: outside_fired.append(o)))

result = stage.Run()
core.Lib.scene = None

equal(nested, [""], "the nested Run returned once, with the scene's result")
equal(result, "", "the outer Run returned the same result")
equal(stage.depth, 0, "the timer's callback returned after the nested run")
equal(sorted(n for n, c in fired.items() if c != 1), [], "no timer fired more than once")
missing = [n for n in ["again", "close"] + ["inner%d" % i for i in range(64)] +
           ["child%d" % i for i in range(16)] if n not in fired]
equal(missing, [], "every timer that ended inside the nested run fired")
equal(sorted(n for n in fired if n.startswith("outer")), sorted("outer%d" % i for i in range(32)),
      "the timers beside the one that ran the scene again fired")
equal(outside_fired, [], "a timer of an object in no scene never fired")
report()

# In developer mode every frame draws the scene's statistics, its clock in whole seconds among
# them. A script may set the clock to anything: past the int range the seconds shown stop at
# its ends, where their conversion used to be undefined (the sanitizers' build stops on it).
import core
import core.mod as mod
from lmtest import equal, report

for clock in (1e30, -1e30, float("nan"), float("inf")):
    scene = core.Scene()
    core.Lib.scene = scene
    frames = []

    def tick(target, scene=scene, clock=clock, frames=frames):
        frames.append(1)
        if len(frames) == 2:
            scene.time = clock  # drawn at this frame's end and the next one's
        elif len(frames) >= 4:
            scene.result = "done"

    keeper = core.Object()
    timer = mod.Timer()
    timer.time = 0.001
    timer.repeats = 0
    timer.callback = tick
    keeper.Attach(timer)
    scene << keeper
    equal(scene.Run(), "done", "frames drawn with the clock at %r" % clock)
    core.Lib.scene = None
report()

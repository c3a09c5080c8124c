# Sixty scenes run one after another, each with a timer whose callback names its scene, as every
# menu does. The scene and its timer's handler hold each other, so each ended scene waits for
# Python's collector; the collector is kept off here, as a game cannot count on when it runs. An
# ended run gives its frame memory back, so the scenes do not add up under the cap.
import gc

import core
import core.mod as mod
from lmtest import check, equal, report

MB = 1 << 20


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def run_scene(number):
    scene = core.Scene()
    core.Lib.scene = scene
    frames = []

    def tick(target):
        frames.append(scene.time)
        if len(frames) >= 3 and not scene.result:
            scene.result = "scene %d" % number

    keeper = core.Object()
    timer = mod.Timer()
    timer.time, timer.repeats, timer.callback = 0.001, 0, tick
    keeper.Attach(timer)
    scene << keeper
    return scene.Run()


gc.disable()
results = [run_scene(0)]
after_first = status_kb("VmSize")
for number in range(1, 60):
    results.append(run_scene(number))
core.Lib.scene = None
grown = (status_kb("VmSize") - after_first) * 1024
gc.enable()
print("address space after the first scene: %d MB; after sixty: +%d MB" % (after_first // 1024, grown // MB))
equal(results, ["scene %d" % n for n in range(60)], "every scene ran to its result")
# Each ended scene still held (it waits for the collector) costs its entities and small lists;
# frame pools of 100 MB each would pass this at the second.
check(grown < 60 * MB, "fifty-nine more scenes take under 60 MB of address space (%d MB)" % (grown // MB))
report()

# Sixty scenes run one after another, each with a timer whose callback names its scene, as every
# menu does. The scene and its timer's handler hold each other, so each ended scene waits for
# Python's collector; the collector is kept off here, as a game cannot count on when it runs. An
# ended run gives its frame memory back, so the scenes do not add up under the cap.
import gc

import core
from lmtest import check_resident_growth, equal, report, run_ticking, status_kb

MB = 1 << 20


def run_scene(number):
    scene = core.Scene()
    core.Lib.scene = scene
    frames = []

    def tick(target):
        frames.append(scene.time)
        if len(frames) >= 3 and not scene.result:
            scene.result = "scene %d" % number

    return run_ticking(scene, tick)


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
check_resident_growth(grown, 60 * MB, "fifty-nine more scenes take under 60 MB of address space (%d MB)" % (grown // MB))
report()

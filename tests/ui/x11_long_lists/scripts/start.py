# A combo box of thousands of entries, shown on the display: each change costs the toolkit what
# it changes, so adding is about linear in the entries, and selecting or clearing is quick.
# Main-thread CPU seconds, with room for a slow machine: a box that did work over all its
# entries at every change took several times these bounds.
import time
import core
import core.system as system
from lmtest import check, report, run_ticking

ENTRIES = 4000
window = system.Window("Long Lists", core.Point(0, 0), core.Size(300, 300))
box = system.ComboBox()
window.Attach(box, id="box", position=core.Point(10, 10), size=core.Size(200, 30))
window.Show()

start = time.thread_time()
for i in range(ENTRIES):
    box.AddItem("item %d" % i)
adding = time.thread_time() - start

scene = core.Scene()
core.Lib.scene = scene
marks = []


def tick(target):
    marks.append(time.thread_time())
    if len(marks) == 2:
        box.selectedindex = ENTRIES - 1
    if len(marks) == 6:
        scene.result = "done"


run_ticking(scene, tick)
frame = max(b - a for a, b in zip(marks, marks[1:]))
start = time.thread_time()
box.Clear()
clearing = time.thread_time() - start

print("%d entries: adding %.2f s, worst frame %.2f s, clearing %.2f s" % (ENTRIES, adding, frame, clearing))
check(adding < 1.0, "adding %d entries took %.2f s" % (ENTRIES, adding))
check(frame < 1.5, "the frames after selecting the last entry took up to %.2f s" % frame)
check(clearing < 0.15, "clearing took %.2f s" % clearing)
check(box.selectedindex == -1 and len(box) == 0, "cleared")
report()

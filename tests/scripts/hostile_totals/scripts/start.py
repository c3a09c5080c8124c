# The sizes one door already bounds, tried at the doors beside it, under a 2 GB cap: a widget
# text of ten million characters, a text of twenty million line feeds, one birth of a million
# whose duration is set ten times, ten births of a million on one emitter and a thousand small
# spawns, and a loose file past the size a file may have. Each case is judged by what it laid
# out and drew, by the time its main thread spends on it (time.thread_time: the software
# renderer's own threads, and a busy machine, do not count) and by how far its peak memory rises
# (the widget text by the heap it holds once laid out, counted block by block, which the
# allocator's keeping of freed pages does not move); each bound names its object in one line.
import ctypes
import gc
import os
import time

import bitmapfont
import core
import core.mod as mod
import core.pflow as pflow
from lmtest import SANITIZED, check, check_resident_growth, desktop_with, equal, log_lines, press_f12, read_bmp, report, status_kb

# The sanitizers' build runs every instruction a few times slower.
SLOWER = 3.0 if SANITIZED else 1.0
MB = 1 << 20

os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
os.makedirs("game/ui", exist_ok=True)
with open("game/ui/words.css", "w") as sheet:
    sheet.write("#words { position: absolute; left: 20; top: 20; font-family: system; font-size: 16;"
                " color: yellow; }\n")


def cost(run):
    """Runs run(); answers the CPU seconds the main thread spent on it and how far the process's
    peak resident memory rose above what it held before, in bytes."""
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")  # the peak starts again from what is resident now
    before = status_kb("VmRSS")
    started = time.thread_time()
    run()
    return time.thread_time() - started, (status_kb("VmHWM") - before) * 1024


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks",
                 "keepcost")]


_libc = ctypes.CDLL(None)
_libc.mallinfo2.restype = MallInfo2


def heap_in_use():
    """The bytes the process's allocations hold now, in every arena and in mapped blocks: what
    was freed counts nothing, however many pages the allocator keeps for later."""
    info = _libc.mallinfo2()
    return info.uordblks + info.hblkhd


def play(build, seconds, each_frame=None):
    """Runs a scene with what build made for seconds of its clock, calling each_frame(scene) once
    a frame."""
    scene = core.Scene()
    core.Lib.scene = scene
    build(scene)
    seen = []

    def tick(target):
        if seen and seen[-1] == scene.time:
            return
        seen.append(scene.time)
        if each_frame:
            each_frame(scene)
        if scene.time >= seconds and not scene.result:
            scene.result = "done"

    clock = core.Object()
    timer = mod.Timer()
    timer.time, timer.repeats, timer.callback = 0.001, 0, tick
    clock.Attach(timer)
    scene << clock
    equal(scene.Run(), "done", "the scene ran to its end")
    core.Lib.scene = None
    # The scene and its clock's handler hold each other: the cases must not pile up their
    # scenes and particles under the cap until the collector happens to run.
    del scene, clock, timer, tick
    gc.collect()


# --- a widget's text ------------------------------------------------------------------------------
laid_out = {}  # the size of each text played, as its widget laid it out in its last frame
held = {}  # the heap each text holds in its widget once laid out
relaid = {}  # the CPU seconds RELAYOUTS layouts of each text cost the main thread
# Laid out and measured again and again, a pixel to the side and back: a text laid out or
# measured whole costs each time in full, the start of it that one surface draws the same few
# glyphs every time.
RELAYOUTS = 50


def relayout(widget):
    """Lays the widget's text out and measures it RELAYOUTS times inside one frame; answers the
    CPU seconds that took."""
    started = time.thread_time()
    for i in range(1, RELAYOUTS + 1):
        widget.position = core.geom.Vector2(i % 2, 0)
        widget.Animate(0.0)
        widget.text_width
    return time.thread_time() - started


def widget_with(words, shoot=False):
    widgets = []

    def build(scene):
        widget = desktop_with(scene, "ui/words.css", id="words")
        widgets.append(widget)
        # Counted before the scene draws anything: the heap the words hold laid out.
        before = heap_in_use()
        widget.text = words
        widget.Animate(0.0)
        held[len(words)] = heap_in_use() - before
    shots = []

    def each_frame(scene):
        widget = widgets[0]
        if len(words) not in relaid:
            relaid[len(words)] = relayout(widget)
        laid_out[len(words)] = (widget.text_width, widget.text_height)
        if shoot and scene.time >= 1.5 and not shots:
            press_f12()
            shots.append(scene.time)
    return lambda: play(build, 2.0, each_frame)


# Under the software renderer the suite runs on, drawing any text at all costs the frames far
# more CPU than leaving it empty, so a text's length is judged against the start of it that one
# surface draws (the same glyphs on the screen); its memory against an empty text.
# Words, so that the text wraps into lines at the widget's width.
WORDS = "012345678 " * (10 ** 6)
DRAWN = WORDS[:4096]
empty_cpu, empty_peak = cost(widget_with(""))
drawn_cpu, drawn_peak = cost(widget_with(DRAWN))
long_cpu, long_peak = cost(widget_with(WORDS, shoot=True))
print("widget text: empty %.2f s, %d MB; its drawn start %.2f s, %d MB; ten million characters %.2f s, %d MB"
      % (empty_cpu, empty_peak // MB, drawn_cpu, drawn_peak // MB, long_cpu, long_peak // MB))
print("laid out %d times: its drawn start %.3f s, holding %d kB; ten million characters %.3f s, holding %d kB"
      % (RELAYOUTS, relaid[len(DRAWN)], held[len(DRAWN)] // 1024, relaid[len(WORDS)], held[len(WORDS)] // 1024))
# What the long text lays out is its drawn start, glyph for glyph: its lines wrap at the same
# width and stand as high as that start's.
equal(laid_out[len(WORDS)], laid_out[len(DRAWN)], "a widget text of 10 ** 7 characters lays out its drawn start")
check(laid_out[len(DRAWN)][1] > 0, "the drawn start has lines (%r)" % (laid_out[len(DRAWN)],))
# Taking the ten million characters in (a copy, a scan for placeholders) costs about half a
# second here on its own, so the whole run is given room for a machine twice as slow; a text laid
# out or measured whole is caught by the fifty layouts below, each of which would pay for it.
check(long_cpu - drawn_cpu < 2.0 * SLOWER,
      "and costs the main thread under 2 s more (%.2f s)" % (long_cpu - drawn_cpu))
check(relaid[len(WORDS)] - relaid[len(DRAWN)] < 0.1 * SLOWER,
      "and laid out and measured %d times costs under 0.1 s more than its drawn start (%.3f s)"
      % (RELAYOUTS, relaid[len(WORDS)] - relaid[len(DRAWN)]))
# The heap is counted block by block as the engine holds it, so the allocator's pages do not
# blur it: a few copies of the text, and nothing for each of its glyphs.
check_resident_growth(held[len(WORDS)], 4 * len(WORDS),
                      "and holds under 4 bytes a character laid out (%d kB)" % (held[len(WORDS)] // 1024))
equal(len(log_lines("Widget words: 10000000 characters are more than one surface draws")), 1,
      "the widget says once that its text is cut")

shots = sorted(os.listdir("screenshots")) if os.path.isdir("screenshots") else []
check(len(shots) == 1, "the screenshot was taken: %r" % shots)
if shots:
    width, height, pixel = read_bmp(os.path.join("screenshots", shots[-1]))

    def yellow(box):
        x0, y0, x1, y1 = box
        return sum(1 for y in range(y0, y1) for x in range(x0, x1)
                   if (lambda p: p[0] > 160 and p[1] > 160 and p[2] < 96)(pixel(x, y)))
    # The first line's glyphs, 16 pixels high below (20, 20); nothing of the text far below it.
    first = yellow((20, 20, 180, 60))
    below = yellow((20, 300, 180, 320))
    check(first > 100, "the first glyphs are on the screen (%d yellow pixels)" % first)
    equal(below, 0, "nothing yellow below the text's line")


# --- a text of line feeds -------------------------------------------------------------------------
FEEDS = "\n" * (20 * 10 ** 6)
feeds = core.Text(id="feeds")


def set_feeds():
    feeds.text = ""
    feeds.text = FEEDS


# Twenty megabytes pass through the script door in three copies, and on a busy virtual machine
# touching that much fresh memory can take half a second by itself: the least of three runs is
# judged, the layout's own cost being the same in each.
runs = [cost(set_feeds) for _ in range(3)]
feeds_cpu, feeds_peak = min(run[0] for run in runs), max(run[1] for run in runs)
print("a text of 2 * 10 ** 7 line feeds: %.2f s, %d MB" % (feeds_cpu, feeds_peak // MB))
check(feeds_cpu < 1.0 * SLOWER, "twenty million line feeds lay out in under 1 s (%.2f s)" % feeds_cpu)
check_resident_growth(feeds_peak, 200 * MB, "in the room of a few copies of the text (%d MB)" % (feeds_peak // MB))
play(lambda scene: scene.__lshift__(feeds), 0.5)
equal(len(feeds.text), 20 * 10 ** 6, "the text keeps every line feed")


# --- an emitter's total ---------------------------------------------------------------------------
def emitter(name):
    e = pflow.Emitter()
    e.id = name
    e.dispose_when_finished = False
    return e


def birth(name):
    b = pflow.BirthBox()
    b.id = name
    b.count = 10 ** 6
    b.lifespan = (10, 0)
    return b


def durations():
    e = emitter("durations")
    b = birth("again")
    e << b
    for i in range(10):
        b.duration = (0, 0.1 * i)
    play(lambda scene: scene.__lshift__(e), 0.25)


def births():
    e = emitter("births")
    for i in range(10):
        e << birth("birth%d" % i)
    play(lambda scene: scene.__lshift__(e), 0.25)


def setters():
    """A thousand spawns of 2000: room that grew by each spawn alone would copy every particle
    before it a thousand times over."""
    e = emitter("setters")
    b = birth("small")
    b.count = 2000
    e << b
    for i in range(1000):
        b.count = 2000 + i % 2
    play(lambda scene: scene.__lshift__(e), 0.25)


for name, run in (("durations", durations), ("births", births), ("setters", setters)):
    spent, peak = cost(run)
    print("emitter %s: %.2f s, %d MB" % (name, spent, peak // MB))
    check(spent < 5.0 * SLOWER, "%s: under 5 s of CPU (%.2f s)" % (name, spent))
    check_resident_growth(peak, 500 * MB, "%s: under 500 MB more (%d MB)" % (name, peak // MB))
    equal(len(log_lines("Emitter %s holds 2000000 particles, the most an emitter holds" % name)), 1,
          "%s: the emitter says once that its spawns are cut" % name)


# --- a loose file past the limit ------------------------------------------------------------------
with open("game/big.txt", "wb") as big:
    big.truncate(257 * MB)  # sparse: it takes no room on the disk
found = core.Lib.file.CheckFile("big.txt")
for _ in range(2):
    try:
        core.Desktop().LoadStyle("big.txt")
    except RuntimeError:
        pass  # a sheet that cannot be read is an error to the script
missing = log_lines("File big.txt is not found")
named = log_lines("big.txt is 269484032 bytes, more than the 268435456 a file may have")
print("CheckFile %s; %d lines say it is missing; %r" % (found, len(missing), named))
equal(found, not missing, "CheckFile and opening agree")
equal(len(named), 1, "the file and the limit are named once")
report()

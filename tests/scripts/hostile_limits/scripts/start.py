# Values a script can give that no frame could carry: a birth of a billion particles, a text of
# ten million characters, a border image tiled a pixel at a time over a 99999-pixel widget (and
# over a small one whose cells each stay under the limit while their sum does not), sizes
# past the int range, a handler that fires its own event. Each plays for two seconds of a running scene under a 2 GB
# cap: nothing raises unexplained, the launcher goes on, no frame after the first takes 100 ms
# of the main thread's time, and each limit says so in one line that names the object.
import io
import os
import sys
import time

import bitmapfont
import core
import core.mod as mod
import core.pflow as pflow
from lmtest import check, desktop_with, equal, report
from tga import Image, write_tga

SECONDS = 2.0
# The sanitizers' build runs every instruction a few times slower.
FRAME_LIMIT = 0.3 if "ASAN_OPTIONS" in os.environ else 0.1

os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
os.makedirs("game/textures", exist_ok=True)
os.makedirs("game/ui", exist_ok=True)
write_tga("game/textures/dots.tga", Image(2, 2, (255, 255, 255, 255)))
write_tga("game/textures/nine.tga", Image(3, 3, (255, 255, 255, 255)))
with open("game/ui/tiles.css", "w") as sheet:
    sheet.write("#tiles { width: 99999; height: 99999; border-image: textures/dots round; }\n")
    # Cut a pixel in from each side: its middle cell takes 3969 tiles, its sides 252, its corners 4.
    sheet.write("#cells { width: 62; height: 62; border-width: 1; border-image: textures/nine round; }\n")


def play(name, build, first_frame=None):
    """Runs a scene with what build made for SECONDS of its clock; answers the frames' lengths
    after the first."""
    scene = core.Scene()
    core.Lib.scene = scene
    build(scene)
    # A frame's cost is the time the main thread spends on it (time.thread_time), where the
    # engine steps, lays out and draws: on a machine busy with other work its wall time
    # (perf_counter, printed) also counts the moments the thread waited for a processor.
    frames = []  # (scene time, wall clock, thread time) at each new frame
    start = []

    def tick(target):
        if frames and frames[-1][0] == scene.time:
            return
        frames.append((scene.time, time.perf_counter(), time.thread_time()))
        if first_frame and len(frames) == 1:
            first_frame()
        if not start:
            start.append(scene.time)
        elif scene.time - start[0] >= SECONDS and not scene.result:
            scene.result = "done"

    clock = core.Object()
    timer = mod.Timer()
    timer.time = 0.001
    timer.repeats = 0  # for as long as it lives
    timer.callback = tick
    clock.Attach(timer)
    scene << clock
    equal(scene.Run(), "done", name + ": the scene ran to its end")
    core.Lib.scene = None
    # Stamped as each frame updates: the first step holds the first frame's render, the second
    # the second's, in which the device compiles what it draws with (an empty scene takes as
    # long there). The frames after those are judged.
    lengths = [b[2] - a[2] for a, b in zip(frames, frames[1:])]
    walls = [b[1] - a[1] for a, b in zip(frames, frames[1:])]
    check(len(lengths) >= 3, name + ": frames were played (%d)" % len(lengths))
    slowest = max(lengths[2:], default=0)
    slow = [round(l * 1000) for l in lengths[2:] if l >= FRAME_LIMIT]
    # One late frame may still be the machine's (a page fault storm, a preempted lock); a case
    # that costs its frames makes every one late.
    check(len(slow) <= 1 and slowest < 5 * FRAME_LIMIT,
          name + ": no frame after the first takes %.0f ms of the main thread (late: %s)" % (
              FRAME_LIMIT * 1000, slow))
    print("%s: %d frames, the slowest after the first %.1f ms of the main thread, %.1f ms of the clock" % (
        name, len(lengths), slowest * 1000, max(walls[2:], default=0) * 1000))
    return scene


# --- particles ------------------------------------------------------------------------------------
def particles(scene):
    emitter = pflow.Emitter()
    emitter.dispose_when_finished = False
    birth = pflow.BirthBox()
    birth.id = "flood"
    emitter << birth
    started = time.perf_counter()
    birth.count = 10 ** 9
    print("count = 10 ** 9 took %.0f ms" % ((time.perf_counter() - started) * 1000))
    equal(birth.count, 10 ** 9, "the count keeps what was asked")
    scene << emitter


play("particles", particles)


# --- text -----------------------------------------------------------------------------------------
def long_text(scene):
    words = "0123456789" * (10 ** 6)
    started = time.perf_counter()
    text = core.Text(id="scroll", text=words)
    print("a text of 10 ** 7 characters took %.0f ms" % ((time.perf_counter() - started) * 1000))
    equal(len(text.text), 10 ** 7, "the text keeps every character")
    check(0 < text.width, "its first glyphs are laid out")
    scene << text


play("text", long_text)


# --- border image ---------------------------------------------------------------------------------
def tiles(scene):
    widget = desktop_with(scene, "ui/tiles.css", id="tiles")
    equal(widget.width, 99999, "the widget is as wide as its sheet says")
    # Every cell under the limit, their sum past it: the limit is the widget's, not a cell's.
    scene.ui << core.Widget(id="cells")


play("border image", tiles)


# --- sizes past the int range ---------------------------------------------------------------------
# A script may give a widget's size, or the part of its image it shows, in any float, and a sheet
# any int as a line height, which a text of many lines multiplies: past the int range a size
# stops at its ends, and NaN gives 0, which leaves the size to the style.
LARGEST, SMALLEST = 2 ** 31 - 1, -2 ** 31
with open("game/ui/sizes.css", "w") as sheet:
    sheet.write("Widget { font-family: system; }\n#tall { line-height: 1083783187; }\n")


def huge_sizes(scene):
    auto = desktop_with(scene, "ui/sizes.css", id="auto")  # its width left to the style
    desktop = scene.ui
    cases = [("wide", 1e30, 1.0, LARGEST, 1), ("negative", -1e30, 3e9, SMALLEST, LARGEST),
             ("nan", float("nan"), float("inf"), auto.width, LARGEST)]
    for name, width, height, wide, high in cases:
        widget = core.Widget(name, None, width, height)
        desktop << widget
        equal((widget.width, widget.height), (wide, high), "%s: the size given as %r by %r" % (name, width, height))
    shown = core.Widget(id="shown", image="textures/dots")
    shown.uv = (0, 0, 1e30, -1e30)
    desktop << shown
    part = shown.iuv
    equal((part.left, part.top, part.right, part.bottom), (0, 0, LARGEST, SMALLEST),
          "the image's part in pixels stops at the ends")
    tall = core.Widget(id="tall", text="A\nB")
    desktop << tall
    tall.UpdateStyle()
    equal(tall.height, LARGEST, "two lines of more than half the range")
    # A camera whose viewport spans the whole int range, shifted by the most an offset takes:
    # the screen's rectangle worked out from them stops at the range's ends, and the renderer
    # refuses it.
    camera = core.media.Camera()
    camera.viewport = (SMALLEST, SMALLEST, LARGEST, LARGEST)
    camera.offset = (SMALLEST, LARGEST)
    scene.camera = camera
    equal(scene.camera.viewport.right, LARGEST, "the camera keeps the viewport it was given")


play("sizes past the int range", huge_sizes)


# --- a handler that fires its own event -----------------------------------------------------------
echo = core.Event()


def again():
    echo()


echo += again
printed = []


def fire_and_read():
    """Fires the event with the script error stream read into a text: the traceback must reach
    it, not the interpreter's last-resort dump."""
    stream, sys.stderr = sys.stderr, io.StringIO()
    try:
        echo()
    finally:
        captured, sys.stderr = sys.stderr.getvalue(), stream
    if not printed:
        printed.append(captured)


# The firing costs the recursion and its traceback's printing: it runs in the first frame, and
# the scene then plays on with the handler in place.
play("recursion", lambda scene: None, fire_and_read)

# A handler that fires its own event twice: once the limit has stopped it, the event fires no
# further until its outermost firing is over, or every level would go down to the limit again
# (two to the power of the limit firings, a hang).
twice = core.Event()


def both():
    twice()
    twice()


twice += both
doubled = []


def fire_twice():
    stream, sys.stderr = sys.stderr, io.StringIO()
    try:
        twice()
        twice()  # the next firing runs afresh
    finally:
        captured, sys.stderr = sys.stderr.getvalue(), stream
    doubled.append(captured)


play("recursion twice", lambda scene: None, fire_twice)
check(len(doubled) == 1 and doubled[0].count("Traceback (most recent call last)") == 2,
      "each firing of the doubled recursion is reported once: %d reports"
      % (doubled[0].count("Traceback (most recent call last)") if doubled else -1))
report_text = printed[0] if printed else ""
check("Traceback (most recent call last)" in report_text, "the handler's error is printed with its traceback")
check("RecursionError" in report_text, "it names the error: %r" % report_text[-200:])
check("in again" in report_text and "echo()" in report_text, "it shows the handler and the firing")
print("Event recursion: %s" % report_text.strip().splitlines()[-1] if report_text else "Event recursion: nothing printed")
report()

# Checks for script tests. The runner copies this module into each test game's scripts
# folder; a test's start script calls the checks and ends with report().
import ctypes
import os
import struct
import sys
import traceback

_checks = 0
_failures = 0


# AddressSanitizer keeps freed memory in quarantine (up to 256 MB) before it reuses it, so the
# resident memory of a sanitized run grows whatever a game lets go of: a bound on resident growth
# holds only without it (the sanitized copy of the suite still runs every other check).
SANITIZED = "ASAN_OPTIONS" in os.environ


def check_resident_growth(grown, limit, what):
    """Checks that resident memory (or address space) grew by at most limit bytes, where it can
    be measured."""
    if SANITIZED:
        print("not checked under AddressSanitizer, whose quarantine holds freed memory: " + what)
        return
    check(grown <= limit, what)


def check(condition, what):
    global _checks, _failures
    _checks += 1
    if not condition:
        _failures += 1
        # The line of the game's own call, past equal() and raises() in this module.
        frames = [f for f in traceback.extract_stack() if f.filename != __file__]
        line = frames[-1].lineno if frames else 0
        sys.stderr.write("CHECK FAILED: %s (line %d)\n" % (what, line))


def equal(got, expected, what):
    check(got == expected, "%s: got %r, expected %r" % (what, got, expected))


def raises(kind, function, *args, **kwargs):
    try:
        function(*args, **kwargs)
    except kind:
        return True
    except Exception as error:  # the wrong kind of error
        check(False, "%s raised %r, expected %s" % (function, error, kind.__name__))
        return False
    check(False, "%s raised nothing, expected %s" % (function, kind.__name__))
    return False


def desktop_with(scene, sheet, **keywords):
    """Gives the scene a desktop styled by the sheet (a file name under game/) and one widget
    made with the keywords; answers the widget."""
    import core
    desktop = core.Desktop()
    desktop.LoadStyle(sheet)
    scene.ui = desktop
    widget = core.Widget(**keywords)
    desktop << widget
    return widget


def every_frame(scene, callback, nopause=False):
    """Calls callback(target) once a frame from a timer on a new entity of the scene; answers
    the entity. With nopause the calls go on while the scene is paused."""
    import core
    import core.mod
    keeper = core.Object()
    keeper.nopause = nopause
    scene << keeper
    timer = core.mod.Timer()
    timer.time = 0
    timer.repeats = 0
    timer.callback = callback
    keeper.Attach(timer)
    return keeper


def log_lines(text):
    """The lines of the engine's log (system.log) that contain text."""
    path = os.path.join(os.environ.get("XDG_DATA_HOME", ""), "Brindlecraft", "Lanternmoor", "system.log")
    with open(path, errors="replace") as log:
        return [line.rstrip("\n") for line in log if text in line]


def status_kb(field):
    """A field of the process's /proc status in kB (VmRSS, VmHWM, VmSize), 0 when missing."""
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def restart_peak():
    """Starts the peak resident memory (VmHWM) again from what is resident now; answers that in
    kB, so that (status_kb("VmHWM") - restart_peak()) * 1024 is how far a run raised it."""
    with open("/proc/self/clear_refs", "w") as refs:
        refs.write("5")
    return status_kb("VmRSS")


def run_ticking(scene, tick):
    """Runs the scene with tick(target) called by a timer at every frame (as a menu's timer
    would); answers the scene's result."""
    every_frame(scene, tick)
    return scene.Run()


_SDL = []


def press_f12():
    """Asks the launcher's window for a screenshot as the player does, through SDL's own queue."""
    # The launcher has SDL loaded by this name already. Searching for the library runs other
    # programs (ldconfig), which on a busy machine made the frame of the key press last seconds.
    if not _SDL:
        _SDL.append(ctypes.CDLL("libSDL2-2.0.so.0"))
    sdl = _SDL[0]
    event = ctypes.create_string_buffer(56)  # SDL_Event
    # SDL_KEYDOWN, timestamp, window, pressed, no repeat, then the key: scancode F12 (69).
    struct.pack_into("<IIIBBxxiiHxxI", event, 0, 0x300, 0, 0, 1, 0, 69, 0x40000045, 0, 0)
    check(sdl.SDL_PushEvent(event) == 1, "the key press is queued")


def screenshots():
    """The names in the screenshots folder F12 writes to (none before the first picture)."""
    return set(os.listdir("screenshots")) if os.path.isdir("screenshots") else set()


def run_to_screenshot(scene, after=1.0, give_up=30):
    """Runs the scene, asks for an F12 screenshot once its clock passes `after` seconds (a scene
    fades in over its first half second) and ends it with the result "shot" as soon as the
    picture is written, before its fade-out could darken anything; after `give_up` seconds
    without one it ends with "no screenshot". Answers (the scene's result, the paths of the
    pictures written meanwhile)."""
    before = screenshots()
    asked = []

    def tick(target):
        if scene.time >= after and not asked:
            press_f12()
            asked.append(scene.time)
        if asked and screenshots() - before and not scene.result:
            scene.result = "shot"
        if scene.time >= give_up and not scene.result:
            scene.result = "no screenshot"

    result = run_ticking(scene, tick)
    return result, [os.path.join("screenshots", name) for name in sorted(screenshots() - before)]


def read_bmp(path):
    """(width, height, pixel(x, y) -> (r, g, b)) of an uncompressed BMP of 24 or 32 bits."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    stride = (width * bits + 31) // 32 * 4
    step = bits // 8

    def pixel(x, y):
        row = height - 1 - y if height > 0 else y
        at = offset + row * stride + x * step
        return data[at + 2], data[at + 1], data[at]

    return width, abs(height), pixel


# The guard's own process: while the game writes to its standard input it waits; after `stall`
# seconds without a byte it opens every named pipe under the folder for reading and writing
# without waiting, which lets an open waiting on one go on, and closes it again, which ends a read
# of it. At the end of its input it prints how often it had to.
_GUARD = r"""
import os, select, stat, sys, time
folder, stall = sys.argv[1], float(sys.argv[2])
released = 0
while True:
    if select.select([0], [], [], stall)[0]:
        if not os.read(0, 4096):
            break
        continue
    released += 1
    for top, dirs, files in os.walk(folder):
        for name in files:
            path = os.path.join(top, name)
            try:
                if stat.S_ISFIFO(os.lstat(path).st_mode):
                    fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
                    time.sleep(0.1)
                    os.close(fd)
            except OSError:
                pass
print(released)
"""


class PipeGuard:
    """For a game that makes named pipes where the engine must never wait on one: a process of
    its own that, when the game has not called progress() for `stall` seconds (an open waiting
    on a pipe under `folder`), lets the open go on, so the game fails by name instead of hanging
    until the runner's timeout. The stall is seconds long: no slow machine takes that for one
    call. close() answers how often it had to let an open go."""

    def __init__(self, folder, stall=5):
        import shutil
        import subprocess
        python = shutil.which("python3") or "/usr/bin/python3"
        self._process = subprocess.Popen([python, "-c", _GUARD, folder, str(stall)],
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def progress(self):
        self._process.stdin.write(b".")
        self._process.stdin.flush()

    def close(self):
        self._process.stdin.close()
        released = self._process.stdout.read()
        self._process.wait()
        return int(released or 0)


def report():
    """Prints the verdict the runner reads. A game that made no check at all has tested nothing
    and fails."""
    if _failures:
        print("REPORT failed: %d of %d checks" % (_failures, _checks))
    elif not _checks:
        print("REPORT failed: no checks were made")
    else:
        print("REPORT ok: %d checks" % _checks)


def skip(why):
    """Ends the test as skipped: something it needs from outside the system under test is
    missing here. Never for a symptom the test exists to catch; after a failed check the
    runner counts the game as failed, not skipped."""
    if _failures:
        report()
    print("REPORT skipped: %s" % why)
    raise SystemExit(0)

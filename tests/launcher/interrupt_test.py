#!/usr/bin/python3.11
"""Ctrl+C in the terminal, sent to the real launcher and engine as a terminal sends it, and
SIGTERM, as a session or service manager sends it.

  interrupt_test.py LAUNCHER

Each case writes a small game, starts the launcher on it with SIGINT and SIGTERM at their
default dispositions, waits for the game to print READY, sends the case's signal (twice for
"a second signal") and judges the exit, the output and the options file. The options file
holds other bytes before the run, so finding the launcher's own four bytes afterwards shows it
was written. Where a signal lands in a loop of failing calls is a race, so those loops are
tried three times a signal, three at a time.
"""
# Sections:
#   games that loop
#   games that block or run on after the quit
#   the cases
#   a run
#   main
import concurrent.futures
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

# --- games that loop ------------------------------------------------------------------------------
FRAME_LOOP = '''
import core
scene = core.Scene()
core.Lib.scene = scene
def opened():
    print("READY")
scene.SceneOpen += opened
print("Run returned %r" % scene.Run())
'''

START_LOOPS = '''
import core
print("READY")
while True:
    pass
'''

HANDLER_LOOPS = '''
import core
scene = core.Scene()
core.Lib.scene = scene
def opened():
    print("READY")
    while True:
        pass
scene.SceneOpen += opened
print("Run returned %r" % scene.Run())
'''

CAUGHT_THEN_LOOPS = '''
import core
print("READY")
try:
    while True:
        pass
except KeyboardInterrupt:
    print("CAUGHT")
while True:
    pass
'''

# The script's own loop calls the engine, which calls a handler back: the interrupt lands in
# the handler (it sleeps most of each call) and must reach the loop, not end the handler only.
BUSY_EVENT = '''
import time
import core
event = core.Event()
def busy():
    time.sleep(0.01)
event += busy
'''

START_FIRES = BUSY_EVENT + '''
print("READY")
while True:
    event()
'''

HANDLER_FIRES = BUSY_EVENT + '''
scene = core.Scene()
core.Lib.scene = scene
def opened():
    print("READY")
    while True:
        event()
scene.SceneOpen += opened
print("Run returned %r" % scene.Run())
'''

# A handler's own loop runs a scene inside the outer one's run, and that scene's handler loops
# calling the engine: the first signal must end both runs, not the inner one only.
NESTED_RUN = BUSY_EVENT + '''
outer = core.Scene()
inner = core.Scene()
core.Lib.scene = outer
def inner_opened():
    print("READY")
    while True:
        event()
inner.SceneOpen += inner_opened
runs = core.Event()
def run_inner():
    core.Lib.scene = inner
    inner.Run()
runs += run_inner
def outer_opened():
    while True:
        runs()
outer.SceneOpen += outer_opened
print("Run returned %r" % outer.Run())
'''

# Three runs deep: a handler of the outer run runs a scene whose handler runs a third, whose
# handler loops calling the engine. The first signal must end all three, each run's handler
# taking the interrupt again when the run inside it returns.
NESTED_TWICE = BUSY_EVENT + '''
outer, middle, inner = core.Scene(), core.Scene(), core.Scene()
core.Lib.scene = outer
def inner_opened():
    print("READY")
    while True:
        event()
inner.SceneOpen += inner_opened
def runs_of(scene):
    runs = core.Event()
    def run():
        core.Lib.scene = scene
        scene.Run()
    runs += run
    def opened():
        while True:
            runs()
    return opened
middle.SceneOpen += runs_of(inner)
outer.SceneOpen += runs_of(middle)
print("Run returned %r" % outer.Run())
'''

# Loops of failing calls: the interrupt lands in the Python that explains each failure (or
# names the failed handler), most of the time, and must go on from there.
FAILING = '''
import core
import core.mod
from core.geom import Vector3
vector = Vector3(1, 2, 3)
timer = core.mod.Timer()
def calls():
    try:
        vector.dot(None)
    except TypeError:
        pass
def sets():
    try:
        timer.time = "big"
    except RuntimeError:
        pass
def takes_nothing():
    pass
'''

FAILING_CALLS = FAILING + '''
print("READY")
while True:
    calls()
'''

FAILING_SETS = FAILING + '''
print("READY")
while True:
    sets()
'''

HANDLER_FAILS = FAILING + '''
event = core.Event()
event += calls
event += sets
print("READY")
while True:
    event()
'''

HANDLER_REFUSED = FAILING + '''
event = core.Event()
event += takes_nothing
print("READY")
while True:
    event(sender=None, e=None)
'''

# Loops of failures printed slowly: the error's __str__ takes most of each failure, so the
# signal lands while the error is printed, where the printer swallows whatever fails (it writes
# "<exception str() failed>"), and must go on from there. Nested, the error's __str__ fires the
# event whose handler raised it, so each printing holds hundreds of others.
SLOW_ERROR = '''
import time
import core
event = core.Event()
class Slow(Exception):
    def __str__(self):
        time.sleep(0.02)
        return "slow"
class Nesting(Exception):
    def __str__(self):
        time.sleep(0.002)
        event()
        return "nesting"
'''

PRINTS_SLOWLY = SLOW_ERROR + '''
def fails():
    raise Slow()
event += fails
print("READY")
while True:
    event()
'''

PRINTS_NESTED = SLOW_ERROR + '''
def fails():
    raise Nesting()
event += fails
print("READY")
while True:
    event()
'''

# --- games that block or run on after the quit ----------------------------------------------------
# Scripts blocked in a call that runs no instruction until it returns: the interrupt must break
# the call, as Python's own Ctrl+C does, where an exception waiting for the next instruction
# would wait for ever.
BLOCKED_IN_START = '''
import threading
import time
import core
def idle():
    while True:
        time.sleep(0.05)
held = threading.Lock()
held.acquire()
idler = threading.Thread(target=idle, daemon=True)
idler.start()
print("READY")
%s
print("UNBLOCKED")
'''

SLEEPS_IN_HANDLER = '''
import time
import core
scene = core.Scene()
core.Lib.scene = scene
def opened():
    print("READY")
    time.sleep(1000)
    print("UNBLOCKED")
scene.SceneOpen += opened
print("Run returned %r" % scene.Run())
'''

# A script that catches the interrupt in its sleep and sleeps again takes the second signal.
CAUGHT_THEN_SLEEPS = '''
import time
import core
print("READY")
try:
    time.sleep(1000)
except KeyboardInterrupt:
    print("CAUGHT")
time.sleep(1000)
'''

# Games that run on after their frame loop took the quit: Run returns "" at once after a quit,
# so a loop calling it again spins, and so does a script's own loop after a run whose callback
# the interrupt ended. A few seconds after the quit they are interrupted.
RUNS_AGAIN = '''
import core
scene = core.Scene()
core.Lib.scene = scene
def opened():
    print("READY")
scene.SceneOpen += opened
runs = 0
while True:
    result = scene.Run()
    runs += 1
    if runs == 2:
        print("Run returned %r again" % result)
'''

MENU_LOOP = '''
import core
def opened():
    print("READY")
chosen = "menu"
runs = 0
while chosen != "quit":
    scene = core.Scene()
    core.Lib.scene = scene
    scene.SceneOpen += opened
    chosen = scene.Run() or "menu"
    runs += 1
    if runs == 2:
        print("the menu came back")
'''

CALLBACK_LOOPS_THEN_START = '''
import core
import core.mod
scene = core.Scene()
core.Lib.scene = scene
def looping(timer):
    print("READY")
    while True:
        pass
timer = core.mod.Timer()
timer.time = 0.05
timer.callback = looping
scene.Attach(timer)
print("Run returned %r" % scene.Run())
while True:
    pass
'''

# The signal comes while the launcher starts, before the start script runs (no frame loop to take
# the quit): the start script ends at its first line.
LOOPS_FROM_ITS_FIRST_LINE = '''
print("BODY")
while True:
    pass
'''

# A child the script forks gets the terminal's Ctrl+C with the game: it ends too, where it ran
# on, orphaned, after the game ended.
FORKS = '''
import os, time
if os.fork() == 0:
    print("CHILD %d" % os.getpid(), flush=True)
    while True:
        time.sleep(0.01)
''' + FRAME_LOOP

# --- the cases ------------------------------------------------------------------------------------
BEFORE = b"\1\0\1\0"   # full screen, no tutorial, sound, no music
AFTER = b"\0\0\1\0"    # what the launcher writes for that run in a window

# Each kind of case is sent SIGINT, then SIGTERM: name, start script, signals sent (after
# READY, then after the next wait line), expected exit (None: ended by the signal itself),
# lines that must appear, lines that must not, options file afterwards
KINDS = [
    ("frame loop", FRAME_LOOP, ["READY"], 0,
     ["Run returned ''", "Launcher quit"], ["Traceback", "KeyboardInterrupt"], AFTER),
    ("start script loops", START_LOOPS, ["READY"], 0,
     ["KeyboardInterrupt", "Launcher quit"], [], AFTER),
    ("handler loops", HANDLER_LOOPS, ["READY"], 0,
     ["KeyboardInterrupt", "Run returned ''", "Launcher quit"], [], AFTER),
    ("start script fires in a loop", START_FIRES, ["READY"], 0,
     ["KeyboardInterrupt", "Launcher quit"], ["Run returned"], AFTER),
    ("handler fires in a loop", HANDLER_FIRES, ["READY"], 0,
     ["KeyboardInterrupt", "Run returned ''", "Launcher quit"], [], AFTER),
    ("a run nested in a handler's loop", NESTED_RUN, ["READY"], 0,
     ["KeyboardInterrupt", "Run returned ''", "Launcher quit"], [], AFTER),
    ("a run nested two deep", NESTED_TWICE, ["READY"], 0,
     ["KeyboardInterrupt", "Run returned ''", "Launcher quit"], [], AFTER),
    ("a second signal", CAUGHT_THEN_LOOPS, ["READY", "CAUGHT"], None,
     ["CAUGHT"], ["Launcher quit"], BEFORE),
]
# Where the signal lands is a race: each of these is tried TRIES times a signal, every try must
# end (the fault they guard let the game run on in most tries).
TRIES = 3
RACES = [
    ("a loop of failing method calls", FAILING_CALLS),
    ("a loop of failing property sets", FAILING_SETS),
    ("a loop firing a handler whose calls fail", HANDLER_FAILS),
    ("a loop firing a handler that cannot take the call", HANDLER_REFUSED),
    ("a loop firing a handler whose error prints slowly", PRINTS_SLOWLY),
    ("a loop firing a handler whose error is printed inside its own printing", PRINTS_NESTED),
]
RACE_KINDS = [("%s, try %d" % (name, n + 1), script, ["READY"], 0, ["KeyboardInterrupt", "Launcher quit"],
               ["Run returned"], AFTER)
              for name, script in RACES for n in range(TRIES)]


# Blocked scripts and games that run on after the quit: name, script, waits, exit, present,
# absent, options. Nothing in them waits on a frame loop's timing, so they run three at a time.
BLOCKED = [("%s blocks start.py" % name, BLOCKED_IN_START % call, ["READY"], 0,
            ["KeyboardInterrupt", "Launcher quit"], ["UNBLOCKED", "Run returned"], AFTER)
           for name, call in [("a sleep", "time.sleep(1000)"),
                              ("a held lock's acquire", "held.acquire()"),
                              ("a thread's join", "idler.join()"),
                              ("an event's wait", "threading.Event().wait()")]]
BLOCKED += [
    ("a sleep blocks a handler", SLEEPS_IN_HANDLER, ["READY"], 0,
     ["KeyboardInterrupt", "Run returned ''", "Launcher quit"], ["UNBLOCKED"], AFTER),
    ("a second signal to a sleep", CAUGHT_THEN_SLEEPS, ["READY", "CAUGHT"], None,
     ["CAUGHT"], ["Launcher quit"], BEFORE),
    ("a loop running the scene again after the quit", RUNS_AGAIN, ["READY"], 0,
     ["Run returned '' again", "KeyboardInterrupt", "Launcher quit"], [], AFTER),
    ("a menu loop making scenes after the quit", MENU_LOOP, ["READY"], 0,
     ["the menu came back", "KeyboardInterrupt", "Launcher quit"], [], AFTER),
    ("start.py's loop after a run a callback's interrupt ended", CALLBACK_LOOPS_THEN_START, ["READY"], 0,
     ["Run returned ''", "KeyboardInterrupt", "Launcher quit"], [], AFTER),
    # "handler": sent as soon as the launcher has its handler, long before the start script
    ("a signal during start-up", LOOPS_FROM_ITS_FIRST_LINE, ["handler"], 0,
     ["KeyboardInterrupt", "Launcher quit"], ["BODY"], AFTER),
    # Sent once the window is open (its queue would take a quit message that no frame loop reads
    # yet) and the interpreter starts: the start script still ends at its first line.
    ("a signal once the window is open", LOOPS_FROM_ITS_FIRST_LINE, ["Script threads initialized"], 0,
     ["KeyboardInterrupt", "Launcher quit"], ["BODY"], AFTER),
    # "group READY": sent to the game's process group, as a terminal sends Ctrl+C
    ("a forked child", FORKS, ["group READY"], 0,
     ["Run returned ''", "Launcher quit"], [], AFTER),
]


def cases(kinds):
    return [("%s, %s" % (name, signal.Signals(number).name), number, script, waits,
             -number if status is None else status, present, absent, options)
            for number in (signal.SIGINT, signal.SIGTERM)
            for name, script, waits, status, present, absent, options in kinds]


CASES = cases(KINDS)
# The races' tries and the blocked games run three at a time: nothing in them waits on a frame
# loop's timing.
RACE_CASES = cases(RACE_KINDS) + cases(BLOCKED)


# --- a run ----------------------------------------------------------------------------------------
def default_signals():
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)


def proc_fields(path):
    """The fields of a /proc stat file after the command's name (the state first); None once the
    process is gone."""
    try:
        with open(path) as f:
            return f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None


def main_thread_cpu(pid):
    """Seconds of CPU the process's main thread has spent, None once it is gone."""
    fields = proc_fields("/proc/%d/task/%d/stat" % (pid, pid))
    return None if fields is None else (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Judged by the work the processes do, not the clock, so that a busy machine slows both sides.
HANDLER_CPU = 5  # the launcher takes its handlers in its first milliseconds of CPU
CHILD_TURNS = 300  # some three seconds of the forked child's own loop


def handler_taken(pid, number):
    """Waits until the process catches the signal (its handler is in place); False if it ends, or
    its main thread spends HANDLER_CPU seconds, without."""
    while True:
        try:
            with open("/proc/%d/status" % pid) as f:
                caught = next(int(l.split()[1], 16) for l in f if l.startswith("SigCgt:"))
        except (OSError, StopIteration):
            return False
        if caught & (1 << (number - 1)):
            return True
        spent = main_thread_cpu(pid)
        if spent is None or spent > HANDLER_CPU:
            return False
        time.sleep(0.0005)


def loop_turns(pid):
    """How often the process has given up the processor of its own accord (each sleep of the
    forked child's loop once); None once it is gone or a zombie."""
    fields = proc_fields("/proc/%d/stat" % pid)
    if fields is None or fields[0] == "Z":
        return None
    try:
        with open("/proc/%d/status" % pid) as f:
            return next(int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt_switches:"))
    except (OSError, StopIteration):
        return None


def ended(pid):
    """Whether the process ends before it has run CHILD_TURNS more turns of its loop."""
    first = loop_turns(pid)
    while True:
        turns = loop_turns(pid)
        if turns is None:
            return True
        if turns - first >= CHILD_TURNS:
            return False
        time.sleep(0.05)


def run_case(launcher, name, number, script, waits, status, present, absent, options):
    with tempfile.TemporaryDirectory(prefix="lm-interrupt-") as top:
        os.makedirs(os.path.join(top, "game", "scripts"))
        with open(os.path.join(top, "game", "scripts", "start.py"), "w") as f:
            f.write(script)
        user = os.path.join(top, "data", "Brindlecraft", "Lanternmoor")
        os.makedirs(user)
        options_path = os.path.join(user, "options.dat")
        with open(options_path, "wb") as f:
            f.write(BEFORE)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null",
                   HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"))
        env.pop("DISPLAY", None)
        proc = subprocess.Popen([launcher, "-g=game", "-window", "-nocompile"], cwd=top, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, preexec_fn=default_signals, process_group=0)
        lines = []
        seen = threading.Condition()

        def read():
            for raw in proc.stdout:
                with seen:
                    lines.append(raw.decode("utf-8", "replace").rstrip("\n"))
                    seen.notify_all()
            with seen:
                lines.append(None)  # the end of the output
                seen.notify_all()

        reader = threading.Thread(target=read, daemon=True)
        reader.start()
        problems = []
        for wait in waits:
            if wait == "handler":
                if not handler_taken(proc.pid, number):
                    problems.append("the launcher took no handler for %s in %d s of its main thread's CPU"
                                    % (signal.Signals(number).name, HANDLER_CPU))
                    break
                proc.send_signal(number)
                continue
            group = wait.startswith("group ")
            wait = wait[len("group "):] if group else wait
            with seen:
                if not seen.wait_for(lambda: wait in lines or None in lines, timeout=30):
                    problems.append("no %r line within 30 s" % wait)
                    break
                if wait not in lines:
                    problems.append("the launcher ended before printing %r" % wait)
                    break
            if group:
                os.killpg(proc.pid, number)
            else:
                proc.send_signal(number)
        try:
            code = proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
            code = proc.wait()
            problems.append("still running 20 s after %s" % signal.Signals(number).name)
        reader.join(10)
        out = "\n".join(l for l in lines if l is not None)
        for line in out.splitlines():
            if line.startswith("CHILD ") and not ended(int(line.split()[1])):
                problems.append("the forked child ran %d turns of its loop after the game ended" % CHILD_TURNS)
                os.kill(int(line.split()[1]), signal.SIGKILL)
        if code != status:
            problems.append("exit status %d, expected %d" % (code, status))
        for text in present:
            if text not in out:
                problems.append("no output contains %r" % text)
        for text in absent:
            if text in out:
                problems.append("the output contains %r" % text)
        with open(options_path, "rb") as f:
            written = f.read()
        if written != options:
            problems.append("options.dat holds %r, expected %r" % (written, options))
    text = "--- %s ---\n%s" % (name, out)
    for p in problems:
        text += "\n%s: %s" % (name, p)
    print(text, flush=True)
    return not problems


# --- main -----------------------------------------------------------------------------------------
def main():
    launcher = os.path.abspath(sys.argv[1])
    failed = [case[0] for case in CASES if not run_case(launcher, *case)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        held = list(pool.map(lambda case: run_case(launcher, *case), RACE_CASES))
    failed += [case[0] for case, ok in zip(RACE_CASES, held) if not ok]
    total = len(CASES) + len(RACE_CASES)
    print("interrupt cases held: %d of %d" % (total - len(failed), total))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3.11
"""Runs a game of native windows through GTK 3 on the X server:

  native_game_x11.py LAUNCHER GAME_FOLDER [--windowclose] [--status N] [--env NAME=VALUE]...
                     [--once REGEX]... [--never REGEX]... [--logged REGEX]... [--logged-once REGEX]...

The game makes its own checks (reading GTK through gtkpeek, which is copied beside lmtest);
this passes when it printed "REPORT ok" and exited with status 0, when each --once pattern
matches exactly one line of its output (standard output and error), no --never pattern matches
any, each --logged pattern matches a line of its system.log and each --logged-once pattern
exactly one. With --windowclose, a line "WINDOWCLOSE TITLE" the game prints has the window of
that title destroyed by another X client (xdotool windowclose), once; a line "WINDOWKILL TITLE"
has the connection of the client that made that window killed by another X client (xdotool
windowkill, as xkill does), once; a line "GAMEKILL" has the game's own window found as the
guide tells a test to find it (xdotool search --name Lanternmoor, which must find it alone)
and its connection killed so, once. With
--status N the game must end with status N instead, and when N is not 0 it is not asked for a
report (a game whose own window's connection is killed ends where it stands). Each --env is
set in the game's environment. Without DISPLAY, or without xdotool for --windowclose, the test
is skipped (exit 77)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11play import xdotool  # noqa: E402

SKIP = 77
SECONDS = 150


# What another program does to a window: windowclose destroys it (XDestroyWindow), windowkill
# has the X server close the connection of the client that made it (XKillClient).
ACTIONS = {"WINDOWCLOSE": ("windowclose", "destroyed the window"),
           "WINDOWKILL": ("windowkill", "killed the connection of the client of the window")}


# How the guide tells a test to find the game's window.
GUIDE_SEARCH = ("search", "--name", "Lanternmoor")


def kill_game_window():
    """Kills the connection of the game's own window, found the guide's way; a problem when that
    search finds another window besides it (the first visible one of the game's title is then
    killed, so the rest of the test still runs), or None."""
    found = xdotool(*GUIDE_SEARCH).stdout.split()
    shown = xdotool("search", "--onlyvisible", "--name", "^Lanternmoor$").stdout.split()
    if not shown:
        return "no window named 'Lanternmoor' is shown"
    xdotool("windowkill", shown[0])
    print("killed the connection of the game's window (%s) from outside" % shown[0], flush=True)
    if found != shown[:1]:
        return "xdotool %s found the windows %s, where the guide says it finds the game's window %s" % (
            " ".join(GUIDE_SEARCH), found, shown[0])
    return None


def act_from_outside(action, title):
    if action == "GAMEKILL":
        return kill_game_window()
    command, done = ACTIONS[action]
    found = xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title)).stdout.split()
    if not found:
        return "no window named %r for %s" % (title, command)
    xdotool(command, found[0])
    print("%s %r (%s) from outside" % (done, title, found[0]), flush=True)
    return None


def play(process, out_path, windowclose, problems):
    """Waits for the game to end, doing to the windows what it asks for with windowclose; the
    exit status, or None when it still ran after SECONDS."""
    done = set()
    end = time.monotonic() + SECONDS
    while time.monotonic() < end:
        with open(out_path, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        asked = re.findall(r"^(WINDOWCLOSE|WINDOWKILL|GAMEKILL) ?(.*)$", output, re.M) if windowclose else ()
        for action, title in asked:
            if (action, title) not in done:
                done.add((action, title))
                problem = act_from_outside(action, title)
                if problem:
                    problems.append(problem)
        if process.poll() is not None:
            return process.returncode
        time.sleep(0.05)
    process.kill()
    process.wait()
    return None


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    patterns = {"--once": [], "--never": [], "--logged": [], "--logged-once": [], "--status": ["0"], "--env": []}
    rest = sys.argv[3:]
    windowclose = "--windowclose" in rest
    rest = [a for a in rest if a != "--windowclose"]
    while rest:
        option, pattern, rest = rest[0], rest[1], rest[2:]
        patterns[option].append(pattern)
    once, never, logged = patterns["--once"], patterns["--never"], patterns["--logged"]
    expected_status = int(patterns["--status"][-1])
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return SKIP
    if windowclose and not shutil.which("xdotool"):
        print("skipped: xdotool is not installed")
        return SKIP
    problems = []
    here = os.path.dirname(os.path.abspath(__file__))
    helpers = [os.path.join(here, "..", "scripts", "lmtest.py"), os.path.join(here, "gtkpeek.py")]
    with tempfile.TemporaryDirectory(prefix="lm-x11-game-") as top:
        shutil.copytree(game, os.path.join(top, "game"))
        for helper in helpers:
            shutil.copy(helper, os.path.join(top, "game", "scripts"))
        env = dict(os.environ, HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        env.update(setting.split("=", 1) for setting in patterns["--env"])
        out_path = os.path.join(top, "launcher.out")
        with open(out_path, "wb") as out:
            process = subprocess.Popen([launcher, "-g=game", "-window"], cwd=top, env=env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
            status = play(process, out_path, windowclose, problems)
        with open(out_path, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        log_path = os.path.join(top, "data", "Brindlecraft", "Lanternmoor", "system.log")
        system_log = open(log_path, "rb").read().decode("utf-8", "replace") if os.path.exists(log_path) else ""
    print(output)
    if status != expected_status:
        problems.append("exit status %r, expected %d (None: still running after %d s)"
                        % (status, expected_status, SECONDS))
    if "Traceback" in output or ("REPORT ok:" not in output and expected_status == 0):
        problems.append("no REPORT ok")
    for pattern in once:
        found = len(re.findall(pattern, output, re.M))
        if found != 1:
            problems.append("%d lines match %r, expected one" % (found, pattern))
    for pattern in never:
        if re.search(pattern, output, re.M):
            problems.append("a line matches %r" % pattern)
    for pattern in logged:
        if not re.search(pattern, system_log, re.M):
            problems.append("no line of system.log matches %r" % pattern)
    for pattern in patterns["--logged-once"]:
        found = len(re.findall(pattern, system_log, re.M))
        if found != 1:
            problems.append("%d lines of system.log match %r, expected one" % (found, pattern))
    for problem in problems:
        print("FAILED: %s" % problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3.11
"""Runs a game of native windows through GTK 3 on the X server:

  native_game_x11.py LAUNCHER GAME_FOLDER [--once REGEX]... [--never REGEX]...

The game makes its own checks (reading GTK through gtkpeek, which is copied beside lmtest);
this passes when it printed "REPORT ok" and exited with status 0, when each --once pattern
matches exactly one line of its output and no --never pattern matches any. Without DISPLAY
the test is skipped (exit 77)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    once, never = [], []
    rest = sys.argv[3:]
    while rest:
        option, pattern, rest = rest[0], rest[1], rest[2:]
        (once if option == "--once" else never).append(pattern)
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return SKIP
    here = os.path.dirname(os.path.abspath(__file__))
    helpers = [os.path.join(here, "..", "scripts", "lmtest.py"), os.path.join(here, "gtkpeek.py")]
    with tempfile.TemporaryDirectory(prefix="lm-x11-game-") as top:
        shutil.copytree(game, os.path.join(top, "game"))
        for helper in helpers:
            shutil.copy(helper, os.path.join(top, "game", "scripts"))
        env = dict(os.environ, HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        out_path = os.path.join(top, "launcher.out")
        with open(out_path, "wb") as out:
            process = subprocess.Popen([launcher, "-g=game", "-window"], cwd=top, env=env,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
            try:
                status = process.wait(timeout=150)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                status = None
        with open(out_path, "rb") as f:
            output = f.read().decode("utf-8", "replace")
    print(output)
    problems = []
    if status != 0:
        problems.append("exit status %r (None: still running after 150 s)" % status)
    if "Traceback" in output or "REPORT ok:" not in output:
        problems.append("no REPORT ok")
    for pattern in once:
        found = len(re.findall(pattern, output, re.M))
        if found != 1:
            problems.append("%d lines match %r, expected one" % (found, pattern))
    for pattern in never:
        if re.search(pattern, output, re.M):
            problems.append("a line matches %r" % pattern)
    for problem in problems:
        print("FAILED: %s" % problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

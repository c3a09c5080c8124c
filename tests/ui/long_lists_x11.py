#!/usr/bin/python3.11
"""Runs a game of long native lists through GTK 3 on the X server:

  long_lists_x11.py LAUNCHER GAME_FOLDER

The game measures its own main-thread CPU time and reports its checks; this passes when it
printed "REPORT ok". Without DISPLAY the test is skipped (exit 77)."""
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return SKIP
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lmtest.py")
    with tempfile.TemporaryDirectory(prefix="lm-x11-lists-") as top:
        shutil.copytree(game, os.path.join(top, "game"))
        shutil.copy(helper, os.path.join(top, "game", "scripts"))
        env = dict(os.environ, HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        run = subprocess.run([launcher, "-g=game", "-window"], cwd=top, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=150)
    output = run.stdout.decode("utf-8", "replace")
    print(output)
    if run.returncode != 0 or "Traceback" in output or "REPORT ok:" not in output:
        print("FAILED: exit status %d" % run.returncode)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

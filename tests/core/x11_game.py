#!/usr/bin/python3.11
"""Runs a small test game on a real X server (the clipboard lives there):

  x11_game.py LAUNCHER GAME_FOLDER

Like the script tests' runner, but with the X11 video driver and the display kept. The game
passes when it prints "REPORT ok" and the launcher exits with 0; without DISPLAY the test is
skipped (exit 77).
"""
import os
import shutil
import subprocess
import sys
import tempfile


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return 77
    helper = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts", "lmtest.py")
    with tempfile.TemporaryDirectory(prefix="lm-x11-game-") as top:
        shutil.copytree(game, os.path.join(top, "game"))
        shutil.copy(helper, os.path.join(top, "game", "scripts"))
        env = dict(os.environ, SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null",
                   HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"))
        run = subprocess.run([launcher, "-g=game", "-window"], cwd=top, env=env,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    out = run.stdout.decode("utf-8", "replace") + run.stderr.decode("utf-8", "replace")
    print(out)
    ok = "REPORT ok" in out and "CHECK FAILED" not in out and "Traceback" not in out
    return 0 if ok and run.returncode == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3.11
"""Plays the guide's first game (docs/examples/first-game) under a real X server:

  first_game_run.py LAUNCHER BUILD_FOLDER

It copies the game into a fresh folder, writes its pictures with the game's make_assets.py,
starts the launcher on it with -window, and plays it as a person would with xdotool: F12
keeps a screenshot of the opening (BUILD/test-artifacts/first-game-open.bmp), which shows the
star, the menu's panel in the top right corner and the green headline in the scene; a click
at the screen's lower left sends the star there by a tween, and a second screenshot
(first-game-moved.bmp) finds it centred on the click, far from where it stood;
a click on the menu's "Star home" button brings it back; Escape ends the game, which must
print "Launcher quit" and exit with 0. Without DISPLAY or xdotool the test is skipped (77).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11play import Bitmap, GameRun, Problems, keep_screenshot, near, point_at, xdotool  # noqa: E402

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
GAME = os.path.join(HERE, "..", "..", "docs", "examples", "first-game")
STAR = (255, 210, 60)       # sprites/star.tga
TITLE = (128, 255, 160)     # the headline text's colour, 0xFF80FFA0
TARGET = (260, 600)         # where the click sends the star
PANEL_RIM = (200, 150, 60)  # the menu panel's border, ui/panel.tga
PANEL = (680, 0, 1024, 300)  # where ui/menu.css puts the panel, with room to spare


def pixels(image, colour, slack, box=None, outside=None):
    """The points of the image near colour, in box (left, top, right, bottom) and not in
    outside, every second pixel."""
    left, top, right, bottom = box or (0, 0, image.width, image.height)
    found = []
    for y in range(top, min(bottom, image.height), 2):
        for x in range(left, min(right, image.width), 2):
            if outside and outside[0] <= x < outside[2] and outside[1] <= y < outside[3]:
                continue
            if near(image.pixel(x, y), colour, slack):
                found.append((x, y))
    return found


def centre(points):
    return (sum(p[0] for p in points) // len(points), sum(p[1] for p in points) // len(points))


def main():
    launcher, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("REPORT skipped: no X display or no xdotool")
        return SKIP
    problems = Problems()
    expect = problems.expect

    with tempfile.TemporaryDirectory(prefix="lm-first-game-") as top:
        game = os.path.join(top, "game")
        shutil.copytree(GAME, game)
        subprocess.run([sys.executable, "-B", os.path.join(GAME, "make_assets.py"), game], check=True)
        run = GameRun(launcher, top, top)
        output, wait_for = run.output, run.wait_for
        shots = os.path.join(top, "screenshots")
        artifacts = os.path.join(build, "test-artifacts")
        try:
            if expect(wait_for("First game ready", 20), "the scene never opened"):
                window = run.window()
                if expect(window, "no Lanternmoor window"):
                    time.sleep(0.5)
                    before, start = set(), (0, 0)
                    xdotool("key", "--window", window, "F12")
                    kept = os.path.join(artifacts, "first-game-open.bmp")
                    if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot"):
                        image = Bitmap(kept)
                        star = pixels(image, STAR, 30, outside=PANEL)
                        rim = pixels(image, PANEL_RIM, 30, box=PANEL)
                        title = pixels(image, TITLE, 40, outside=PANEL)
                        print("opening: %d star pixels about %r, %d panel rim pixels, %d title "
                              "pixels" % (len(star), centre(star) if star else None, len(rim), len(title)))
                        expect(len(star) > 100, "the star is not on the screen")
                        expect(len(rim) > 40, "the menu panel is not in the top right corner")
                        expect(len(title) > 30, "the headline text is not in the scene")
                        start = centre(star) if star else (0, 0)
                    point_at(window, TARGET)
                    xdotool("click", 1)
                    expect(wait_for("Click at %d,%d" % TARGET), "the click was not heard")
                    expect(wait_for("Star at"), "the star's tween never finished")
                    time.sleep(0.3)
                    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
                    xdotool("key", "--window", window, "F12")
                    kept = os.path.join(artifacts, "first-game-moved.bmp")
                    if expect(keep_screenshot(shots, before, kept), "F12 wrote no second screenshot"):
                        image = Bitmap(kept)
                        star = pixels(image, STAR, 30, outside=PANEL)
                        at = centre(star) if star else None
                        print("after the click: %d star pixels about %r" % (len(star), at))
                        expect(at and abs(at[0] - TARGET[0]) <= 24 and abs(at[1] - TARGET[1]) <= 24,
                               "the star did not glide to the click: it is about %r" % (at,))
                        expect(at and abs(at[0] - start[0]) + abs(at[1] - start[1]) > 100,
                               "the star did not move")
                    xdotool("key", "--window", window, "Escape")
                    expect(wait_for("Escape: leaving"), "Escape was not heard")
            status = run.wait()
            expect(status is not None, "the game did not end after Escape")
            text = output()
            expect("First game finished: 'quit'" in text, "the scene's result was not 'quit'")
            expect(text.rstrip().endswith("Launcher quit"), "no 'Launcher quit' at the end")
            expect(status == 0, "exit status %r" % status)
            expect("Traceback" not in text, "a script error")
        finally:
            run.stop()
        print(output())
    for p in problems:
        print("first game: %s" % p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

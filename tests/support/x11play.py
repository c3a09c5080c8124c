"""What the tests that play a game on a real X server share: the launcher started on a game
with -window and its output read as it runs (GameRun), xdotool, the pointer moved so the game
sees it, F12 screenshots waited for and kept, and BMP files read back."""
import os
import shutil
import struct
import subprocess
import time


class GameRun:
    """The launcher playing folder/game on the X server (-g=game -window and args) in folder,
    with HOME and XDG_DATA_HOME under home and no sound device; standard output and error go
    to home/launcher.out, which output() reads back while the game runs."""

    def __init__(self, launcher, folder, home, args=()):
        self.out_path = os.path.join(home, "launcher.out")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        self.out = open(self.out_path, "wb")
        self.process = subprocess.Popen([launcher, "-g=game", "-window"] + list(args), cwd=folder,
                                        env=env, stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=subprocess.STDOUT)

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for(self, text, seconds=15):
        return self.wait_for_count(text, 1, seconds)

    def wait_for_count(self, text, count, seconds=15):
        """Waits until text has appeared count times in the output (or the game ended)."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.output().count(text) >= count:
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        return self.output().count(text) >= count

    def window(self, seconds=20):
        """The game's X window once it is shown, or None."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            found = xdotool("search", "--onlyvisible", "--name", "^Lanternmoor$").stdout.split()
            if found:
                return found[0]
            if self.process.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def wait(self, seconds=20):
        """The exit status once the game ends, or None (the game is then killed)."""
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.stop()
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()


class Problems(list):
    """What a played game got wrong, gathered rather than stopping at the first."""

    def expect(self, condition, what):
        if not condition:
            self.append(what)
        return condition


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                          text=True, timeout=20)


class Bitmap:
    """A 24- or 32-bit BMP, read for its size and its pixels as (red, green, blue)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        self.offset, = struct.unpack_from("<I", self.data, 10)
        self.width, height, _, bits = struct.unpack_from("<iiHH", self.data, 18)
        self.height, self.bottom_up = abs(height), height > 0
        self.step = bits // 8
        self.row = (self.width * self.step + 3) & ~3

    def pixel(self, x, y):
        if self.bottom_up:
            y = self.height - 1 - y
        at = self.offset + y * self.row + x * self.step
        b, g, r = self.data[at:at + 3]
        return r, g, b

    def colours(self):
        return len({self.pixel(x, y) for y in range(0, self.height, 4)
                    for x in range(0, self.width, 4)})


def near(colour, expected, slack=24):
    return all(abs(a - b) <= slack for a, b in zip(colour, expected))


def keep_screenshot(shots, before, kept):
    """Waits for the screenshot F12 writes (a file not in before) and moves it to kept; gives
    None when none came."""
    shot = None
    end = time.monotonic() + 10
    while shot is None and time.monotonic() < end:
        new = set(os.listdir(shots)) - before if os.path.isdir(shots) else set()
        shot = os.path.join(shots, sorted(new)[0]) if new else None
        time.sleep(0.1)
    if shot:
        time.sleep(0.3)  # let the writer finish
        os.makedirs(os.path.dirname(kept), exist_ok=True)
        shutil.move(shot, kept)
    return shot


def point_at(window, point):
    """Moves the pointer there so that the scene sees it: a warp alone moves no device, so the
    last pixel is a relative (device) move; then a few frames to resolve the hover."""
    x, y = point
    xdotool("mousemove", "--window", window, x - 1, y)
    xdotool("mousemove_relative", "--", 1, 0)
    time.sleep(0.6)

#!/usr/bin/python3.11
"""Drives a native window of every control on a real X server:

  widgets_x11.py LAUNCHER GAME_FOLDER

The game (x11_tools) opens its "Native Tools" window through GTK 3 and prints an EVENT line
for each handler it hears. With xdotool this clicks the button, the check box and a radio
button, types into the text box, picks a combo box entry and a list box entry, drags the
track bar, closes it with the close box (it stays), picks entries of the sorted boxes in the
"Sorted Tools" window, and clicks "Finish". Without DISPLAY or xdotool the test is skipped (exit 77).
"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11play import Problems, xdotool  # noqa: E402

SKIP = 77


def close_box(window):
    """What a window manager sends when the user clicks a window's close box."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    display = x.XOpenDisplay(None)
    event = ClientMessage(type=33, window=int(window), format=32,
                          message_type=x.XInternAtom(display, b"WM_PROTOCOLS", 0))
    event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


class Run:
    def __init__(self, launcher, top):
        self.out_path = os.path.join(top, "launcher.out")
        env = dict(os.environ, HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        self.out = open(self.out_path, "wb")
        self.process = subprocess.Popen([launcher, "-g=game", "-window"], cwd=top, env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=subprocess.STDOUT)

    def output(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_for(self, pattern, seconds=10):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            found = re.search(pattern, self.output(), re.M)
            if found or self.process.poll() is not None:
                return re.search(pattern, self.output(), re.M)
            time.sleep(0.05)
        return None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.out.close()


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return SKIP
    if not shutil.which("xdotool"):
        print("skipped: xdotool is not installed")
        return SKIP
    here = os.path.dirname(os.path.abspath(__file__))
    helpers = [os.path.join(here, "..", "scripts", "lmtest.py"), os.path.join(here, "gtkpeek.py")]
    problems = Problems()
    expect = problems.expect

    with tempfile.TemporaryDirectory(prefix="lm-x11-tools-") as top:
        shutil.copytree(game, os.path.join(top, "game"))
        for helper in helpers:
            shutil.copy(helper, os.path.join(top, "game", "scripts"))
        run = Run(launcher, top)
        try:
            if not expect(run.wait_for("^TOOLS SHOWN", 20), "the tools window was not shown"):
                return 1
            found = []
            end = time.monotonic() + 10
            while not found and time.monotonic() < end:
                found = xdotool("search", "--onlyvisible", "--name", "^Native Tools$").stdout.split()
                time.sleep(0.1)
            if not expect(found, "xdotool found no window named Native Tools"):
                return 1
            window = found[0]
            geometry = xdotool("getwindowgeometry", window).stdout
            expect("Position: 560,60" in geometry and "Geometry: 400x330" in geometry,
                   "the window sits at 560,60 with a 400x330 client area: %r" % geometry)

            def click(x, y, button=1):
                xdotool("mousemove", "--window", window, x, y)
                time.sleep(0.1)
                xdotool("click", button)

            time.sleep(0.5)  # a few frames: anything GTK queued for the engine's own changes arrives
            click(60, 135)
            expect(run.wait_for(r"^EVENT Click sender=go e=\d+$"), "the button's Click")
            before = run.output().split("EVENT Click sender=go")[0]
            quiet = re.findall(r"^EVENT .*$", before, re.M)
            expect(quiet == ["EVENT TextChanged sender=name e=''"],
                   "only the edit control's text notifies before the user acts: %r" % quiet)
            click(140, 135)
            expect(run.wait_for(r"^EVENT CheckStateChanged sender=debug e=True$"), "the check box")
            click(140, 175)
            expect(run.wait_for(r"^EVENT Click sender=r1 e=\d+$"), "the radio button's Click")
            expect(run.wait_for(r"^RADIOS -x-$"), "the radio group: only r1 checked")
            click(30, 175)
            expect(run.wait_for(r"^RADIOS x--$"), "the radio group: only r0 checked")
            handles = dict(re.findall(r"^EVENT Click sender=(r[01]|go) e=(\d+)$", run.output(), re.M))
            expect(len(set(handles.values())) == 3, "each control's Click has its own e: %r" % handles)
            expect("EVENT Click sender=debug" not in run.output(), "a check box's click fires no Click")

            click(100, 94)
            xdotool("windowfocus", "--sync", window)
            time.sleep(0.2)
            click(100, 94)
            expect(run.wait_for(r"^ACTIVE False$"), "the tool window's focus makes the game's window inactive")
            xdotool("type", "--delay", "50", "hi\u00e9")
            expect(run.wait_for(r"^EVENT TextChanged sender=name e='h'$"), "typing: the first letter")
            expect(run.wait_for(r"^EVENT TextChanged sender=name e='hi'$"), "typing: the second letter")
            expect(run.wait_for("^EVENT TextChanged sender=name e='hi\u00e9'$"), "typing: a letter beyond ASCII")

            # the combo box: the wheel steps its entries as a user pick
            click(110, 215, 5)
            expect(run.wait_for(r"^EVENT SelectedIndexChanged sender=scene e=1$"), "the combo's index")
            expect(run.wait_for(r"^EVENT SelectedItemChanged sender=scene e='beta'$"), "the combo's item")

            click(300, 160)
            expect(run.wait_for(r"^EVENT SelectedIndexChanged sender=entities e=[1-9]$"),
                   "a list box pick")
            expect(run.wait_for(r"^EVENT SelectedItemChanged sender=entities e='(two|three|four)'$"),
                   "the list box's item")

            # drag the track bar's thumb from its left end to the middle
            xdotool("mousemove", "--window", window, 20, 260)
            time.sleep(0.1)
            xdotool("mousedown", 1)
            for x in range(40, 170, 20):
                time.sleep(0.05)
                xdotool("mousemove", "--window", window, x, 260)
            time.sleep(0.1)
            xdotool("mouseup", 1)
            expect(run.wait_for(r"^EVENT ValueChanged sender=speed e=[1-9]\d*$"), "the drag's values")
            time.sleep(0.3)
            values = re.findall(r"^EVENT ValueChanged sender=speed e=(\d+)$", run.output(), re.M)
            expect(len(values) >= 2, "ValueChanged while dragging and at the end: %r" % values)
            expect(values and 30 <= int(values[-1]) <= 70 and values[-1] == values[-2],
                   "the drag ended mid-way and the end repeats the last value: %r" % values)
            # a click on the thumb where the drag left it moves nothing and still fires, with that value
            click(160, 260)
            time.sleep(0.5)
            after = re.findall(r"^EVENT ValueChanged sender=speed e=(\d+)$", run.output(), re.M)[len(values):]
            expect(values and after and set(after) == {values[-1]},
                   "a click that moves nothing fires ValueChanged with the value before: %r then %r" % (values, after))

            # the close box: Disposed each time, and the window stays
            close_box(window)
            expect(run.wait_for(r"^EVENT Disposed sender=SysWidget\d+ e=0$"), "the close box's Disposed")
            close_box(window)
            time.sleep(0.5)
            expect(len(re.findall(r"^EVENT Disposed ", run.output(), re.M)) == 2, "Disposed once per close")
            expect(xdotool("search", "--onlyvisible", "--name", "^Native Tools$").stdout.split(),
                   "the window stays after its close box")

            # the sorted boxes report the entry at the place the user picked
            found = xdotool("search", "--onlyvisible", "--name", "^Sorted Tools$").stdout.split()
            if expect(found, "xdotool found no window named Sorted Tools"):
                sorted_window = found[0]

                def click_sorted(x, y, button=1):
                    xdotool("mousemove", "--window", sorted_window, x, y)
                    time.sleep(0.1)
                    xdotool("click", button)

                click_sorted(100, 25, 5)
                expect(run.wait_for(r"^EVENT SelectedIndexChanged sender=fruit e=1$"), "the sorted combo's index")
                expect(run.wait_for(r"^EVENT SelectedItemChanged sender=fruit e='banana'$"),
                       "the sorted combo's item")
                click_sorted(300, 10 + 21 * 2 + 10)  # the list box's third row
                expect(run.wait_for(r"^EVENT SelectedIndexChanged sender=names e=2$"), "the sorted list's index")
                expect(run.wait_for(r"^EVENT SelectedItemChanged sender=names e='charlie'$"),
                       "the sorted list's item")

            click(355, 255)
            expect(run.wait_for(r"^FINISH text='hi\u00e9' debug=True speed=[1-9]\d* scene=1$"), "Finish")
            expect(run.wait_for(r"^TICKS \[21\]$"), "the track bar's 21 tick marks drawn")
            try:
                status = run.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                status = None
            expect(status == 0, "exit status %r" % status)
            out = run.output()
            expect("REPORT ok" in out, "no REPORT ok")
            expect("CHECK FAILED" not in out and "Traceback" not in out, "a check failed")
            expect("Gtk-CRITICAL" not in out and "Gtk-WARNING" not in out and "GLib-" not in out,
                   "GTK complained")
        finally:
            run.stop()
            print(run.output())
    for p in problems:
        print("tools: %s" % p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

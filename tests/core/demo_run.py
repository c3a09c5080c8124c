#!/usr/bin/python3.11
"""Plays the demo game end to end under a real X server, as the README's run command does:

  demo_run.py BUILD_FOLDER

It starts <build>/bin/Lanternmoor -g=game -window in <build> (tools/run.sh without its build
step), clicks and presses keys with xdotool, and reads the demo's reactions from the launcher's
output. F12 writes a screenshot, which is kept as <build>/test-artifacts/demo-title.bmp for a
person to look at; a second one, with the pointer on the title menu's first button, as
demo-menu-hover.bmp. Clicking that button opens the night scene, where W and E start the
character's walk and wave and a third screenshot is kept as demo-character.bmp. A click on the
floor behind a crate walks the character round it on the navigation grid ("Walking to X, Y", a
route of more than two points, "Arrived", and its lantern cart stops after it); the level after the
walk is kept as demo-level.bmp.
T opens the native Tools window, whose check box and Close button are clicked; the whole X
screen with the window over the level is kept as demo-tools.bmp. Escape ends the run, which
must print "Launcher quit" and exit with 0. A second run with -developer types "set debug 1" into
the console and keeps demo-debug.bmp, where the signboard's box is outlined in green; Enter then
opens the night scene, kept as demo-debug-night.bmp, where the navigation grid's edge is white.
Without DISPLAY or xdotool the test is skipped (exit 77).
"""
# Sections:
#   the screen
#   the run
#   scenes
#   tools and the debug run
#   main
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11play import Bitmap, GameRun, Problems, keep_screenshot, near, point_at, xdotool  # noqa: E402

SKIP = 77
AMBER = (255, 176, 48)
SIGNBOARD = (512, 262)  # the middle of the demo's signboard on the screen
# The title menu's first button (game/ui/menu.css): its centre, and the inner plate's colour
# when the pointer is over it (the ":hover" rule's lit face) and when it is not.
MENU_BUTTON = (512, 577)
LIT_PLATE, DARK_PLATE = (150, 84, 20), (50, 32, 20)


# --- the screen -----------------------------------------------------------------------------------
def is_shirt(colour):
    """The demo character's shirt, (40, 92, 70) unlit: green well above red, above blue."""
    r, g, b = colour[:3]
    return g > r + 20 and g > b + 8


def capture_screen(path):
    """Writes the whole X screen (every window on it, the native Tools window too, which the
    launcher's F12 cannot see) as a 24-bit BMP; False when the X library cannot be had."""
    import ctypes
    import ctypes.util

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                    ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                    ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    name = ctypes.util.find_library("X11")
    if not name:
        return False
    x = ctypes.CDLL(name)
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDisplayWidth.argtypes = x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x.XDestroyImage = None  # a macro; the image is freed with the display's exit below
    display = x.XOpenDisplay(None)
    if not display:
        return False
    try:
        width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
        image = x.XGetImage(display, x.XDefaultRootWindow(display), 0, 0, width, height, 0xFFFFFFFF, 2)
        if not image or image.contents.bits_per_pixel != 32:
            return False
        im = image.contents
        raw = ctypes.string_at(im.data, im.bytes_per_line * height)
        row = (width * 3 + 3) & ~3
        rows = []
        for y in range(height - 1, -1, -1):  # bottom-up
            line = raw[y * im.bytes_per_line:y * im.bytes_per_line + width * 4]
            packed = bytearray(width * 3)
            packed[0::3], packed[1::3], packed[2::3] = line[0::4], line[1::4], line[2::4]  # B, G, R
            rows.append(bytes(packed) + b"\0" * (row - width * 3))
        pixels = b"".join(rows)
        header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(header + info + pixels)
        return True
    finally:
        x.XCloseDisplay(display)


def window_geometry(window):
    """x, y, width, height of an X window from xdotool."""
    values = {}
    for line in xdotool("getwindowgeometry", "--shell", window).stdout.splitlines():
        key, _, value = line.partition("=")
        values[key] = int(value) if value.isdigit() else value
    return tuple(values.get(k, 0) for k in ("X", "Y", "WIDTH", "HEIGHT"))


# --- the run --------------------------------------------------------------------------------------
def Run(build, home, args=()):
    """The demo as tools/run.sh starts it: <build>/bin/Lanternmoor in <build>."""
    return GameRun(os.path.join(build, "bin", "Lanternmoor"), build, home, args)


def lit_pixels(image, left, top, right, bottom):
    """Pixels of the box much brighter than the sky beside them (the sky is a vertical
    gradient, so each row is compared with its own plain-sky pixel at x = 20)."""
    count = 0
    for y in range(top, bottom, 2):
        sky = sum(image.pixel(20, y))
        for x in range(left, right, 2):
            if sum(image.pixel(x, y)) > sky + 60:
                count += 1
    return count


def screen_point(run, what):
    """The x, y the demo printed for what ("<what> on screen at X,Y")."""
    if not run.wait_for(what + " on screen at"):
        return None
    line = [l for l in run.output().splitlines() if what + " on screen at" in l][-1]
    x, y = line.rsplit(" ", 1)[1].split(",")
    return int(x), int(y)


# --- scenes ---------------------------------------------------------------------------------------
def night_scene(run, window, shots, build, expect):
    """Clicks a lantern sprite and the light-mapped floor, keeps a screenshot of the night."""
    lantern = screen_point(run, "night-lantern-1")
    floor = screen_point(run, "Floor point")
    if not expect(lantern and floor, "the night scene did not say where its lantern and floor are"):
        return
    time.sleep(0.5)  # a few frames, so the sprites have their hover boxes
    point_at(window, lantern)
    xdotool("click", 1)
    expect(run.wait_for("The lantern night-lantern-1 flickers"), "the lantern sprite heard no click")
    point_at(window, floor)
    xdotool("click", 1)
    expect(run.wait_for("Floor picked at 16"), "the floor click picked no point near 160,-160")
    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
    xdotool("key", "F12")
    kept = os.path.join(build, "test-artifacts", "demo-night.bmp")
    if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot of the night"):
        image = Bitmap(kept)
        print("screenshot kept as %s" % kept)
        # Under the middle lantern the floor is lit warmer than at its far corner.
        x, y = lantern
        under = image.pixel(x, min(y + 40, image.height - 1))
        expect(image.colours() > 16, "the night screenshot shows too few colours")
        expect(sum(under) > 120, "the floor under the lantern is dark: %r" % (under,))


def is_crate(colour):
    """The crates' planks, lit or in shade: warm brown, red over green over blue."""
    r, g, b = colour[:3]
    return r > g + 20 and g > b + 10 and r > 60


def level_walk(run, window, shots, build, expect):
    """Clicks the floor behind the left crate, where the straight line from the character
    crosses the crate: it walks round it on the navigation grid and arrives. The screenshot
    after arrival is kept as demo-level.bmp."""
    expect(run.wait_for("Crates blocking the grid: 3 of 3"), "the crates do not block the grid's cells")
    behind = screen_point(run, "Behind the crate")
    if not expect(behind, "the night scene did not say where the point behind the crate is"):
        return
    walks, arrivals = run.output().count("Walking to "), run.output().count("Arrived")
    carts = run.output().count("The lantern cart stops")
    marked = run.output().count("Route of ")
    point_at(window, behind)
    xdotool("click", 1)
    expect(run.wait_for_count("Walking to ", walks + 1), "the floor click behind the crate sent no walk")
    walk = [l for l in run.output().splitlines() if l.startswith("Walking to ")][-1]
    x, y = (float(v) for v in walk[len("Walking to "):].split(","))
    expect(abs(x + 260) <= 3 and abs(y - 136) <= 3, "the walk goes to %s, not behind the crate" % walk)
    run.wait_for_count("Route of ", marked + 1)
    routes = [l for l in run.output().splitlines() if l.startswith("Route of ")]
    expect(routes and int(routes[-1].split()[2]) > 2, "the route does not turn round the crate: %r" % routes[-1:])
    expect(run.wait_for_count("Arrived", arrivals + 1, 20), "the character never arrived behind the crate")
    expect(run.wait_for_count("The lantern cart stops", carts + 1, 20), "the lantern cart never followed")
    time.sleep(0.5)  # the turn toward the lantern settles
    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
    xdotool("key", "F12")
    kept = os.path.join(build, "test-artifacts", "demo-level.bmp")
    if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot of the level"):
        image = Bitmap(kept)
        x, y = behind
        # The character stands where it was sent: its shirt above the clicked point.
        shirt = sum(1 for sy in range(max(0, y - 160), y, 2) for sx in range(max(0, x - 60), min(image.width, x + 60), 2)
                    if is_shirt(image.pixel(sx, sy)))
        crate = sum(1 for sy in range(0, image.height, 4) for sx in range(0, image.width, 4)
                    if is_crate(image.pixel(sx, sy)))
        print("screenshot kept as %s: %d colours, %d shirt pixels at the goal, %d crate pixels"
              % (kept, image.colours(), shirt, crate))
        expect(image.colours() > 16, "the level screenshot shows too few colours")
        expect(shirt > 40, "the character is not standing behind the crate (%d shirt pixels)" % shirt)
        expect(crate > 30, "the crates are not on screen (%d pixels)" % crate)


# --- tools and the debug run ----------------------------------------------------------------------
def tools_screenshot(build, window, tools, expect):
    """The whole screen with the level and the Tools window over it, kept as demo-tools.bmp:
    the level's crates beside the window, the window's light face and dark writing inside it."""
    time.sleep(0.5)  # the window draws its controls
    kept = os.path.join(build, "test-artifacts", "demo-tools.bmp")
    if not expect(capture_screen(kept), "the screen could not be captured with the Tools window"):
        return
    image = Bitmap(kept)
    tx, ty, tw, th = window_geometry(tools)
    gx, gy, gw, gh = window_geometry(window)
    inside = [image.pixel(x, y) for y in range(ty + 4, min(ty + th, image.height) - 4, 3)
              for x in range(tx + 4, min(tx + tw, image.width) - 4, 3)]
    light = sum(1 for p in inside if sum(p) > 540)
    dark = sum(1 for p in inside if sum(p) < 200)
    crates = sum(1 for y in range(gy, min(gy + gh, image.height), 4) for x in range(gx, min(gx + gw, image.width), 4)
                 if not (tx <= x < tx + tw and ty <= y < ty + th) and is_crate(image.pixel(x, y)))
    print("screenshot kept as %s: %dx%d, %d colours; the Tools window at %d,%d %dx%d: %d of %d pixels light, "
          "%d dark; %d crate pixels beside it" % (kept, image.width, image.height, image.colours(),
                                                  tx, ty, tw, th, light, len(inside), dark, crates))
    expect(image.colours() > 16, "the screen with the Tools window shows too few colours")
    expect(inside and light > len(inside) // 2, "the Tools window's face is missing from the screen")
    expect(dark > 20, "the Tools window shows no writing or controls")
    expect(crates > 30, "the level is not on screen beside the Tools window (%d crate pixels)" % crates)


def green_pixels(image, left, top, right, bottom):
    """Pixels of the debug drawing's opaque green in the box."""
    return sum(1 for y in range(top, bottom) for x in range(left, right)
               if near(image.pixel(x, y), (0, 255, 0), 40))


def white_near(image, x, y, reach=2):
    return any(min(image.pixel(i, j)) >= 235
               for j in range(max(0, y - reach), min(image.height, y + reach + 1))
               for i in range(max(0, x - reach), min(image.width, x + reach + 1)))


def outline_samples(image, corners, count=24):
    """Of points sampled along the grid's edges (the parts on screen, ends left out), how many
    have white within two pixels: (found, sampled)."""
    found = sampled = 0
    for (x0, y0), (x1, y1) in zip(corners, corners[1:] + corners[:1]):
        for k in range(1, count):
            t = 0.1 + 0.8 * k / count
            x, y = int(round(x0 + (x1 - x0) * t)), int(round(y0 + (y1 - y0) * t))
            if 3 <= x < image.width - 3 and 3 <= y < image.height - 3:
                sampled += 1
                found += white_near(image, x, y)
    return found, sampled


def grid_outline(run, shots, build, expect):
    """With "set debug 1" the night scene outlines its navigation grid in white, 20 units inside
    the floor's edge, on the dark floor: the screenshot is kept as demo-debug-night.bmp."""
    if not run.wait_for("Grid corners on screen at"):
        expect(False, "the night scene did not say where its grid's corners are")
        return
    line = [l for l in run.output().splitlines() if "Grid corners on screen at" in l][-1]
    corners = [tuple(int(v) for v in c.split(",")) for c in line.rsplit(" at ", 1)[1].split()]
    time.sleep(1.0)  # the fade over to the night ends
    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
    xdotool("key", "F12")
    kept = os.path.join(build, "test-artifacts", "demo-debug-night.bmp")
    if not expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot of the night with debug"):
        return
    found, sampled = outline_samples(Bitmap(kept), corners)
    plain = os.path.join(build, "test-artifacts", "demo-level.bmp")  # the same view without debug
    bare, bare_sampled = outline_samples(Bitmap(plain), corners) if os.path.exists(plain) else (0, 0)
    print("screenshot kept as %s: white at %d of %d points of the grid's edge (%d of %d without debug)"
          % (kept, found, sampled, bare, bare_sampled))
    expect(sampled >= 20 and found >= sampled * 0.9, "no white grid outline after 'set debug 1' (%d of %d)"
           % (found, sampled))
    expect(bare_sampled and bare <= bare_sampled * 0.5, "white along the grid's edge without debug (%d of %d)"
           % (bare, bare_sampled))


def debug_run(build, shots, expect):
    """With -developer, "set debug 1" typed into the console outlines the signboard's box in
    green; the screenshot is kept as <build>/test-artifacts/demo-debug.bmp."""
    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
    with tempfile.TemporaryDirectory(prefix="lm-demo-") as home:
        run = Run(build, home, ["-developer"])
        try:
            window = run.window()
            if not expect(window, "the demo's window never appeared with -developer"):
                return
            expect(run.wait_for("title scene open"), "the title scene did not open with -developer")
            xdotool("windowfocus", "--sync", window)
            xdotool("key", "--window", window, "grave")
            time.sleep(0.3)
            xdotool("type", "--delay", 30, "set debug 1")
            xdotool("key", "Return")
            expect(run.wait_for("> set debug 1"), "the console did not take the line")
            xdotool("key", "grave")
            time.sleep(0.5)
            xdotool("key", "F12")
            kept = os.path.join(build, "test-artifacts", "demo-debug.bmp")
            if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot with -developer"):
                image = Bitmap(kept)
                x, y = SIGNBOARD
                expect(green_pixels(image, x - 130, y - 40, x + 130, y + 45) > 200,
                       "no green outline round the signboard after 'set debug 1'")
            # In the night scene the navigation grid's edge is drawn too, in white on the floor.
            xdotool("key", "Return")
            if expect(run.wait_for("night scene open"), "Enter did not open the night scene with -developer"):
                grid_outline(run, shots, build, expect)
            xdotool("key", "Escape")
            run.process.wait(timeout=15)
        finally:
            run.stop()
            print(run.output())


# --- main -----------------------------------------------------------------------------------------
def main():
    build = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY"):
        print("skipped: no DISPLAY (tools/test.sh runs the tests under xvfb-run)")
        return SKIP
    if not shutil.which("xdotool"):
        print("skipped: xdotool is not installed")
        return SKIP

    shots = os.path.join(build, "screenshots")
    before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
    problems = Problems()
    expect = problems.expect

    with tempfile.TemporaryDirectory(prefix="lm-demo-") as home:
        run = Run(build, home)
        try:
            window = run.window()
            if not expect(window, "the demo's window never appeared"):
                return 1
            expect(run.wait_for("title scene open"), "the title scene did not open")
            expect(run.wait_for("Menu ready"), "the menu never finished sliding in")
            xdotool("windowfocus", "--sync", window)

            xdotool("mousemove", "--window", window, 300, 200)
            xdotool("click", 1)
            expect(run.wait_for("Click at 300,200 on nothing"), "the click was not seen at 300,200")
            xdotool("mousemove", "--window", window, 700, 500)
            xdotool("click", 1)
            expect(run.wait_for("Click at 700,500"), "the second click was not seen")
            # Each click rings a pulse on the ground, which goes once played.
            expect(run.wait_for("played and gone"), "no pulse played out after a click")
            # The signboard's box hears clicks. Its hover is found in the update, from SDL's
            # global mouse state, which follows the pointer once a device motion arrives: the
            # last pixel is a relative move.
            xdotool("mousemove", "--window", window, SIGNBOARD[0] - 1, SIGNBOARD[1])
            xdotool("mousemove_relative", "--", 1, 0)
            time.sleep(0.3)
            xdotool("click", 1)
            expect(run.wait_for("The signboard was clicked"), "the signboard's box heard no click")

            xdotool("key", "--window", window, "Up")
            expect(run.wait_for("Key Up"), "Up did not arrive as its control code")
            xdotool("key", "a")
            expect(run.wait_for("Key 'a'"), "the letter a did not arrive")

            xdotool("key", "F12")
            kept = os.path.join(build, "test-artifacts", "demo-title.bmp")
            if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot"):
                image = Bitmap(kept)
                print("screenshot kept as %s: %dx%d, %d colours"
                      % (kept, image.width, image.height, image.colours()))
                expect((image.width, image.height) == (1024, 768),
                       "screenshot size %dx%d" % (image.width, image.height))
                expect(image.colours() > 16, "the screenshot shows too few colours to be the scene")
                # The amber glows sit where the player clicked; the title plate is no sky.
                for x, y in ((300, 200), (700, 500)):
                    expect(near(image.pixel(x, y), AMBER), "no amber glow at %d,%d: %r"
                           % (x, y, image.pixel(x, y)))
                expect(not near(image.pixel(400, 128), image.pixel(400, 300)),
                       "the title plate is missing")
                x, y = SIGNBOARD
                expect(green_pixels(image, x - 130, y - 40, x + 130, y + 45) < 20,
                       "a green outline round the signboard without 'set debug 1'")
                # The signboard in front of the lanterns shows the logo's brown plate.
                plate = image.pixel(SIGNBOARD[0] - 70, SIGNBOARD[1])
                expect(plate[0] > plate[1] > plate[2] and not near(plate, image.pixel(SIGNBOARD[0] - 70, 440)),
                       "the signboard is missing: %r" % (plate,))
                # The spark fountain right of the lanterns, the swirling trails left of them.
                expect(lit_pixels(image, 640, 120, 960, 420) + lit_pixels(image, 60, 300, 280, 460) > 10,
                       "no sparks or trails beside the lanterns")

            xdotool("key", "Return")
            expect(run.wait_for("Fading over to the night scene"), "Enter did not start the fade")
            expect(run.wait_for("night scene open"), "the night scene did not open")
            night_scene(run, window, shots, build, expect)
            xdotool("key", "Return")
            expect(run.wait_for_count("title scene open", 2), "Enter did not lead back to the title")

            expect(run.wait_for_count("Menu ready", 2), "the menu did not slide in again")
            # The menu: the pointer on the first button lights it; a click opens the night.
            # A warp alone moves no device: SDL's global mouse state follows the pointer once a
            # device motion arrives, so the last pixel is a relative (device) move.
            xdotool("mousemove", "--window", window, MENU_BUTTON[0] - 1, MENU_BUTTON[1])
            xdotool("mousemove_relative", "--", 1, 0)
            time.sleep(0.5)  # a few frames: hover is resolved in the update
            xdotool("key", "F12")
            kept = os.path.join(build, "test-artifacts", "demo-menu-hover.bmp")
            if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot of the menu"):
                image = Bitmap(kept)
                x, y = MENU_BUTTON
                plate = image.pixel(x + 60, y - 8)
                print("menu screenshot kept as %s; the hovered button's plate is %r" % (kept, plate))
                expect(image.colours() > 16, "the menu screenshot shows too few colours")
                expect(near(plate, LIT_PLATE), "the first button is not lit: %r" % (plate,))
                below = image.pixel(x + 60, y + 36)  # the second button, not hovered
                expect(near(below, DARK_PLATE), "the second button is lit too: %r" % (below,))
            xdotool("click", 1)
            expect(run.wait_for("Menu: Walk the moor"), "the menu button's Click handler did not run")
            expect(run.wait_for("Click at %d,%d on menu-button-0" % MENU_BUTTON),
                   "the scene's Click did not name the button as its sender")
            expect(run.wait_for_count("night scene open", 2), "the menu did not open the night scene")

            # The character: W steps into the walk (a bridge, then "StateStarted walk"), E waves.
            xdotool("key", "--window", window, "w")
            expect(run.wait_for("The hero walks"), "W did not start the walk")
            expect(run.wait_for("StateStarted walk"), "the step into the walk never ended")
            xdotool("key", "--window", window, "e")
            expect(run.wait_for("The hero waves"), "E did not start the wave")
            before = set(os.listdir(shots)) if os.path.isdir(shots) else set()
            xdotool("key", "F12")
            kept = os.path.join(build, "test-artifacts", "demo-character.bmp")
            if expect(keep_screenshot(shots, before, kept), "F12 wrote no screenshot of the character"):
                image = Bitmap(kept)
                # The shirt's green, whatever the moonlight makes of its brightness.
                shirt = sum(1 for y in range(150, 400, 2) for x in range(300, 600, 2)
                            if is_shirt(image.pixel(x, y)))
                print("screenshot kept as %s: %d shirt pixels" % (kept, shirt))
                expect(shirt > 100, "the character's shirt is not on screen (%d pixels)" % shirt)

            level_walk(run, window, shots, build, expect)

            # T opens the native Tools window; its check box switches the debug drawing on.
            xdotool("key", "--window", window, "t")
            if expect(run.wait_for("Tools window open"), "T did not open the Tools window"):
                tools = []
                end = time.monotonic() + 10
                while not tools and time.monotonic() < end:
                    tools = xdotool("search", "--onlyvisible", "--name", "^Tools$").stdout.split()
                    time.sleep(0.1)
                if expect(tools, "xdotool found no Tools window"):
                    tools_screenshot(build, window, tools[0], expect)
                    xdotool("mousemove", "--window", tools[0], 40, 85)
                    time.sleep(0.1)
                    xdotool("click", 1)
                    expect(run.wait_for("Tools: debug on"), "the Tools check box did not switch debug on")
                    # Close disposes the window; its Disposed handler lets it go, and it goes
                    xdotool("mousemove", "--window", tools[0], 250, 310)
                    time.sleep(0.1)
                    xdotool("click", 1)
                    expect(run.wait_for("Tools window closed"), "Close did not dispose the Tools window")
                    gone = False
                    end = time.monotonic() + 5
                    while not gone and time.monotonic() < end:
                        time.sleep(0.1)
                        gone = not xdotool("search", "--onlyvisible", "--name", "^Tools$").stdout.split()
                    expect(gone, "the Tools window stayed on screen after its Disposed handler let it go")
            xdotool("windowfocus", "--sync", window)

            xdotool("key", "Escape")
            expect(run.wait_for("Escape: leaving the demo"), "Escape was not seen")
            try:
                status = run.process.wait(timeout=15)
            except subprocess.TimeoutExpired:
                status = None
            expect(status == 0, "the launcher's exit status was %r, not 0" % status)
            expect(run.wait_for("Launcher quit", 1), "no 'Launcher quit' line")
            expect("Traceback" not in run.output(), "a traceback was printed")
        finally:
            run.stop()
            print(run.output())
    debug_run(build, shots, expect)
    for p in problems:
        print("demo: %s" % p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

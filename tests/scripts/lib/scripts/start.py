# The launcher's services as scripts see them: Lib, the value types, File, Sound and the
# service classes.
import os
import shutil
import subprocess

import core
import core.media
from core import File, IWindow, Lib, Point, Range, Rectangle, Size, StringList
from lmtest import check, equal, raises, report


def fields(r):
    return (r.left, r.top, r.right, r.bottom)


# --- the integer value types ----------------------------------------------------------------------
p = Point("7")
equal((p.x, p.y), (7, 0), "a point from one number")
equal((Point().x, Point().y), (0, 0), "an empty point")
equal((Point(3, -4).x, Point(3, -4).y), (3, -4), "a point from ints")
equal((Size("5,6").width, Size("5,6").height), (5, 6), "a size from text")
equal((Range("-1,9").min, Range("-1,9").max), (-1, 9), "a range from text")
equal(fields(Rectangle("1,2,3,4")), (1, 2, 3, 4), "a rectangle from text, left top right bottom")
equal(fields(Rectangle("1,2")), (1, 2, 0, 0), "fields a short text lacks stay 0")
equal(fields(Rectangle("x")), (0, 0, 0, 0), "a text of no number")

r = Rectangle(10, 20, 30, 60)
r.location = Point(100, 200)
equal(fields(r), (100, 200, 120, 240), "a new location moves the rectangle whole")
r = Rectangle(10, 20, 30, 60)
r.size = Size(5, 5)
equal(fields(r), (10, 20, 15, 25), "a new size keeps the corner")
equal((r.size.width, r.size.height, r.location.x, r.location.y), (5, 5, 10, 20), "size and location read back")
s = r.size
s.width = 99
equal(r.right, 15, "a size read from a rectangle is a copy")
r.left = -3
equal(r.left, -3, "fields are writable")
# Edges and sizes at the ends of the int range: a size or an edge that would lie beyond it stops
# at its end, where int arithmetic would overflow.
LOW, HIGH = -2**31, 2**31 - 1
wide = Rectangle(LOW, LOW, 0, HIGH)
equal((wide.size.width, wide.size.height), (HIGH, HIGH), "a size wider than the int range stops at its end")
equal((Rectangle(0, 0, LOW, LOW).size.width, Rectangle(HIGH, 0, LOW, 0).size.width), (LOW, LOW),
      "a size below the int range stops at its end")
r = Rectangle(10, -20, 30, 60)
r.size = Size(HIGH, LOW)
equal(fields(r), (10, -20, HIGH, LOW), "edges set beyond the int range stop at its ends")
r = Rectangle(10, 20, 30, 60)
r.location = Point(HIGH - 5, LOW)
equal(fields(r), (HIGH - 5, LOW, HIGH, LOW + 40), "a rectangle moved against the end of the range")
check(Point(1, 2) == Point(1, 2) and Point(1, 2) != Point(2, 1), "points compare by value")

# --- StringList and Resources ---------------------------------------------------------------------
names = StringList()
names.append("a")
names.extend(["b", "c"])
equal(list(names), ["a", "b", "c"], "a string list")
equal(names[-1], "c", "negative index")
del names[0]
equal(len(names), 2, "deletion")
check("b" in names, "membership")
raises(IndexError, lambda: names[5])
raises(TypeError, names.append, 5)

mine = core.Resources()
mine.Clear()
check(isinstance(Lib.manager, core.Resources), "Lib.manager is the resource cache")

# --- Lib's values ---------------------------------------------------------------------------------
equal(Lib.path_game, os.getcwd() + "/game", "the game path is the current folder and the game folder")
check(Lib.path_appdata.endswith("/Brindlecraft/Lanternmoor"), "the user folder: %r" % Lib.path_appdata)
equal(Lib.phone, False, "no -phone")
made = os.path.join(os.getcwd(), "made")
equal(Lib.path_create(made), 0, "a new folder")
check(os.path.isdir(made), "the folder exists")
equal(Lib.path_create(made), -1, "a folder that exists already")
equal(Lib.path_create(os.path.join(made, "no", "such")), -1, "a missing parent")
check(Lib.scene is None, "no scene yet")
Lib.scene = None
check(Lib.scene is None, "None stores no scene")

holder = [object()]
thing = holder[0]
before = __import__("sys").getrefcount(thing)
Lib.decref(thing)
equal(__import__("sys").getrefcount(thing), before - 1, "decref takes one reference")
__import__("ctypes").pythonapi.Py_IncRef(__import__("ctypes").py_object(thing))  # give it back

# --- the services ---------------------------------------------------------------------------------
check(isinstance(Lib.timer, core.ITimer), "the timer")
before = Lib.timer.msec
__import__("time").sleep(0.05)
elapsed = (Lib.timer.msec - before) % 2 ** 32  # the millisecond count wraps at 2^32
check(50 <= elapsed < 10000, "msec counts milliseconds: %d over a sleep of 50 ms" % elapsed)
check(Lib.timer.fps > 0.0, "the frame rate is positive: %r" % Lib.timer.fps)
check(Lib.file.CheckFile("scripts/start.py"), "the file system finds this script")
check(not Lib.file.CheckFile("no/such/file.txt"), "nor a missing file")

w = Lib.window
check(isinstance(w, IWindow), "the window")
equal((w.size.width, w.size.height), (1024, 768), "the window's logical size")
equal(w.widescreen, False, "never widescreen")
w.widescreen = True
equal(w.widescreen, False, "still not widescreen after setting it")
equal(w.fullscreen, True, "full screen is the renderer's: on, the launcher's default in a fresh home")
equal(int(IWindow.Cursor.Hand), 2, "Cursor.Hand")
equal(int(getattr(IWindow.Cursor, "None")), 0, "Cursor.None through getattr")
w.cursor = IWindow.Cursor.Wait
equal(w.cursor, IWindow.Cursor.Wait, "the cursor set")
w.mouse = Point(100, 50)
check(isinstance(w.mouse, Point), "the mouse is a point")

long_text = "".join(chr(ord("a") + i % 26) for i in range(2000))
w.clipboard = long_text
equal(w.clipboard, long_text, "a 2000-character clipboard text round-trips")
w.clipboard = "short"
equal(w.clipboard, "short", "a new clipboard text replaces the old")

# --- File -----------------------------------------------------------------------------------------
try:
    File("no-such-file.bin", "rb")
    check(False, "a missing file opened for reading raises")
except RuntimeError as error:
    equal(str(error), "Can't open file to write", "the error text")
check(not File.Exists("no-such-file.bin"), "Exists of a missing file")

f = File("data.bin", "wb")
f.WriteInt(-2)
f.WriteByte(255)
f.WriteFloat(1.5)
f.WriteString("")
f.WriteString("hello")
f.Close()
f.WriteInt(5)  # a closed file ignores writes
check(File.Exists("data.bin"), "Exists of a written file")
equal(open("data.bin", "rb").read(), b"\xfe\xff\xff\xff\xff\x00\x00\xc0\x3f\x00hello\x00", "the bytes written")

f = File("data.bin", "rb")
equal(f.ReadInt(), -2, "int")
equal(f.ReadByte(), 255, "byte")
equal(f.ReadFloat(), 1.5, "float")
equal(f.ReadString(), "", "an empty string is one zero byte")
equal(f.ReadString(), "hello", "a string")
check(not f.eof, "not at the end before reading past it")
equal(f.ReadInt(), 0, "an int past the end")
check(f.eof, "the end is seen")
f.Rewind()
equal(f.ReadInt(), -2, "rewound")
f.Close()
equal((f.ReadInt(), f.ReadByte(), f.ReadFloat(), f.ReadString()), (0, 0, 0.0, ""), "reads on a closed file")
f.Close()
f.Rewind()

with open("tail.bin", "wb") as raw:
    raw.write(b"ab")
f = File("tail.bin", "rb")
equal(f.ReadString(), "ab", "a string ended by the end of the file")
f = File("tail.bin", "ab")
f.WriteByte(ord("c"))
del f
equal(open("tail.bin", "rb").read(), b"abc", "the destructor closes and flushes")

# --- Sound ----------------------------------------------------------------------------------------
check(isinstance(Lib.sound, core.ISoundSystem), "the sound system")
Lib.sound.sound_enabled = False
equal(Lib.sound.sound_enabled, False, "sound switched off")
Lib.sound.sound_enabled = True
equal(Lib.sound.music_enabled, True, "music on")

os.makedirs("game/sounds", exist_ok=True)
# sox (tools/install-deps.sh) writes the test sound; without it the sound checks fail rather
# than vanish.
check(shutil.which("sox") is not None, "sox is installed to write the test sound")
if shutil.which("sox"):
    subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "game/sounds/tone.ogg",
                    "synth", "0.25", "sine", "440"], check=True)
check(os.path.exists("game/sounds/tone.ogg"), "the test sound was written")
if os.path.exists("game/sounds/tone.ogg"):
    a = core.media.Sound("sounds/tone.ogg")
    b = core.media.Sound("sounds/tone.ogg")
    check(a.loaded, "a sound loads")
    check(abs(a.length - 0.25) < 0.02, "its length: %r" % a.length)
    a.volume = 0.5
    equal(b.volume, 0.5, "the same path shares the volume")
    c = Lib.sound.LoadSound("sounds/tone.ogg")
    equal(c.volume, 0.5, "LoadSound gives the same cached sound")
    a.Play()
    a.Play(volume=0.8, loop=True)
    b.Pause()
    b.Stop()
    m = Lib.sound.LoadMusic("sounds/tone.ogg")
    check(isinstance(m, core.media.Sound), "music is a Sound")

# --- materials: cached by name until the cache is cleared -----------------------------------------
# The material list is read when a material is made; a changed list shows only in a material
# made anew.
def write_materials(body):
    os.makedirs("game/materials", exist_ok=True)
    with open("game/materials/materials.xml", "w") as out:
        out.write("<materials>%s</materials>" % body)


write_materials('<material name="ui/swatch"><layer/></material>')
m = core.Material("ui/swatch")
equal((m.width, m.height), (32, 32), "a listed material with an untextured layer")
write_materials('<material name="ui/swatch"/>')
equal(core.Material("ui/swatch").width, 32, "the same name gives the cached material")
Lib.manager.Clear()
equal(m.width, 32, "a material a script holds outlives the cache entry")
del m
equal(core.Material("ui/swatch").width, 1, "after Clear the material is made anew")

report()

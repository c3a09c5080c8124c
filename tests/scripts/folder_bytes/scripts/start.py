# A game folder whose name is not UTF-8 (test.txt: "game-" and the byte 0xFF): paths reach the
# script as sys.path has them, with the byte as a surrogate escape (os.fsdecode), and go back to
# the file system as the same bytes (os.fsencode); the log writes the byte as \xff and stays
# UTF-8. The script ends in an error whose traceback names its file (test.txt reads it).
import os
import sys

import core
from core import Lib
from lmtest import check, equal, log_lines, raises, report

GAME = os.fsdecode(b"game-\xff")
DATA = os.fsdecode(b"data-\xfe")
GAME_PATH = os.path.join(os.getcwd(), GAME)
APPDATA = os.path.join(os.getcwd(), DATA, "Brindlecraft", "Lanternmoor")


def attempt(call, *args):
    """What the call gives, or the error it raised: each check below names what failed."""
    try:
        return call(*args)
    except Exception as error:
        return error


equal(sys.argv[1:2], ["-g=" + GAME], "sys.argv holds the switch as os.fsdecode gives it")
equal(sys.path[0], GAME + "/scripts", "sys.path holds the scripts folder")
equal(attempt(getattr, Lib, "path_game"), GAME_PATH, "Lib.path_game")
equal(os.path.abspath(sys.path[0]), os.path.join(GAME_PATH, "scripts"), "sys.path names the scripts folder of that game folder")
equal(attempt(getattr, Lib, "path_appdata"), APPDATA, "Lib.path_appdata")
check(os.path.isfile(os.path.join(APPDATA, "system.log")), "Lib.path_appdata names the folder of system.log")

# core.File, File.Exists and Lib.path_create take the same str back, or its bytes.
START = os.path.join(GAME_PATH, "scripts", "start.py")
with open(START, "rb") as f:
    first = f.read(1)[0]
for what, path in (("a str", START), ("bytes", os.fsencode(START))):
    opened = attempt(core.File, path, "rb")
    check(isinstance(opened, core.File), "core.File opens the start script from %s: %r" % (what, opened))
    if isinstance(opened, core.File):
        equal(opened.ReadByte(), first, "and reads its first byte")
        opened.Close()
    equal(attempt(core.File.Exists, path), True, "File.Exists finds the start script from %s" % what)
saved = os.path.join(APPDATA, os.fsdecode(b"saved-\xfd.dat"))
written = attempt(core.File, saved, "wb")
check(isinstance(written, core.File), "core.File makes a file whose own name is not UTF-8: %r" % written)
if isinstance(written, core.File):
    written.WriteInt(7)
    written.Close()
    equal(os.path.getsize(os.fsencode(saved)), 4, "and writes it")
made = os.path.join(GAME_PATH, os.fsdecode(b"made-\xfc"))
equal(attempt(Lib.path_create, made), 0, "Lib.path_create makes a folder of such a name")
check(os.path.isdir(os.fsencode(made)), "the folder is there")

# A NUL would end the name where the system reads it: nothing of another name is opened or made.
raises(RuntimeError, core.File, START + "\0ignored", "rb")
equal(attempt(core.File.Exists, START + "\0ignored"), False, "File.Exists of a name with a NUL")
equal(attempt(Lib.path_create, os.path.join(GAME_PATH, "cut\0here")), -1, "Lib.path_create of a name with a NUL")
check(not os.path.exists(os.path.join(GAME_PATH, "cut")), "no folder of the name before the NUL")
# The same through the game's search folders: the name finds nothing, and the log names it whole.
equal(attempt(Lib.file.CheckFile, "scripts/start.py\0ignored"), False, "IFileSystem.CheckFile of a name with a NUL")
attempt(core.text.Localization, "scripts/start.py\0ignored")
equal(log_lines("File scripts/start.py"), ["File scripts/start.py\\x00ignored is not found"],
      "a text table of a name with a NUL is not found, and the log says the whole name")

# The log writes the byte escaped, and stays UTF-8.
print("the game folder: " + GAME_PATH)
equal(log_lines("the game folder: "), ["the game folder: " + os.getcwd() + "/game-\\xff"], "the log escapes the byte")
with open(os.path.join(APPDATA, "system.log"), "rb") as log:
    whole = log.read()
try:
    whole.decode("utf-8")
    decoded = True
except UnicodeDecodeError as error:
    decoded = error
equal(decoded, True, "system.log decodes as UTF-8 whole")

report()
raise RuntimeError("deliberately raised in the folder " + GAME)

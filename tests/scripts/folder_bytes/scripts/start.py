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

equal(sys.argv[1:2], ["-g=" + GAME], "sys.argv holds the switch as os.fsdecode gives it")
equal(sys.path[0], GAME + "/scripts", "sys.path holds the scripts folder")
equal(Lib.path_game, os.path.join(os.getcwd(), GAME), "Lib.path_game")
equal(os.path.join(Lib.path_game, "scripts"), os.path.abspath(sys.path[0]), "Lib.path_game is the folder sys.path names")
equal(Lib.path_appdata, os.path.join(os.getcwd(), DATA, "Brindlecraft", "Lanternmoor"), "Lib.path_appdata")
check(os.path.isfile(os.path.join(Lib.path_appdata, "system.log")), "Lib.path_appdata names the folder of system.log")

# core.File, File.Exists and Lib.path_create take the same str back, or its bytes.
START = os.path.join(Lib.path_game, "scripts", "start.py")
with open(START, "rb") as f:
    first = f.read(1)[0]
for what, path in (("a str", START), ("bytes", os.fsencode(START))):
    opened = core.File(path, "rb")
    equal(opened.ReadByte(), first, "core.File opens the start script from %s" % what)
    opened.Close()
    check(core.File.Exists(path), "File.Exists finds the start script from %s" % what)
saved = os.path.join(Lib.path_appdata, os.fsdecode(b"saved-\xfd.dat"))
written = core.File(saved, "wb")
written.WriteInt(7)
written.Close()
equal(os.path.getsize(os.fsencode(saved)), 4, "core.File writes a file whose own name is not UTF-8")
made = os.path.join(Lib.path_game, os.fsdecode(b"made-\xfc"))
equal(Lib.path_create(made), 0, "Lib.path_create makes a folder of such a name")
check(os.path.isdir(os.fsencode(made)), "the folder is there")

# A NUL would end the name where the system reads it: nothing of another name is opened or made.
raises(RuntimeError, core.File, START + "\0ignored", "rb")
check(not core.File.Exists(START + "\0ignored"), "File.Exists of a name with a NUL")
equal(Lib.path_create(os.path.join(Lib.path_game, "cut\0here")), -1, "Lib.path_create of a name with a NUL")
check(not os.path.exists(os.path.join(Lib.path_game, "cut")), "no folder of the name before the NUL")

# The log writes the byte escaped, and stays UTF-8.
print("the game folder: " + Lib.path_game)
equal(log_lines("the game folder: "), ["the game folder: " + os.getcwd() + "/game-\\xff"], "the log escapes the byte")
with open(os.path.join(Lib.path_appdata, "system.log"), "rb") as log:
    whole = log.read()
try:
    whole.decode("utf-8")
    decoded = True
except UnicodeDecodeError as error:
    decoded = error
equal(decoded, True, "system.log decodes as UTF-8 whole")

report()
raise RuntimeError("deliberately raised in the folder " + os.path.basename(Lib.path_game))

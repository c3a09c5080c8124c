# open() without an encoding, the preferred encoding and file names are UTF-8 whatever the
# launcher's locale (the suite gives it the C locale); the engine's own locale stays C, so a
# number in a style sheet or a text reads the same.
import ctypes
import locale
import os
import sys

import core
from lmtest import check, equal, report

TEXT = "Grüße, Åsa ☃ 雪"
with open("plain.txt", "w") as f:
    f.write(TEXT)
with open("plain.txt", "rb") as f:
    equal(f.read(), TEXT.encode("utf-8"), "open() without an encoding writes UTF-8")
with open("plain.txt") as f:
    equal(f.read(), TEXT, "and reads it back")
equal(locale.getpreferredencoding(False).lower().replace("-", ""), "utf8", "the preferred encoding")
equal(sys.getfilesystemencoding().lower().replace("-", ""), "utf8", "the file system encoding")
equal(sys.flags.utf8_mode, 1, "Python's UTF-8 mode is on")
name = "schnee-雪.txt"
with open(name, "w") as f:
    f.write("x")
check(name in os.listdir("."), "a file name round-trips: %r" % os.listdir("."))
check(os.path.exists(name.encode("utf-8")), "and is stored as UTF-8 bytes")

libc = ctypes.CDLL(None)
libc.setlocale.restype = ctypes.c_char_p
LC_NUMERIC, LC_CTYPE = 1, 0
equal(libc.setlocale(LC_NUMERIC, None), b"C", "the process's numbers stay in the C locale")
equal(libc.setlocale(LC_CTYPE, None), b"C", "and its characters too")
equal(core.geom.Vector3(1.5, 0, 0).x, 1.5, "a number crosses into the engine unchanged")
report()

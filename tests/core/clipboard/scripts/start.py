# The window's clipboard on a real X server: texts of any length go in and come back whole.
from core import Lib
from lmtest import equal, report

w = Lib.window
long_text = "".join(chr(ord("a") + i % 26) for i in range(2000))
w.clipboard = long_text
equal(w.clipboard, long_text, "a 2000-character text round-trips")
w.clipboard = "Lanternmoor \u00e9t\u00e9"
equal(w.clipboard, "Lanternmoor \u00e9t\u00e9", "a text beyond ASCII")
w.clipboard = ""
equal(w.clipboard, "", "an empty clipboard")
report()

# A localisation file is read as the bytes stored, and scripts read its texts as Python strings:
# an entry written in Latin-1 (or any bytes that are not UTF-8) has those bytes replaced, as
# Python's own decoder replaces them, and one line names the file and the first such entry. A
# widget showing such a text reads it back.
import os

import bitmapfont
import core
import core.text
from lmtest import check, desktop_with, equal, log_lines, report, run_ticking



# Each text as stored; what it reads as is what Python's decoder makes of the bytes.
CASES = [
    ("PLAIN", b"caf\xc3\xa9 \xf0\x9f\x8e\xb2"),         # well-formed: kept as it is
    ("BAD", b"caf\xe9 cr\xe8me br\xfbl\xe9e"),          # Latin-1
    ("OVERLONG", b"a\xc0\xafb\xe0\x80\xafc"),           # overlong forms of "/"
    ("SURROGATE", b"x\xed\xa0\x80y"),                   # a UTF-16 surrogate
    ("PAST", b"\xf4\x90\x80\x80z\xf8"),                 # past U+10FFFF, no lead at all
    ("SHORT", b"\xe2\x82 \xf0\x9f\x8e"),                # characters cut short
    ("TAIL", b"two lines\nend \xe2\x82"),               # cut short at the entry's end
]
os.makedirs("game/ui", exist_ok=True)
with open("game/latin.txt", "wb") as f:
    f.write(b"// entries in any bytes\n")
    for key, text in CASES:
        f.write(b"*" + key.encode() + b"\n" + text + b"\n")

texts = core.Lib.texts
texts.AddFile("latin.txt")
for key, text in CASES:
    try:
        got = getattr(texts, key)
    except UnicodeDecodeError as error:
        got = error
    equal(got, text.decode("utf-8", "replace"), "entry %s reads as Python decodes its bytes" % key)
said = log_lines("latin.txt")
check(len(said) == 1 and said[0].endswith("Localization file latin.txt: entry BAD and 5 more are not UTF-8; "
                                          "the bytes that do not decode are replaced"),
      "one line names the file and the first entry: %r" % said)

# A table of its own reports its one entry as one.
# The file ends in an entry's key, with no line feed after it.
with open("game/one.txt", "wb") as f:
    f.write(b"*Menu\nMen\xfc\n*Last")
one = core.text.Localization("one.txt")
equal((one.MENU, one.LAST), ("Men\ufffd", ""), "a table a script makes")
said = log_lines("Localization file one.txt")
check(len(said) == 1 and said[0].endswith("entry Menu is not UTF-8; the bytes that do not decode are replaced"),
      "one line names the entry as the file writes it: %r" % said)

# --- a widget showing it --------------------------------------------------------------------------
os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
with open("game/ui/words.css", "w") as sheet:
    sheet.write("#words { position: absolute; left: 20; top: 20; font-family: system; font-size: 16; }\n")
scene = core.Scene()
core.Lib.scene = scene
widget = desktop_with(scene, "ui/words.css", id="words", text="*BAD")
frames = []


def tick(target):
    frames.append(1)
    if len(frames) >= 3 and not scene.result:
        scene.result = "done"


equal(run_ticking(scene, tick), "done", "the scene drew the widget")
try:
    shown = widget.text
except UnicodeDecodeError as error:
    shown = error
equal(shown, CASES[1][1].decode("utf-8", "replace"), "the widget's text reads back")
report()

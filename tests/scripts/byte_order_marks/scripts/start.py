# A text file saved with a UTF-8 byte-order mark reads as the same file without it, whichever
# reader reads it: localisation files, style sheets, XML files (a font's descriptor among them)
# and language.txt, which this game's current folder holds with a mark ("de"). A mark that is
# not at the start is text like any other.
import importlib
import os

import bitmapfont
import core
import core.text
import core.xml
from lmtest import check, desktop_with, equal, report

MARK = b"\xef\xbb\xbf"
os.makedirs("game/ui", exist_ok=True)
os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("system", 1).write("game/fonts")
with open("game/fonts/system.fnt", "rb") as f:
    DESCRIPTOR = f.read()


def write(name, data):
    os.makedirs(os.path.dirname("game/" + name) or "game", exist_ok=True)
    with open("game/" + name, "wb") as f:
        f.write(data)


def texts(name):
    table = core.text.Localization(name)
    return table.GetString("title"), table.GetString("quit")


def sheet(name):
    scene = core.Scene()
    widget = desktop_with(scene, name, id="words", text="Hi")
    return widget.text_width  # 0 unless the first rule gave the widget its font


def xml(name):
    root = core.xml.Reader(name).root
    return None if root is None else (root.name, root["a"], [child.name for child in root.nodes])


def font(name):
    scene = core.Scene()
    write("ui/" + name + ".css", ("#words { font-family: %s; font-size: 8; }\n" % name).encode())
    return desktop_with(scene, "ui/" + name + ".css", id="words", text="Hi").text_width


# reader, file name, the file's text without a mark, what the reader makes of it
CASES = [
    (texts, "menu.txt", b"*Title\nAdventure begins\n*Quit\nQuit the game\n", ("Adventure begins", "Quit the game")),
    (texts, "crlf.txt", b"*Title\r\nAdventure begins\r\n*Quit\r\nbye\r\n", ("Adventure begins", "bye")),
    (sheet, "ui/words.css", b"#words { font-family: system; font-size: 8; }\n", 16),
    (xml, "level.xml", b'<?xml version="1.0"?>\n<level a="1"><box/><box/></level>\n', ("level", "1", ["box", "box"])),
    (xml, "bare.xml", b'<level a="2"/>', ("level", "2", [])),
    (font, "fonts/marked.fnt", DESCRIPTOR, 16),
]
for reader, name, text, expected in CASES:
    for marked in (False, True):
        stored = (MARK if marked else b"") + text
        saved = name.replace(".", "_marked." if marked else ".")
        write(saved, stored)
        if reader is font:
            saved = os.path.splitext(os.path.basename(saved))[0]
        equal(reader(saved), expected, "%s read by %s%s" % (name, reader.__name__, " with a mark" if marked else ""))

# Only a mark at the start goes: one before a later entry's star is part of the text before it.
write("inside.txt", b"*Title\nfirst\n" + MARK + b"*Quit\nlast\n")
equal(texts("inside.txt"), ("first\n\ufeff*Quit\nlast", "quit"), "a mark inside a localisation file is text")

# language.txt holds "de" after a mark: the German folder is searched before the English one.
write("language/de/lang.txt", b"*Which\nde\n")
write("language/en/lang.txt", b"*Which\nen\n")
equal(core.text.Localization("lang.txt").GetString("which"), "de", "language.txt with a mark names German")
# A module of the game's scripts: the interpreter reads its mark itself.
write("scripts/marked_module.py", MARK + b"WORD = 'caf\xc3\xa9'\n")
importlib.invalidate_caches()
import marked_module  # noqa: E402
equal(marked_module.WORD, "caf\u00e9", "a script module saved with a mark imports")
report()

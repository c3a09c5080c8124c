# What the guide says of packages, checked against the engine with the language de and the
# packages scripts/prepare.py wrote before the launcher started: how a packaged text is found
# (by its whole name, or through a language folder's own package), which of two copies of a
# name is read (loose before packaged, pak0 before pak1, folders in the search's order), and
# what an empty loose file does (no file, no word, its packaged copy hidden) to every reader.
import os

import core
import core.anim as anim
import core.media
import core.text
import core.xml
from core import Lib
from lmtest import check, equal, report

LOG = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")


def words(path):
    with open(path, encoding="utf-8") as f:
        return " ".join(f.read().split())


GUIDE = words(os.environ["LM_GUIDE"])
REFERENCE = words(os.environ["LM_API_REFERENCE"])


def says(text, phrase, what):
    check(phrase in text, "%s says %r" % (what, phrase))


def logged_by(name, action):
    """What action() gave and the lines it logged, between two marks of its own."""
    first, last = "PACKAGES %s FROM HERE" % name, "PACKAGES %s TO HERE" % name
    print(first)
    try:
        result = action()
    except Exception as error:  # a reader's way to refuse: part of what it does
        result = error
    print(last)
    with open(LOG, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\n") for line in f]
    return result, lines[lines.index(first) + 1:lines.index(last)]


def text_of(file, key):
    """The text the key has in a table of its own loaded with the file (the key when none)."""
    table = core.text.Localization()
    table.AddFile(file)
    return table.GetString(key)


# --- a packaged text: its whole name, or its language folder's own package ------------------------
says(GUIDE, 'So a German text packaged in the game folder\'s `pak0.pak` as `language/de/hud.txt` is found by '
     '`AddFile("language/de/hud.txt")` only, and `AddFile("hud.txt")` logs "File hud.txt is not found" and loads '
     'nothing.', "the guide's Packages")
says(GUIDE, "package each language's texts in its own folder, under their short names: `language/de/pak0.pak` "
     "holding `hud.txt`, `language/en/pak0.pak` holding the English `hud.txt`", "the guide's Packages")
says(GUIDE, "That holds for loose files and for texts packaged in a language folder's own package", "the guide's texts")
short, lines = logged_by("SHORT NAME", lambda: Lib.texts.AddFile("hud.txt"))
equal(lines, ["File hud.txt is not found"], "AddFile of a text packaged in the game folder by its short name logs")
equal(Lib.texts.GetString("Score"), "Score", "and loads nothing: the key comes back")
Lib.texts.AddFile("language/de/hud.txt")
equal(Lib.texts.GetString("Score"), "Punkte", "AddFile by the whole name finds the packaged German text")
equal(text_of("menu.txt", "Title"), "Das Abenteuer beginnt",
      "a short name finds the text of language/de/pak0.pak, before language/en/pak0.pak and the game folder's")
equal(text_of("credits.txt", "Credits"), "Made by us", "a text only in language/en/pak0.pak is found as English")

# --- which copy is read: every loose file first, then the packages, pak0 before pak1 --------------
says(GUIDE, "Every loose file, in whichever of these folders, wins over every packaged one", "the guide's game folder")
says(GUIDE, "in one folder, `pak0.pak` before `pak1.pak` and so on: of two packages holding one member, the first "
     "in that order wins", "the guide's Packages")
says(GUIDE, "a loose `language/en/hud.txt` hides the German `hud.txt` of `language/de/pak0.pak`", "the guide's Packages")
equal(text_of("order.txt", "Which"), "pak0", "of pak0.pak and pak1.pak holding one member, pak0's is read")
equal(text_of("both.txt", "Both"), "loose English",
      "a loose language/en file wins over the member of language/de/pak0.pak, searched earlier")

# --- an empty loose file: no file, no word, and its packaged copies hidden ------------------------
says(GUIDE, 'A loose file of 0 bytes counts as no file and hides its name: no "File NAME is not found" is logged '
     'for it, no copy of the name in a later folder or in a package is read', "the guide's game folder")
says(GUIDE, "a loose file of 0 bytes gives `None` without a word", "the guide's XML section")
says(GUIDE, "a packaged one logs the parsing line", "the guide's XML section")
says(REFERENCE, "a loose file of 0 bytes without a word (it counts as no file, and hides the copies of its name in "
     "later search folders and in packages), a packaged one logging 'Parsing of NAME failed'", "Reader's docstring")
root, lines = logged_by("EMPTY XML", lambda: core.xml.Reader("levels/hidden.xml").root)
check(root is None, "an empty loose XML file gives root None, though pak0.pak holds the name: %r" % root)
equal(lines, [], "an empty loose XML file logs nothing")
check(Lib.file.CheckFile("levels/hidden.xml"), "CheckFile answers True for an empty loose file")
equal(text_of("hidden.txt", "Hidden"), "Hidden", "an empty loose text hides the packaged one: nothing is loaded")
root, lines = logged_by("HOLLOW XML", lambda: core.xml.Reader("levels/hollow.xml").root)
check(root is None, "an empty packaged XML file gives root None")
equal(lines, ["Parsing of levels/hollow.xml failed"], "an empty packaged XML file logs the parsing line")

# Every reader takes an empty loose file as no file: none of them logs it as not found.
os.makedirs("game/empty", exist_ok=True)
READERS = {
    "empty/level.xml": lambda name: core.xml.Reader(name).root,
    "empty/menu.txt": lambda name: Lib.texts.AddFile(name),
    "empty/body.mdl": lambda name: core.Model(source=name),
    "empty/walk.anm": lambda name: anim.Sequence(name),
    "empty/coin.spr": lambda name: core.Sprite(source=name),
    "empty/crate.stm": lambda name: core.StaticMesh(source=name),
    "empty/flash.efc": lambda name: core.Effect(source=name),
    "empty/things.blk": lambda name: core.Scene().LoadEntities(name),
    "empty/menu.css": lambda name: core.Desktop().LoadStyle(name),
    "empty/click.ogg": lambda name: core.media.Sound(name).loaded,
    "empty/wall.tga": lambda name: core.Plane(material=name[:-len(".tga")]),
}
for name, read in READERS.items():
    open(os.path.join("game", name), "w").close()
    result, lines = logged_by(name, lambda: read(name))
    check("File %s is not found" % name not in lines,
          "%s, empty, is not logged as not found (it gave %r, logged %r)" % (name, result, lines))
report()

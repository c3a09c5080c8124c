# The files the engine reads before a script asks, as the guide's table "What a mistake does"
# says a mistake in them goes: language.txt in the current folder holding a word that names no
# folder of the game's language/ as it stands (DE, for the folder de whose texts are packaged),
# and materials/materials.xml with a layer that is not closed after an element that maps
# another texture. Each row is read from the guide and held to what the engine logs and does.
import os
import re

import core
import tga
from lmtest import check, equal, report

SYSTEM_LOG = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")


def guide_row(start):
    """The cells of the guide's table row whose first cell starts with the text."""
    with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
        line = next((l for l in f if l.startswith("| " + start)), "")
    check(line, "the guide's table has the row of %r" % start)
    return [c.strip() for c in line.strip().strip("|").split(" | ")] if line else ["", "", ""]


def log_lines():
    with open(SYSTEM_LOG, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f]


def logged_between(first, last):
    lines = log_lines()
    return lines[lines.index(first) + 1:lines.index(last)]


scene = core.Scene()
core.Lib.scene = scene

# --- language.txt: a word that names no folder as it stands ---------------------------------------
check(open("language.txt").read().strip() == "DE" and not os.path.exists("game/language/DE"),
      "the current folder's language.txt says DE; the game's folder is de")
print("LANGUAGE FROM HERE")
core.Lib.texts.AddFile("which.txt")
core.Lib.texts.AddFile("loose.txt")
shown = (core.Lib.texts.WHICH, core.Lib.texts.LOOSE)
print("LANGUAGE TO HERE")
mistake, does, follows = guide_row("`language.txt` holding a word that names no folder")
check("`DE` for `de`" in mistake, "the row names a word in another case: %r" % mistake)
equal(does, "silent", "the row says the word is taken without a word")
equal(logged_between("LANGUAGE FROM HERE", "LANGUAGE TO HERE"), [], "nothing is logged")
equal(shown, ("English", "Deutsch"), "the text de packages comes from language/en/; its loose one is found")
check("for `DE` those that `language/de/` packages, its loose files being found in any case" in follows,
      "the row says which texts come from en: %r" % follows)
check([line for line in log_lines() if "language/de" in line.lower() and "pak" in line] == [],
      "the start mounted no package of language/de/: %r" % [l for l in log_lines() if "pak" in l])

# --- the guide's reader of language.txt: the engine's word, and the file's forms ------------------
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    block = re.search(r"^```python\n(import os\n\n\ndef chosen_language\(.*?)^```$", f.read(), re.S | re.M)
check(block, "the guide gives chosen_language()")
guide = {}
exec(block.group(1) if block else "def chosen_language(path=''): return None", guide)
chosen_language = guide["chosen_language"]
equal(chosen_language(), "DE", "the guide's reader gives the word the engine took, in its case")
os.makedirs("forms/folder.txt", exist_ok=True)
FORMS = [
    ("plain", b"de", "de"),
    ("blanks and a line break", b" \tpt-BR\r\n", "pt-BR"),
    ("UTF-8 mark", b"\xef\xbb\xbfde\n", "de"),
    ("UTF-16 little-endian", b"\xff\xfe" + "es\r\n".encode("utf-16-le"), "es"),
    ("UTF-16 big-endian", b"\xfe\xff" + "Es\n".encode("utf-16-be"), "Es"),
    ("case kept", b"DE\n", "DE"),
    ("empty", b"", "en"),
    ("blanks only", b" \r\n", "en"),
    ("64 bytes", b"d" * 64, "d" * 64),
    ("65 bytes", b"d" * 65, "en"),
]
got = []
for name, data, _ in FORMS:
    with open(os.path.join("forms", name), "wb") as f:
        f.write(data)
    got.append((name, chosen_language(os.path.join("forms", name))))
got += [("missing", chosen_language("forms/none.txt")), ("a folder", chosen_language("forms/folder.txt"))]
equal(got, [(name, word) for name, _, word in FORMS] + [("missing", "en"), ("a folder", "en")],
      "the guide's reader takes each form of the file as the engine does")
equal([n for n in dir(core.Lib) + dir(core.Lib.texts) if "lang" in n.lower()], [],
      "no member of Lib or Lib.texts names the language")
check(block and "No member of `core.Lib` or `Lib.texts` names the language." in " ".join(block.string.split()),
      "the guide says so")

# --- materials/materials.xml with an element not closed -------------------------------------------
os.makedirs("game/textures", exist_ok=True)
tga.write_tga("game/textures/plain.tga", tga.solid(2, 2, (200, 30, 30)))
tga.write_tga("game/textures/other.tga", tga.solid(4, 4, (30, 30, 200)))
mistake, does, follows = guide_row("`materials/materials.xml` that does not parse")
check("`<layer MAP=\"x\">` for `<layer MAP=\"x\"/>`" in mistake, "the row names the layer not closed: %r" % mistake)
print("MATERIALS FROM HERE")
plain = core.Plane(material="textures/plain")   # the first look-up reads the file
try:
    core.Plane(material="sprites/star")
    raised = None
except RuntimeError as error:
    raised = str(error)
print("MATERIALS TO HERE")
messages = re.findall(r'"([^"]*)"', does)
equal(messages, ["Parsing of materials/materials.xml failed"], "the row quotes the log line")
equal(logged_between("MATERIALS FROM HERE", "MATERIALS TO HERE"), messages,
      "reading the file logs the row's line, and only it")
equal(log_lines().count(messages[0]) if messages else 0, 1, "once a run")
equal(core.Material("textures/plain").width, 2,
      "textures/plain is its own 2-pixel texture: the file's element, which maps the 4-pixel other, is not read")
check(raised is not None and raised.startswith("Error loading material sprites/star."),
      "a name of the file with no texture raises: %r" % raised)
check("\"Error loading material NAME.\" where it is made" in follows and "raises `RuntimeError`" in follows,
      "the row says what a name without a texture does: %r" % follows)
report()

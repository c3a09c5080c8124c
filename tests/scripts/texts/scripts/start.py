import core
import core.text
from core import Lib
from lmtest import check, equal, report

equal(core.text.Localization("probe.txt").PROBE, "found",
      "the launcher's file system finds probe.txt in the current folder")

for name in ("menu.txt", "crlf.txt"):
    t = core.text.Localization(name)
    equal(t.TITLE, "Adventure begins", name + ": TITLE")
    equal(t.title, "Adventure begins", name + ": title")
    equal(t.GetString("Quit"), "Quit the game\nYes, really", name + ": the two lines of QUIT")
    equal(t.Missing, "Missing", name + ": a key without entry is its own text")

t = core.text.Localization("dup.txt")
equal(t.a, "second", "a duplicate key: the later text wins")
equal(t.empty, "", "an entry without text lines")

texts = Lib.texts
check(isinstance(texts, core.text.ILocalization), "Lib.texts is the localisation")
equal(texts.TITLE, "TITLE", "the framework's table starts empty")
texts.AddFile("menu.txt")
equal(Lib.texts.TITLE, "Adventure begins", "Lib.texts after AddFile")
texts.AddFile("missing.txt")
texts.Clear()
equal(Lib.texts.TITLE, "TITLE", "Clear empties the table")
empty = core.text.Localization()
empty.AddFile("menu.txt")
equal(empty.Quit.split("\n")[0], "Quit the game", "AddFile on a new table")
report()

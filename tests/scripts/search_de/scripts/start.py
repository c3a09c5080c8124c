# The language folder comes first, then the renderer's, then English, then the game folder.
import core.text
from core import Lib
from lmtest import equal, report

equal(core.text.Localization("probe.txt").PROBE, "found",
      "the launcher's file system finds probe.txt in the current folder")

found = [core.text.Localization(name).Where for name in ("which.txt", "r.txt", "e.txt", "g.txt")]
equal(found, ["de", "renderer", "en", "game"], "the search order with the language de")
equal(Lib.phone, False, "no phone switch")
report()

# The language folder comes first, then the renderer's, then English, then the game folder.
import core.text
from core import Lib
import lmtest
lmtest.needs_game_files()
from lmtest import equal, report

found = [core.text.Localization(name).Where for name in ("which.txt", "r.txt", "e.txt", "g.txt")]
equal(found, ["de", "renderer", "en", "game"], "the search order with the language de")
equal(Lib.phone, False, "no phone switch")
report()

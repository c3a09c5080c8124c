# With -phone the phone folder comes before the language folder.
import core.text
from core import Lib
import lmtest
lmtest.needs_game_files()
from lmtest import equal, report

found = [core.text.Localization(name).Where for name in ("which.txt", "d.txt")]
equal(found, ["phone", "de"], "the search order with -phone and the language de")
equal(Lib.phone, True, "Lib.phone")
report()

# With -phone the phone folder comes before the language folder.
import core.text
from core import Lib
from lmtest import equal, report

equal(core.text.Localization("probe.txt").PROBE, "found",
      "the launcher's file system finds probe.txt in the current folder")

found = [core.text.Localization(name).Where for name in ("which.txt", "d.txt")]
equal(found, ["phone", "de"], "the search order with -phone and the language de")
equal(Lib.phone, True, "Lib.phone")
report()

import core
import core.text
from lmtest import check, equal, raises, report

# Reserved names need no file.
blank = core.Material("$BLANK")
equal((blank.width, blank.height), (32, 32), "$BLANK has one layer without texture")
equal((core.Material("$NODRAW").width, core.Material("ui/$nodraw").height), (1, 1),
      "$NODRAW has no layer")
check(core.Material("$BLANK") is not None, "made again from the cache")

equal(int(core.Material.Pass.Solid), 1, "Pass.Solid")
equal(int(core.Material.Pass.Alpha), 2, "Pass.Alpha")
equal(int(core.Material.Pass.PlanarShadow), 3, "Pass.PlanarShadow")
equal(int(core.Material.Pass.Stencil2), 8, "Pass.Stencil2")
check(not hasattr(core.Material.Pass, "Interface"), "Interface has no script name")
equal([int(core.Align.Inherit), int(core.Align.Left), int(core.Align.Right),
       int(core.Align.Center)], [0, 1, 2, 3], "Align")
check(not hasattr(core, "Helper") or raises(RuntimeError, core.Helper), "no Helper from scripts")

try:
    core.Material("models/nowhere")
    check(False, "a material without definition or texture raises")
except RuntimeError as error:
    equal(str(error), "Error loading material models/nowhere.", "the message")

equal(core.text.Localization("probe.txt").PROBE, "found",
      "the launcher's file system finds probe.txt in the current folder")
flat = core.Material("ui/flat_panel")
equal((flat.width, flat.height), (32, 32), "a listed material with an untextured layer")
equal(core.Material("ui/none").width, 1, "a listed material without layers")
report()

# A chain of 30 000 nested widgets under a running scene's desktop: built, styled, sized,
# updated and drawn for a few frames, then released. Sizes a sheet pushes past the 32-bit range
# stop at its ends, and a number out of range is refused and told with its file, line and
# property (the line the runner expects).
import core
from core.geom import Color, Vector2
from lmtest import check, equal, report

DEPTH = 30000


class Deepest(core.Widget):
    pass


scene = core.Scene()
desktop = core.Desktop()
desktop.LoadStyle("ui/deep.css")
scene.ui = desktop

top = core.Widget(id="top", width=300)
desktop << top
w = top
for _ in range(DEPTH - 2):
    child = core.Widget(id="level")
    w << child
    w = child
deepest = Deepest(id="deepest", height=5)
w << deepest
w = child = None

equal(deepest.width, 300, "the width comes down 30 000 levels")
equal(top.height, 5, "the height comes up 30 000 levels")
check(desktop.FindEntity("deepest") is deepest, "the search reaches the bottom")
top.position = Vector2(7, 9)
top.color = Color(0x80FFFFFF)
equal(deepest.world_color.internal, Color(0x80FFFFFF).internal, "the colour passes through every level")
t = deepest.matrix.translation
equal((t.x, t.y), (7.0, 9.0), "so does the position")

# Frames of the scene: the deepest widget's clock runs, and its last time handler ends the run.
deepest.updates = 0
check(deepest.AddTimeHandler(0.0, "    self.updates += 1\n"), "a handler at once")
check(deepest.AddTimeHandler(0.2, "    self.updates += 1\n    core.Lib.scene.Dispose()\n"),
      "a handler that ends the run")
core.Lib.scene = scene
scene.Run()
equal(deepest.updates, 2, "the updates reached the deepest widget")
check(deepest.time >= 0.2, "its clock ran (%.3f s)" % deepest.time)
core.Lib.scene = None

# Flags and selection go down the whole chain.
top.enabled = False
check(not deepest.enabled, "disabling the top disables the bottom")
deepest.selected = True
top.selected = False
check(not deepest.selected, "unselecting the top unselects the bottom")

# A restyle of the whole chain, then its release from the desktop.
desktop.UpdateStyle()
desktop.Clear()
desktop.Animate(0.1)
check(top.parent is None, "the chain left the desktop")
top = None
check(deepest.parent is None, "the 29 999 widgets above the deepest one were released")
deepest = None

# Sums of sizes stop at the ends of the range instead of wrapping round to negative.
huge = core.Widget(id="huge", width=100, height=20, classes="huge")
desktop << huge
equal(huge.framesize.width, 2147483647, "a frame 2147483647 + 100 + 10 wide")

# The number out of range is refused: the padding stays 0, the rest of the rule applies.
far = core.Widget(id="far", width=100, height=20, classes="far")
desktop << far
equal((far.framesize.width, far.framesize.height), (103, 20), "padding-top refused")
report()

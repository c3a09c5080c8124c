# A scene that decides at its fade-in which scene comes next: Run returns that name after the
# fade-out.
import time
import core
from lmtest import check, equal, report


class Menu(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.opened = 0
        self.SceneOpen += self.Opened

    def Opened(self):
        self.opened += 1
        self.opened_at = self.time
        self.result = "next"


menu = Menu()
equal(menu.result, "", "a new scene has no result")
check(not menu.paused, "a new scene is not paused")
core.Lib.scene = menu
check(core.Lib.scene is menu, "the current scene is the script's own object")
started = time.monotonic()
equal(menu.Run(), "next", "Run returns the result written at SceneOpen")
took = time.monotonic() - started
equal(menu.opened, 1, "SceneOpen fires once")
# The fades run on the scene's clock, the sum of the frames' steps: each is over once its steps
# pass half a second, so each overshoots by less than one frame. A loaded machine makes frames
# longer, not the fades shorter; the upper bounds leave half a second of overshoot per fade and
# still tell a fade of half the speed (a second each).
check(0.5 <= menu.opened_at < 1.0,
      "the fade-in takes half a second of the scene's clock (%.3f s)" % menu.opened_at)
check(0.5 <= menu.time - menu.opened_at < 1.0,
      "so does the fade-out (%.3f s)" % (menu.time - menu.opened_at))
check(took >= 1.0, "the scene's clock is real time: Run took %.2f s" % took)

# A scene disposed by other means ends its Run with the result it holds.
other = core.Scene()
core.Lib.scene = other
other.SceneOpen += lambda: other.Dispose()
equal(other.Run(), "", "a disposed scene returns its empty result")
core.Lib.scene = None
report()

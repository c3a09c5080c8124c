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
check(0.9 <= took < 5, "a fade-in and a fade-out take about a second (%.2f s)" % took)

# A scene disposed by other means ends its Run with the result it holds.
other = core.Scene()
core.Lib.scene = other
other.SceneOpen += lambda: other.Dispose()
equal(other.Run(), "", "a disposed scene returns its empty result")
core.Lib.scene = None
report()

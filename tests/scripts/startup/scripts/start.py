import core.geom
import core.media
import sys
import core
import lmtest

print("a%sb", sys.argv[0])
lmtest.equal(sys.argv[0], "autolock", "the first argument")
lmtest.check(sys.path[0].endswith("/scripts"), "the scripts folder leads the module path")
lmtest.check(sys.modules["core.media"] is core.media, "core.media is a module of its own")
import random  # the standard library stays reachable
lmtest.check(0 <= random.random() < 1, "the standard library imports")
lmtest.report()

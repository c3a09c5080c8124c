# The steering controllers and the navigation grid from scripts: core.mod's classes, the grid's
# defaults and routes, the scene's navigation, and walks stepped with exact frame times.
import core
import core.geom as g
import core.mod as mod
from lmtest import check, equal, raises, report


def parts(v):
    return tuple(round(getattr(v, n), 2) for n in ("x", "y", "z"))


def tagger(log, name):
    return lambda: log.append(name)


# --- classes --------------------------------------------------------------------------------------
for name in ("LookAt", "PathFollower", "Follow"):
    check(issubclass(getattr(mod, name), mod.Controller), name + " derives from Controller")
raises(RuntimeError, core.Route)
raises(RuntimeError, core.Navigation)
check(issubclass(core.Grid, core.Object) and issubclass(core.Grid, core.Navigation), "Grid's bases")

look = mod.LookAt()
equal((look.speed, look.acceleration, look.variable, look.value), (0.0, 0.0, "turning", 0.0), "LookAt defaults")
look.value = 5
equal(look.value, 0.0, "a LookAt's value ignores writes")
walker = mod.PathFollower()
equal((walker.variable, walker.follow, walker.paused, walker.ignoreobsacles, walker.has_route),
      ("running", True, False, True, False), "PathFollower defaults")
follow = mod.Follow()
equal((follow.angle, follow.target), (90.0, None), "Follow defaults")

# --- the grid -------------------------------------------------------------------------------------
grid = core.Grid()
check(grid.id == "Grid%d" % grid.uid, "numbered id")
equal(parts(grid.position), (0, 0, 0), "at the origin")
route = grid.GetRoute(g.Vector3(1, 2, 0), g.Vector3(4, 6, 0), False)
equal((round(route.length, 3), parts(route.point), parts(route.destination)), (5.0, (1, 2, 0), (4, 6, 0)),
      "the straight route")
check(route.GotoNext() and not route.GotoNext(), "GotoNext twice")
equal(parts(route.point), (4, 6, 0), "the last point stays")
raises(TypeError, grid.GetRoute, g.Vector3(1, 2, 0), g.Vector3(4, 6, 0))
equal(grid.GetRoute(g.Vector3(1, 2, 0), g.Vector3(900, 6, 0), True), None, "outside the grid: no route")
check(grid.IsReachable(g.Vector3(10, 10, 0)), "an empty grid is reachable")
small = core.Grid(id="small", size=(96, 48))
r = small.GetRoute(g.Vector3(0.5, 0.3, 0), g.Vector3(0.6, 0.2, 0), True)
equal((r.length, parts(r.point)), (0.0, (0, 0, 0)), "one cell gives its corner")

scene = core.Scene()
core.Lib.scene = scene
equal(scene.navigation, None, "no navigation at first")
scene << grid
scene.navigation = grid
check(scene.navigation is grid, "the navigation reads back as the same grid")

# --- a walk ---------------------------------------------------------------------------------------
events = []
hero = core.Object(id="hero", position=(20, 20, 0))
scene << hero
walk = mod.PathFollower()
walk.MovementStarted += tagger(events, "started")
walk.MovementFinished += tagger(events, "finished")
walk.MovementFailed += tagger(events, "failed")
walk.speed, walk.acceleration = 40, 40
hero.Attach(walk)
walk.target = g.Vector3(120, 20, 0)
check(walk.has_route and walk.distance_left > 99, "a route of about 100 units")
check(walk.time > 0, "time left")
for i in range(400):
    if walk.disposed:
        break
    hero.Animate(0.05)
equal(events, ["started", "finished"], "started, then finished")
equal(parts(hero.position)[:2], (120, 20), "ends on the target")

# A second follower disposes the first, and the first's turning.
first, second = mod.PathFollower(), mod.PathFollower()
turn = mod.LookAt()
hero.Attach(turn)
hero.Attach(first)
check(turn.disposed, "the follower's own LookAt disposes other LookAts")
hero.Attach(second)
check(first.disposed and not second.disposed, "one follower per entity")

# Without navigation the first step fails.
scene.navigation = None
events = []
lost = mod.PathFollower()
lost.MovementFailed += tagger(events, "failed")
hero.Attach(lost)
lost.target = g.Vector3(10, 10, 0)
hero.Animate(0.1)
equal((events, lost.disposed), (["failed"], True), "MovementFailed without navigation")

# --- LookAt and Follow ----------------------------------------------------------------------------
done = []
spinner = core.Object()
scene << spinner
look = mod.LookAt()
look.RotationFinished += tagger(done, "turned")
look.speed, look.acceleration = 90, 180
spinner.Attach(look)
look.target = g.Vector3(10, 0, 0)
check(look.time > 0, "a turn takes time")
for i in range(100):
    if look.disposed:
        break
    spinner.Animate(0.1)
equal(done, ["turned"], "RotationFinished once")
y = g.Vector3(0, 1, 0) * spinner.rotation
equal((round(y.x, 3), round(y.y, 3)), (-1.0, 0.0), "+y points away from the target")

sight = []
watcher = core.Object(rotation=g.Quaternion(0, 60, 0))
target = core.Object(position=(10, 0, 0))
scene << watcher << target
f = mod.Follow()
f.angle = 30
f.GotSight += tagger(sight, "got")
f.LostSight += tagger(sight, "lost")
watcher.Attach(f)
f.target = target
check(f.target is target, "the target reads back as itself")
watcher.Animate(0.1)
f.angle = 80
watcher.Animate(0.1)
equal(sight, ["lost", "got"], "a tilted watcher loses and regains sight")

report()

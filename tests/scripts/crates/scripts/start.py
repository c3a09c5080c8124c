# Static meshes as the navigation grid's obstacles, laid out much as the demo's night scene
# lays them (the demo's grid keeps 20 off the floor's edge; this one covers it all): a crate file at its own origin placed by each entity, noclip cleared, on a floor that
# keeps noclip. The grid must block the cells under each crate's own box (a static mesh's
# bounding box is in its local space, carried by the entity's world), and route round them.
import math
import os

import core
import core.geom as g
from lmtest import check, equal, report

import staticmesh
import tga

for folder in ("level", "textures"):
    os.makedirs(os.path.join("game", folder), exist_ok=True)
staticmesh.floor(lightmap_size=8).write("game/level/floor.stm")
staticmesh.crate().write("game/level/crate.stm")
tga.write_tga("game/textures/checker.tga", tga.checker(64, 64, 8))
tga.write_tga("game/textures/crate.tga", staticmesh.crate_texture())

HALF = 16.0  # the crate's half side
CELL = 640.0 / 96  # the grid's cell side

scene = core.Scene()
core.Lib.scene = scene
floor = core.StaticMesh(id="floor", source="level/floor.stm")
check(floor.noclip, "a static mesh is noclip until a script clears it")
grid = core.Grid(id="grid", position=g.Vector3(-320, -320, 0), size=g.Vector2(640, 640))
scene << floor << grid
scene.navigation = grid
check(grid.IsReachable(g.Vector3(0, 0, 0)) and grid.IsReachable(g.Vector3(-200, 120, 0)),
      "the floor (noclip) blocks nothing")

crates = []
for i, at in enumerate([(-200, 120), (180, 140), (220, 100)]):
    crate = core.StaticMesh(id="crate-%d" % i, source="level/crate.stm", position=g.Vector3(at[0], at[1], 0))
    crate.noclip = False
    scene << crate
    crates.append(crate)

# Inside each crate's box blocked, just outside it free: (dx, dy) from the crate's position.
cases = [((0, 0), False), ((HALF - 3, HALF - 3), False), ((-HALF + 3, 0), False),
         ((HALF + 6, 0), True), ((0, -HALF - 6), True), ((-HALF - 6, HALF + 6), True)]
for crate in crates:
    p = crate.position
    for (dx, dy), free in cases:
        equal(grid.IsReachable(g.Vector3(p.x + dx, p.y + dy, 0)), free,
              "%s at offset %r reachable" % (crate.id, (dx, dy)))
# Between the two right crates (40 apart in x, centres 40 apart in y) the floor stays free: a
# box taken over all crates together would block it.
check(grid.IsReachable(g.Vector3(0, 120, 0)), "the floor between crates is free")

# The demo's walk: from the character's place behind the left crate, the straight line crosses
# the crate, so the route turns; no leg of it passes through a crate's box. The smoothing tests
# its line of sight cell by cell, so a leg may shave a crate's edge by up to a cell.
start, goal = g.Vector3(0, 80, 0), g.Vector3(-260, 136, 0)
route = grid.GetRoute(start, goal, True)
points = [route.point]
while route.GotoNext():
    points.append(route.point)
check(len(points) > 2, "the route turns round the crate: %d points" % len(points))
equal([round(v, 2) for v in (points[0].x, points[0].y, points[-1].x, points[-1].y)], [0, 80, -260, 136],
      "the route runs from the start to the goal")


def crosses(a, b, centre, half):
    for i in range(101):
        t = i / 100.0
        x, y = a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t
        if abs(x - centre.x) < half and abs(y - centre.y) < half:
            return True
    return False


check(crosses(start, goal, crates[0].position, HALF), "the straight line crosses the left crate")
for a, b in zip(points, points[1:]):
    for crate in crates:
        check(not crosses(a, b, crate.position, HALF - CELL), "a leg %r crosses %s" % ((a.x, a.y, b.x, b.y), crate.id))

# A crate turned 45 degrees blocks its diamond, not the corners of a box round it. Cell centres
# lie 3.33, 10 and 16.67 from its centre: the cell at (16.67, 3.33) is inside the diamond only,
# the one at (16.67, 16.67) inside a world-aligned box round the diamond only.
turned = core.StaticMesh(id="turned", source="level/crate.stm", position=g.Vector3(0, -200, 0),
                         rotation=g.Quaternion(0, 0, math.sin(math.pi / 8), math.cos(math.pi / 8)))
turned.noclip = False
scene << turned
equal([grid.IsReachable(g.Vector3(x, y, 0)) for x, y in ((0, -200), (17, -196), (17, -182))],
      [False, False, True], "the turned crate's cells")

report()

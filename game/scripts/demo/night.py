# The night scene's world: the light-mapped floor and crates, flickering lantern sprites, coins
# that flash when clicked, and the name of the game standing in 3D text behind them. A grid
# over the floor is the scene's navigation, the crates its obstacles. A click on the floor logs
# the point it picked and hands it to on_floor (the character walks there).
import core
from core import Point
from core.geom import Color, Vector2, Vector3

FLOOR_POINT = Vector3(160.0, -160.0, 0.0)  # play.demo clicks the floor here
# Behind the left crate as the character, standing at (0, 80), sees it: the straight line
# there crosses the crate, so the walk goes round it. play.demo clicks here too.
BEHIND_CRATE = Vector3(-260.0, 136.0, 0.0)
CRATES = [Vector3(-200.0, 120.0, 0.0), Vector3(180.0, 140.0, 0.0), Vector3(220.0, 100.0, 0.0)]
FLOOR_HALF = 320.0  # the floor mesh is a square of this half side round the origin
WALK_HALF = 300.0  # the walkable square, kept off the floor's very edge


def lantern(scene, index):
    """A flickering flame over the floor; the light map was baked for these places."""
    flame = core.Sprite(id="%s-lantern-%d" % (scene.name, index),
                        position=Vector3(index * 100.0 - 100.0, 0.0, 40.0),
                        size=Vector2(48.0, 48.0), source="sprites/lantern.spr", animation="flicker")
    flame.Click += scene.on_lantern
    scene << flame
    return flame


class Coin(core.Sprite):
    """A spinning coin that flashes once when clicked, then spins on."""

    def __init__(self, index, position):
        core.Sprite.__init__(self, id="coin-%d" % index, position=position,
                             source="sprites/coin.tga", animation="spin")
        self.Click += self.on_click

    def on_click(self, sender, e):
        print("The coin %s flashes" % self.id)
        self.PlayAnimation("flash")


def add_to(scene):
    floor = core.StaticMesh(id="floor", source="level/floor.stm")
    # Each crate an entity of its own, so that its bounding box is one crate: those boxes
    # block the grid's cells (noclip cleared), the floor under everything does not.
    crates = []
    for i, at in enumerate(CRATES):
        crate = core.StaticMesh(id="crate-%d" % i, source="level/crate.stm", position=at)
        crate.noclip = False
        crates.append(crate)
    # A hair above the floor, so that its debug outline is not lost in the floor's depth.
    grid = core.Grid(id="night-grid", position=Vector3(-WALK_HALF, -WALK_HALF, 0.5),
                     size=Vector2(2 * WALK_HALF, 2 * WALK_HALF))
    title = core.Text(id="title-text", text="Lanternmoor", font="large", size=64.0,
                      position=Vector3(220.0, 240.0, 90.0), color=Color(0xFFFFD890))
    coins = [Coin(i, Vector3(-60.0 + 60.0 * i, -90.0, 10.0)) for i in range(3)]

    def on_floor(sender, e):
        hit = floor.Intersect(scene.camera.GetRay(Point(e.x, e.y)))
        if hit is not None:
            print("Floor picked at %.0f,%.0f,%.0f" % (hit.x, hit.y, hit.z))
            scene.on_floor(hit)

    def on_open():
        # Where things land on the screen, for whoever drives the demo from outside.
        for thing in scene.lanterns[1:2] + [None]:
            at = scene.camera.GetScreenCoords(thing.position if thing else FLOOR_POINT)
            print("%s on screen at %d,%d" % (thing.id if thing else "Floor point", at.x, at.y))
        at = scene.camera.GetScreenCoords(BEHIND_CRATE)
        print("Behind the crate on screen at %d,%d" % (at.x, at.y))
        corners = [scene.camera.GetScreenCoords(Vector3(x * WALK_HALF, y * WALK_HALF, 0.5))
                   for x, y in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
        print("Grid corners on screen at %s" % " ".join("%d,%d" % (c.x, c.y) for c in corners))
        # The crates must stand in the way: their cells are not reachable.
        blocked = sum(1 for crate in crates if not grid.IsReachable(crate.position))
        print("Crates blocking the grid: %d of %d" % (blocked, len(crates)))

    floor.Click += on_floor
    scene.SceneOpen += on_open
    for entity in [floor] + crates + [grid, title] + coins:
        scene << entity
    scene.navigation = grid
    return floor, crates, title, coins

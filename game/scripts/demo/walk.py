# The character's walks: a floor click sends it by a PathFollower along the scene's navigation
# grid, round the crates, stepping into its walk while it moves and back into its idle when it
# arrives, turned toward the nearest lantern. Small flames mark the route's points until then.
import core
import core.mod
from core.geom import Vector2, Vector3

SPEED, ACCELERATION = 110.0, 160.0


class Walk:
    def __init__(self, scene, hero):
        self.scene, self.hero = scene, hero
        self.follower = None
        self.markers = []

    def to(self, point):
        target = Vector3(point.x, point.y, 0.0)
        print("Walking to %.0f, %.0f" % (target.x, target.y))
        if self.follower is None or self.follower.disposed:
            self.follower = core.mod.PathFollower()
            self.follower.speed, self.follower.acceleration = SPEED, ACCELERATION
            self.follower.MovementStarted += self.on_started
            self.follower.MovementFinished += self.on_finished
            self.follower.MovementFailed += self.on_failed
            self.hero.Attach(self.follower)
        self.follower.lookat = self.nearest_lantern(target)
        self.follower.target = target
        self.mark_route(target)

    def nearest_lantern(self, point):
        def distance(lantern):
            d = lantern.position - point
            return d.x * d.x + d.y * d.y
        at = min(self.scene.lanterns, key=distance).position
        return Vector3(at.x, at.y, 0.0)  # level with the feet: the character turns upright

    def mark_route(self, target):
        self.clear_markers()
        route = self.scene.navigation.GetRoute(self.hero.position, target, True)
        if route is None:
            return
        points = [route.point]
        while route.GotoNext():
            points.append(route.point)
        print("Route of %d points" % len(points))
        for i, p in enumerate(points[1:]):
            marker = core.Sprite(id="route-%d" % i, position=Vector3(p.x, p.y, 10.0),
                                 size=Vector2(20.0, 20.0), source="sprites/lantern.spr",
                                 animation="flicker")
            self.scene << marker
            self.markers.append(marker)

    def clear_markers(self):
        for marker in self.markers:
            marker.Dispose()
        self.markers = []

    def on_started(self):
        self.hero.vars.state = "walk"

    def on_finished(self):
        self.hero.vars.state = "idle"
        self.clear_markers()
        print("Arrived")

    def on_failed(self):
        self.hero.vars.state = "idle"
        self.clear_markers()
        print("The hero cannot get there")

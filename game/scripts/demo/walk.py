# The character's walks: a floor click sends it by a PathFollower along the scene's navigation
# grid, round the crates, stepping into its walk while it moves and back into its idle when it
# arrives, turned toward the nearest lantern. Small flames mark the route's points until then.
# Its lantern cart (a static mesh with a flame on its post) trails it by a follower of its own
# to a stop just short of the same point.
import core
import core.mod
from core.geom import Vector2, Vector3

SPEED, ACCELERATION = 110.0, 160.0
CART_GAP = 36.0  # the cart stops this far short of the character's goal


def make_cart(scene, position):
    cart = core.StaticMesh(id="lantern-cart", source="level/cart.stm", position=position,
                           scale=Vector3(1.6, 1.6, 1.6))
    flame = core.Sprite(id="lantern-cart-flame", position=Vector3(0.0, 7.5, 32.0), size=Vector2(24.0, 24.0),
                        source="sprites/lantern.spr", animation="flicker")
    cart << flame
    scene << cart
    return cart


class Walk:
    def __init__(self, scene, hero):
        self.scene, self.hero = scene, hero
        self.follower = self.cart_follower = None
        self.markers = []
        at = hero.position
        self.cart = make_cart(scene, Vector3(at.x + 36.0, at.y + 16.0, 0.0))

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
        points = self.mark_route(target)
        self.send_cart(points[-2] if len(points) > 1 else self.hero.position, target)

    def send_cart(self, before, target):
        """To the goal less the gap, back along the route's last leg."""
        d = Vector3(target.x - before.x, target.y - before.y, 0.0)
        length = (d.x * d.x + d.y * d.y) ** 0.5
        if length > 0.01:
            target = Vector3(target.x - d.x / length * CART_GAP, target.y - d.y / length * CART_GAP, 0.0)
        if self.cart_follower is None or self.cart_follower.disposed:
            self.cart_follower = core.mod.PathFollower()
            self.cart_follower.speed, self.cart_follower.acceleration = SPEED, ACCELERATION
            self.cart_follower.MovementFinished += lambda: print("The lantern cart stops")
            self.cart.Attach(self.cart_follower)
        self.cart_follower.target = target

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
            return []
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
        return points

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

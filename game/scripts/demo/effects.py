# The demo's effect and primitives: a pulse rings out on the ground wherever the player clicks
# and goes once played; a signboard (a Plane showing the logo) stands behind the lanterns, with
# an invisible Box over it that makes it clickable. "set debug 1" in the console (-developer)
# outlines the box in green.
import core
from core import Point
from core.geom import Quaternion, Vector2, Vector3

PULSE = "effects/pulse.efc"
# The board's face turned to the default camera, which looks down on the origin from
# (-400, -400, 400): its own x (the logo's up) along the world's z, its own y (the logo's
# right to left) along (-1, 1, 0).
FACING = Quaternion(0.270598, -0.653281, 0.270598, 0.653281)


def ground_point(scene, x, y):
    """Where the ray through the screen point meets the ground z = 0; None above the horizon."""
    ray = scene.camera.GetRay(Point(x, y))
    a, b = ray.a, ray.b
    if b.z >= a.z:
        return None
    t = a.z / (a.z - b.z)
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, 0.0)


def spawn_pulse(scene, x, y):
    at = ground_point(scene, x, y)
    if at is None:
        return None
    pulse = core.Effect(source=PULSE, position=at)
    pulse.Disposed += lambda sender, e: print("Pulse %s played and gone" % sender.id)
    scene << pulse
    print("Pulse %s at %d,%d" % (pulse.id, at.x, at.y))
    return pulse


class Signboard(core.Plane):
    """The logo on a board standing on the ground; its box hears the clicks."""

    def __init__(self, position):
        core.Plane.__init__(self, id="signboard", position=position, rotation=FACING,
                            size=Vector2(160, 40), material="textures/logo")
        self.box = core.Box(id="signboard-box", size=Vector3(40, 160, 6))
        self.box.Click += self.on_click
        self << self.box

    def on_click(self, sender, e):
        print("The signboard was clicked")


def add_to(scene):
    board = Signboard(Vector3(100.0, 100.0, 28.0))
    scene << board
    return board

# The first game's scene: a star that glides to where you click, sparks beside it, a title
# in the scene, a styled menu with a clock, and Escape (or the menu's Leave) to quit.
import time

import core
import core.mod as mod
import core.pflow as pflow
from core import Point
from core.geom import Color, Ease, Interpolation, Vector2, Vector3

ESCAPE = "\x1b"   # KeyDown gives the key as a one-character text


# --- the menu: widget classes whose names the style sheet's rules use -----------------------------

class Menu(core.Widget):
    pass


class Title(core.Widget):
    pass


class Clock(core.Widget):
    pass


class Button(core.Widget):
    """A menu entry: calls action when clicked. A widget with a Click handler takes the
    ":hover" rule and the hand cursor under the pointer."""

    def __init__(self, id, text, action):
        core.Widget.__init__(self, id=id, text=text)
        self.action = action
        self.Click += self.on_click

    def on_click(self, sender, e):     # handlers are called with the keywords sender and e
        print("Menu: %s" % self.text)
        self.action()


def tick(clock):
    """A Timer's callback gets the object the timer is attached to."""
    clock.text = time.strftime("%H:%M:%S")


def build_menu(scene):
    desktop = core.Desktop()
    desktop.LoadStyle("ui/menu.css")
    panel = Menu(id="menu")
    panel << Title(id="title", text="First game")
    clock = Clock(id="clock")
    tick(clock)
    timer = mod.Timer()
    timer.time = 1            # seconds
    timer.repeats = 0         # 0: for as long as the clock lives
    timer.callback = tick
    clock.Attach(timer)
    panel << clock
    panel << Button("home", "Star home", scene.star_home)
    panel << Button("leave", "Leave", scene.leave)
    desktop << panel
    return desktop


# --- the scene's pieces ---------------------------------------------------------------------------

def sparks(position):
    """A fountain of sparks: an emitter with a look (Sprite), births, and forces."""
    emitter = pflow.Emitter()
    emitter.id = "sparks"
    emitter.position = position
    emitter.dispose_when_finished = False   # keep it when its births are done
    look = pflow.Sprite()
    look.material = "particles/spark"
    emitter << look
    birth = pflow.BirthSphere()
    birth.radius = (0, 6)        # (least, most) distance from the centre
    birth.duration = (0, 1)      # seconds over which the births come
    birth.lifespan = (1.5, 0.5)  # seconds
    birth.size = (10, 4)         # world units
    birth.count = 40             # set last: setting it starts the births
    emitter << birth
    up = pflow.Wind()
    up.force = (0, 60, 0)        # world units per second squared
    emitter << up
    emitter.color = Color(0xFFFFA040)   # colours are 0xAARRGGBB
    return emitter


class FirstScene(core.Scene):
    def __init__(self):
        core.Scene.__init__(self)
        self.background = "first/sky"    # a material name
        # The default camera looks at the origin; a world unit there is 1.34 pixels across the
        # view and about 1.09 along the ground's x or y axis (the guide's "Units").
        self.star = core.Sprite(id="star", source="sprites/star.tga", position=Vector3(0, 0, 10),
                                size=Vector2(64, 64))
        self << self.star
        # A text stands upright in its x-z plane; a yaw of -45 degrees turns it to face the camera.
        self.title = core.Text(id="headline", text="Click anywhere", font="system", size=32.0,
                               position=Vector3(0, 100, 120), rotation=(-45, 0, 0),
                               color=Color(0xFF80FFA0))
        self << self.title
        self.fountain = sparks(Vector3(150, -150, 10))
        self << self.fountain
        restart = mod.Timer()
        restart.time = 2
        restart.repeats = 0
        restart.callback = lambda target: target.ResetEmitter()
        self.fountain.Attach(restart)
        self.ui = build_menu(self)
        self.Click += self.on_click
        self.KeyDown += self.on_key
        self.SceneOpen += self.on_open

    def on_open(self):                   # SceneOpen fires without arguments
        print("First game ready")

    def glide(self, target):
        """Moves the star to target with a tween that eases out over half a second."""
        tween = mod.Tween().AddPosition(target)
        tween.time = 0.5                 # seconds
        tween.easer = Interpolation.Cubic
        tween.flags = Ease.Out
        tween.Finished += lambda: print("Star at %.0f,%.0f" % (self.star.position.x, self.star.position.y))
        self.star.Attach(tween)

    def on_click(self, sender, e):
        if isinstance(sender, core.Widget):
            return                       # a menu button handles its own click
        # e.x, e.y: the pointer in pixels; the camera's ray through it meets the plane z = 10.
        ray = self.camera.GetRay(Point(e.x, e.y))
        print("Click at %d,%d" % (e.x, e.y))
        self.glide(ray_at_depth(ray, 10.0))

    def star_home(self):
        self.glide(Vector3(0, 0, 10))

    def leave(self):
        self.result = "quit"             # Run returns this at the end of the frame

    def on_key(self, sender, e):
        if e == ESCAPE:
            print("Escape: leaving")
            self.leave()


def ray_at_depth(ray, z):
    """The point of a ray (a core.geom.Line from a to b) at height z."""
    a, b = ray.a, ray.b
    t = (z - a.z) / (b.z - a.z) if b.z != a.z else 0.0
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, z)

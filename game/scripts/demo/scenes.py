# The demo's two scenes. Both share the handling of keys, commands and activation; each has
# its own look and its own next scene.
import core
import core.media
import core.mod
from core import Lib, Point, Rectangle
from core.geom import Vector3

from demo import effects, hero, night, sparks, tools, walk
from demo.menu import build_menu

ESCAPE, ENTER, SPACE = "\x1b", "\r", " "
UP, DOWN = "\x80", "\x81"


class DemoScene(core.Scene):
    """A scene of background pieces that reacts to clicks, keys and commands."""

    name = "demo"
    next_scene = "title"
    background_material = "demo/sky"

    def __init__(self):
        core.Scene.__init__(self)
        self.background = self.background_material
        self.marks = []  # where the player clicked, newest last
        self.click_sound = core.media.Sound("sounds/click.ogg")
        self.lanterns = [self.make_lantern(i) for i in range(3)]
        # Beside the lanterns: sparks to their right, trails swirling to their left.
        self.sparks = sparks.add_to(self, Vector3(200.0, -100.0, 20.0), Vector3(-220.0, 60.0, 80.0))
        self.signboard = effects.add_to(self)
        self.Click += self.on_click
        self.KeyDown += self.on_key
        self.Command += self.on_command
        self.Activate += self.on_activate
        self.SceneOpen += self.on_open
        # The Tools window's frame-time bar follows the frames, four times a second.
        ticker = core.mod.Timer()
        ticker.time, ticker.repeats = 0.25, 0
        ticker.callback = lambda target: tools.show_frame_time()
        self.Attach(ticker)
        self.layout()

    def make_lantern(self, index):
        # Plain entities have no hit test yet: they hear clicks once they draw something.
        lantern = core.Object()
        lantern.id = "%s-lantern-%d" % (self.name, index)
        lantern.position = core.geom.Vector3(index * 100.0 - 100.0, 0.0, 0.0)
        lantern.Click += self.on_lantern
        self << lantern
        return lantern

    # --- drawing ----------------------------------------------------------------------------------
    def layout(self):
        self.ClearBackgroundPieces()
        self.draw_pieces()
        for at in self.marks[-12:]:
            # An amber lantern glow, centred on the click.
            self.AddBackgroundPieceRect(Rectangle(at.x - 12, at.y - 12, at.x + 12, at.y + 12),
                                        Rectangle(0, 0, 8, 8), "colors/amber")

    def draw_pieces(self):
        pass

    # --- events -----------------------------------------------------------------------------------
    def on_open(self):
        print("%s scene open" % self.name)

    def on_click(self, sender, e):
        print("Click at %d,%d on %s" % (e.x, e.y, sender.id if sender is not None else "nothing"))
        tools.refresh()
        if isinstance(sender, core.Widget):
            return  # a menu button: it has its own handler and sound, and leaves no glow
        self.marks.append(Point(e.x, e.y))
        self.layout()
        effects.spawn_pulse(self, e.x, e.y)
        if self.click_sound.loaded:
            self.click_sound.Play(volume=0.5)

    def on_lantern(self, sender, e):
        print("The lantern %s flickers" % sender.id)

    def on_key(self, sender, e):
        if e == ESCAPE:
            print("Escape: leaving the demo")
            self.result = "quit"
        elif e in (ENTER, SPACE):
            print("Fading over to the %s scene" % self.next_scene)
            self.result = self.next_scene
        elif e in ("t", "T"):
            tools.open_tools(sorted(SCENES))
        elif e in (UP, DOWN):
            print("Key %s" % ("Up" if e == UP else "Down"))
        elif e.isprintable() and e.strip():
            print("Key %r" % e)

    def on_command(self, sender, e):
        print("Command: %s" % e)

    def on_activate(self, sender, e):
        print("Window %s" % ("active" if e else "inactive"))


class TitleScene(DemoScene):
    name = "title"
    next_scene = "night"

    def __init__(self):
        DemoScene.__init__(self)
        # The title in the language of the game's texts: "Lichter überm Moor" in German.
        self.ui = build_menu("*Title", [("Walk the moor", self.walk),
                                        ("Light the lanterns", self.light),
                                        ("Leave", self.leave)])

    def walk(self):
        print("Fading over to the night scene")
        self.result = "night"

    def light(self):
        for x in (212, 512, 812):
            self.marks.append(Point(x, 420))
        self.layout()

    def leave(self):
        print("Leaving the demo from the menu")
        self.result = "quit"

    def draw_pieces(self):
        self.AddBackgroundPiece(Point(384, 96), Rectangle(0, 0, 256, 64), "textures/logo")


class NightScene(DemoScene):
    name = "night"
    next_scene = "title"
    background_material = "demo/sky"

    def __init__(self):
        DemoScene.__init__(self)
        # A low moon to the west: it lights the character's side towards the camera and casts
        # its shadow to the right on screen.
        self.light.enabled = True
        self.light.type = core.geom.Light.Type.Directional
        self.light.direction = Vector3(0.9, -0.2, -0.8)
        self.light.ambient = core.geom.Color(0xFFA0A8B8)
        self.light.diffuse = core.geom.Color(0xFFFFF0D8)
        self.hero = hero.make(self, Vector3(0.0, 80.0, 0.0))

        self.world = night.add_to(self)
        self.walk = walk.Walk(self, self.hero)

    def on_floor(self, point):
        self.walk.to(point)

    def make_lantern(self, index):
        return night.lantern(self, index)

    def on_key(self, sender, e):
        if e in ("w", "W"):
            hero.toggle_walk(self.hero)
        elif e in ("e", "E"):
            hero.toggle_wave(self.hero)
        else:
            DemoScene.on_key(self, sender, e)

    def draw_pieces(self):
        for i in range(5):
            self.AddBackgroundPiece(Point(272 + i * 96, 600), Rectangle(0, 0, 64, 64),
                                    "textures/testpattern")


SCENES = {"title": TitleScene, "night": NightScene}

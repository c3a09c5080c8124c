# The title scene's menu: a desktop holding a panel with the game's name and three buttons in
# a column, all placed and drawn by the style sheet ui/menu.css, whose rules name these
# classes. A button under the pointer takes the sheet's ":hover" rule and the hand cursor,
# because it has a Click handler; pressing it plays the sheet's "snd-mousedown" sound.
# The panel slides up into place when the menu opens, a button under the pointer pulses, and
# a clock in the corner ticks once a second: a Tween, an Animator and a Timer of core.mod.
import time

import core
import core.geom as g
import core.mod as mod


class Menu(core.Widget):
    pass


class Title(core.Widget):
    pass


class Clock(core.Widget):
    pass


class Button(core.Widget):
    """A menu entry that calls its action when clicked and pulses while the pointer is on it."""

    def __init__(self, id, text, action):
        core.Widget.__init__(self, id=id, text=text)
        self.action = action
        self.pulse = None
        self.Click += self.on_click
        self.MouseEnter += self.on_enter
        self.MouseLeave += self.on_leave

    def on_click(self, sender, e):
        print("Menu: %s" % self.text)
        self.action()

    def on_enter(self, sender, e):
        self.pulse = mod.Animator()
        self.pulse.type = mod.Animator.Pulse
        self.pulse.amount = 0.06
        self.pulse.speed = 1.5
        self.Attach(self.pulse)

    def on_leave(self, sender, e):
        # Finalize puts the scale back where the pulse found it.
        if self.pulse is not None:
            self.pulse.Finalize()
            self.pulse = None


def menu_ready():
    print("Menu ready")


def tick(clock):
    clock.text = time.strftime("%H:%M:%S")


def slide_in(panel):
    """Starts the panel below its place and carries it up with a little overshoot."""
    panel.position = g.Vector2(0, 360)
    tween = mod.Tween().AddPosition(g.Vector2(0, 0))
    tween.time = 1.2
    tween.easer = g.Interpolation.Back
    tween.flags = g.Ease.Out
    tween.Finished += menu_ready
    panel.Attach(tween)


def start_clock(desktop):
    clock = Clock(id="clock")
    tick(clock)
    timer = mod.Timer()
    timer.time = 1
    timer.repeats = 0
    timer.callback = tick
    clock.Attach(timer)
    desktop << clock


def build_menu(title, entries):
    """A desktop with the menu panel on it; entries are (text, action) pairs, top to bottom.
    A title "*KEY" is the text of that key in the game's texts."""
    desktop = core.Desktop()
    desktop.LoadStyle("ui/menu.css")
    panel = Menu(id="menu")
    panel << Title(id="menu-title", text=title)
    for i, (text, action) in enumerate(entries):
        panel << Button("menu-button-%d" % i, text, action)
    desktop << panel
    slide_in(panel)
    start_clock(desktop)
    return desktop

# The title scene's menu: a desktop holding a panel with the game's name and three buttons in
# a column, all placed and drawn by the style sheet ui/menu.css, whose rules name these
# classes. A button under the pointer takes the sheet's ":hover" rule and the hand cursor,
# because it has a Click handler; pressing it plays the sheet's "snd-mousedown" sound.
import core


class Menu(core.Widget):
    pass


class Title(core.Widget):
    pass


class Button(core.Widget):
    """A menu entry that calls its action when clicked."""

    def __init__(self, id, text, action):
        core.Widget.__init__(self, id=id, text=text)
        self.action = action
        self.Click += self.on_click

    def on_click(self, sender, e):
        print("Menu: %s" % self.text)
        self.action()


def build_menu(title, entries):
    """A desktop with the menu panel on it; entries are (text, action) pairs, top to bottom."""
    desktop = core.Desktop()
    desktop.LoadStyle("ui/menu.css")
    panel = Menu(id="menu")
    panel << Title(id="menu-title", text=title)
    for i, (text, action) in enumerate(entries):
        panel << Button("menu-button-%d" % i, text, action)
    desktop << panel
    return desktop

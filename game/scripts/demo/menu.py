# The title scene's menu: a desktop holding a panel with the game's name and three buttons in
# a column, all placed and drawn by the style sheet ui/menu.css. The sheet's rules name these
# classes.
import core


class Menu(core.Widget):
    pass


class Title(core.Widget):
    pass


class Button(core.Widget):
    pass


def build_menu(entries):
    """A desktop with the menu panel on it; entries are the buttons' texts, top to bottom."""
    desktop = core.Desktop()
    desktop.LoadStyle("ui/menu.css")
    panel = Menu(id="menu")
    panel << Title(id="menu-title", text="Lanternmoor")
    for i, text in enumerate(entries):
        panel << Button(id="menu-button-%d" % i, text=text)
    desktop << panel
    return desktop

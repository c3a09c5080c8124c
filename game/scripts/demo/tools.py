# The demo's "Tools" window: a native GTK window beside the game (T opens it, or raises it
# when it is open). It works on whatever scene is current, so it outlives scene changes.
from core import Lib, Point, Size, Range
from core.geom import Color
from core.system import Window, Label, Button, ComboBox, ListBox, CheckBox, TrackBar, ProgressBar

_window = None  # the open window; the Disposed handler lets it go


def open_tools(scene_names):
    global _window
    if _window is not None:
        _window.Show()  # shown before: shows and raises the same window
        _window.Raise()
        refresh()
        return _window
    w = Window("Tools", Point(700, 60), Size(300, 330))
    w.Attach(Label(), text="Brightness", position=Point(10, 10), size=Size(120, 20))
    w.Attach(TrackBar(), id="brightness", range=Range(0, 100), value=100,
             position=Point(10, 30), size=Size(280, 36))
    w.Attach(CheckBox(), id="debug", text="Debug drawing", position=Point(10, 72), size=Size(200, 26))
    w.Attach(Label(), text="Next scene", position=Point(10, 106), size=Size(120, 20))
    scenes = ComboBox()
    for name in scene_names:
        scenes.AddItem(name)
    scenes.selectedindex = -1
    w.Attach(scenes, id="next", position=Point(130, 100), size=Size(160, 30))
    w.Attach(Label(), text="Entities", position=Point(10, 138), size=Size(120, 20))
    w.Attach(ListBox(), id="entities", position=Point(10, 158), size=Size(280, 90))
    w.Attach(Label(), text="Frame time", position=Point(10, 256), size=Size(120, 20))
    w.Attach(ProgressBar(), id="frametime", range=Range(0, 5000), position=Point(10, 276),
             size=Size(180, 18))
    w.Attach(Button(), id="close", text="Close", position=Point(210, 296), size=Size(80, 28))

    w.brightness.ValueChanged += on_brightness
    w.debug.CheckStateChanged += on_debug
    w.next.SelectedItemChanged += on_next
    w.close.Click += on_close  # no closure over w: the window's own children would keep it
    w.Disposed += on_disposed
    _window = w
    refresh()
    w.Show()
    print("Tools window open")
    return w


def refresh():
    """Puts the current scene's state into the window; its events and the scene's clicks call it."""
    w, scene = _window, Lib.scene
    if w is None or scene is None:
        return
    entities = w.entities
    entities.Clear()
    for entity in scene.linked:
        entities.AddItem(entity.id)
    show_frame_time()
    names = list(w.next.items)
    if getattr(scene, "next_scene", None) in names:
        w.next.selectedindex = names.index(scene.next_scene)


def show_frame_time():
    if _window is not None:
        fps = Lib.timer.fps
        # hundredths of a millisecond, up to 50 ms
        _window.frametime.value = int(100000 / fps) if fps > 0 else 0


def on_brightness(sender, e):
    scene = Lib.scene
    if scene is not None:
        level = e / 100.0
        scene.background_color = Color(level, level, level, 1.0)
    print("Tools: brightness %d" % e)
    refresh()


def on_debug(sender, e):
    scene = Lib.scene
    if scene is not None:
        scene.console.Exec("set debug %d" % (1 if e else 0))
    print("Tools: debug %s" % ("on" if e else "off"))
    refresh()


def on_next(sender, e):
    scene = Lib.scene
    if scene is not None and e is not None:
        scene.next_scene = e
        print("Tools: next scene %s" % e)


def on_close(sender, e):
    if _window is not None:
        _window.Dispose()


def on_disposed(sender, e):
    global _window
    print("Tools window closed")
    _window = None  # the last reference: the window goes from the screen

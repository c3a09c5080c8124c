# Pausers, the desktop, and entity trees built from a block file this script writes.
import struct
import core
import things
from lmtest import check, equal, raises, report

scene = core.Scene()

# Pausers count on the current scene, nest, and resume it when the last one goes.
nobody = core.Pauser()  # no current scene: changes nothing
core.Lib.scene = scene
first, second = core.Pauser(), core.Pauser()
check(scene.paused, "a pauser pauses the current scene")
del first
check(scene.paused, "still paused while the second pauser lives")
del second
check(not scene.paused, "running again once both are gone")
del nobody
check(not scene.paused, "a pauser made without a scene changes nothing")

# The desktop is as big as the current scene's camera.
desktop = core.Desktop()
equal((desktop.width, desktop.height), (1024, 768), "the desktop's size")
equal(desktop.id, "desktop", "the desktop's identifier")
scene.ui = desktop
check(scene.ui is desktop, "the scene keeps the script's desktop")


# Block files: a tag of four letters, then a size; a container's size is minus its children's.
def leaf(tag, text):
    data = text.encode() + b"\0"
    return tag.encode() + struct.pack("<i", len(data)) + data


def container(tag, *children):
    body = b"".join(children)
    return tag.encode() + struct.pack("<i", -len(body)) + body


def tree(module, cls, *children, tag="CHLD"):
    return container(tag, leaf("NAME", cls), leaf("PACK", module), *children)


data = tree("", "", tag="ROOT", *[
    tree("things", "Thing", tree("things", "Thing"), tree("things", "Thing")),
    tree("things", "Nothing"),
    tree("things", "Cls"),
    tree("things", "Thing"),
])
with open("game/tree.bin", "wb") as f:
    f.write(data)
scene.LoadEntities("tree.bin")
equal(len(things.made), 4, "four entities made")
first = things.made[0]
check(first.parent is None or first.parent.uid == scene.uid, "the first tree hangs under the scene")
check(things.made[1].parent.uid == first.uid, "its children hang under it")
raises(Exception, scene.LoadEntities, "missing.bin")
# The same from the asset writer's entity trees, as the guide writes them.
import blockfile  # noqa: E402
written = blockfile.entity_tree("things", "Thing", [blockfile.entity_tree("things", "Thing")])
blockfile.entity_file([written]).write("game/written.blk")
before = len(things.made)
scene.LoadEntities("written.blk")
equal(len(things.made) - before, 2, "the writer's tree builds its two entities")
check(things.made[-1].parent.uid == things.made[-2].uid, "the writer's child hangs under its parent")
check(things.made[-2].parent.uid == scene.uid, "the writer's tree hangs under the scene")
# Attributes that give a view into the scene change the scene itself.
colour = scene.background_color
colour.red = 0.0
equal(scene.background_color.internal & 0xFFFFFF, 0x00FFFF, "the background colour is a live view")
scene.light.enabled = True
check(scene.light.enabled, "the light is the scene's own")
equal((scene.mouse.x, scene.mouse.y), (0.0, 0.0), "the mouse of a window that never saw one")
scene.time = 2.5
equal(scene.time, 2.5, "scene time")
scene.sleep = 1
equal(scene.sleep, 1, "sleep")
check(scene.camera is not None and scene.camera.width == 1024, "the default camera")
# The background: writing it also saves it, so ResetBackground brings back the last one written.
check(scene.background is None, "no background at first")
with open("game/stone.tga", "wb") as f:  # 4 by 2 texels, uncompressed 32-bit
    f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 4, 2, 32, 0x28) + b"\x80" * 32)
stone = core.Material("stone")
scene.background = stone
scene.background = stone
scene.ResetBackground()
check(scene.background is not None and scene.background.width == stone.width,
      "the background after ResetBackground")
scene.loadingdisplay = stone
check(scene.loadingdisplay is not None, "the loading display material")
scene.background = None
scene.ResetBackground()
check(scene.background is None, "a cleared background stays cleared")
core.Lib.scene = None
report()

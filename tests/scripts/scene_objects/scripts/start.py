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
top = [c for c in scene.children] if hasattr(scene, "children") else None
if top is not None:
    equal(len(top), 2, "two entities under the scene")
raises(Exception, scene.LoadEntities, "missing.bin")
core.Lib.scene = None
report()

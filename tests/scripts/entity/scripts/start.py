# core.Object and core.media.Camera from a game script: construction, numbering, transform and
# colour through parents, the tree operators, Attach and its keywords, events, subclasses coming
# back as themselves, distributions and the camera's settings.
import core
import core.geom as g
from lmtest import check, equal, raises, report


def parts(v):
    return tuple(round(getattr(v, n), 3) for n in ("x", "y", "z", "w") if hasattr(v, n))


# Construction: numbering, uid, defaults and flags.
a = core.Object()
b = core.Object()
equal(a.id, "Object%d" % a.uid, "id numbered with the uid")
equal(b.uid, a.uid + 1, "uids count up")
equal(str(a), a.id, "str is the id")
equal(parts(a.position), (0, 0, 0), "default position")
equal(parts(a.rotation), (0, 0, 0, 1), "default rotation")
equal(parts(a.scale), (1, 1, 1), "default scale")
equal(a.transparency, 1.0, "opaque")
check(a.visible and a.enabled and a.noclip, "visible, enabled, noclip")
check(not (a.hovered or a.selected or a.disposed), "nothing else")
c = core.Object(id="C#", position=(1, 2, 3), scale=(2, 2, 2))
equal(c.id, "C%d" % c.uid, "# replaced")
equal(parts(c.position), (1, 2, 3), "position from a tuple")
raises(AttributeError, setattr, a, "disposed", True)

# Copies: changing a component of a returned value leaves the entity alone.
p = a.position
p.x = 5
equal(parts(a.position), (0, 0, 0), "position is a copy")
a.position = g.Vector3(5, 0, 0)
equal(parts(a.position), (5, 0, 0), "position assigned whole")
a.pivot.x = 2
equal(a.pivot.x, 2, "pivot is the entity's own")

# World position and colour through a parent.
parent = core.Object(id="parent", position=(10, 0, 0), color=g.Color(1, 0, 0, 1))
child = core.Object(id="child", position=(1, 0, 0))
parent.Attach(child)
equal(parts(child.matrix.translation), (11, 0, 0), "world position through the parent")
child.noposition = True
equal(parts(child.matrix.translation), (1, 0, 0), "noposition")
child.noposition = False
child.matrix = g.Matrix.Translation(11, 5, 0)
equal(parts(child.position), (1, 5, 0), "a world matrix gives the local position")
child.transparency = 0.5
equal(child.world_color.red, 1.0, "red from the parent")
equal(child.world_color.green, 0.0, "green modulated away")
child.nocolor = True
equal(child.world_color.green, 1.0, "nocolor keeps the own colour")

# Tree operators, finding, iterators, equality.
root = core.Object(id="root")
x, y, z = core.Object(id="x"), core.Object(id="y"), core.Object(id="z")
check((root << x << y) is root, "<< gives back the parent")
check((z >> x) is z, ">> with an entity gives back the child")
check(z.parent is x, "z attached to x")
check(root >> "z" is z, ">> with a text finds")
check(root.FindEntity("z") is z and root.FindEntity("none") is None, "FindEntity")
equal([str(e) for e in root.linked], ["x", "y"], "linked")
equal([str(e) for e in root.nodes], ["x", "z", "y"], "nodes depth first")
check(not root.childless and z.childless, "childless")
check(x == root.FindEntity("x") and x != y, "== and != by uid")
check(len({x, root.FindEntity("x")}) == 1, "hash by uid")
check(root.Hide("y") and not y.visible and root.Show("y") and y.visible, "Hide and Show")
check(not root.Hide("none"), "Hide of a missing id")

# Attach with keywords.
host = core.Object(id="host")
check(host.Attach(core.Object()) is None, "Attach(entity) gives None")
shown = core.Object(id="shown")
check(host.Attach(shown, visible=False, flags=4) is shown, "Attach with keywords gives the object")
check(not shown.visible and shown.flags == 4 and shown.parent is host, "keywords applied, attached")
popup = core.Object(id="popup")
host.Attach(popup, show="Click")
check(not popup.visible, "show= hides the object")
host.Click()
check(popup.visible, "the event shows it")
popup.visible = False
host.Click(sender=host, e=None)
check(popup.visible, "an engine-style firing shows it too (Show ignores the event's sender and e)")
closer = core.Object(id="closer")
host.Attach(closer, hide="DoubleClick")
host.DoubleClick(sender=host, e=2)
check(not closer.visible, "hide= hides it when the event fires")
check(host.Hide("popup") and not popup.visible, "Hide by name")
check(host.Show(name="popup") and popup.visible, "Show by keyword")
check(not host.Show("nobody"), "Show of an id nobody has")
check(raises(TypeError, host.Show, "a", "b"), "one name at most")
check(raises(TypeError, host.Hide, colour=1), "no other keyword")

# A subclass comes back as itself, with its own attributes and class name.
class Button(core.Object):
    def __init__(self, **kw):
        core.Object.__init__(self, **kw)
        self.label = "ok"

    def press(self):
        return self.label


panel = Button(id="panel")
part = core.Object(id="part")
panel.Attach(part)
check(part.parent is panel, "child.parent is the subclass instance")
equal(part.parent.press(), "ok", "with its methods and attributes")
check(core.Object(id="top").Attach(Button(id="inner")) is None, "subclass attaches")
outer = core.Object(id="outer")
outer << Button(id="kept")
check(type(outer.FindEntity("kept")) is Button, "found as its own class")

# Events from the engine, and handlers from source text.
calls = []
node = core.Object(id="node")
node.Created += lambda **kw: calls.append(("Created", str(kw["sender"]), kw["e"]))
node.ParentChanged += lambda **kw: calls.append(("ParentChanged", kw))
node.Disposed += lambda **kw: calls.append(("Disposed", kw["e"], node.disposed))
node.VisibleChanged += lambda **kw: calls.append(("Visible", kw["e"]))
root.Attach(node)
host.Attach(node)
node.visible = False
node.Dispose()
node.Dispose()
equal(calls, [("Created", "node", True), ("ParentChanged", {}), ("ParentChanged", {}),
              ("Visible", False), ("Disposed", True, False)], "engine events")
host.Animate(0.1)
check(node not in list(host.linked) and node.parent is host, "dropped, parent link kept")

check(node.AddEventHandler("Click", "    sender.flags = e\n"), "AddEventHandler")
node.Click(sender=node, e=7)
equal(node.flags, 7, "compiled handler ran with sender and e")
node.AddEventHandler(name="Opened", code="    kwargs['sender'].flags = kwargs['a']\n")
node.Opened(sender=node, a=3)
equal(node.flags, 3, "custom event with keywords")

# Focus moves with LostFocus then GotFocus.
focus = []
tree = core.Object(id="tree")
fa, fb = core.Object(id="A"), core.Object(id="B")
tree << fa << fb
for e in (fa, fb):
    e.GotFocus += lambda **kw: focus.append(("Got", str(kw["sender"])))
    e.LostFocus += lambda **kw: focus.append(("Lost", str(kw["sender"])))
fa.selected = True
fb.selected = True
equal(focus, [("Got", "A"), ("Lost", "A"), ("Got", "B")], "focus order")
check(fb.selected and not fa.selected, "one selected per tree")

# Delay and updates from scripts.
timed = core.Object(id="timed")
timed.xdelay = 0.5
for i in range(3):
    timed.Animate(0.2)
check(timed.xdelay < 0, "delay counted down with the step")

# Distributions.
vars = core.Object().vars
vars.mood = "happy"
equal(str(vars.mood), "happy", "selected option")
vars.mood.sad = 7
equal(vars.mood.sad, 1.0, "weights clamp above")
vars.mood.sad = -2
equal(vars.mood.sad, 0.0, "weights clamp below")
vars.walk.b = 0.5
vars.walk.a = 0.5
equal(str(vars.walk), "a", "name order between equal weights")
check(vars.walk.Check("a"), "Check")
raises(RuntimeError, str, vars.empty)
# The message is the engine's own, and Check on an empty category raises likewise.
for probe in (lambda: str(vars.nothing), lambda: vars.nothing.Check("a")):
    try:
        probe()
        check(False, "an empty category raises")
    except RuntimeError as error:
        equal(str(error), "Distribution category is empty.", "empty category message")

# The camera.
cam = core.media.Camera()
equal((cam.fov, cam.znear, cam.zfar), (45.0, 32.0, 2048.0), "camera defaults")
check(cam.proj == core.media.Perspective, "perspective")
# Rectangles reach scripts once the script class Rectangle exists.
has_rectangle = hasattr(core, "Rectangle")
if has_rectangle:
    vp = cam.viewport
    equal((vp.left, vp.top, vp.right, vp.bottom), (0, 0, 1024, 768), "viewport in logical units")
check(core.media.Camera(fov=-30).proj == core.media.Orthogonal, "negative fov: orthographic")
check(core.media.Camera(fov=45, projection=core.media.Orthogonal).proj == core.media.Perspective,
      "positive fov: perspective")
cam.LookAt(eye=(0, 0, 10), target=(0, 0, 0), yaw=(0, 1, 0))
equal(parts(cam.direction), (0, 0, -1), "direction")
equal(parts(cam.target), (0, 0, 9), "target one unit ahead")
sc = cam.GetScreenCoords(g.Vector3(0, 0, -100))
equal((round(sc.x, 2), round(sc.y, 2)), (512, 384), "a point straight ahead maps to the centre")
cam.viewport = (0, 0, 512, 384)
if has_rectangle:
    equal(cam.viewport.right, 512, "viewport reads back at once")
root.Attach(cam)
check(cam.parent is root and root.FindEntity(cam.id) is cam, "a camera is an entity")


class Eye(core.media.Camera):
    def __init__(self):
        core.media.Camera.__init__(self, id="eye", fov=30)
        self.mark = 1


eye = Eye()
root.Attach(eye)
found = root.FindEntity("eye")
check(found is eye and found.mark == 1 and found.fov == 30, "a camera subclass comes back as itself")
check(isinstance(found, core.Object) and isinstance(found, core.media.ICamera), "Object and ICamera")

report()

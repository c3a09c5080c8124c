# Objects of every class a script can make, made and dropped by the thousand: the process heap
# (what malloc hands out, and the blocks it maps for large requests and the interpreter's
# arenas) comes back to where it stood. Checked class by class, after a warm-up round that
# fills caches and free lists; a leak grows the heap every round, so the smallest growth of
# two rounds is what counts.
import ctypes
import gc
import core
import core.anim
import core.geom as g
import core.media
import core.mod
import core.pflow
import core.system
import core.text
import core.xml
from lmtest import check, report


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                 "uordblks", "fordblks", "keepcost")]


libc = ctypes.CDLL(None)
libc.mallinfo2.restype = MallInfo2


def heap():
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


COUNT = 400
BYTES_PER_OBJECT = 16  # well under the smallest object any of these classes holds

makers = {
    "core.Box": lambda: core.Box(),
    "core.Desktop": lambda: core.Desktop(),
    "core.Effect": lambda: core.Effect(),
    "core.Event": lambda: core.Event(),
    "core.Grid": lambda: core.Grid(),
    "core.Material": lambda: core.Material("$BLANK"),
    "core.Model": lambda: core.Model(),
    "core.MouseEventArgs": lambda: core.MouseEventArgs(),
    "core.Object": lambda: core.Object(),
    "core.Pauser": lambda: core.Pauser(),
    "core.Plane": lambda: core.Plane(),
    "core.Point": lambda: core.Point(),
    "core.Random": lambda: core.Random(),
    "core.Range": lambda: core.Range(),
    "core.Rectangle": lambda: core.Rectangle(),
    "core.Resources": lambda: core.Resources(),
    "core.Scene": lambda: core.Scene(),
    "core.Size": lambda: core.Size(),
    "core.StaticMesh": lambda: core.StaticMesh(),
    "core.StringList": lambda: core.StringList(),
    "core.Text": lambda: core.Text(),
    "core.Widget": lambda: core.Widget(),
    "core.geom.Box2": lambda: g.Box2(),
    "core.geom.Box3": lambda: g.Box3(),
    "core.geom.Color": lambda: g.Color(),
    "core.geom.Light": lambda: g.Light(),
    "core.geom.Line": lambda: g.Line(),
    "core.geom.Matrix": lambda: g.Matrix(),
    "core.geom.Quaternion": lambda: g.Quaternion(),
    "core.geom.Triangle": lambda: g.Triangle(),
    "core.geom.Vector2": lambda: g.Vector2(),
    "core.geom.Vector3": lambda: g.Vector3(),
    "core.geom.Vector4": lambda: g.Vector4(),
    "core.media.Camera": lambda: core.media.Camera(),
    "core.media.Projection": lambda: core.media.Projection(),
    "core.mod.Animator": lambda: core.mod.Animator(),
    "core.mod.Follow": lambda: core.mod.Follow(),
    "core.mod.LookAt": lambda: core.mod.LookAt(),
    "core.mod.PathFollower": lambda: core.mod.PathFollower(),
    "core.mod.Timer": lambda: core.mod.Timer(),
    "core.mod.Tween": lambda: core.mod.Tween(),
    "core.pflow.BirthBox": lambda: core.pflow.BirthBox(),
    "core.pflow.BirthCylinder": lambda: core.pflow.BirthCylinder(),
    "core.pflow.BirthSphere": lambda: core.pflow.BirthSphere(),
    "core.pflow.ColorCurve": lambda: core.pflow.ColorCurve(),
    "core.pflow.ColorCurveValue": lambda: core.pflow.ColorCurveValue(),
    "core.pflow.Emitter": lambda: core.pflow.Emitter(),
    "core.pflow.Explosion": lambda: core.pflow.Explosion(),
    "core.pflow.Gravity": lambda: core.pflow.Gravity(),
    "core.pflow.Motor": lambda: core.pflow.Motor(),
    "core.pflow.Plane": lambda: core.pflow.Plane(),
    "core.pflow.Sprite": lambda: core.pflow.Sprite(),
    "core.pflow.Trail": lambda: core.pflow.Trail(),
    "core.pflow.Wind": lambda: core.pflow.Wind(),
    "core.system.Button": lambda: core.system.Button(),
    "core.system.CheckBox": lambda: core.system.CheckBox(),
    "core.system.ComboBox": lambda: core.system.ComboBox(),
    "core.system.GroupBox": lambda: core.system.GroupBox(),
    "core.system.Label": lambda: core.system.Label(),
    "core.system.ListBox": lambda: core.system.ListBox(),
    "core.system.ProgressBar": lambda: core.system.ProgressBar(),
    "core.system.RadioButton": lambda: core.system.RadioButton(),
    "core.system.TextBox": lambda: core.system.TextBox(),
    "core.system.TrackBar": lambda: core.system.TrackBar(),
    "core.text.Localization": lambda: core.text.Localization(),
    "core.xml.Reader": lambda: core.xml.Reader("data.xml"),
}


def round_of(make):
    gc.collect()
    before = heap()
    for _ in range(COUNT):
        make()
    gc.collect()
    return heap() - before


for name, make in sorted(makers.items()):
    made = make()
    check(made is not None, "%s can be made" % name)
    del made
    round_of(make)  # warm-up
    growth = min(round_of(make) for _ in range(2))
    check(growth <= COUNT * BYTES_PER_OBJECT,
          "%s: the heap grew by %d bytes over %d objects made and dropped" % (name, growth, COUNT))

report()

# Objects of every class a script can make, made and dropped by the thousand, alone and in the
# cycles games make of them: the process heap (what malloc hands out, and the blocks it maps
# for large requests) and the interpreter's own blocks (its arenas, which malloc never sees)
# come back to where they stood. Checked class by class, after a warm-up round that fills
# caches and free lists; a leak grows both every round, so the smallest growth of two rounds
# is what counts. Then every maker runs round after round, and resident memory must stay put.
import ctypes
import gc
import sys
import core
import core.anim
import core.geom as g
import core.media
import core.mod
import core.pflow
import core.system
import core.text
import core.xml
from lmtest import check, check_resident_growth, report


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in
                ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                 "uordblks", "fordblks", "keepcost")]


libc = ctypes.CDLL(None)
libc.mallinfo2.restype = MallInfo2


def heap():
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def resident():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4096


COUNT = 400
BYTES_PER_OBJECT = 16  # well under the smallest object any of these classes holds
# A wrapper that keeps one reference too many keeps a block (the object, its weak reference,
# its attributes) for each object made: a quarter of that is no noise.
BLOCKS_PER_ROUND = COUNT // 4
RESIDENT_ROUNDS = 3
RESIDENT_GROWTH = 2 * 1024 * 1024


def naming_itself(make):
    def made():
        o = make()
        o.me = o
    return made


def child_naming_parent(make):
    def made():
        p, c = make(), make()
        p.Attach(c)
        c.owner = p
    return made


def handler_naming_owner(make):
    def made():
        o = make()
        o.Click += lambda sender, e: o.Hide()
    return made


def controller_naming_owner(make):
    def made():
        o, t = core.Object(), make()
        t.owner = o
        o.Attach(t)
    return made


class Tween(core.mod.Tween):
    pass


class Blend(core.anim.Blend):
    pass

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
    "core.anim.Blend": lambda: core.anim.Blend("weight"),
    "cycle: core.Object naming itself": naming_itself(core.Object),
    "cycle: core.Object child naming its parent": child_naming_parent(core.Object),
    "cycle: core.Object handler naming its object": handler_naming_owner(core.Object),
    "cycle: core.Widget child naming its parent": child_naming_parent(core.Widget),
    "cycle: core.Widget handler naming its object": handler_naming_owner(core.Widget),
    "cycle: Tween naming its owner": controller_naming_owner(Tween),
    "cycle: core.mod.Timer naming its owner": controller_naming_owner(core.mod.Timer),
    "cycle: Blend naming itself": naming_itself(lambda: Blend("weight")),
}


def round_of(make):
    gc.collect()
    before, blocks = heap(), sys.getallocatedblocks()
    for _ in range(COUNT):
        make()
    gc.collect()
    return heap() - before, sys.getallocatedblocks() - blocks


for name, make in sorted(makers.items()):
    made = make()
    check(name.startswith("cycle") or made is not None, "%s can be made" % name)
    del made
    round_of(make)  # warm-up
    rounds = [round_of(make) for _ in range(2)]
    growth = min(r[0] for r in rounds)
    blocks = min(r[1] for r in rounds)
    check(growth <= COUNT * BYTES_PER_OBJECT,
          "%s: the heap grew by %d bytes over %d objects made and dropped" % (name, growth, COUNT))
    check(blocks <= BLOCKS_PER_ROUND,
          "%s: the interpreter kept %d more blocks over %d objects made and dropped" % (name, blocks, COUNT))

# Every maker has had its warm-up above.
before = resident()
for _ in range(RESIDENT_ROUNDS):
    for make in makers.values():
        round_of(make)
grown = resident() - before
check_resident_growth(grown, RESIDENT_GROWTH,
                      "resident memory grew by %d bytes over %d rounds of every maker" % (grown, RESIDENT_ROUNDS))

report()

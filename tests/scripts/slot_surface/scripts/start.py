# Every writable property whose value is an object, of every class of core and its submodules
# that a script can make fresh, found by walking the module (a new property is walked without
# anyone adding it here), and the variables of Lib.vars. Each slot is replaced while it holds a
# value whose release runs script code: once code that reads the property and sets it again,
# once code that only sets it. The engine survives, the slot holds the value set last, the value
# replaced and the value set last are freed once nothing holds them, and the game lists what it
# walked and what it could not make fresh.
import gc
import inspect
import itertools
import os
import types
import weakref

import core
import tga
from core import Lib
from lmtest import check, equal, report

names = itertools.count()


def modules():
    found, todo = [], [core]
    while todo:
        module = todo.pop(0)
        found.append(module)
        todo += [m for m in vars(module).values()
                 if isinstance(m, types.ModuleType) and m.__name__.startswith(module.__name__ + ".")]
    return found


def classes(space, prefix):
    for key, value in sorted(vars(space).items()):
        if isinstance(value, type) and not key.startswith("_") and value.__module__ != "builtins":
            yield prefix + key, value
            yield from classes(value, prefix + key + ".")


def fresh_texture():
    """The name of a texture file no other object was made of."""
    name = "textures/fresh%d" % next(names)
    os.makedirs("game/textures", exist_ok=True)
    tga.write_tga("game/%s.tga" % name, tga.solid(2, 2, (255, 255, 255)))
    return name


def fresh_model():
    """The name of a model file of one bone and one mesh with one material, no other object was
    made of: a model made of it has a slot for a material."""
    from modelfile import Bone, Mesh, model_file
    mesh = Mesh("mesh", material=0)
    corners = [mesh.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1)) for x, y in ((0, 0), (1, 0), (0, 1))]
    mesh.triangles.append(tuple(corners))
    name = "models/fresh%d.mdl" % next(names)
    os.makedirs("game/models", exist_ok=True)
    pixels = tga.encode_tga(tga.solid(2, 2, (255, 255, 255)), 24)
    model_file([Bone("root", -1, (0, 0, 0))], [("skin", pixels)], [mesh]).write("game/" + name)
    return name


def make(cls):
    """A fresh object of the class: of a model file of its own (what a model has slots for only
    when made of one), made without arguments, or of a texture of its own (named, or as the
    source file)."""
    if issubclass(cls, core.Model):
        return cls(source=fresh_model())
    try:
        return cls()
    except Exception as first:
        for ways in (lambda: cls(fresh_texture()), lambda: cls(source=fresh_texture() + ".tga")):
            try:
                return ways()
            except Exception:
                pass
        raise first


MATH = {m for m in modules() if m.__name__ == "core.geom"}


def plain_value(value):
    return (value is not None and (isinstance(value, (int, float, str, bytes))
            or inspect.getmodule(type(value)) in MATH or type(value).__module__ == "core.geom"))


class Plain:
    """A script's own object: what a slot that keeps any object takes."""
    def __call__(self, *args, **kwargs):
        return None


# --- the surface ----------------------------------------------------------------------------------

makers = {}     # name -> class, for every class a script can make fresh
refused = {}    # name -> why it cannot be made fresh
for module in modules():
    for name, cls in classes(module, module.__name__ + "."):
        if name in makers or name in refused:
            continue
        try:
            obj = make(cls)
        except Exception as error:
            refused[name] = "%s: %s" % (type(error).__name__, " ".join(str(error).split("\n")[:2]))
            continue
        makers[name] = cls
        del obj
gc.collect()

# The kinds of value a slot may take, each with a dictionary to hang a finalizer in.
kinds = [("Plain", Plain)]
for name, cls in makers.items():
    if cls.__module__ != "core.geom" and not issubclass(cls, (int, float, str)):
        try:
            if hasattr(make(cls), "__dict__"):
                kinds.append((name, cls))
        except Exception:
            pass
gc.collect()


def writable(cls):
    seen = set()
    for klass in cls.__mro__:
        for key, value in vars(klass).items():
            if key not in seen and isinstance(value, property):
                seen.add(key)
                if value.fset is not None:
                    yield key


def value_kind(cls, key):
    """The first kind of object the property takes, or None for a property of plain values."""
    owner = make(cls)
    try:
        if plain_value(getattr(owner, key)):
            return None
    except Exception:
        pass
    for kind_name, kind in kinds:
        try:
            value = make(kind)
            setattr(owner, key, value)
        except Exception:
            continue
        return kind_name, kind
    return None


# --- one slot -------------------------------------------------------------------------------------

class Release:
    """Hung in the first value's dictionary (and held nowhere else): when the slot lets go of
    that value, reads the slot (when `reads` says so) and sets the third value; what it did goes
    to the shared record."""
    def __init__(self, get, put, third, record):
        self.get, self.put, self.third, self.record = get, put, third, record

    def __del__(self):
        record = self.record
        if not record.armed:
            return
        record.ran = True
        if record.reads:
            record.read.append(self.get())
        third, self.third = self.third, None
        self.put(third)


class Record:
    def __init__(self, reads):
        self.reads, self.armed, self.ran, self.read = reads, False, False, []


def replace_under_release(what, make_owner, get, put, make_value, outlives=False):
    """Both releases in turn; answers False when the slot does not own its value. A slot that
    outlives the owner given (a variable of the one bucket) is emptied at the end instead."""
    for reads_first in (True, False):
        mode = "%s (release reads and sets)" % what if reads_first else "%s (release only sets)" % what
        print("slot surface: " + mode, flush=True)  # the last line before a crash names the slot
        owner = make_owner()
        first, second, third = make_value(), make_value(), make_value()
        watched = [weakref.ref(v) for v in (owner, first, second, third)]
        record = Record(reads_first)
        first.release = Release(lambda: get(owner), lambda v: put(owner, v), third, record)
        put(owner, first)
        del first, third
        gc.collect()
        if watched[1]() is None:
            return False  # the slot keeps no share of it
        record.armed = True
        put(owner, second)
        check(record.ran, mode + ": replacing the value let go of it")
        if reads_first:
            check(len(record.read) == 1 and record.read[0] is watched[2](),
                  mode + ": the release reads the new value")
        record.read.clear()
        check(get(owner) is watched[3](), mode + ": the slot holds the value set last")
        del second
        gc.collect()
        check(watched[2]() is None, mode + ": the value the release replaced is freed")
        if outlives:
            put(owner, None)
        del owner
        gc.collect()
        check(watched[0]() is None and watched[3]() is None,
              mode + ": the owner and the value set last are freed with it")
    return True


walked, not_owned, plain = [], [], 0
for name, cls in makers.items():
    for key in writable(cls):
        kind = value_kind(cls, key)
        if kind is None:
            plain += 1
            continue
        kind_name, kind_class = kind
        what = "%s.%s = %s" % (name, key, kind_name)
        owned = replace_under_release(what, lambda: make(cls), lambda o: getattr(o, key),
                                      lambda o, v: setattr(o, key, v), lambda: make(kind_class))
        (walked if owned else not_owned).append(what)

# Slots set through a method: a model's mesh materials.
for kind_name, kind_class in [("core.Material", core.Material)]:
    what = "core.Model.SetMeshMaterial(0, %s)" % kind_name
    owned = replace_under_release(what, lambda: make(core.Model), lambda o: o.GetMeshMaterial(0),
                                  lambda o, v: o.SetMeshMaterial(0, v), lambda: make(kind_class))
    check(owned, what + ": the model owns its mesh's material")
    walked.append(what)
gc.collect()

# The bucket's variables: the one bucket stands for the owner.
for kind_name, kind_class in [("Plain", Plain)]:
    owned = replace_under_release(
        "Lib.vars.slot = " + kind_name, Plain,
        lambda o: Lib.vars.slot, lambda o, v: setattr(Lib.vars, "slot", v), lambda: make(kind_class), outlives=True)
    check(owned, "the bucket owns its values")
    walked.append("Lib.vars.slot = " + kind_name)

# Slots let go of all at once, by the bucket's clearing: a release that reads a variable finds it
# empty, and what it sets stands. The bucket holds that one variable when it is cleared, so the
# release is the clearing's first step and nothing of the bucket is freed yet: a clearing that
# lets go of its values while the bucket still holds them fails the checks (the value read back,
# the variable set lost) instead of reading freed memory. The value is the reader itself: read
# back during its own release, it is brought back to life, not found half freed.
class Reader:
    def __init__(self, get, put, seen):
        self.get, self.put, self.seen = get, put, seen

    def __del__(self):
        self.seen.append(self.get())
        self.put("set by the release")


seen = []
Lib.vars.Clear()
Lib.vars.cleared = Reader(lambda: Lib.vars.cleared, lambda v: setattr(Lib.vars, "after", v), seen)
Lib.vars.Clear()
equal([type(v).__name__ for v in seen], ["NoneType"], "a value let go of by the bucket's clearing reads the variable empty")
del seen[:]
equal(Lib.vars.after, "set by the release", "a variable set by that release stands")
equal(Lib.vars.cleared, None, "the variable cleared stays empty")
Lib.vars.after = None

# A scene's background pieces let go of by a clearing, a material's release adding a piece: the
# piece added stands (and goes with the next clearing).
class AddsPiece:
    def __init__(self, scene, material):
        self.scene, self.material = scene, material

    def __del__(self):
        material, self.material = self.material, None
        self.scene.AddBackgroundPiece(core.Point(0, 0), core.Rectangle(0, 0, 1, 1), material)


scene = core.Scene()
first, added = make(core.Material), make(core.Material)
added_ref = weakref.ref(added)
first.release = AddsPiece(scene, added)
scene.AddBackgroundPiece(core.Point(0, 0), core.Rectangle(0, 0, 1, 1), first)
del first, added
scene.ClearBackgroundPieces()
check(added_ref() is not None, "the piece a release added while the pieces were cleared stands")
scene.ClearBackgroundPieces()
check(added_ref() is None, "the next clearing lets go of it")
del scene

# A list box's items let go of by a removal, a replacement or a clearing: the release reads the
# list as it stands after the change.
import core.system


class Item:
    def __init__(self, text, seen=None):
        self.text, self.seen = text, seen

    def __str__(self):
        return self.text

    def __del__(self):
        if self.seen is not None:
            self.seen.append([str(item) for item in box.items])


for case, change, after in [
    ("removed", lambda: box.RemoveItem(1), ["a", "c"]),
    ("replaced", lambda: box.__setitem__(1, Item("d")), ["a", "d", "c"]),
    ("cleared", lambda: box.Clear(), []),
]:
    box, seen = core.system.ListBox(), []
    for item in (Item("a"), Item("b", seen), Item("c")):
        box.AddItem(item)
    change()
    equal(seen, [after], "a list box's item %s: its release reads the list as it stands after" % case)
    del box

# An item whose text, asked as it is set in place of another, empties the list: the list stays
# empty, whether the item is set at its index or as the selected one.
class Emptying:
    def __init__(self, box):
        self.box = box

    def __str__(self):
        self.box.Clear()
        return "emptying"


for kind, put in [("ListBox", lambda box: box.__setitem__(2, Emptying(box))),
                  ("ComboBox", lambda box: setattr(box, "selecteditem", Emptying(box)))]:
    box = getattr(core.system, kind)()
    for text in ("a", "b", "c"):
        box.AddItem(text)
    box.selectedindex = 2
    put(box)
    equal([str(item) for item in box.items], [], "a %s item whose text empties the list: the list stays empty" % kind)
    del box

# A timer's callback and condition that set the slot anew while the timer asks them (__bool__)
# or calls them: the one asked is the one called, and each call ends before its callable goes.
def run_timer(timer, frames):
    scene = core.Scene()
    scene.Attach(timer)
    ender = core.mod.Timer()
    ender.time, ender.repeats = 0.0, frames
    ender.Finished += lambda: setattr(scene, "result", "done")
    scene.Attach(ender)
    Lib.scene = scene
    scene.Run()
    Lib.scene = None


calls = []


class Callback:
    def __init__(self, n):
        self.n = n

    def __bool__(self):
        timer.callback = Callback(self.n + 10)
        return True

    def __call__(self, target):
        calls.append(self.n)
        timer.callback = Callback(self.n + 1)


class Condition:
    def __bool__(self):
        timer.condition = None
        return True

    def __call__(self, target):
        calls.append("asked")
        return True


timer = core.mod.Timer()
timer.time, timer.repeats = 0.0, 2
timer.callback, timer.condition = Callback(0), Condition()
run_timer(timer, 5)
equal(calls[:3], [0, "asked", 1], "the callback and condition asked are the ones called")
del timer

print("slot surface: %d classes made fresh, %d writable properties of plain values" % (len(makers), plain))
print("slot surface: walked %d slots: %s" % (len(walked), ", ".join(walked)))
print("slot surface: %d take an object without owning it: %s" % (len(not_owned), ", ".join(not_owned)))
print("slot surface: %d classes cannot be made fresh:" % len(refused))
for name, why in sorted(refused.items()):
    print("    %s: %s" % (name, why))
for slot in ["core.Model.material", "core.Model.SetMeshMaterial(0, core.Material)", "core.Plane.material", "core.pflow.Sprite.material", "core.pflow.Trail.material",
             "core.Scene.loadingdisplay", "core.Scene.background_overlay", "core.mod.Timer.callback",
             "core.mod.Timer.condition", "core.Scene.ui", "core.mod.Follow.target",
             "core.Scene.camera", "core.Scene.background", "core.Widget.image"]:
    check(any(w.startswith(slot + " = ") or w == slot for w in walked), slot + " is among the slots walked")
report()

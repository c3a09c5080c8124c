# What the docstrings of core claim, made to happen in the engine (start.py walks the module and
# hands every docstring here):
#
# - a call form, "Name(a, b): ...", is called as written: each parameter gets a sample value of
#   the kind its name says (t a number, a and b values of the member's own class, point a corner
#   of a box, name a file of the game...), in the order the docstring gives them. A name with no
#   kind here fails: the check grows with the docstrings, it never passes over one;
# - what a call form says it gives is evaluated: "a + b" and "a - b" against the operators,
#   "from a (t = 0) to b (t = 1)" at both ends, "gives it back" as the object called, "raises
#   RuntimeError 'message'" as the error and the start of its message;
# - a property whose docstring is a formula of its object's members ("max.x - min.x") reads what
#   the formula gives on a sample object whose sides all differ.
import ctypes
import os
import re
import sys

import core
import core.anim as anim
import core.geom as g
import core.system
import core.xml
import blockfile
import modelfile
from lmtest import check

CALL_FORM = re.compile(r"^(\w+)\(([^()]*)\):")
FORMULA = re.compile(r"^([a-z_]\w*(?:\.[a-z_]\w*)*) ([-+]) ([a-z_]\w*(?:\.[a-z_]\w*)*)(?= \(|[,.;]|$)")
ENDS = re.compile(r"\bfrom (?:\w+ )?(\w+) \((\w+) = 0\) to (?:\w+ )?(\w+) \(\2 = 1\)")
RAISES = re.compile(r"^raises (\w+Error)(?: '([^']*)')?")
GIVES_ITSELF = re.compile(r"\b(?:gives (?:it|this) back|gives the node, so calls chain)\b")

# --- the game's files that sample names point at --------------------------------------------------
os.makedirs("game/models", exist_ok=True)
os.makedirs("game/data", exist_ok=True)
os.makedirs("game/language/en", exist_ok=True)
BONES = [modelfile.Bone("hip", -1, (0, 0, 1))]
_mesh = modelfile.Mesh("body")
_mesh.triangles.append(tuple(_mesh.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1))
                             for x, y in ((0, 0), (1, 0), (0, 1))))
modelfile.model_file(BONES, [], [_mesh]).write("game/models/sample.mdl")
modelfile.anim_file(BONES, 30, 10, lambda f, b: {"position": (0, 0, f)}).write("game/models/sample.anm")
blockfile.entity_file([]).write("game/sample.blk")
with open("game/data/sample.xml", "w") as f:
    f.write('<root kind="x"><sample at="1,2,3"/></root>')
with open("game/language/en/sample.txt", "w") as f:
    f.write("*Sample\nA sample text\n")
MODEL, ANIMATION = "models/sample.mdl", "models/sample.anm"

# --- sample values --------------------------------------------------------------------------------
# Two of each math value, every component different, so that a swapped or wrong operand shows.
FIRST = {
    g.Vector2: lambda: g.Vector2(1, 2), g.Vector3: lambda: g.Vector3(1, 2, 3),
    g.Vector4: lambda: g.Vector4(1, 2, 3, 4), g.Quaternion: lambda: g.Quaternion(10, 20, 30),
    g.Matrix: lambda: g.Matrix.RotationYawPitchRoll(10, 20, 30),
    g.Box2: lambda: g.Box2(0, 0, 1, 2), g.Box3: lambda: g.Box3(0, 0, 0, 1, 2, 3),
    g.Color: lambda: g.Color("#80102030"), g.Line: lambda: g.Line(g.Vector3(0, 0, 5), g.Vector3(1, 2, -5)),
    g.Triangle: lambda: g.Triangle(g.Vector3(-5, -5, 0), g.Vector3(5, -5, 0), g.Vector3(0, 5, 0)),
}
SECOND = {
    g.Vector2: lambda: g.Vector2(5, 3), g.Vector3: lambda: g.Vector3(5, 3, 7),
    g.Vector4: lambda: g.Vector4(5, 3, 7, 2), g.Quaternion: lambda: g.Quaternion(40, 5, 60),
    g.Matrix: lambda: g.Matrix.Translation(1, 2, 3),
    g.Box2: lambda: g.Box2(-1, -2, 3, 5), g.Box3: lambda: g.Box3(-1, -2, -3, 3, 5, 7),
    g.Color: lambda: g.Color("#FF405060"),
}
CORNER = {g.Box2: g.Vector2}   # a box's points; every other point is a Vector3


def own(index):
    """A value of the member's own class."""
    def make(owner, where):
        table = FIRST if index == 0 else SECOND
        if owner not in table:
            raise LookupError("%s has no sample value of its own class" % where)
        return table[owner]()
    return make


def corner(owner, where):
    return (FIRST if "divisors" not in where else SECOND)[CORNER.get(owner, g.Vector3)]()


def value(v):
    return lambda owner, where: v() if callable(v) else v


def handler(*args, **kwargs):
    return None


def spare_reference():
    """An object with one reference more than its holders have: decref may give it up."""
    thing = core.Object(id="spare")
    ctypes.pythonapi.Py_IncRef(ctypes.py_object(thing))
    return thing


def sample_model():
    model = core.Model(source=MODEL)
    core.Lib.scene << model
    return model


def sample_grid():
    grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
    core.Lib.scene << grid
    return grid


def sample_route():
    return sample_grid().GetRoute(g.Vector3(0, 0, 0), g.Vector3(100, 0, 0), False)


def in_scene(thing):
    core.Lib.scene << thing
    return thing


# The kind of each parameter name. A name that means different things in different places is
# given by the place in AT, below.
KINDS = {
    "a": own(0), "b": own(1), "other": own(1), "box": lambda o, w: (own(0) if o in (g.Box2, g.Box3) else
                                                                    lambda o, w: FIRST[g.Box3]())(o, w),
    "v": lambda o, w: own(0)(o, w) if o in (g.Vector2, g.Vector3, g.Vector4, g.Quaternion) else FIRST[g.Vector3](),
    "point": corner, "factors": corner, "divisors": corner, "amounts": corner, "amount": value(0.5),
    "t": value(0.25), "x": value(1.5), "y": value(2.5), "z": value(3.5), "w": value(0.5),
    "yaw": value(10.0), "pitch": value(20.0), "roll": value(30.0), "fov": value(45.0),
    "aspect": value(1.25), "znear": value(1.0), "zfar": value(100.0), "width": value(4.0), "height": value(3.0),
    "eye": value(lambda: g.Vector3(-10, -10, 10)), "at": value(g.Vector3), "up": value(lambda: g.Vector3(0, 0, 1)),
    "m": value(FIRST[g.Matrix]), "matrix": value(SECOND[g.Matrix]), "q": value(FIRST[g.Quaternion]),
    "quaternion": value(FIRST[g.Quaternion]), "line": value(FIRST[g.Line]), "ray": value(FIRST[g.Line]),
    "triangle": value(FIRST[g.Triangle]), "hit": value(g.Vector3),
    "start": value(lambda: g.Vector3(-100, 0, 0)), "end": value(lambda: g.Vector3(100, 0, 0)), "search": value(True),
    "position": value(lambda: g.Vector3(1, 2, 3)), "rotation": value(FIRST[g.Quaternion]),
    "pixel": value(lambda: core.Point(512, 384)), "size": value(lambda: core.Size(100, 100)),
    "name": value("sample"), "key": value("Sample"), "value": value("sample"), "default": value(1.0),
    "text": value("a sample line\n"), "texts": value(lambda: ["one", "two"]), "item": value("sample"),
    "code": value("    pass"), "with_params": value(True), "seconds": value(0.5), "handler": value(lambda: handler),
    "variable": value("sample"), "option": value("walk"), "entity": value(lambda: in_scene(core.Object())),
    "dt": value(0.02), "weight": value(1.0), "index": value(0), "show": value(True), "names": value(lambda: ["hip"]),
    "id": value("hip"), "bone": value("hip"), "source": value(MODEL), "material": value("sprites/coin"),
    "list": value(lambda: [3, 1, 2]), "low": value(3), "high": value(5), "seed": value(7),
    "object": value(spare_reference), "path": value("sample.txt"), "mode": value("w"),
    "node": value(lambda: anim.Sequence(ANIMATION)), "prop": value(lambda: anim.Prop("hip", MODEL)),
    "transition": value(lambda: anim.Bridge("idle", "walk", ANIMATION)), "child": value(0),
    "param": value("movement"), "from_id": value("idle"), "to_id": value("walk"), "frame": value(1),
    "helper": value(None),                    # a script never holds a Helper: see its docstring
    "route": value(sample_route), "control": value(lambda: core.system.Button()),
    "widget": value(lambda: core.Widget()), "n": value(5),
}
# Where a name means something of its own: {member: {name: kind}}.
AT = {
    "core.Console.Exec": {"line": value("set sample 1")},
    "core.Scene.LoadEntities": {"name": value("sample.blk")},
    "core.text.Localization.AddFile": {"name": value("sample.txt")},
    "core.text.Localization constructor": {"name": value("sample.txt")},
    "core.xml.Reader constructor": {"path": value("data/sample.xml")},
    "core.xml.Node.GetNode": {"value": value("x"), "key": value("kind")},
    "core.Lib.path_create": {"path": value("sampledir")},
    "core.Model.SwitchMesh": {"other": value(0)},
    "core.anim.Sequence constructor": {"source": value(ANIMATION)},
    "core.anim.Bridge constructor": {"source": value(ANIMATION)},
    "core.media.Sound constructor": {"name": value("sounds/sample.ogg")},
    "core.system.Window constructor": {"text": value("Sample"), "position": value(lambda: core.Point(0, 0))},
    "core.Object.Attach": {"object": value(lambda: core.Object())},
    "core.Widget.Attach": {"object": value(lambda: core.Widget())},
    "core.Object.Show": {"name": value("")}, "core.Object.Hide": {"name": value("")},
    "core.Widget.Show": {"name": value("")}, "core.Widget.Hide": {"name": value("")},
}


# Objects to call the members of a class on, for classes a script gets rather than makes.
def receiver(name, cls, makers):
    special = {
        "core.Bucket": lambda: core.Lib.vars,
        "core.Console": lambda: core.Lib.scene.console,
        "core.anim.Sequence": lambda: anim.Sequence(ANIMATION),
        "core.anim.Bridge": lambda: anim.Bridge("idle", "walk", ANIMATION),
        "core.anim.Switch": lambda: anim.Switch("movement"),
        "core.anim.Prop": lambda: anim.Prop("hip", MODEL),
        "core.MSG_ERROR_writer": lambda: sys.stderr,
        "core.MSG_LOG_writer": lambda: sys.stdout,
        "core.Navigation": sample_grid,
        "core.Model": sample_model,
        "core.Random": lambda: core.Random(7),
        "core.Object.DistributionCategory": lambda: category(),
        "core.text.ILocalization": lambda: core.Lib.texts,
        "core.xml.Node": lambda: core.xml.Reader("data/sample.xml").root,
        "core.anim.Base": lambda: anim.Blend("mix"),
        "core.anim.IAnimation": lambda: anim.Sequence(ANIMATION),
        "core.media.ICamera": lambda: core.Lib.scene.camera,
    }
    if name in special:
        return special[name]()
    if cls in FIRST:
        return FIRST[cls]()
    if name in makers:
        return makers[name]()
    try:
        return cls()
    except Exception:             # not made by scripts: a service of the run time (Lib.sound...)
        for key in dir(core.Lib):
            found = getattr(core.Lib, key, None)
            if isinstance(found, cls):
                return found
        raise


def category():
    thing = core.Object()
    thing.vars.movement = "walk"
    return thing.vars.movement


# --- comparing values -----------------------------------------------------------------------------
def numbers(v):
    if isinstance(v, bool):
        return [float(v)]
    if isinstance(v, (int, float)):
        return [float(v)]
    if isinstance(v, g.Color):
        return [float(v.internal)]
    if isinstance(v, g.Matrix):
        return sum((numbers(row) for row in (v.front, v.right, v.up, v.translation)), [])
    if isinstance(v, (g.Box2, g.Box3)):
        return numbers(v.min) + numbers(v.max)
    parts = [getattr(v, axis) for axis in ("x", "y", "z", "w") if hasattr(v, axis)]
    if parts:
        return [float(p) for p in parts]
    return None


def same(a, b):
    x, y = numbers(a), numbers(b)
    return x is not None and y is not None and len(x) == len(y) and all(abs(p - q) < 1e-3 for p, q in zip(x, y))


# --- calls as written -----------------------------------------------------------------------------
counts = {"calls": 0, "formulas": 0, "ends": 0, "itself": 0, "properties": 0, "raises": 0}


def parameters_of(form):
    """[(name, stated default text or None)] of a call form's parameter text."""
    found = []
    for piece in re.findall(r"(?:'[^']*'|\"[^\"]*\"|[^,])+", form):
        piece = piece.strip()
        if not piece:
            continue
        name, _, default = piece.partition("=")
        found.append((name.strip(), default.strip() or None))
    return found


def sample(owner, where, name):
    if name[:1] in "'\"":            # a text form, Point('x,y'): its words given as numbers
        words = iter(range(1, 100))
        return re.sub(r"[A-Za-z]\w*", lambda m: str(next(words)), name[1:-1])
    kind = AT.get(where, {}).get(name) or KINDS.get(name)
    if kind is None:
        raise LookupError("no sample value for the parameter %r: give its kind in claims.KINDS or AT" % name)
    return kind(owner, where)


def arguments(owner, where, params, override=None):
    """The positional arguments of the call as written (a stated default is passed as stated)."""
    import ast
    args = []
    for name, default in params:
        if name.startswith("*"):
            continue                       # *args, **keywords: none given
        if override and name in override:
            args.append(override[name])
        elif default is not None:
            args.append(ast.literal_eval(default))
        else:
            args.append(sample(owner, where, name))
    return args


def call_form(where, owner, text, target, bound_to=None):
    """Calls the member as its docstring writes it; target(*args) makes the call. Gives nothing;
    records a failed check for a call that does not go through or a claim that does not hold."""
    match = CALL_FORM.match(text)
    if not match:
        return
    params = parameters_of(match.group(2))
    try:
        args = arguments(owner, where, params)
    except Exception as error:
        check(False, "%s: %s: %s" % (where, match.group(0), error))
        return
    counts["calls"] += 1
    claim = text[match.end():].strip()
    raising = RAISES.match(claim)
    try:
        result = target(*args)
    except Exception as error:
        if raising and type(error).__name__ == raising.group(1):
            counts["raises"] += 1
            check(str(error).startswith(raising.group(2) or ""), "%s: %s %s: the message is %r" % (
                where, match.group(0), claim, str(error)))
            return
        check(False, "%s: the call as written, %s with %r, raised %s: %s" % (
            where, match.group(0), args, type(error).__name__, str(error).splitlines()[0] if str(error) else ""))
        return
    check(not raising, "%s: %s %s: it gave %r" % (where, match.group(0), claim, result))
    names = [n for n, _ in params]
    formula = FORMULA.match(claim)
    if formula and formula.group(1) in names and formula.group(3) in names:
        counts["formulas"] += 1
        left, right = (arguments(owner, where, params)[names.index(n)] for n in (formula.group(1), formula.group(3)))
        wanted = left + right if formula.group(2) == "+" else left - right
        check(same(result, wanted), "%s: %s %s: got %r, %s %s %s gives %r" % (
            where, match.group(0), claim, numbers(result), formula.group(1), formula.group(2),
            formula.group(3), numbers(wanted)))
    ends = ENDS.search(claim)
    if ends and all(n in names for n in ends.groups()):
        counts["ends"] += 1
        start, parameter, finish = ends.groups()
        for at, end in ((0.0, start), (1.0, finish)):
            fresh = arguments(owner, where, params, {parameter: at})
            got = target(*fresh)
            wanted = fresh[names.index(end)]
            check(same(got, wanted), "%s: %s %s: at %s = %g it gives %r, %s is %r" % (
                where, match.group(0), claim, parameter, at, numbers(got), end, numbers(wanted)))
    if GIVES_ITSELF.search(claim) and bound_to is not None:
        counts["itself"] += 1
        check(result is bound_to, "%s: %s says it gives the object back; it gave %r" % (where, match.group(0), result))


def property_formula(where, owner, key, doc):
    """A property whose docstring is a formula of members of its object."""
    formula = FORMULA.match(doc)
    if not formula or owner not in FIRST:
        return
    counts["properties"] += 1
    thing = FIRST[owner]()

    def read(path):
        v = thing
        for part in path.split("."):
            v = getattr(v, part)
        return v
    left, right = read(formula.group(1)), read(formula.group(3))
    wanted = left + right if formula.group(2) == "+" else left - right
    got = getattr(thing, key)
    check(same(got, wanted), "%s: '%s' of %r: reads %r, the formula gives %r" % (
        where, doc, numbers(thing), got, wanted))


# --- what a docstring says a call does, where that is an effect rather than a value ---------------
SYSTEM_LOG = os.path.join(os.environ.get("XDG_DATA_HOME", ""), "Brindlecraft", "Lanternmoor", "system.log")


def logged(text):
    with open(SYSTEM_LOG, encoding="utf-8", errors="replace") as f:
        return any(line.rstrip("\n") == text for line in f)


def flush_keeps_the_line(stream):
    def run():
        stream.write("a line not yet ended")
        stream.flush()
        check(not logged("a line not yet ended"), "flush logged the unended line")
        stream.write(", ended\n")
        check(logged("a line not yet ended, ended"), "the line was logged at its line feed, whole")
    return run


# {member: (the phrase its docstring says, what makes it happen and checks it)}
BEHAVIOURS = {
    "core.MSG_LOG_writer.flush": ("Does nothing", flush_keeps_the_line(sys.stdout)),
    "core.MSG_ERROR_writer.flush": ("Does nothing", flush_keeps_the_line(sys.stderr)),
}
behaviours_met = set()


def behaviour(where, text):
    if where not in BEHAVIOURS:
        return
    phrase, run = BEHAVIOURS[where]
    behaviours_met.add(where)
    check(phrase in text, "%s: the docstring says %r, not %r" % (where, text, phrase))
    run()


def behaviours_unmet():
    return sorted(set(BEHAVIOURS) - behaviours_met)

# What the reference and the guide say of products, orders of application and formulas of
# core.geom, of the camera's projection and target, of the names of enumerations, and of which
# side of a triangle is drawn, held to the engine. The words are read from the reference
# (LM_API_REFERENCE) and the guide (LM_GUIDE), so a changed text fails as a changed engine does.
#
# Sections:
#   the reference, as a table of texts
#   core.geom: rows that evaluate every stated order, product and formula
#   the camera
#   enumerations: every name the reference prints, evaluated
#   which side of a triangle is drawn
import math
import os
import re
import sys

import core
import core.geom as g
import core.media
import core.mod
import modelfile
import staticmesh
import tga
from core.geom import Matrix, Quaternion, Vector2, Vector3, Vector4
from lmtest import check, equal, raises, read_bmp, report, run_to_screenshot

scene = core.Scene()
core.Lib.scene = scene

with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    REFERENCE = f.read()
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    GUIDE = f.read()


# --- the reference, as a table of texts -----------------------------------------------------------
def reference_texts(text):
    """{where: text}: a class's own description under "core.x.Class", its constructor's under
    "core.x.Class constructor", and each member's under "core.x.Class.member"."""
    texts, current, after = {}, None, None
    row = re.compile(r"^\| `(\w+)` \| [^|]+ \| `(?:[^`]*)` \| (.*) \|$")
    for line in text.split("\n"):
        heading = re.match(r"^#+ (?:class|enum) `([\w.]+)`", line)
        if heading:
            current, after = heading.group(1), "class"
            continue
        if current is None:
            continue
        if line == "Constructor:":
            after = "constructor"
            continue
        match = row.match(line)
        if match:
            texts[current + "." + match.group(1)] = match.group(2).replace("\\|", "|")
            after = None
        elif line and not line.startswith(("|", "- `", "#")) and after:
            key = current if after == "class" else current + " constructor"
            texts[key] = (texts.get(key, "") + " " + line).strip()
    return texts


TEXTS = reference_texts(REFERENCE)
check(len(TEXTS) > 500, "the reference was read: %d texts" % len(TEXTS))


def near(a, b, tolerance=1e-3):
    def parts(v):
        if isinstance(v, (int, float)):
            return [float(v)]
        if isinstance(v, Matrix):
            return sum((parts(r) for r in (v.front, v.right, v.up, v.translation)), [])
        return [float(getattr(v, k)) for k in "xyzw" if hasattr(v, k)]
    x, y = parts(a), parts(b)
    return len(x) == len(y) and all(abs(p - q) < tolerance for p, q in zip(x, y))


def show(v):
    if isinstance(v, (int, float)):
        return "%g" % v
    if isinstance(v, Matrix):
        return "[" + " ".join(show(r) for r in (v.front, v.right, v.up, v.translation)) + "]"
    return "(" + ", ".join("%g" % getattr(v, k) for k in "xyzw" if hasattr(v, k)) + ")"


def holds(what, got, wanted):
    check(near(got, wanted), "%s: got %s, wanted %s (line %d)" % (what, show(got), show(wanted), sys._getframe(1).f_lineno))


# --- core.geom: rows that evaluate every stated order, product and formula ------------------------
# Operands whose parts all differ and whose turns do not commute, so that a swapped order shows.
A3, B3 = Vector3(1, 2, 3), Vector3(5, -3, 7)
VECTORS = {"Vector2": (Vector2(1, 2), Vector2(5, -3)), "Vector3": (A3, B3),
           "Vector4": (Vector4(1, 2, 3, 4), Vector4(5, -3, 7, 2))}
ROLL, YAW = Quaternion(0, 0, 90), Quaternion(90, 0, 0)        # x -> y about z; y -> z about x
TURN = Quaternion(10, 20, 30)
T, S = Matrix.Translation(1, 2, 3), Matrix.Scaling(2, 3, 4)
R = Matrix.RotationYawPitchRoll(10, 20, 30)


def parts(v):
    return [getattr(v, k) for k in "xyzw" if hasattr(v, k)]


def part_by_part(name, operation):
    def run():
        a, b = VECTORS[name]
        kind = type(a)
        wanted = kind(*[operation(p, q) for p, q in zip(parts(a), parts(b))])
        holds("%s: Multiply/Divide part by part" % name, getattr(kind, "Multiply" if operation is MUL else "Divide")(a, b), wanted)
        method = kind(a)
        getattr(method, "multiply" if operation is MUL else "divide")(b)
        holds("%s: multiply/divide part by part" % name, method, wanted)
    return run


def MUL(p, q):
    return p * q


def DIV(p, q):
    return p / q


def dot(name):
    def run():
        a, b = VECTORS[name]
        wanted = sum(p * q for p, q in zip(parts(a), parts(b)))
        holds(name + ".dot", a.dot(b), wanted)
        holds(name + ".Dot", type(a).Dot(a, b), wanted)
    return run


def normalized(name):
    def run():
        a = VECTORS[name][0]
        length = math.sqrt(sum(p * p for p in parts(a)))
        holds(name + ".Normalize: a of length 1", type(a).Normalize(a), type(a)(*[p / length for p in parts(a)]))
    return run


def cross():
    wanted = Vector3(A3.y * B3.z - A3.z * B3.y, A3.z * B3.x - A3.x * B3.z, A3.x * B3.y - A3.y * B3.x)
    holds("Vector3.Cross(a, b) is a x b", Vector3.Cross(A3, B3), wanted)
    holds("Vector3.cross(other) makes this this x other", Vector3(A3).cross(B3), wanted)


def vector3_matrix():
    m = Matrix.Perspective(45, 1.25, 1, 100) * T                 # a w other than 1 shows
    v = Vector3(1, 2, -30)
    fourth = [Vector4(*[float(i == j) for j in range(4)]) * m for i in range(4)]
    wanted4 = [sum([v.x, v.y, v.z, 1.0][i] * parts(fourth[i])[k] for i in range(4)) for k in range(4)]
    check(abs(wanted4[3] - 1) > 0.1, "the sample point's w is not 1 (%g)" % wanted4[3])
    wanted = Vector3(wanted4[0] / wanted4[3], wanted4[1] / wanted4[3], wanted4[2] / wanted4[3])
    holds("Vector3.Multiply(v, matrix)", Vector3.Multiply(v, m), wanted)
    holds("Vector3.multiply(matrix)", Vector3(v).multiply(m), wanted)
    holds("v * matrix", v * m, wanted)


def vector4_matrix():
    m = R * T
    v = Vector4(1, 2, 3, 0.5)
    fourth = [Vector4(*[float(i == j) for j in range(4)]) * m for i in range(4)]
    # The unit rows times m are m's rows; check them against the Vector3 rows and the translation.
    for i, row in enumerate((m.front, m.right, m.up, m.translation)):
        holds("Vector4 row %d times the matrix is the matrix's row %d" % (i, i), Vector3(*parts(fourth[i])[:3]), row)
    wanted = Vector4(*[sum(parts(v)[i] * parts(fourth[i])[k] for i in range(4)) for k in range(4)])
    holds("Vector4.Multiply(v, matrix)", Vector4.Multiply(v, m), wanted)
    holds("Vector4.multiply(matrix)", Vector4(v).multiply(m), wanted)


def vector3_quaternion():
    wanted = A3 * Matrix(TURN)
    holds("Vector3.Multiply(v, quaternion) is v * Matrix(quaternion)", Vector3.Multiply(A3, TURN), wanted)
    holds("v * quaternion", A3 * TURN, wanted)
    holds("Vector3.multiply(quaternion)", Vector3(A3).multiply(TURN), wanted)
    holds("(1, 0, 0) * roll 90 is (0, 1, 0)", Vector3(1, 0, 0) * ROLL, Vector3(0, 1, 0))


def quaternion_product():
    x = Vector3(1, 0, 0)
    both = Quaternion.Multiply(ROLL, YAW)
    holds("Quaternion.Multiply(a, b): v * Multiply(a, b) is (v * b) * a", x * both, (x * YAW) * ROLL)
    check(not near(x * both, (x * ROLL) * YAW), "and not (v * a) * b: the order shows")
    holds("a * b is Multiply(a, b)", ROLL * YAW, both)
    x0, y0, z0, w0 = ROLL.x, ROLL.y, ROLL.z, ROLL.w
    x1, y1, z1, w1 = YAW.x, YAW.y, YAW.z, YAW.w
    hamilton = Quaternion(w0 * x1 + x0 * w1 + y0 * z1 - z0 * y1, w0 * y1 - x0 * z1 + y0 * w1 + z0 * x1,
                          w0 * z1 + x0 * y1 - y0 * x1 + z0 * w1, w0 * w1 - x0 * x1 - y0 * y1 - z0 * z1)
    holds("Multiply(a, b) is the Hamilton product a b", both, hamilton)


def quaternion_multiply():
    q = Quaternion(ROLL)
    got = q.multiply(YAW)
    check(got is q, "Quaternion.multiply gives this back")
    holds("Quaternion.multiply(other) makes this Multiply(this, other)", q, Quaternion.Multiply(ROLL, YAW))
    part = Quaternion(ROLL.x * YAW.x, ROLL.y * YAW.y, ROLL.z * YAW.z, ROLL.w * YAW.w)
    check(not near(q, part), "and not part by part")


def quaternion_angles():
    x, y = Vector3(1, 0, 0), Vector3(0, 1, 0)
    holds("yaw turns about x", x * Quaternion(37, 0, 0), x)
    holds("pitch turns about y", y * Quaternion(0, 37, 0), y)
    holds("roll turns about z", Vector3(0, 0, 1) * Quaternion(0, 0, 37), Vector3(0, 0, 1))
    v = Vector3(1, 2, 3)
    holds("the roll is applied first, then the pitch, then the yaw", v * Quaternion(10, 20, 30),
          ((v * Quaternion(0, 0, 30)) * Quaternion(0, 20, 0)) * Quaternion(10, 0, 0))


def quaternion_divide():
    raises(RuntimeError, Quaternion.Divide, ROLL, YAW)
    raises(RuntimeError, Quaternion(ROLL).divide, YAW)


def matrix_class():
    holds("row vectors: a point times the matrix", Vector3(0, 0, 0) * T, Vector3(1, 2, 3))
    holds("a * b applies b first, then a", Vector3(0, 0, 0) * (S * T), Vector3(2, 6, 12))
    m = Matrix(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 10), Vector3(-1, -2, -3))
    for axis, row in ((Vector3(1, 0, 0), m.front), (Vector3(0, 1, 0), m.right), (Vector3(0, 0, 1), m.up)):
        holds("Matrix(front, right, up, translation): the image of an axis", axis * m - m.translation, row)
    holds("then the translation", Vector3(0, 0, 0) * m, Vector3(-1, -2, -3))


def matrix_product():
    for a, b in ((T, S), (S, T), (R, T)):
        for v in (Vector3(0, 0, 0), Vector3(1, -2, 5)):
            holds("Matrix.Multiply(a, b): v * Multiply(a, b) is (v * b) * a", v * Matrix.Multiply(a, b), (v * b) * a)
            holds("a * b is Multiply(a, b)", v * (a * b), v * Matrix.Multiply(a, b))
    m = Matrix(T)
    check(m.multiply(S) is m, "Matrix.multiply gives this back")
    holds("Matrix.multiply(other) makes this Multiply(this, other)", m, Matrix.Multiply(T, S))
    parent = core.Object(position=(100, 50, 0), rotation=(0, 0, 90))
    child = core.Object(position=(10, 0, 0), rotation=(0, 0, 30))
    parent << child
    scene << parent
    own = Matrix.Translation(10, 0, 0) * Matrix(Quaternion(0, 0, 30))
    holds("an entity's matrix is its parent's matrix * its own transform", child.matrix, parent.matrix * own)
    holds("its origin", Vector3(0, 0, 0) * child.matrix, Vector3(100, 60, 0))


def matrix_rows(name, index):
    def run():
        m = R * T
        axis = Vector3(*[float(i == index) for i in range(3)])
        holds("Matrix.%s: the image of axis %d" % (name, index), axis * m - m.translation, getattr(m, name))
    return run


def line_times_matrix():
    line = g.Line(Vector3(0, 0, 5), Vector3(1, 2, -5))
    m = R * T
    for got in (g.Line.Multiply(line, m), line * m):
        holds("Line.Multiply: a * matrix", got.a, Vector3(0, 0, 5) * m)
        holds("Line.Multiply: b * matrix", got.b, Vector3(1, 2, -5) * m)


def triangle_normal():
    a, b, c = Vector3(0, 0, 0), Vector3(0, 3, 0), Vector3(2, 0, 1)
    holds("Triangle(a, b, c): n is Normalize(Cross(b - a, c - a))", g.Triangle(a, b, c).n,
          Vector3.Normalize(Vector3.Cross(b - a, c - a)))
    holds("the side from which a, b, c run counter-clockwise: up for (0,0),(1,0),(0,1)",
          g.Triangle(Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)).n, Vector3(0, 0, 1))
    holds("Triangle(a, b, c, n) keeps n", g.Triangle(a, b, c, Vector3(0, 1, 0)).n, Vector3(0, 1, 0))


def box_scaled(kind):
    def run():
        box, factors = (g.Box2(1, 2, 3, 5), Vector2(2, -3)) if kind == "Box2" else (
            g.Box3(1, 2, 3, 4, 5, 6), Vector3(2, -3, 0.5))
        corner = type(factors)
        for op, name in ((MUL, "Multiply"), (DIV, "Divide")):
            got = getattr(type(box), name)(box, factors)
            holds("%s.%s: min" % (kind, name), got.min, corner(*[op(p, q) for p, q in zip(parts(box.min), parts(factors))]))
            holds("%s.%s: max" % (kind, name), got.max, corner(*[op(p, q) for p, q in zip(parts(box.max), parts(factors))]))
            same = type(box)(box)
            getattr(same, name.lower())(factors)
            holds("%s.%s (in place): min" % (kind, name.lower()), same.min, got.min)
    return run


# A formula held by a render test: the shader constants a script cannot read.
def held_by_render_test():
    with open(os.path.join(os.path.dirname(os.path.dirname(os.environ["LM_APIDOC"])), "tests/render/model_drawing_test.cpp"), encoding="utf-8") as f:
        test = f.read()
    check("ThePointLightsAttenuationDimsTheDiffuseColour" in test and "{{1, 0.5f, 0.25f}, 1.0f / 3}" in test,
          "the attenuation formula is evaluated by model_drawing_test (1 / (1 + 0.5 d + 0.25 d squared) at d = 2)")


# (where in the reference, the words it says, what evaluates them)
STATEMENTS = [
    ("core.geom.Quaternion", "Quaternion(yaw, pitch, roll) in degrees (yaw turns about x, pitch about y, roll about z, the up axis; the roll is applied first, then the pitch, then the yaw)", quaternion_angles),
    ("core.geom.Quaternion.Multiply", "Multiply(a, b): the rotation b then a, as a * b gives it (the Hamilton product of a and b): v * Multiply(a, b) is (v * b) * a.", quaternion_product),
    ("core.geom.Quaternion.multiply", "multiply(other): makes this Multiply(this, other), the rotation other then this (not part by part); gives it back.", quaternion_multiply),
    ("core.geom.Quaternion.Divide", "a rotation is not divided", quaternion_divide),
    ("core.geom.Quaternion.divide", "a rotation is not divided", quaternion_divide),
    ("core.geom.Quaternion.dot", "dot(other): the dot product.", lambda: holds("Quaternion.dot", ROLL.dot(YAW), ROLL.x * YAW.x + ROLL.y * YAW.y + ROLL.z * YAW.z + ROLL.w * YAW.w)),
    ("core.geom.Quaternion.Dot", "Dot(a, b): the dot product.", lambda: holds("Quaternion.Dot", Quaternion.Dot(ROLL, YAW), ROLL.dot(YAW))),
    ("core.geom.Quaternion.Normalize", "Normalize(v): v scaled to length 1, as a new value.", lambda: holds("Quaternion.Normalize", Quaternion.Normalize(Quaternion(0, 0, 0, 2)), Quaternion(0, 0, 0, 1))),
    ("core.geom.Matrix", "A 4 by 4 transform (row vectors: a point times the matrix; a * b applies b first, then a)", matrix_class),
    ("core.geom.Matrix", "Matrix(front, right, up, translation): the images of the x, y and z axes, then the translation.", matrix_class),
    ("core.geom.Matrix.Multiply", "Multiply(a, b): the transform b then a, as a * b gives it (the row-vector product of b and a): v * Multiply(a, b) is (v * b) * a, and an entity's matrix is its parent's matrix * its own transform.", matrix_product),
    ("core.geom.Matrix.multiply", "multiply(other): makes this Multiply(this, other), the transform other then this; gives it back.", matrix_product),
    ("core.geom.Matrix.front", "The first row: the image of the x axis (Vector3).", matrix_rows("front", 0)),
    ("core.geom.Matrix.right", "The second row: the image of the y axis (Vector3).", matrix_rows("right", 1)),
    ("core.geom.Matrix.up", "The third row: the image of the z axis, up (Vector3).", matrix_rows("up", 2)),
    ("core.geom.Vector3.cross", "cross(other): makes this its cross product with other; gives it back.", cross),
    ("core.geom.Vector3.Cross", "Cross(a, b): the cross product, as a new value.", cross),
    ("core.geom.Vector3.multiply", "multiply(matrix): makes this the point (x, y, z, 1) times the matrix, divided by its w; gives it back.", vector3_matrix),
    ("core.geom.Vector3.multiply", "multiply(quaternion): turns this by a Quaternion, as v * quaternion does; gives it back.", vector3_quaternion),
    ("core.geom.Vector3.Multiply", "Multiply(v, matrix): the point (x, y, z, 1) times the matrix, divided by its w, as a new value (v * matrix).", vector3_matrix),
    ("core.geom.Vector3.Multiply", "Multiply(v, quaternion): v turned by the quaternion, as v * Matrix(quaternion) turns it, as a new value (v * quaternion).", vector3_quaternion),
    ("core.geom.Vector4.multiply", "multiply(matrix): makes this the row vector (x, y, z, w) times the matrix; gives it back.", vector4_matrix),
    ("core.geom.Vector4.Multiply", "Multiply(v, matrix): the row vector (x, y, z, w) times the matrix, as a new value (v * matrix).", vector4_matrix),
    ("core.geom.Line.Multiply", "Multiply(line, matrix): the line with both ends transformed as points, a * matrix and b * matrix (line * matrix).", line_times_matrix),
    ("core.geom.Triangle", "Triangle(a, b, c), whose normal is Normalize(Cross(b - a, c - a)) (the side from which a, b, c run counter-clockwise), or Triangle(a, b, c, n).", triangle_normal),
    ("core.geom.Light.Attenuation", "How a Point light fades with distance d for a model's shader: LightDiffuse is the diffuse colour times 1 / (constant + linear d + quadratic d squared) when that sum is 1 or more, else the diffuse colour itself.", held_by_render_test),
    ("core.geom.Light.Attenuation.linear", "The term of the fading proportional to the distance.", held_by_render_test),
    ("core.geom.Light.Attenuation.quadratic", "The term of the fading proportional to the distance squared.", held_by_render_test),
]
for name in VECTORS:
    STATEMENTS += [
        ("core.geom.%s.Multiply" % name, "Multiply(a, b): a times b part by part, as a new value.", part_by_part(name, MUL)),
        ("core.geom.%s.multiply" % name, "multiply(other): multiplies this by other part by part; gives it back.", part_by_part(name, MUL)),
        ("core.geom.%s.Divide" % name, "Divide(a, b): a divided by b part by part, as a new value.", part_by_part(name, DIV)),
        ("core.geom.%s.divide" % name, "divide(other): divides this by other part by part; gives it back.", part_by_part(name, DIV)),
        ("core.geom.%s.dot" % name, "dot(other): the dot product.", dot(name)),
        ("core.geom.%s.Dot" % name, "Dot(a, b): the dot product.", dot(name)),
        ("core.geom.%s.Normalize" % name, "Normalize(v): v scaled to length 1, as a new value.", normalized(name)),
    ]
for name in ("Box2", "Box3"):
    STATEMENTS += [
        ("core.geom.%s.multiply" % name, "multiply(factors): scales the corners part by part; gives it back.", box_scaled(name)),
        ("core.geom.%s.divide" % name, "divide(divisors): divides the corners part by part; gives it back.", box_scaled(name)),
        ("core.geom.%s.Multiply" % name, "Multiply(box, factors): the corners scaled.", box_scaled(name)),
        ("core.geom.%s.Divide" % name, "Divide(box, divisors): the corners divided.", box_scaled(name)),
    ]

# The words that state an order of application, a product or a formula.
STATING = re.compile(r"\bthen\b|\bfirst(?=,| then)|\btimes\b|\bproducts?\b|part by part|\btransform(?:s|ed)?\b|"
                     r"\bturn(?:s|ed)?\b|\bscaled\b|\bdivided\b|\bNormalize\(|\d / \(|\bappli(?:es|ed)\b|"
                     r"\bcross\b|\bdot\b|\bproportional\b|\bformula\b")
geom = {where: text for where, text in TEXTS.items() if where.startswith("core.geom.")}
check(len(geom) > 150, "the reference's core.geom was read: %d texts" % len(geom))
evaluated = set()
for where, phrase, run in STATEMENTS:
    text = geom.get(where, "")
    check(phrase in text, "%s: the reference says %r, not %r" % (where, text, phrase))
    if run not in evaluated:
        evaluated.add(run)
        run()
statements = 0
for where, text in sorted(geom.items()):
    spans = [(m.start(), m.end()) for w, phrase, _ in STATEMENTS if w == where
             for m in re.finditer(re.escape(phrase), text)]
    for word in STATING.finditer(text):
        statements += 1
        check(any(s <= word.start() and word.end() <= e for s, e in spans),
              "%s: %r states an order, a product or a formula (%r) that no row of STATEMENTS evaluates"
              % (where, text, word.group(0)))
print("core.geom: %d statements of orders, products and formulas, %d rows" % (statements, len(STATEMENTS)))
check(statements >= 60, "the walk met the statements")

# --- the camera -----------------------------------------------------------------------------------
from core.media import Camera, Orthogonal, Perspective

CAMERA = [
    ("core.media.Camera constructor", "projection (Projection; the fov's sign decides over it: a fov above 0 makes the camera Perspective, 0 or less Orthogonal, so set proj afterwards for an orthogonal view of a positive fov)"),
    ("core.media.ICamera.proj", "Setting it keeps the fov: Orthogonal with a fov of 45 shows a view 2 x 1000 x tan(45 / 2) world units tall (about 828); a later write of fov sets the projection again from the fov's sign."),
    ("core.media.Camera.target", "Setting it turns the camera to look at the point (Vector3, world units) from where it stands, keeping its up direction; reading it gives the point one world unit ahead of the eye (eye + direction), not the point set."),
]
for where, phrase in CAMERA:
    check(phrase in TEXTS.get(where, ""), "%s: the reference says %r, not %r" % (where, TEXTS.get(where), phrase))
# (keywords, the projection, the fov) of a new camera
for keywords, projection, fov in (
        ({}, Perspective, 45), ({"projection": Orthogonal}, Perspective, 45),
        ({"fov": 30, "projection": Orthogonal}, Perspective, 30), ({"fov": -30, "projection": Perspective}, Orthogonal, 30),
        ({"fov": 0, "projection": Perspective}, Orthogonal, 0), ({"fov": -30}, Orthogonal, 30)):
    made = Camera(position=(0, 0, 1000), **keywords)
    equal(made.proj, projection, "Camera(%r): the fov's sign decides the projection" % keywords)
    equal(round(made.fov, 3), fov, "Camera(%r): fov" % keywords)
camera = Camera(position=(0, 0, 1000))
camera.proj = Orthogonal
equal((camera.proj, camera.fov), (Orthogonal, 45.0), "proj = Orthogonal keeps the fov")
half = 1000 * math.tan(math.radians(22.5))
check(abs(2 * half - 828) < 1, "about 828 (%g)" % (2 * half))
for y, row in ((half, 0), (-half, 768), (0, 384)):
    got = camera.GetScreenCoords(Vector3(0, y, 0)).y
    check(abs(got - row) < 0.5, "Orthogonal at fov 45: a point %g up is on row %g (%g)" % (y, row, got))
got = camera.GetScreenCoords(Vector3(0, half, -500)).y
check(abs(got) < 0.5, "and as high farther away: parallel (%g)" % got)
camera.fov = 30
equal(camera.proj, Perspective, "a later fov write sets the projection from its sign")
camera.proj = Orthogonal
camera.fov = -30
equal(camera.proj, Orthogonal, "a negative fov: Orthogonal")
for start, point in (((0, 0, 1000), Vector3(100, 0, 0)), ((-420, -420, 380), Vector3(10, 20, 0))):
    looker = Camera(position=start)
    looker.LookAt(Vector3(*start), Vector3(0, 0, 0), Vector3(0, 1, 0) if start[0] == 0 else Vector3(0, 0, 1))
    up = Vector3(looker.yaw)
    looker.target = point
    toward = Vector3.Normalize(point - Vector3(*start))
    holds("setting target turns the camera toward the point", looker.direction, toward)
    holds("from where it stands", looker.eye, Vector3(*start))
    check(abs(looker.yaw.dot(toward)) < 1e-3 and looker.yaw.dot(up) > 0.5, "keeping its up direction")
    holds("reading target gives eye + direction", looker.target, looker.eye + looker.direction)
    check(not near(looker.target, point), "not the point set")
holds("the default camera's target: one unit ahead of (-400, -400, 400)", scene.camera.target,
      Vector3(-400, -400, 400) + scene.camera.direction)

# --- enumerations: every name the reference prints, evaluated -------------------------------------
import core.anim, core.pflow, core.system, core.text, core.xml   # noqa: E401 (the modules the reference walks)


def evaluate(name):
    value = core
    for part in name.split(".")[1:]:
        value = getattr(value, part)
    return value


enums = values = 0
current = None
for line in REFERENCE.split("\n"):
    heading = re.match(r"^#+ enum `([\w.]+)`", line)
    if heading:
        current = heading.group(1)
        try:
            enum = evaluate(current)
            check(isinstance(enum, type) and int in enum.__mro__, "%s is an enumeration" % current)
            enums += 1
        except AttributeError as error:
            check(False, "the reference's enumeration %s does not evaluate: %s" % (current, error))
            current = None
        continue
    if line.startswith("#"):
        current = None
    member = re.match(r"^\| `(\w+)` \| (-?\d+) \|$", line)
    if current and member:
        try:
            equal(int(evaluate(current + "." + member.group(1))), int(member.group(2)), "%s.%s" % (current, member.group(1)))
            values += 1
        except AttributeError as error:
            check(False, "the reference's %s.%s does not evaluate: %s" % (current, member.group(1), error))
# Every dotted name elsewhere (values of classes, defaults of signatures, docstrings).
printed = sorted(set(re.findall(r"\bcore(?:\.\w+)+", REFERENCE)))
named = 0
for name in printed:
    try:
        value = evaluate(name)
    except AttributeError as error:
        check(False, "the reference prints %s, which a script cannot evaluate: %s" % (name, error))
        continue
    if type(value).__mro__[1:2] and any(b.__name__ == "enum" for b in type(value).__mro__[1:]):
        named += 1
        check(name.endswith("." + value.name), "%s evaluates to the value %s" % (name, value.name))
print("enumerations: %d, their %d values, and %d names of values among %d dotted names printed" % (
    enums, values, named, len(printed)))
check(enums >= 10 and values >= 50 and named >= 20, "the walk met the enumerations")
for nested in ("core.geom.Light.Type.Directional", "core.mod.Animator.Type.Pulse"):
    check(nested in REFERENCE, "the reference names %s" % nested)


# --- which side of a triangle is drawn ------------------------------------------------------------
def triple(pattern, text, what):
    match = re.search(pattern, text)
    check(match is not None, "%s: %s" % (what, pattern))
    if not match:
        return ((0, 0), (0, 0), (0, 0))
    numbers = [int(n) for n in re.findall(r"-?\d+", match.group(1))]
    return tuple(zip(numbers[0::2], numbers[1::2]))


def clockwise_from_above(corners):
    (x0, y0), (x1, y1), (x2, y2) = corners
    return (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) < 0


CORNERS = r"(\(\d+, \d+\), \(\d+, \d+\), \(\d+, \d+\))"
GUIDE_FLAT = " ".join(GUIDE.split())
seen = triple(r"a triangle on the ground seen from above is " + CORNERS, GUIDE_FLAT, "the guide's winding")
hidden = triple(CORNERS + r" shows only from below", GUIDE_FLAT, "the guide's other winding")
model_doc = triple(r"seen from above is " + CORNERS, " ".join(modelfile.Mesh.__doc__.split()), "modelfile.Mesh's winding")
mesh_doc = triple(r"seen from above is " + CORNERS, " ".join(staticmesh.Mesh.__doc__.split()), "staticmesh.Mesh's winding")
examples = [tuple(zip(map(int, m[0::2]), map(int, m[1::2])))
            for m in re.findall(r"for x, y in \(\((\d+), (\d+)\), \((\d+), (\d+)\), \((\d+), (\d+)\)\)\)", GUIDE)]
check(len(examples) >= 5, "the guide's model examples were found: %d" % len(examples))
for corners in examples:
    equal(corners, seen, "a model example of the guide lists its triangle as the guide says is drawn from above")

os.makedirs("game/models", exist_ok=True)
os.makedirs("game/level", exist_ok=True)
os.makedirs("game/textures", exist_ok=True)
SIZE = 200
tga.write_tga("game/textures/winding.tga", tga.solid(2, 2, (200, 30, 30)), 24)
white = tga.encode_tga(tga.solid(2, 2, (255, 255, 255)), 24)


def model_of(corners, name):
    mesh = modelfile.Mesh("body", material=0)
    mesh.triangles.append(tuple(mesh.add_vertex(x, y, [(0, 1.0)], (x * SIZE, y * SIZE, 0), (0, 0, 1))
                                for x, y in corners))
    skin = tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24)
    modelfile.model_file([modelfile.Bone("hip", -1, (0, 0, 0))], [("skin", skin)], [mesh]).write("game/models/%s.mdl" % name)
    return core.Model(source="models/%s.mdl" % name)


def static_mesh_of(corners, name):
    mesh = staticmesh.Mesh("tri", material=0, lightmap=0)
    mesh.triangles.append(tuple(mesh.add_vertex((x * SIZE, y * SIZE, 0), (0, 0, 1), (x, y), (x, y))
                                for x, y in corners))
    staticmesh.static_mesh_file([white], [("winding", None)], [[mesh]]).write("game/level/%s.stm" % name)
    return core.StaticMesh(source="level/%s.stm" % name)


# (what, the entity, where its corner stands, drawn from above)
CASES = [
    ("a model listed as the guide says", lambda: model_of(seen, "seen"), (-350, 60), True),
    ("a model listed as modelfile.Mesh says", lambda: model_of(model_doc, "doc"), (-100, 60), True),
    ("a model listed as the guide says shows only from below", lambda: model_of(hidden, "hidden"), (150, 60), False),
    ("a static mesh listed as staticmesh.Mesh says", lambda: static_mesh_of(mesh_doc, "seen"), (-350, -300), True),
    ("a static mesh listed the other way", lambda: static_mesh_of(tuple(reversed(mesh_doc)), "hidden"), (150, -300), False),
]
check(clockwise_from_above(seen) and not clockwise_from_above(hidden), "the guide's windings: clockwise seen from above, and the other")
viewer = Camera(position=(0, 0, 1000))
scene.camera = viewer
scene.background_color = "#000000"
centres = []
for what, make, (x, y), drawn in CASES:
    thing = make()
    thing.position = Vector3(x, y, 0)
    scene << thing
    centre = viewer.GetScreenCoords(Vector3(x + SIZE / 3.0, y + SIZE / 3.0, 0))
    centres.append((what, centre, drawn))
result, new = run_to_screenshot(scene)
equal(result, "shot", "the scene ran to its screenshot")
check(len(new) == 1, "one screenshot: %r" % new)
if new:
    width, height, pixel = read_bmp(new[0])
    for what, centre, drawn in centres:
        x, y = int(centre.x * width / 1024), int(centre.y * height / 768)
        red = sum(1 for dx in range(-4, 5) for dy in range(-4, 5)
                  if pixel(x + dx, y + dy)[0] > 120 and pixel(x + dx, y + dy)[1] < 90)
        print("%s: %d red pixels of 81 around (%d, %d)" % (what, red, x, y))
        check(red == 81 if drawn else red == 0, "%s: %s from above" % (what, "drawn" if drawn else "not drawn"))
report()

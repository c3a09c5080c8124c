# core.geom from a game script: operators, in-place methods, views, constants, colours,
# enums and the text and tuple conversions that every binding of the engine accepts.
import operator
import core.geom as g
from lmtest import check, equal, raises, report

V2, V3, V4, Q, M = g.Vector2, g.Vector3, g.Vector4, g.Quaternion, g.Matrix


def parts(v):
    names = ("x", "y", "z", "w")
    return tuple(round(getattr(v, n), 4) for n in names if hasattr(v, n))


def corners(b):
    return parts(b.min) + parts(b.max)


# Operators: (what, operation, left, right, expected components).
operations = [
    ("V2 + V2", operator.add, V2(1, 2), V2(3, 4), (4, 6)),
    ("V2 - V2", operator.sub, V2(1, 2), V2(3, 5), (-2, -3)),
    ("V2 * V2", operator.mul, V2(1, 2), V2(3, 4), (3, 8)),
    ("V2 / V2", operator.truediv, V2(1, 2), V2(4, 8), (0.25, 0.25)),
    ("V2 * 2", operator.mul, V2(1, 2), 2, (2, 4)),
    ("V2 / 2", operator.truediv, V2(1, 2), 2, (0.5, 1)),
    ("V3 + V3", operator.add, V3(1, 2, 3), V3(1, 1, 1), (2, 3, 4)),
    ("V3 * 0.5", operator.mul, V3(2, 4, 6), 0.5, (1, 2, 3)),
    ("V3 * Matrix", operator.mul, V3(1, 2, 3), M.Translation(10, 20, 30), (11, 22, 33)),
    ("V3 * Quaternion", operator.mul, V3(1, 0, 0), Q(0, 0, 90), (0, 1, 0)),
    ("V4 - V4", operator.sub, V4(4, 3, 2, 1), V4(1, 1, 1, 1), (3, 2, 1, 0)),
    ("V4 * Matrix", operator.mul, V4(1, 2, 3, 1), M.Scaling(2, 2, 2), (2, 4, 6, 1)),
    ("V4 / 4", operator.truediv, V4(4, 8, 12, 16), 4, (1, 2, 3, 4)),
    ("Q * Q", operator.mul, Q(0, 0, 0, 1), Q(1, 2, 3, 4), (1, 2, 3, 4)),
    ("Q + Q", operator.add, Q(1, 2, 3, 4), Q(1, 1, 1, 1), (2, 3, 4, 5)),
    ("Q * 2", operator.mul, Q(1, 2, 3, 4), 2, (2, 4, 6, 8)),
    ("V3 + tuple", operator.add, V3(1, 2, 3), (1, 1, 1), (2, 3, 4)),
    ("V2 + text", operator.add, V2(1, 2), "1,1", (2, 3)),
]
for what, op, left, right, expected in operations:
    result = op(left, right)
    equal(parts(result), expected, what)
    check(result is not left, what + " makes a new value")

# In-place operators change the left object itself: (what, operation, start, right, expected).
in_place = [
    ("V2 += V2", operator.iadd, V2(1, 2), V2(1, 1), (2, 3)),
    ("V3 -= V3", operator.isub, V3(1, 2, 3), V3(1, 1, 1), (0, 1, 2)),
    ("V3 *= 2", operator.imul, V3(1, 2, 3), 2, (2, 4, 6)),
    ("V3 /= 2", operator.itruediv, V3(2, 4, 6), 2, (1, 2, 3)),
    ("V3 *= Matrix", operator.imul, V3(1, 1, 1), M.Translation(1, 2, 3), (2, 3, 4)),
    ("V4 /= V4", operator.itruediv, V4(2, 4, 6, 8), V4(2, 2, 2, 2), (1, 2, 3, 4)),
    ("Q *= 2", operator.imul, Q(1, 0, 0, 1), 2, (2, 0, 0, 2)),
]
for what, op, start, right, expected in in_place:
    result = op(start, right)
    check(result is start, what + " keeps the object")
    equal(parts(start), expected, what)

# A number on the left has no meaning: there are no reflected operators.
for what, op, left, right in [
    ("2 * V2", operator.mul, 2, V2(1, 2)),
    ("2 + V3", operator.add, 2, V3(1, 2, 3)),
    ("1 / V4", operator.truediv, 1, V4(1, 1, 1, 1)),
    ("2 * Q", operator.mul, 2, Q()),
    ("V2 * list", operator.mul, V2(1, 2), [1, 2]),
]:
    raises(TypeError, op, left, right)

# Lower-case methods change the object and return it.
v = V3(1, 2, 3)
check(v.add(V3(1, 1, 1)) is v, "v.add(w) is v")
equal(parts(v), (2, 3, 4), "v.add(w) changes v")
check(v.multiply(V3(2, 2, 2)).substract(V3(1, 1, 1)) is v, "calls chain")
equal(parts(v), (3, 5, 7), "after multiply and substract")
equal(parts(V3(1, 0, 0).cross(V3(0, 1, 0))), (0, 0, 1), "cross")
equal(parts(V2(3, 4).normalize()), (0.6, 0.8), "normalize")
equal(V2(3, 4).length, 5.0, "length")
equal(V3(1, 2, 3).dot(V3(1, 1, 1)), 6.0, "dot returns a number")
equal(V2(1, 2).maximize().y, 3.4028234663852886e38, "maximize")
equal(V3(1, 2, 3).minimize().z, -3.4028234663852886e38, "minimize")
q = Q(1, 2, 3, 4)
equal(q.assign(0, 0, 0, 1), None, "Quaternion.assign returns None")
equal(parts(q), (0, 0, 0, 1), "Quaternion.assign sets")
equal(parts(-Q(0, 0, 0.6, 0.8)), (0, 0, -0.6, 0.8), "-q is the inverse, not the negation")
equal(parts(-V2(1, -2)), (-1, 2), "-v negates")

# Statics take every operand and return new values.
statics = [
    ("Vector3.Cross", V3.Cross(V3(0, 1, 0), V3(0, 0, 1)), (1, 0, 0)),
    ("Vector2.Lerp", V2.Lerp(0.25, V2(0, 0), V2(4, 8)), (1, 2)),
    ("Vector3.Multiply(v, Matrix)", V3.Multiply(V3(1, 2, 3), M.Scaling(2, 3, 4)), (2, 6, 12)),
    ("Vector4.Add", V4.Add(V4(1, 1, 1, 1), V4(1, 2, 3, 4)), (2, 3, 4, 5)),
    ("Vector2.Normalize", V2.Normalize(V2(0, 5)), (0, 1)),
    ("Quaternion.RotationYawPitchRoll", Q.RotationYawPitchRoll(0, 0, 0), (0, 0, 0, 1)),
]
for what, got, expected in statics:
    equal(parts(got), expected, what)
equal(V3.Dot(V3(1, 2, 3), V3(4, 5, 6)), 32.0, "Vector3.Dot")
equal(V2.Length(V2(6, 8)), 10.0, "Vector2.Length")

# Quaternion division in every form raises the same error.
for what, call in [
    ("/", lambda: Q() / Q()),
    ("/=", lambda: operator.itruediv(Q(), Q())),
    ("divide", lambda: Q().divide(Q())),
    ("Divide", lambda: Q.Divide(Q(), Q())),
]:
    try:
        call()
        check(False, "quaternion " + what + " raised nothing")
    except RuntimeError as error:
        equal(str(error), "Quaternion::Divide() is not implemented", "quaternion " + what)

# Views: attributes of class type refer into their owner.
box = g.Box3(0, 0, 0, 1, 2, 3)
equal((box.width, box.length, box.height), (1.0, 2.0, 3.0), "Box3 width, length, height")
box.min.x = -1
equal(box.width, 2.0, "box.min.x changes the box")
corner = box.max
del box
equal(parts(corner), (1, 2, 3), "a view keeps its owner alive")
m = M()
m.translation = V3(5, 6, 7)
equal(parts(m.translation), (5, 6, 7), "assigning translation copies into row 3")
m.front.x = 2
equal(parts(m.front), (2, 0, 0), "a row view changes the matrix")
s = M.Scaling(2, 3, 4).scale
equal(parts(s), (2, 3, 4), "scale of a scaling matrix")
m = M.Scaling(2, 3, 4)
s = m.scale
s.x = 9
equal(parts(m.scale), (2, 3, 4), "scale is a copy, not a view")
line = g.Line(V3(0, 0, -1), V3(0, 0, 1))
line.b.z = 5
equal(line.b.z, 5.0, "line points are views")
hit = V3()
check(line.intersects(g.Triangle(V3(-1, -1, 0), V3(1, -1, 0), V3(0, 1, 0)), hit), "segment hits the triangle")
equal(parts(hit), (0, 0, 0), "the hit point is written into the argument")
check(not line.intersects(g.Box3(5, 5, 5, 6, 6, 6), None), "a miss, with None for the hit")
light = g.Light()
light.diffuse.red = 0
equal(light.diffuse.internal, g.Color(0, 1, 1, 1).internal, "light colours are views")
light.range.cutoff = 7
equal(light.range.cutoff, 7.0, "nested records are views")
light.position.y = 3
equal(light.position.y, 3.0, "light vectors are views")
equal((int(g.Light.Point), int(g.Light.Type.Spot), int(g.Light.Directional)), (1, 2, 3), "Light.Type")

# The shared constants cannot be changed through what scripts receive.
one = V2.One
one.x = 5
equal(parts(V2.One), (1, 1), "Vector2.One stays (1, 1)")
ident = M.Identity
ident.translation = V3(1, 1, 1)
equal(parts(M.Identity.translation), (0, 0, 0), "Matrix.Identity stays the identity")
equal(parts(Q.Identity), (0, 0, 0, 1), "Quaternion.Identity")
equal(parts(Q.Zero), (0, 0, 0, 0), "Quaternion.Zero")
equal(corners(g.Box2.Identity), (0, 0, 1, 1), "Box2.Identity")
equal(parts(V4.One), (1, 1, 1, 1), "Vector4.One")

# Colours: value equality with a matching hash; everything else compares by identity.
red = g.Color(1, 0, 0, 1)
check(red == g.Color("red"), "Color(1,0,0,1) == Color('red')")
check(not (red != g.Color("red")), "!= agrees with ==")
equal(hash(red), hash(g.Color("#ff0000")), "equal colours hash equal")
equal(len({red, g.Color("red"), g.Color("blue")}), 2, "colours in a set")
white = {g.Color(): "white"}  # opaque white packs to -1, a hash Python reserves
equal(white.get(g.Color("white")), "white", "opaque white as a dictionary key")
check(red != g.Color("blue"), "different colours")
check((red == None) is False and (red != None) is True, "a colour and None")
check((V3() == None) is False, "a vector and None")
a = V3(1, 2, 3)
check(a == a and not (a == V3(1, 2, 3)), "vectors compare by identity")
c = g.Color(2, -1, 0, 1)
equal((c.red, c.green), (1.0, 0.0), "channels clamp")
equal(g.Color().internal, -1, "opaque white reads -1")
equal(g.Color(0xFF00FF00).green, 1.0, "packed colour")
equal(g.Color(red=0, green=0, blue=1, alpha=1), g.Color("blue"), "keyword channels")
equal((g.Color("red") * g.Color("#80ffffff")).internal, g.Color(0x80FF0000).internal, "colour product")

# Enums: values, plain names in core.geom, and nothing named for Interpolation 4.
interpolation = [("Linear", 0), ("Sine", 1), ("Quint", 2), ("Quart", 3), ("Expo", 5),
                 ("Elastic", 6), ("Cubic", 7), ("Circ", 8), ("Bounce", 9), ("Back", 10)]
for name, value in interpolation:
    equal(int(getattr(g.Interpolation, name)), value, "Interpolation." + name)
    check(getattr(g, name) == getattr(g.Interpolation, name), "core.geom." + name)
equal(sorted(g.Interpolation.values), [0, 1, 2, 3, 5, 6, 7, 8, 9, 10], "no member for 4")
check(not hasattr(g, "Quad") and not hasattr(g.Interpolation, "Quad"), "no name Quad")
for name, value in [("In", 0), ("Out", 1), ("InOut", 2)]:
    equal(int(getattr(g.Ease, name)), value, "Ease." + name)
    check(getattr(g, name) == getattr(g.Ease, name), "core.geom." + name)

# Conversions: (what, make, expected components); make raises TypeError when expected is None.
conversions = [
    ("Vector3 from '1,2,3'", lambda: V3("1,2,3"), (1, 2, 3)),
    ("Vector2 from (1, 2)", lambda: V2((1, 2)), (1, 2)),
    ("Vector2 from ('1', '2')", lambda: V2(("1", "2")), (1, 2)),
    ("Vector2 from texts", lambda: V2("1", "2"), (1, 2)),
    ("Vector2 from '+2.5'", lambda: V2("+2.5", "0"), (2.5, 0)),
    ("Vector2 from [1, 2]", lambda: V2([1, 2]), None),
    ("Vector2 from (1, 2, 3)", lambda: V2((1, 2, 3)), None),
    ("Vector3 from (1, 2, 3)", lambda: V3((1, 2, 3)), (1, 2, 3)),
    ("Vector3 from '1,2'", lambda: V3("1,2"), (1, 2, 0)),
    ("Vector4 from (1, 2, 3, 4)", lambda: V4((1, 2, 3, 4)), (1, 2, 3, 4)),
    ("Quaternion from (0, 0, 90)", lambda: Q((0, 0, 90)), parts(Q(0, 0, 90))),
    ("Quaternion from (1, 2)", lambda: Q((1, 2)), (0, 0, 0, 1)),
    ("Quaternion from (1, 2, 3, 4)", lambda: Q((1, 2, 3, 4)), (1, 2, 3, 4)),
    ("Box2 as an argument from '1,2,3,4'", lambda: g.Box2.Add("1,2,3,4", V2(0, 0)).min, (0, 0)),
    ("Box2 as an argument from a 4-tuple", lambda: g.Box2.Add((1, 2, 3, 4), V2(5, 5)).max, (5, 5)),
    ("Box3 as an argument from a 6-tuple", lambda: g.Box3.Add((1, 1, 1, 2, 2, 2), V3()).min, (0, 0, 0)),
    ("Box3 as an argument from '1,2,3'", lambda: g.Box3.Add("1,2,3", V3()), None),
    ("Matrix from a quaternion tuple", lambda: M((0, 0, 0, 1)).translation, (0, 0, 0)),
    ("no conversion to Matrix", lambda: g.Line.Multiply(g.Line(), (1, 0, 0, 0)), None),
]
for what, make, expected in conversions:
    if expected is None:
        raises(TypeError, make)
    else:
        got = make()
        equal(got if isinstance(got, float) else parts(got), expected, what)

# Numbers as text go through the whole-text cast: blanks are an error, not a zero, and the
# error names the call, the argument and the text.
for text in [" 2.5", "2.5 ", "abc", ""]:
    try:
        V2(text, "0")
        check(False, "%r as a float raised nothing" % text)
    except RuntimeError as error:
        equal(str(error), "Vector2: argument 1 takes a number, got str %r" % text, repr(text))

# Text for a bool: only "1" and TRUE in any case are true; nothing is an error.
for text, expected in [("TRUE", True), ("true", True), ("tRuE", True), ("1", True), (" 1", False),
                       ("yes", False), ("0", False), ("", False)]:
    light.enabled = text
    equal(light.enabled, expected, "bool from %r" % text)
light.enabled = 1
equal(light.enabled, True, "a number is still a bool")

# Text for an int: sign and digits only.
col = g.Color()
for text, expected in [("5", 5), ("-1", -1), ("+7", 7)]:
    col.internal = text
    equal(col.internal, expected, "int from %r" % text)
for text in [" 5", "5.0", "0x10"]:
    raises(RuntimeError, setattr, col, "internal", text)

# Matrix products: a point transformed by A * B goes through B first, then A.
A, B = M.Translation(1, 0, 0), M.Scaling(2, 2, 2)
equal(parts(V3(1, 0, 0) * (A * B)), (3, 0, 0), "point by Translation * Scaling")
equal(parts(V3(1, 0, 0) * (B * A)), (4, 0, 0), "point by Scaling * Translation")
equal(parts(V3(1, 0, 0) * M.Multiply(A, B)), (3, 0, 0), "Matrix.Multiply is the operator")
m = M.Translation(1, 0, 0)
check(operator.imul(m, B) is m, "Matrix *= keeps the object")
equal(parts(V3(1, 0, 0) * m), (3, 0, 0), "Matrix *= multiplies in the operator's order")
mm = M.Translation(1, 0, 0)
check(mm.multiply(B) is mm, "Matrix.multiply returns the matrix itself")
equal(parts(V3(1, 0, 0) * mm), (3, 0, 0), "Matrix.multiply in the operator's order")

# Box and line operators: (what, operation, left, right, expected corners).
box_operations = [
    ("Box2 + V2", operator.add, g.Box2(0, 0, 1, 1), V2(3, -1), (0, -1, 3, 1)),
    ("Box2 * 2", operator.mul, g.Box2(1, 2, 3, 4), 2, (2, 4, 6, 8)),
    ("Box2 * V2", operator.mul, g.Box2(1, 2, 3, 4), V2(2, 3), (2, 6, 6, 12)),
    ("Box3 / 2", operator.truediv, g.Box3(2, 4, 6, 8, 10, 12), 2, (1, 2, 3, 4, 5, 6)),
    ("Box3 + tuple", operator.add, g.Box3(0, 0, 0, 1, 1, 1), (2, 2, 2), (0, 0, 0, 2, 2, 2)),
]
for what, op, left, right, expected in box_operations:
    result = op(left, right)
    equal(corners(result), expected, what)
    check(result is not left, what + " makes a new value")
b = g.Box2(0, 0, 1, 1)
check(operator.iadd(b, V2(2, 2)) is b and corners(b) == (0, 0, 2, 2), "Box2 += keeps the object")
moved = g.Line(V3(0, 0, 0), V3(1, 0, 0)) * M.Translation(0, 5, 0)
equal(parts(moved.a) + parts(moved.b), (0, 5, 0, 1, 5, 0), "Line * Matrix moves both points")

# Every lower-case method that changes its object hands back that same object.
for what, obj, method, args in [
    ("Vector2.normalize", V2(3, 4), "normalize", ()),
    ("Vector4.maximize", V4(), "maximize", ()),
    ("Vector4.divide", V4(1, 1, 1, 1), "divide", (V4(2, 2, 2, 2),)),
    ("Vector3.multiply(Matrix)", V3(1, 1, 1), "multiply", (M.Scaling(2, 2, 2),)),
    ("Quaternion.normalize", Q(0, 0, 0, 2), "normalize", ()),
    ("Quaternion.multiply", Q(), "multiply", (Q(0, 0, 90),)),
    ("Matrix.reset", M.Scaling(2, 2, 2), "reset", ()),
    ("Matrix.transpose", M(), "transpose", ()),
    ("Matrix.invert", M.Scaling(2, 2, 2), "invert", ()),
    ("Box2.add", g.Box2(), "add", (V2(1, 1),)),
    ("Box3.expand", g.Box3(), "expand", (1,)),
    ("Box3.multiply", g.Box3(1, 1, 1, 2, 2, 2), "multiply", (V3(2, 2, 2),)),
]:
    check(getattr(obj, method)(*args) is obj, what + " returns the object itself")

report()

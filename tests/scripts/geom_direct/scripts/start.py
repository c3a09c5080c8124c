# core.geom serves its arithmetic, dot and length directly for its own exact classes and
# Python numbers. Every expression below is evaluated twice: first with the direct slots and
# methods, then again after the classes are given back the interpreter's generic slots and
# Boost.Python's own functions. Results, result types and errors (type and text) must agree.
import operator
import core.geom as g
from lmtest import check, equal, report

V2, V3, V4, Q, M = g.Vector2, g.Vector3, g.Vector4, g.Quaternion, g.Matrix
VALUES = (V2, V3, V4, Q)
OPERATORS = (("+", operator.add), ("-", operator.sub), ("*", operator.mul), ("/", operator.truediv))


class Sub(V3):
    pass


class Reflecting(V3):
    def __radd__(self, other):
        return "reflected by a subclass"


class LeftOnly:
    def __add__(self, other):
        return NotImplemented


class RightOnly:
    def __radd__(self, other):
        return "reflected by another class"


def sample(cls):
    return {V2: V2(1, 2), V3: V3(1, 2, 3), V4: V4(1, 2, 3, 4), Q: Q(0.5, 0.5, 0.5, 0.5)}[cls]


def other_sample(cls):
    return {V2: V2(4, 8), V3: V3(2, 4, 8), V4: V4(2, 4, 8, 16), Q: Q(0, 0, 0, 1)}[cls]


# (what, expression) pairs; each expression makes fresh operands.
cases = []
for cls in VALUES:
    n = cls.__name__
    rights = [
        ("same class", lambda cls=cls: other_sample(cls)),
        ("float", lambda: 2.5),
        ("int", lambda: 3),
        ("zero", lambda: 0.0),
        ("bool", lambda: True),
        ("huge int", lambda: 2 ** 1000),
        ("tuple", lambda cls=cls: tuple(range(1, len(parts(sample(cls))) + 1))),
        ("text", lambda cls=cls: ",".join("1" for _ in parts(sample(cls)))),
        ("None", lambda: None),
        ("another value class", lambda cls=cls: sample(V2 if cls is not V2 else V3)),
        ("subclass", lambda: Sub(1, 1, 1)),
        ("matrix", lambda: M.Scaling(2, 3, 4)),
        ("quaternion", lambda: Q(0, 0, 90)),
    ]
    for symbol, op in OPERATORS:
        for right_name, right in rights:
            cases.append(("%s %s %s" % (n, symbol, right_name),
                          lambda op=op, cls=cls, right=right: op(sample(cls), right())))
        cases.append(("number %s %s" % (symbol, n), lambda op=op, cls=cls: op(2.0, sample(cls))))
    cases += [
        ("%s.dot(same class)" % n, lambda cls=cls: sample(cls).dot(other_sample(cls))),
        ("%s.dot(tuple)" % n, lambda cls=cls: sample(cls).dot(tuple(parts(other_sample(cls))))),
        ("%s.dot(float)" % n, lambda cls=cls: sample(cls).dot(1.0)),
        ("%s.dot()" % n, lambda cls=cls: sample(cls).dot()),
        ("%s.dot(a, b)" % n, lambda cls=cls: sample(cls).dot(sample(cls), sample(cls))),
        ("%s.dot(w=)" % n, lambda cls=cls: sample(cls).dot(w=sample(cls))),
        ("%s.dot unbound" % n, lambda cls=cls: cls.dot(sample(cls), other_sample(cls))),
        ("%s.dot unbound on a tuple" % n, lambda cls=cls: cls.dot(tuple(parts(sample(cls))), sample(cls))),
        ("%s.length" % n, lambda cls=cls: sample(cls).length),
        ("%s.length getter on a tuple" % n, lambda cls=cls: cls.length.fget(tuple(parts(sample(cls))))),
        ("%s.length set" % n, lambda cls=cls: setattr(sample(cls), "length", 1.0)),
    ]

cases += [
    ("Matrix * Matrix", lambda: M.RotationYawPitchRoll(1, 2, 3) * M.Translation(1, 2, 3)),
    ("Matrix * Vector3", lambda: M.Translation(1, 2, 3) * V3(1, 2, 3)),
    ("Matrix * float", lambda: M.Translation(1, 2, 3) * 2.0),
    ("Matrix * subclass of Matrix", lambda: M() * type("SubM", (M,), {})()),
    ("view + Vector3", lambda: M.Translation(1, 2, 3).translation + V3(1, 1, 1)),
    ("Vector3 * view", lambda: V3(1, 2, 3) * M.Translation(1, 2, 3).front),
    ("view.dot(view)", lambda: M.Translation(1, 2, 3).translation.dot(M.Translation(4, 5, 6).translation)),
    ("view.length", lambda: M.Translation(3, 4, 0).translation.length),
    ("box corner + Vector3", lambda: g.Box3(0, 0, 0, 1, 2, 3).max + V3(1, 1, 1)),
    ("subclass + Vector3", lambda: Sub(1, 2, 3) + V3(1, 1, 1)),
    ("Vector3 + subclass", lambda: V3(1, 2, 3) + Sub(1, 1, 1)),
    ("subclass.dot", lambda: Sub(1, 2, 3).dot(V3(1, 1, 1))),
    ("subclass.length", lambda: Sub(3, 4, 0).length),
    ("Vector3 + subclass with __radd__", lambda: V3(1, 2, 3) + Reflecting(1, 1, 1)),
    ("class with __add__ only + Vector3", lambda: LeftOnly() + V3(1, 2, 3)),
    ("Vector3 + class with __radd__", lambda: V3(1, 2, 3) + RightOnly()),
    ("instance made without __init__ + Vector3", lambda: V3.__new__(V3) + V3(1, 2, 3)),
    ("Vector3 + instance made without __init__", lambda: V3(1, 2, 3) + V3.__new__(V3)),
    ("Vector3 += Vector3", lambda: operator.iadd(V3(1, 2, 3), V3(1, 1, 1))),
    ("Vector3 *= 2", lambda: operator.imul(V3(1, 2, 3), 2)),
    ("Color * Color", lambda: g.Color(0.5, 0.5, 0.5, 1) * g.Color(0.5, 1, 1, 1)),
]


def parts(v):
    return tuple(round(getattr(v, n), 4) for n in ("x", "y", "z", "w") if hasattr(v, n))


def outcome(expression):
    try:
        result = expression()
    except Exception as error:
        return ("raised", type(error).__name__, str(error))
    if isinstance(result, (V2, V3, V4, Q)):
        return (type(result).__name__, parts(result))
    if isinstance(result, M):
        return ("Matrix", tuple(parts(getattr(result, r)) for r in ("right", "up", "front", "translation")))
    if isinstance(result, g.Color):
        return ("Color", result.internal)
    if isinstance(result, float):
        return ("float", round(result, 4))
    return (type(result).__name__, repr(result))


# The direct methods stand in front of Boost.Python's functions.
for cls in VALUES:
    check(cls.__dict__["dot"].__wrapped__ is not cls.__dict__["dot"], cls.__name__ + ".dot is served directly")
    equal(cls.dot.__name__, "dot", cls.__name__ + ".dot answers with the function's name")
    check(isinstance(cls.__dict__["length"], property), cls.__name__ + ".length stays a property")

direct = [outcome(expression) for _, expression in cases]

# Back to the generic slots: assigning an operator to a class makes the interpreter look it up.
for cls in VALUES + (M,):
    for name in ("__add__", "__sub__", "__mul__", "__truediv__"):
        if name in cls.__dict__:
            setattr(cls, name, cls.__dict__[name])
for cls in VALUES:
    cls.dot = cls.__dict__["dot"].__wrapped__
    old = cls.__dict__["length"]
    cls.length = property(old.fget.__wrapped__, old.fset, old.fdel, old.__doc__)

generic = [outcome(expression) for _, expression in cases]

for (what, _), got, expected in zip(cases, direct, generic):
    equal(got, expected, what)
check(len(cases) > 250, "every case was built")
check(sum(1 for o in direct if o[0] == "raised") > 50, "the errors were reached")
report()

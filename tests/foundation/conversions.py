# What a binding receives when a script passes text or tuples for the engine's value types.
# probe.<type>(value) hands the converted value back as plain Python values.
import core.geom as g
import probe
from lmtest import check, equal, raises, report

CAST = "bad lexical cast: source type value could not be interpreted as target"


def r4(values):
    return tuple(round(v, 4) for v in values)


# (what, function, argument, expected); expected TypeError / RuntimeError means it raises.
cases = [
    # bool: only "1" and TRUE in any case
    ("bool 'TRUE'", probe.boolean, "TRUE", True),
    ("bool 'true'", probe.boolean, "true", True),
    ("bool '1'", probe.boolean, "1", True),
    ("bool ' 1'", probe.boolean, " 1", False),
    ("bool 'yes'", probe.boolean, "yes", False),
    ("bool '0'", probe.boolean, "0", False),
    ("bool ''", probe.boolean, "", False),
    ("bool True", probe.boolean, True, True),
    # float: the whole text is the number
    ("float '2.5'", probe.real, "2.5", 2.5),
    ("float '+2.5'", probe.real, "+2.5", 2.5),
    ("float '-1e2'", probe.real, "-1e2", -100.0),
    ("float ' 2.5'", probe.real, " 2.5", RuntimeError),
    ("float '2.5 '", probe.real, "2.5 ", RuntimeError),
    ("float '1,5'", probe.real, "1,5", RuntimeError),
    ("float 3", probe.real, 3, 3.0),
    ("float [1]", probe.real, [1], TypeError),
    # int: sign and digits, in range
    ("int '42'", probe.integer, "42", 42),
    ("int '-7'", probe.integer, "-7", -7),
    ("int '2.5'", probe.integer, "2.5", RuntimeError),
    ("int '99999999999'", probe.integer, "99999999999", RuntimeError),
    ("int ' 1'", probe.integer, " 1", RuntimeError),
    # interpolation and ease: names ignoring case, defaults with a warning
    ("curve 'BOUNCE'", probe.curve, "BOUNCE", 9),
    ("curve 'expo'", probe.curve, "expo", 5),
    ("curve 'quad'", probe.curve, "quad", 0),
    ("curve ''", probe.curve, "", 0),
    ("curve Back", probe.curve, g.Back, 10),
    ("curve 4", probe.curve, 4, TypeError),
    ("ease 'inout'", probe.ease, "inout", 2),
    ("ease 'OUT'", probe.ease, "OUT", 1),
    ("ease 'in-out'", probe.ease, "in-out", 2),
    ("ease 'sideways'", probe.ease, "sideways", 2),
    ("ease In", probe.ease, g.In, 0),
    # the integer records from "%d,%d" text and from tuples
    ("point '10,20'", probe.point, "10,20", (10, 20)),
    ("point '10'", probe.point, "10", (10, 0)),
    ("point '10 ,20'", probe.point, "10 ,20", (10, 0)),
    ("point '10, 20'", probe.point, "10, 20", (10, 20)),
    ("point ''", probe.point, "", (0, 0)),
    ("point 'x,1'", probe.point, "x,1", (0, 0)),
    ("point '3,4 and more'", probe.point, "3,4 and more", (3, 4)),
    ("point (1, 2)", probe.point, (1, 2), (1, 2)),
    ("point ('1', '2')", probe.point, ("1", "2"), (1, 2)),
    ("point [1, 2]", probe.point, [1, 2], TypeError),
    ("point (1, 2, 3)", probe.point, (1, 2, 3), TypeError),
    ("size '640,480'", probe.size, "640,480", (640, 480)),
    ("range (3, 9)", probe.range, (3, 9), (3, 9)),
    ("rect '1,2,3,4'", probe.rect, "1,2,3,4", (1, 2, 3, 4)),
    ("rect '1,2'", probe.rect, "1,2", (1, 2, 0, 0)),
    ("rect (1, 2, 3, 4)", probe.rect, (1, 2, 3, 4), (1, 2, 3, 4)),
    ("rect (1, 2)", probe.rect, (1, 2), TypeError),
    # the math types from text and tuples
    ("Vector2 (1, 2)", probe.vector2, (1, 2), (1, 2)),
    ("Vector2 ('1', '2')", probe.vector2, ("1", "2"), (1, 2)),
    ("Vector2 [1, 2]", probe.vector2, [1, 2], TypeError),
    ("Vector2 (1, 2, 3)", probe.vector2, (1, 2, 3), TypeError),
    ("Vector2 ('a', 2)", probe.vector2, ("a", 2), RuntimeError),
    ("Vector2 (None, 2)", probe.vector2, (None, 2), TypeError),
    ("Vector2 '1,2'", probe.vector2, "1,2", (1, 2)),
    ("Vector3 '1,2,3'", probe.vector3, "1,2,3", (1, 2, 3)),
    ("Vector3 '1,x,3'", probe.vector3, "1,x,3", (1, 0, 0)),
    ("Vector3 (1, 2)", probe.vector3, (1, 2), TypeError),
    ("Vector4 (1, 2, 3, 4)", probe.vector4, (1, 2, 3, 4), (1, 2, 3, 4)),
    ("Quaternion (1, 2)", probe.quaternion, (1, 2), (0, 0, 0, 1)),
    ("Quaternion ()", probe.quaternion, (), (0, 0, 0, 1)),
    ("Quaternion (1, 2, 3, 4)", probe.quaternion, (1, 2, 3, 4), (1, 2, 3, 4)),
    ("Quaternion (0, 0, 90)", probe.quaternion, (0, 0, 90), r4(probe.quaternion(g.Quaternion(0, 0, 90)))),
    ("Quaternion '0,0,0,1'", probe.quaternion, "0,0,0,1", (0, 0, 0, 1)),
    ("Box2 '1,2,3,4'", probe.box2, "1,2,3,4", ((1, 2), (3, 4))),
    ("Box2 (1, 2, 3, 4)", probe.box2, (1, 2, 3, 4), ((1, 2), (3, 4))),
    ("Box3 (1, 2, 3, 4, 5, 6)", probe.box3, (1, 2, 3, 4, 5, 6), ((1, 2, 3), (4, 5, 6))),
    ("Box3 '1,2,3'", probe.box3, "1,2,3", TypeError),
    ("Color 'red'", probe.color, "red", 0xFFFF0000),
    ("Color '#80ff0000'", probe.color, "#80ff0000", 0x80FF0000),
    ("Color (1, 0, 0, 1)", probe.color, (1, 0, 0, 1), TypeError),
    # pairs: any tuple, items converted by their own types; lists are not pairs
    ("texts ('a', 'b')", probe.texts, ("a", "b"), ("a", "b")),
    ("texts ['a', 'b']", probe.texts, ["a", "b"], TypeError),
    ("texts ('a',)", probe.texts, ("a",), IndexError),
    ("texts ('a', 1)", probe.texts, ("a", 1), TypeError),
    ("number ('n', '2.5')", probe.number, ("n", "2.5"), ("n", 2.5)),
    ("named_vector ('v', (1, 2, 3))", probe.named_vector, ("v", (1, 2, 3)), ("v", (1, 2, 3))),
    ("named_vector ('v', '4,5,6')", probe.named_vector, ("v", "4,5,6"), ("v", (4, 5, 6))),
    ("named_box ('b', (0, 0, 0, 1, 1, 1))", probe.named_box, ("b", (0, 0, 0, 1, 1, 1)), ("b", ((0, 0, 0), (1, 1, 1)))),
]


def plain(value):
    """Script classes of the math types as nested tuples, to compare with the expected values."""
    if isinstance(value, tuple):
        return tuple(plain(v) for v in value)
    if isinstance(value, (g.Vector2, g.Vector3, g.Vector4, g.Quaternion)):
        return r4(probe.__dict__["vector%d" % len(r4_names(value))](value)) if not isinstance(value, g.Quaternion) \
            else r4(probe.quaternion(value))
    if isinstance(value, g.Box3):
        return probe.box3(value)
    if isinstance(value, float):
        return round(value, 4)
    return value


def r4_names(value):
    return [n for n in ("x", "y", "z", "w") if hasattr(value, n)]


for what, function, argument, expected in cases:
    if isinstance(expected, type) and issubclass(expected, Exception):
        try:
            function(argument)
            check(False, "%s raised nothing, expected %s" % (what, expected.__name__))
        except expected as error:
            if expected is RuntimeError:
                equal(str(error), CAST, what)
        except Exception as error:
            check(False, "%s raised %r, expected %s" % (what, error, expected.__name__))
    else:
        equal(plain(function(argument)), plain(expected), what)

# Returned pairs are new 2-tuples holding script classes.
name, vector = probe.named_vector(("v", (1, 2, 3)))
check(isinstance(vector, g.Vector3), "the second member is a Vector3")
name, vector = probe.const_pair()
check(isinstance(vector, g.Vector2) and (name, vector.y) == ("v", 2.0), "a pair of const members")

# Order of registration: a wrapped object or a real number is taken before text or tuples.
equal(probe.real(True), 1.0, "a bool is a number before anything else")
equal(probe.boolean(2), True, "a number is a bool before any text proxy")
v = g.Vector2(5, 6)
equal(probe.vector2(v), (5.0, 6.0), "a Vector2 object as itself")

report()

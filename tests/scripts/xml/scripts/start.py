# core.xml from a game script: typed reads with defaults, typed writes, searches, iteration
# and moving nodes between trees.
import core.geom as g
import core.xml as xml
import core.text
from lmtest import check, equal, raises, report

equal(core.text.Localization("probe.txt").PROBE, "found",
      "the launcher's file system finds probe.txt in the current folder")

V2, V3 = g.Vector2, g.Vector3


def parts(v):
    return tuple(round(getattr(v, n), 4) for n in ("x", "y", "z", "w") if hasattr(v, n))


reader = xml.Reader("data.xml")
equal(reader.name, "data.xml", "Reader.name")
root = reader.root
check(root is not None, "data.xml has a root")
equal(root.name, "root", "root name")

# get: the default's type picks the form (text first, then the math types, float last).
# (what, key, default, expected type, expected value)
reads = [
    ("missing, default 5", "missing", 5, float, 5.0),
    ("missing, text default", "missing", "none", str, "none"),
    ("missing, Vector3 default", "missing", V3(1, 1, 1), V3, (0, 0, 0)),
    ("missing, Color default", "missing", g.Color("red"), g.Color, g.Color()),
    ("'3.5 abc' as a float", "mixed", 0.0, float, 3.5),
    ("'3.5 abc' as text", "mixed", "", str, "3.5 abc"),
    ("'yes' as a float", "flag", 9.0, float, 9.0),
    ("'2' with an int default", "b", 7, float, 2.0),
    ("'1' with a bool default", "A", False, float, 1.0),
    ("'1,2' as a Vector3", "pos", V3(7, 7, 7), V3, (1, 2, 0)),
    ("'1,2' as a Vector2", "pos", V2(), V2, (1, 2)),
    ("'1,2' with a 3-tuple default", "pos", (0, 0, 0), g.Quaternion, (1, 2, 0, 0)),
    ("'1,2' with a 2-tuple default", "pos", (0, 0), g.Quaternion, (1, 2, 0, 0)),
    ("'1,2' with a 4-tuple default", "pos", (0, 0, 0, 0), g.Box2, None),
    ("'1,2' with a 6-tuple default", "pos", (0,) * 6, g.Box3, None),
]
for what, key, default, kind, expected in reads:
    got = root.get(key, default)
    check(type(got) is kind, "%s: got a %s" % (what, type(got).__name__))
    if isinstance(got, (V2, V3, g.Quaternion)):
        got = parts(got)
    if expected is not None:
        equal(got, expected, what)
box = root.get("pos", (0, 0, 0, 0))
equal(parts(box.min) + parts(box.max), (1, 2, 0, 0), "Box2 form")

# add writes text, overwrites ignoring case (keeping the first spelling), and chains.
node = root >> "Other"
check(node.add("pos", V3(1, 2, 3)) is node, "add returns the node itself")
equal(node["pos"], "1,2,3", "a Vector3 written as text")
node.add("POS", V3(4, 5, 6))
equal(list(node.attributes), [("pos", "4,5,6")], "POS overwrote pos")
node.add("f", 1.0 / 3).add("t", "x y").add("n", 2).add("c", g.Color("red"))
equal(node["f"], "0.333333", "six significant digits")
equal(node["n"], "2", "an int is written as a float")
equal(node["t"], "x y", "text unchanged")
check(node.get("c", g.Color()) == g.Color("red"), "a colour written and read back")
equal(parts(node.add("q", (0, 0, 0, 1)).get("q", g.Quaternion())), (0, 0, 0, 1), "a 4-tuple is written as a Box2")

# Attributes: map order ignoring case, 2-tuples of texts; dict; subscript; text.
equal([name for name, _ in root.attributes], ["A", "b", "c", "flag", "mixed", "pos"], "attribute order")
check(all(type(pair) is tuple and len(pair) == 2 for pair in root.attributes), "attribute pairs are tuples")
equal(root.dict(), {"A": "1", "b": "2", "c": "3", "flag": "yes", "mixed": "3.5 abc", "pos": "1,2"}, "dict()")
equal(root["a"], "1", "subscript ignores case")
equal(root["nothing"], "", "a missing attribute is empty")
item = root.GetNode("ITEM")
equal((item.text, item["text"]), ("hello", "hello"), "element text as text and ['text']")
equal(root.text, "", "no text")

# Searches.
equal([n.name for n in root.nodes], ["item", "group", "Other"], "children in order")
it = root.nodes
check(iter(it) is it, "an iterator is its own iterator")
equal(type(it).__name__, "iterator", "iterator class name")
equal(next(it).name, "item", "next")
check(root >> "nothing" is None, ">> a missing name gives None")
check(root.GetNode("nothing") is None, "GetNode of a missing name gives None")
deep = root >> ("name", "deep")
check(deep is not None and deep["kind"] == "b", ">> (key, value) searches grandchildren")
equal(root.GetNode("kind", "b")["name"], "deep", "GetNode(key, value)")
check(root >> ("name", "none") is None, "a failed attribute search")
raises(TypeError, lambda: root >> ["name", "deep"])
raises(IndexError, lambda: root >> ("name",))
equal(xml.Node.Empty.name, "", "Node.Empty")

# << appends and moves: the child leaves its old parent, also in another tree.
group = root >> "group"
check((root << deep) is root, "<< returns the node")
equal([n.name for n in group.nodes], [], "the child left its old parent")
equal([n["name"] for n in root.nodes if n.name == "item"], ["first", "deep"], "appended last")
other = xml.Reader("data.xml").root
moved = other >> "group"
root << moved
check(other >> "group" is None, "moved out of the other tree")
equal([n.name for n in root.nodes][-1], "group", "moved into this tree")
# A node cannot go below itself or below one of its own children: the tree stays as it was.
before = [n.name for n in root.nodes]
check((root << root) is root, "<< itself returns the node")
first = root >> "item"
first << root
equal([n.name for n in root.nodes], before, "no node went below itself")
equal(len(list(first.nodes)), 0, "the root did not go below its child")
# name is read and write.
renamed = root >> "Other"
renamed.name = "Renamed"
equal((root >> "renamed")["t"], "x y", "a renamed node is found by its new name")
renamed.name = "Other"
walk = root.nodes
root << (root >> "Other")
equal(len(list(walk)), 5, "a walk sees the children it started with")

# Nodes outlive their reader; failures give no root.
kept = xml.Reader("data.xml").root
equal(kept.GetNode("item").text, "hello", "a node outlives its reader")
equal(xml.Reader("missing.xml").root, None, "a missing file")
equal(xml.Reader("broken.xml").root, None, "an unfinished document element")
try:
    xml.Node()
    check(False, "Node() raised nothing")
except TypeError as error:
    equal(str(error), "This class cannot be instantiated from Python", "Node()")

report()

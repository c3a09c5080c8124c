import core
from lmtest import check, equal, raises, report


class Button(core.Widget):
    pass


class Panel(core.Widget):
    pass


# The constructor's keywords and defaults.
plain = core.Widget()
equal(str(plain), "Widget%d" % plain.uid, "the default id")
equal(plain.class_, "Widget", "a plain widget's element name")
equal((plain.position.x, plain.position.y, plain.rotation), (0.0, 0.0, 0.0), "defaults")
equal((plain.text, plain.image, plain.columns, plain.flags), ("", None, 1, 0), "more defaults")
plain.flags = 5
equal(plain.flags, 5, "flags are the script's own")

root = core.Widget(id="root", width=400, height=300, stylefilename="ui/style.css")
equal((root.width, root.height), (400, 300), "explicit sizes")

# A subclass is styled by its element name.
ok = Button(id="ok#", text="OK")
equal(ok.class_, "Button", "a subclass's element name")
equal(str(ok), "ok%d" % ok.uid, "every # becomes the unique number")
result = root << ok
check(result == root, "<< gives back the left widget")
check(ok.parent is root, "the parent is the script's own object")
equal((ok.width, ok.height), (80, 20), "the Button rule")
equal((ok.framesize.width, ok.framesize.height), (80 + 5 + 2 + 1, 20 + 3 + 4), "framesize")
ok.width = 33
equal(ok.width, 33, "an explicit width comes before the style's")
ok.size = core.Size(0, 0)
equal((ok.width, ok.height), (80, 20), "size 0 means the style's again")

# The classes keyword.
wide = core.Widget(id="wide", classes="wide big")
root.Attach(wide)
equal(wide.width, 200, "a class rule")
equal(list(wide.classes), ["wide", "big"], "the class list in order")
wide.class_ = "narrow"
equal(wide.width, 400, "without the class: the parent's column")
equal(wide.class_, "Widget", "class_ reads the element name")
wide.id = "renamed"
equal(wide.width, 55, "a new id restyles the widget: the rule of that id")
wide.id = "wide"
equal(wide.width, 400, "and the old id's style again")

# Descendant selectors and the operators.
panel = Panel(id="panel")
inner = Button(id="inner")
back = inner >> panel
check(back == inner, ">> gives back the left widget")
root << panel
equal(inner.height, 30, "Panel Button")
check(panel >> "inner" == inner, ">> with a text finds a descendant")
check(root.FindEntity("nothing") is None, "FindEntity without a match")
check(root.Attach(core.Widget(id="last")) is None, "Attach(widget) gives None")

# The iterators.
equal([str(w) for w in root.linked], [str(ok), "wide", "panel", "last"], "linked")
equal([str(w) for w in root.nodes], [str(ok), "wide", "panel", "inner", "last"], "nodes")
equal(list(root.controllers), [], "controllers")
check(next(iter(root.linked)) is ok, "the iterators give the script's objects")

# Identity by uid.
check(ok == ok and not (ok != ok), "== with itself")
check(ok != None, "!= None")
check(not (ok == None), "== None")
check(ok != wide, "two widgets")
equal(len({ok, ok, wide}), 2, "hash by uid")

# The desktop is a widget.
desktop = core.Desktop()
check(isinstance(desktop, core.Widget), "Desktop derives from Widget")
top = Panel(id="top")
check((desktop << top) == desktop, "desktop << panel")
check(top.parent is desktop, "the panel's parent is the desktop object")
equal(top.window, top, "a widget under the root is its own window")
equal(desktop.class_, "Desktop", "the desktop's element name")

# Sheets that cannot be loaded reach the script; the widget keeps its old sheet.
try:
    core.Widget(stylefilename="ui/missing.css")
    check(False, "a missing sheet raises")
except RuntimeError as error:
    equal(str(error), "Error loading stylesheet ui/missing.css", "the message")
try:
    root.LoadStyle("ui/broken.css")
    check(False, "a broken sheet raises")
except RuntimeError as error:
    equal(str(error), "Parsing of ui/broken.css failed at line 0", "the message")
equal(ok.height, 20, "the old sheet still applies")

# A bad value is logged and the rest of the rule still applies.
bad = core.Widget(stylefilename="ui/bad.css")
equal((bad.width, bad.height), (9999, 7), "width keeps its default, height is fed")
report()

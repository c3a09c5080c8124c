# The guide's table of what a mistake does, read from docs/authoring.md and checked row by row:
# each row's mistake is made here, and what the engine did (what it raised, what it logged) is
# compared with the row's words. A row without a way to make it here, or a way without a row,
# fails too, so the table and the engine cannot drift apart unseen. The docstrings that say a call
# raises, logs or is silent are held to their words the same way, read from docs/api.md.
#
# Sections:
#   the game's files for the mistakes
#   one way to make each mistake, by the row's first cell
#   the reference's docstrings that say a call raises, logs or is silent
#   what follows, after frames
import math
import os
import re
import sys

import core
import core.anim as anim
import core.media
import core.mod as mod
import core.pflow as pflow
import core.system
import core.xml
from core.geom import Line, Vector3
from lmtest import check, equal, every_frame, report

SECTION = "## What a mistake does"
SYSTEM_LOG = os.path.join(os.environ["XDG_DATA_HOME"], "Brindlecraft", "Lanternmoor", "system.log")


def table_rows(guide):
    """The rows of the first table after the section's heading: (mistake, what it does)."""
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    lines = text[text.index(SECTION):].splitlines()
    rows = []
    for line in lines[1:]:
        if line.startswith("## "):
            break
        if line.startswith("|") and not line.startswith("|---"):
            cells = [c.strip() for c in line.strip().strip("|").split(" | ")]
            rows.append(cells)
        elif rows and not line.startswith("|"):
            break
    return rows[1:]  # past the heading row


def expected(words):
    """What a row's words promise: the error raised (or None), whether anything is logged, and
    the messages, as patterns of how a message begins (NAME, FILE and N stand for any text)."""
    raised = re.search(r"raises `(\w+)`", words)
    logged = "logged" in words
    silent = words.strip() == "silent"
    messages = [re.compile(re.sub(r"\b(NAME|FILE|N)\b", ".+", re.escape(m).replace(r"\ ", " ")))
                for m in re.findall(r'"([^"]*)"', words)]
    return raised.group(1) if raised else None, logged, silent, messages


def logged_between(first, last):
    with open(SYSTEM_LOG, encoding="utf-8", errors="replace") as f:
        lines = [line.rstrip("\n") for line in f]
    return lines[lines.index(first) + 1:lines.index(last)]


def provoke(index, make):
    """Makes the mistake; gives the error raised (or None) and the lines logged meanwhile."""
    first, last = "MISTAKE %d FROM HERE" % index, "MISTAKE %d TO HERE" % index
    print(first)
    error = None
    try:
        make()
    except Exception as caught:  # what the row must name
        error = caught
    print(last)
    return error, logged_between(first, last)


# --- the game's files for the mistakes ------------------------------------------------------------
scene = core.Scene()
core.Lib.scene = scene
ground = core.Grid(position=(-256, -256, 0), size=(512, 512))
scene << ground
scene.navigation = ground
desktop = core.Desktop()
scene.ui = desktop
for folder in ("game/effects", "game/level", "game/data", "game/ui", "game/models", "game/language/en",
               "game/language/de"):
    os.makedirs(folder, exist_ok=True)


def write(path, data):
    with open("game/" + path, "wb" if isinstance(data, bytes) else "w") as f:
        f.write(data)


import effectfile
import modelfile
import staticmesh
import tga
from modelfile import Bone, Mesh

write("effects/broken.efc", b"EFCT and then nonsense")
write("level/broken.stm", b"STMS and then nonsense")
write("level/broken.blk", b"BLOK and then nonsense")
write("effects/font.efc", '<?xml version="1.0"?>\n<font>\n  <info face="system" size="16"/>\n</font>\n')
import blockfile
blockfile.container("JUNK", blockfile.leaf("RATE", blockfile.int32(30))).write("game/level/other.stm")
quad = staticmesh.Mesh("quad", material=0)
quad.add_quad([(-10, -10, 0), (10, -10, 0), (10, 10, 0), (-10, 10, 0)], (0, 0, 1),
              [(0, 0), (1, 0), (1, 1), (0, 1)], [(0, 0), (1, 0), (1, 1), (0, 1)])
staticmesh.static_mesh_file([], [("nosuchmaterial", None)], [[quad]]).write("game/level/unmaterialled.stm")
flash = effectfile.Mesh("flash", material=0)
flash.add_frame([effectfile.vertex((0, 0, 0)), effectfile.vertex((10, 0, 0)), effectfile.vertex((0, 10, 0))])
flash.triangles.append((0, 1, 2))
effectfile.effect_file([flash], materials=[("nosuchmaterial", None)]).write("game/effects/unmaterialled.efc")
write("data/broken.xml", "<root><a>")
write("data/badchild.xml", "<root><a x=1/><b/></root>")
write("data/badclosed.xml", "<root><b y=1>t</b></root>")
write("data/badlater.xml", "<root><a/><b x=1/></root>")
write("data/crossed.xml", "<root><a><b></a></b></root>")
write("data/twotop.xml", '<stop name="a"/><stop name="b"/>')
write("data/values.xml", '<root v="60;60;220"/>')
write("ui/broken.css", "Widget {\n  width: 10;\n  colour: red;\n}\n")
write("ui/unended.css", "Widget {\n  width: 10;\n  height: 5\n  width: 30;\n}\n")
write("ui/typo.css", "Widget:hovr {\n  width: 50;\n}\nWidget {\n  width: 10;\n}\n")
bones = [Bone("hip", -1, (0, 0, 1))]
body = Mesh("body", material=0)
body.triangles.append(tuple(body.add_vertex(x, y, [(0, 1.0)], (x, y, 0), (0, 0, 1))
                            for x, y in ((0, 0), (1, 0), (0, 1))))
skin = tga.encode_tga(tga.solid(2, 2, (200, 30, 30)), 24)
modelfile.model_file(bones, [("skin", skin)], [body]).write("game/models/m.mdl")
modelfile.anim_file(bones, 30, 10, lambda f, b: {"position": (0, 0, 1)}).write("game/models/a.anm")
import make_game_assets
os.makedirs("game/sprites", exist_ok=True)
import bitmapfont
os.makedirs("game/fonts", exist_ok=True)
bitmapfont.Font("plain", 1).write("game/fonts")
write("sprites/coin.tga", make_game_assets.coin_sprite())
write("ui/plainfont.css", "Widget {\n  font-family: plain;\n}\n")


# --- one way to make each mistake, by the row's first cell ----------------------------------------
def reader_root(name):
    return core.xml.Reader(name).root


def xml_badchild():
    root = reader_root("data/badchild.xml")
    equal((root.text, len(list(root.nodes))), ("<a x=1/><b/>", 0), "the bad child is its parent's text")


def xml_badclosed():
    root = reader_root("data/badclosed.xml")
    equal((root.name, root.text, len(list(root.nodes))), ("root", "<b y=1>t", 0),
          "</b> closed root, its text the bad child's start; the root is kept")


def xml_empty():
    # The current folder is searched before the game folder: its empty file hides the game's.
    os.makedirs("data", exist_ok=True)
    open("data/empty.xml", "w").close()
    write("data/empty.xml", '<root kept="no"/>')
    check(reader_root("data/empty.xml") is None, "an empty loose file gives no root, and hides the later copy")
    check(core.Lib.file.CheckFile("data/empty.xml"), "CheckFile finds the empty file")


def xml_crossed():
    a = reader_root("data/crossed.xml").GetNode("a")
    equal([n.name for n in a.nodes], ["b"], "</a> closed b, </b> closed a")


def xml_two_top():
    root = reader_root("data/twotop.xml")
    equal((root.name, root["name"]), ("stop", "a"), "root is the first element")


def xml_latin1():
    write("data/latin1.xml", '<stop name="F\u00e4hre"/>'.encode("latin-1"))
    equal(reader_root("data/latin1.xml")["name"], "F\ufffdhre", "the byte that is not UTF-8 reads as U+FFFD")


def broken_effect():
    # Each kind of file that does not read as a block file raises the same; the first one's
    # error is what the row's words are held to.
    for name in ("effects/font.efc", "effects/broken.efc"):
        try:
            core.Effect(source=name)
            check(False, "%s raises" % name)
        except RuntimeError as error:
            check(str(error).startswith("Corrupt block file " + name), "%s: %s" % (name, error))
    core.Effect(source="effects/broken.efc")


others = [0]


def other_effect():
    # A file is read once a run: each call reads a file of its own, so that each logs.
    others[0] += 1
    name = "effects/other%d.efc" % others[0]
    blockfile.container("JUNK", blockfile.leaf("RATE", blockfile.int32(30))).write("game/" + name)
    effect = core.Effect(source=name)
    scene << effect
    equal(effect.source, name, "the effect is made, and reads its source")


def text_without_font():
    nameless = core.Text(text="Hi", font="")
    scene << nameless
    equal((nameless.width, nameless.font), (0, ""), "no width, and the empty name kept")
    check(core.Text(text="Hi", font="plain").width > 0, "the same text in a font of the game has a width")


def texts_utf16_unmarked():
    write("language/en/unmarked.txt", "*Title\r\nDif\u00edcil\r\n*Quit\r\nSalir\r\n".encode("utf-16-le"))
    core.Lib.texts.AddFile("unmarked.txt")
    equal((core.Lib.texts.GetString("Title"), core.Widget(text="*Quit").text), ("Title", "Quit"),
          "no entry is found: the keys come back")


def other_mesh():
    mesh = core.StaticMesh(source="level/other.stm")
    scene << mesh
    check(mesh.Intersect(Line((0, 0, 10), (0, 0, -10))) is None, "nothing to hit")


def text_weight():
    thing = core.Object()
    thing.vars.mood.calm = 0.5
    try:
        thing.vars.mood.calm = "half"
    finally:
        equal(thing.vars.mood.calm, 0.5, "the weight keeps its value")


def sound():
    s = core.media.Sound("sounds/missing.ogg")
    check(not s.loaded, "a missing sound is not loaded")
    s.Play()


def unmaterialled_mesh():
    mesh = core.StaticMesh(source="level/unmaterialled.stm")
    scene << mesh
    check(mesh.Intersect(Line((0, 0, 10), (0, 0, -10))) is None, "a line passes through the quad")


def wrong_type(name, value, kept):
    coin = core.Sprite(source="sprites/coin.tga", animation="spin")
    setattr(coin, name, kept)
    try:
        setattr(coin, name, value)
    finally:
        equal(getattr(coin, name), kept, "the property keeps its value")


def number_past():
    box = core.Box()
    box.team = 3
    try:
        box.team = 2 ** 31
    finally:
        equal(box.team, 3, "the property keeps its value")
    # A float property takes any number: one past a float's range reads back as infinity.
    timer = mod.Timer()
    timer.time = 1e300
    equal(timer.time, float("inf"), "1e300 reads back as inf")
    # An argument past what it holds is named with its range the same way.
    try:
        core.geom.Color(-1)
        check(False, "Color(-1) raises")
    except OverflowError as error:
        equal(str(error), "Color: argument 1 takes a whole number from 0 to 4294967295, got int -1", "Color(-1)")


def flag_text():
    box = core.system.CheckBox()
    thing = core.Object()
    for text, reads in (("yes", False), ("on", False), ("0", False), ("", False), (" 1", False),
                        ("1", True), ("true", True), ("TRUE", True)):
        box.checked = not reads
        box.checked = text
        equal(box.checked, reads, "checked = %r" % text)
        thing.visible = not reads
        thing.visible = text
        equal(thing.visible, reads, "visible = %r" % text)


def unread_text():
    thing = core.Object(position=(1, 2, 3))
    thing.position = "here"
    equal((thing.position.x, thing.position.y, thing.position.z), (0, 0, 0), "zeros")


def unknown_state():
    desktop.LoadStyle("ui/typo.css")
    widget = core.Widget()
    desktop << widget
    desktop.UpdateStyle()
    equal(widget.width, 10, "the rule of the unknown state never applies")


def unended_declaration():
    sheet = core.Desktop()
    sheet.LoadStyle("ui/unended.css")
    widget = core.Widget()
    sheet << widget
    sheet.UpdateStyle()
    equal((widget.width, widget.height), (10, 5), "height reads 5 and the width it swallowed is lost")


def node_get():
    v = reader_root("data/values.xml").get("v", Vector3(1, 2, 3))
    equal((v.x, v.y, v.z), (60, 0, 0), "the numbers before the fault, then zeros")


def handler_text():
    box = core.Box()
    equal(box.AddEventHandler("Click", "self.clicked = 1"), True, "a text that does not compile gives True")


def time_handler():
    equal(core.Widget().AddTimeHandler(-1, "    pass"), False, "a negative time gives False")


def pauser():
    holder = core.Object()
    scene << holder
    held = core.Pauser()
    holder.Attach(held)
    check(scene.paused, "the pauser held pauses the scene")
    del held
    check(not scene.paused, "the pauser let go of, the scene runs")


def unwritable_file():
    core.File("game/no/such/folder/file.bin", "wb")


def folder_file():
    os.makedirs("game/a_folder", exist_ok=True)
    equal(core.File.Exists("game/a_folder"), False, "a folder does not exist as a file")
    core.File("game/a_folder", "rb")


def prop_on_missing_bone():
    model = core.Model(source="models/m.mdl")
    scene << model
    seq = anim.Sequence("models/a.anm", id="a")
    seq << anim.Prop("no_such_bone", "models/m.mdl")
    model.animation = seq


def blend_weight():
    model = core.Model(source="models/m.mdl")
    scene << model
    blend = anim.Blend("mix")
    blend << anim.Sequence("models/a.anm", id="rest") << anim.Sequence("models/a.anm", id="wave")
    model.animation = blend
    model.vars.mix.wave = 2
    model.vars.mix.rest = -1
    equal((model.vars.mix.wave, model.vars.mix.rest), (1, 0), "held at 1 and 0")


def particles(change):
    emitter = pflow.Emitter()
    scene << emitter
    birth = pflow.BirthSphere()
    birth.lifespan = (1, 0)
    emitter << birth
    thing = change()
    emitter << thing
    birth.count = 5


def nan_force():
    wind = pflow.Wind()
    wind.force = (math.nan, 0, 0)
    return wind


def zero_normal():
    floor = pflow.Plane()
    floor.normal = (0, 0, 0)
    return floor


standing = []  # walkers that must not have moved once the frames ran


def follower(make):
    walker = core.Object()
    scene << walker
    follow = mod.PathFollower()
    walker.Attach(follow)
    make(walker, follow)
    return follow


finished = []


def negative_speed(walker, follow):
    follow.speed = -100
    follow.acceleration = 100
    follow.target = Vector3(100, 0, 0)
    check(follow.has_route, "a route on the scene's grid")
    follow.MovementFinished += lambda: finished.append(walker)
    standing.append(walker)


def other_scene():
    core.Lib.scene = core.Scene()             # a current scene without navigation
    other = core.Scene()
    grid = core.Grid(position=(-256, -256, 0), size=(512, 512))
    other << grid
    other.navigation = grid
    walker = core.Object()
    other << walker
    follow = mod.PathFollower()
    walker.Attach(follow)
    follow.target = Vector3(100, 0, 0)
    core.Lib.scene = scene
    check(not follow.has_route, "no route on the grid of a scene that is not Lib.scene")


def unknown_module_tree():
    import blockfile
    trees = [blockfile.entity_tree("nosuchmodule", "Thing"), blockfile.entity_tree("core", "Box")]
    blockfile.entity_file(trees).write("game/level/unknown_module.blk")
    before = len(list(scene.linked))
    scene.LoadEntities("level/unknown_module.blk")
    made = list(scene.linked)[before:]
    equal([type(e).__name__ for e in made], ["Box"], "the file's other tree is made")


def foreign_key_codes():
    compared = []
    scene.KeyDown += lambda sender, e: compared.append((e == "\n", e == "\x26", e == 38, e == "Up", e in "\r\x80"))
    scene.KeyDown(sender=scene, e="\r")              # Enter, as the window gives it
    scene.KeyDown(sender=scene, e="\x80")            # Up
    equal(compared, [(False, False, False, False, True)] * 2, "another system's codes never match; \\r and \\x80 do")


def key_value_texts():
    write("language/en/pairs.txt", "Title=Adventure begins\n*Quit\nQuit the game\nSure=yes\n")
    core.Lib.texts.AddFile("pairs.txt")
    equal((core.Lib.texts.GetString("Title"), core.Lib.texts.GetString("Quit")),
          ("Title", "Quit the game\nSure=yes"), "the pair before any key is dropped, the one after is text")


def other_placeholders():
    core.Lib.vars.ships = 3
    shown = [core.Widget(text=text).text for text in ("{ships:d} ships", "{ ships } ships", "%(ships)d ships",
                                                      "{ships} ships")]
    equal(shown, ["None ships", "None ships", "%(ships)d ships", "3 ships"], "only {ships} shows the variable")


def key_before_texts():
    core.Lib.texts.Clear()
    early = core.Widget(text="*Heading")
    write("language/en/late.txt", "*Heading\nThe lighthouse\n")
    core.Lib.texts.AddFile("late.txt")
    equal((early.text, core.Widget(text="*Heading").text), ("Heading", "The lighthouse"),
          "the widget made first keeps the key")


def flag_saved_as_text():
    write("data/flags.xml", '<root fruiting="True" bare="False" lit="1"/>')
    root = reader_root("data/flags.xml")
    equal((root.get("fruiting", False), root.get("bare", True), bool(root.get("lit", 0))), (0.0, 1.0, True),
          "True and False give the default, as a float; 1 reads")


def colour_text_default():
    write("data/tint.xml", '<root tint="#FFFFE0E0" named="red" numbers="1,0.5,0,1"/>')
    root = reader_root("data/tint.xml")
    white = core.geom.Color("white").internal
    equal([root.get(name, core.geom.Color()).internal for name in ("tint", "named", "numbers")],
          [white, white, core.geom.Color("#FFFF7F00").internal], "colour texts give white; four numbers read")
    equal(core.geom.Color(root.get("tint", "white")).internal, core.geom.Color("#FFFFE0E0").internal,
          "the text read with a text default makes the colour")


def escaped_by_elementtree():
    import xml.etree.ElementTree as ET
    from xml.sax.saxutils import unescape
    maker = ET.Element("maker", name="Smith & Daughters")
    maker.text = "<b>"
    ET.ElementTree(maker).write("game/data/maker.xml")
    root = reader_root("data/maker.xml")
    equal((root["name"], root.text), ("Smith &amp; Daughters", "&lt;b&gt;"), "no reference is decoded")
    equal((unescape(root["name"]), unescape(root.text)), ("Smith & Daughters", "<b>"), "unescape undoes them")


def css_combinator():
    # The trial's sheet: a comment, a rule, its state's rule, then a child combinator.
    write("ui/combinator.css", "/* the HUD */\nHudButton {\n  width: 200;\n}\n\nHudButton:hover {\n"
                               "  width: 220;\n}\n\nHud > HudButton {\n  width: 10;\n}\n")
    try:
        desktop.LoadStyle("ui/combinator.css")
    except RuntimeError as error:
        equal(str(error), "Parsing of ui/combinator.css failed at line 7",
              "one less than the line of the last whole rule's }, before the combinator's rule")
        raise


def selectors_beyond_ascii():
    # Each name alone after a rule the reader takes: each stops it, one rule later. Each must
    # raise so; the last one's error goes on to the row's own checks.
    for number, selector in enumerate(("#bot\u00f3n", ".gr\u00fcne", "Men\u00fa")):
        write("ui/named%d.css" % number, "Widget {\n  width: 10;\n}\n%s {\n  width: 20;\n}\n" % selector)
        try:
            core.Desktop().LoadStyle("ui/named%d.css" % number)
        except RuntimeError as error:
            equal(str(error), "Parsing of ui/named%d.css failed at line 2" % number,
                  "%s stops the reader after the rule before it" % selector)
            if number == 2:
                raise
            continue
        check(False, "a sheet with the selector %s loads" % selector)


def tilde_meant_as_it_stands():
    sheet = core.Desktop()
    sheet.LoadStyle("ui/plainfont.css")
    shown, meant = core.Widget(text="100~%"), core.Widget(text="100")
    sheet << shown
    sheet << meant
    equal((shown.text, shown.text_width), ("100~%", meant.text_width), "the text keeps its ~; the % is not drawn")
    equal(core.Text(text="a~~b", font="plain").width, core.Text(text="ab", font="plain").width,
          "~~ draws no ~ in a Text either")


def star_first():
    name = core.Widget()
    name.text = "*Jo"
    alone = core.Widget(text="*")
    equal((name.text, alone.text), ("Jo", ""), "looked up: the key without its *, a lone * nothing")


def colour_form_lacked():
    # The harness holds the row's "silent": loading the sheet and styling a widget log nothing.
    write("ui/rgb.css", "Widget {\n  color: rgb(255, 200, 0);\n}\n")
    sheet = core.Desktop()
    sheet.LoadStyle("ui/rgb.css")
    sheet << core.Widget(text="rgb")
    sheet.UpdateStyle()


def state_before_plain():
    write("ui/state_first.css", "Widget:focus {\n  width: 50;\n}\nWidget {\n  width: 10;\n}\n")
    write("ui/state_last.css", "Widget {\n  width: 10;\n}\nWidget:focus {\n  width: 50;\n}\n")
    widths = []
    for name in ("state_first", "state_last"):
        sheet = core.Desktop()
        sheet.LoadStyle("ui/%s.css" % name)
        widget = core.Widget()
        sheet << widget
        widget.selected = True
        sheet.UpdateStyle()
        widths.append(widget.width)
    equal(widths, [10, 50], "the state's rule shows only when it comes after the plain rule")


def grid_in_no_tree():
    loose = core.Grid(position=(-256, -256, 0), size=(512, 512))
    blocker = core.Box(position=(0, 0, 0), size=(60, 60, 40))
    scene << blocker
    route = loose.GetRoute(Vector3(-200, 0, 0), Vector3(200, 0, 0), True)
    equal(round(route.length, 3), 400.0, "the loose grid's route runs straight through the box")
    scene << loose
    check(loose.GetRoute(Vector3(-200, 0, 0), Vector3(200, 0, 0), True).length > 400,
          "in the scene's tree, the same grid goes round it")
    blocker.Dispose()
    loose.Dispose()


def grid_without_position():
    corner = core.Grid(size=(512, 512))
    scene << corner
    check(corner.IsReachable(Vector3(400, 400, 0)) and not corner.IsReachable(Vector3(-10, -10, 0)),
          "the grid covers 0 to 512, not the negative coordinates")
    equal(corner.GetRoute(Vector3(-10, -10, 0), Vector3(100, 100, 0), True), None, "no route from outside")
    corner.Dispose()


def misspelt_property():
    walk = mod.PathFollower()
    walk.ignoreobstacles = False
    widget = core.Widget()
    widget.colour = "red"
    equal((walk.ignoreobsacles, walk.ignoreobstacles), (True, False), "a new attribute; the property keeps True")
    equal(widget.color.internal, core.geom.Color("white").internal, "the widget's colour keeps white")


once_calls = []


def attached_timer(calls, **settings):
    """A timer on a new object of the scene, set as given, that notes each call in calls."""
    holder = core.Object()
    scene << holder
    timer = mod.Timer()
    for key, value in settings.items():
        setattr(timer, key, value)
    timer.callback = lambda target: calls.append(target)
    holder.Attach(timer)
    return timer


def timer_without_repeats():
    equal(attached_timer(once_calls, time=0).repeats, 1, "repeats starts at 1")


def unknown_animation():
    coin = core.Sprite(source="sprites/coin.tga", animation="walking")
    equal(coin.animation, "spin", "a new sprite shows its file's first animation")
    coin.animation = "flash"
    coin.animation = "walking"
    equal((coin.animation, coin.PlayAnimation("walking")), ("flash", False), "a name the file lacks changes nothing")


def music_in_another_case():
    # music/tune.ogg is packaged in pak0.pak, sounds/bell.ogg loose: only the loose name is found
    # in another case.
    music = core.Lib.sound.LoadMusic("music/Tune.ogg")
    music.Play(loop=True)
    check(not music.loaded and core.Lib.file.CheckFile("music/tune.ogg"),
          "the packaged name in another case loads nothing")
    check(core.Lib.sound.LoadMusic("music/tune.ogg").loaded and core.Lib.sound.LoadMusic("Sounds/BELL.ogg").loaded,
          "the packaged name in its own case loads, and a loose name in any")


def native_window(title):
    return core.system.Window(title, core.Point(0, 0), core.Size(200, 100))


def member_id():
    window = native_window("Ids")
    box = core.system.TextBox()
    window.Attach(box, id="text", text="ship")
    equal((window.text, box.text), ("Ids", "ship"), "window.text is the title; the box keeps its text")


shown_early = native_window("Shown")
shown_early.Show()                      # without a display: its one line is logged here, once a run


def attached_late():
    shown_early.Attach(core.system.Button(), id="late", text="late")
    equal(shown_early.late.text, "late", "the late control is found and reads back what it was given")


def misspelt_attach():
    window = native_window("Misspelt")
    window.Attach(core.system.TextBox(), id="name", txt="ship")
    equal((window.name.text, window.name.txt), ("", "ship"), "txt is an attribute of its own")
    holder = core.Object()
    scene << holder
    tween = mod.Tween()
    tween.time = 0.5
    holder.Attach(tween, tme=2)
    equal((tween.time, tween.tme), (0.5, 2), "tme is an attribute of its own")


def window_let_go():
    native_window("Forgotten").Show()


def index_past_items():
    listing = core.system.ListBox()
    listing.AddItem("one")
    listing.selectedindex = 10
    equal((listing.selectedindex, listing.selecteditem), (10, None), "read back as set, no item")


def wav_sound():
    import wave
    os.makedirs("game/sounds", exist_ok=True)
    with wave.open("game/sounds/bell.wav", "wb") as recording:
        recording.setnchannels(1)
        recording.setsampwidth(2)
        recording.setframerate(22050)
        recording.writeframes(b"\x00\x10\x00\xf0" * 2205)
    check(not core.media.Sound("sounds/bell.wav").loaded, "a WAV is not loaded")


def percent_volume():
    bell = core.media.Sound("sounds/bell.ogg")
    check(bell.loaded, "the Ogg sound the game made loads")
    bell.Play(volume=60)
    heard = bell.volume
    bell.volume = 80
    bell.Stop()
    equal((heard, bell.volume), (60, 80), "read back as given")


def absolute_path():
    check(reader_root(os.path.join(core.Lib.path_game, "data", "values.xml")) is None, "no root")
    check(reader_root("data/values.xml") is not None, "the same file by its name in the game")


def console_set():
    commands = []
    scene.Command += lambda sender, e: commands.append(e)
    scene.console.Exec("set dusk 5")
    scene.console.Exec("dusk 5")
    equal(commands, ["dusk 5"], "only the line that is no set command reaches Command")


def package_gap():
    equal((core.Lib.file.CheckFile("gap/before.txt"), core.Lib.file.CheckFile("gap/after.txt")), (True, False),
          "pak0.pak is read, pak2.pak after the gap is not")


def game_folder_language():
    check(os.path.exists("game/language.txt") and not os.path.exists("language.txt"),
          "the game folder has a language.txt, the current folder none")
    for language in ("de", "en"):
        write("language/%s/which.txt" % language, "*Which\n%s\n" % language)
    core.Lib.texts.AddFile("which.txt")
    equal(core.Lib.texts.WHICH, "en", "the language is en")


def tuple_range():
    bar = core.system.ProgressBar()
    bar.range = (0, 10)
    equal((bar.range.min, bar.range.max), (0, 10), "a tuple is taken as the Range")


def one_item_box():
    box = core.system.ListBox()
    box.AddItem("one")
    return box


def remove_past_items():
    box = one_item_box()
    box.RemoveItem(5)
    equal((len(box), box[0]), (1, "one"), "nothing removed")


def item_past_items():
    box = one_item_box()
    equal((box[5], box[-1], box[0]), (None, None, "one"), "None past the items and from the end")


def count_before_emitter():
    birth = pflow.BirthSphere()
    birth.count = 10
    emitter = pflow.Emitter()
    scene << emitter
    emitter << birth
    equal(birth.count, 10, "count reads as set")


def language_package_misnamed():
    core.Lib.texts.AddFile("extra.txt")
    equal(core.Lib.texts.GetString("Extra"), "Extra", "the key, as texts.pak is never read")


def class_attached():
    native_window("Classes").Attach(core.system.TextBox, id="name")


def animator_twice():
    once, twice = core.Widget(), core.Widget()
    for widget, times in ((once, 1), (twice, 2)):
        desktop << widget
        spin = mod.Animator()
        spin.type = mod.Animator.Rotate
        spin.speed = 0.1
        for _ in range(times):
            widget.Attach(spin)
        widget.Animate(1.0)
    equal((len(list(twice.controllers)), round(once.rotation, 3), round(twice.rotation, 3)), (2, 36, 72),
          "held twice, and turned twice as far as the animator attached once")
    held = core.Object()
    scene << held
    shake = mod.Animator()
    held.Attach(shake)
    held.Attach(shake)
    equal(len(list(held.controllers)), 2, "an entity holds it twice")


def rule_for_another_class():
    with open("game/ui/knob.css", "w") as f:
        f.write("Knob { width: 140; height: 24; }\n")
    desktop.LoadStyle("ui/knob.css")

    class Knob(core.Widget):
        pass
    plain, knob = core.Widget(), Knob()
    desktop << plain << knob
    equal((plain.height, knob.width, knob.height), (0, 140, 24), "only the Knob is styled")


def wind_class_added():
    emitter = pflow.Emitter()
    scene << emitter
    emitter << pflow.Wind


def tween_on_two_widgets():
    first, second = core.Widget(), core.Widget()
    desktop << first << second
    slide = mod.Tween()
    slide.time = 0.5
    slide.AddPosition(core.geom.Vector2(100, 50))
    first.Attach(slide)
    second.Attach(slide)
    equal((list(first.controllers), list(second.controllers)), ([slide], [slide]), "both widgets list the tween")
    first.Animate(0.25)
    equal((first.position.x, second.position.x), (0, 0), "the first widget's step moves neither")
    second.Animate(0.25)
    equal((first.position.x, second.position.x), (0, 100), "the last widget is at the end after half its time")


late_styled = []


class Beehive(core.Widget):
    pass


def style_loaded_late():
    with open("game/ui/late.css", "w") as f:
        f.write("Widget { width: 140; height: 24; }\nBeehive { width: 140; height: 24; }\n")
    # A desktop of its own, restyled by UpdateStyle, and the scene's, restyled by its frames.
    for sheeted, early in ((core.Desktop(), core.Widget()), (desktop, Beehive())):
        sheeted << early
        equal(early.width, 1024, "a size read before the sheet")
        sheeted.LoadStyle("ui/late.css")
        equal((early.width, early.height), (1024, 0), "a widget already there keeps its sizes")
        late_styled.append((sheeted, early))
    sheeted, early = late_styled[0]
    sheeted.UpdateStyle()
    equal((early.width, early.height), (140, 24), "UpdateStyle restyles it")


def loop_as_text():
    bell = core.media.Sound("sounds/bell.ogg")
    check(bell.loaded, "the Ogg sound the game made loads")
    bell.Play(volume=0.1, loop="yes")
    heard = bell.volume
    bell.Stop()
    equal(round(heard, 3), 0.1, "the volume is taken")


never_calls = []


def timer_without_time():
    equal(attached_timer(never_calls, repeats=0).time, 3.4028234663852886e+38, "time starts at the largest float")


def scene_not_made_current():
    other = core.Scene()
    passes = []

    def tick(target):
        passes.append(target)
        if len(passes) == 3:
            other.result = "ran"
    every_frame(other, tick, nopause=True)
    equal(other.Run(), "ran", "the scene ran and gave its result")
    check(core.Lib.scene is scene, "Lib.scene stays the other scene")


MISTAKES = {
    "`core.Sprite(source=NAME)` of a missing file": lambda: core.Sprite(source="sprites/missing.spr"),
    "`core.Sprite()` without a `source` (or with `source=\"\"`)": lambda: core.Sprite(),
    "`str()` of a category of an entity's `vars` with no option set (`str(obj.vars.mood)`)":
        lambda: str(core.Object().vars.mood),
    "`Check(option)` of a category of an entity's `vars` with no option set (`obj.vars.mood.Check(\"happy\")`)":
        lambda: core.Object().vars.mood.Check("happy"),
    "`core.Model(source=NAME)` of a missing file": lambda: core.Model(source="models/missing.mdl"),
    "`core.anim.Sequence(NAME)` of a missing animation file": lambda: anim.Sequence("models/missing.anm"),
    "`scene.LoadEntities(NAME)` of a missing file": lambda: scene.LoadEntities("missing.blk"),
    "`scene.LoadEntities(NAME)` of a broken block file": lambda: scene.LoadEntities("level/broken.blk"),
    "`scene.LoadEntities(NAME)` of a file with a tree whose module the game lacks": unknown_module_tree,
    "`desktop.LoadStyle(NAME)` of a missing file": lambda: desktop.LoadStyle("ui/missing.css"),
    "a material name neither in `materials.xml` nor a texture (`core.Plane(material=NAME)`)":
        lambda: core.Plane(material="no/such/material"),
    "`core.Text(font=NAME)` of a missing font": lambda: scene << core.Text(text="x", font="missingfont"),
    "`core.Text(font=\"\")`: an empty font name": text_without_font,
    "`core.media.Sound(NAME)` of a missing file": sound,
    "`core.Lib.sound.LoadMusic(NAME)` of a missing file, or of a packaged one by its name in another letter case (`music/Day.ogg` for `music/day.ogg` in `pak1.pak`)":
        music_in_another_case,
    "`core.xml.Reader(NAME)` of a missing file": lambda: check(reader_root("data/missing.xml") is None, "no root"),
    "`core.StaticMesh(source=NAME)` of a missing file": lambda: scene << core.StaticMesh(source="level/missing.stm"),
    "`core.Effect(source=NAME)` of a missing file": lambda: scene << core.Effect(source="effects/missing.efc"),
    "a material whose layer's `MAP` names a missing texture": lambda: scene << core.Plane(material="mistakes/nomap"),
    "`core.Effect(source=NAME)` of a broken file (cut short, or not a block file at all: a text, an XML file)": broken_effect,
    "`core.Effect(source=NAME)` of a block file of another kind (another root than `EFCT`)": other_effect,
    "`core.StaticMesh(source=NAME)` of a block file of another kind (another root than `STMS`)": other_mesh,
    "a weight of a category of `vars` set to a text that does not read as a number (`obj.vars.mood.calm = \"half\"`)":
        text_weight,
    "`core.StaticMesh(source=NAME)` of a broken file": lambda: core.StaticMesh(source="level/broken.stm"),
    "an effect file whose material is not found": lambda: core.Effect(source="effects/unmaterialled.efc"),
    "a static mesh file whose material is not found": unmaterialled_mesh,
    "an XML file whose document element does not parse":
        lambda: check(reader_root("data/broken.xml") is None, "no root"),
    "`core.xml.Reader(NAME)` of an empty loose file (0 bytes)": xml_empty,
    "an XML element that does not parse (`<a x=1/>`) as its parent's first child": xml_badchild,
    "an XML element that does not parse, with a closing tag of its own, as its parent's first child (`<a><b y=1>t</b></a>`)":
        xml_badclosed,
    "an XML element that does not parse after another child (`<a><b/><c x=1/></a>`)":
        lambda: check(reader_root("data/badlater.xml") is None, "no root"),
    "an XML closing tag of another name (`<a><b></a></b>`)": xml_crossed,
    "a second element after the document element (`<stop/><stop/>`)": xml_two_top,
    "an XML file saved in a one-byte code page (Latin-1, `<stop name=\"F\u00e4hre\"/>`)": xml_latin1,
    "a style sheet the reader stops in": lambda: desktop.LoadStyle("ui/broken.css"),
    "a selector of CSS the reader lacks: a combinator or an attribute (`Hud > HudButton`, `Menu + Button`, `Button[type]`)":
        css_combinator,
    "a letter beyond ASCII in a selector (`#bot\u00f3n`, `.gr\u00fcne`, `Men\u00fa`)": selectors_beyond_ascii,
    "a state's rule written before the plain rule of the same widgets (`HudButton:hover` above `HudButton`)":
        state_before_plain,
    "a declaration without its `;` (`height: 5` and a new line)": unended_declaration,
    "an unknown state in a selector (`Widget:hovr`)": unknown_state,
    "a number or a tuple given as a colour": lambda: core.Object(color=0xFFFF0000),
    "a colour a style sheet gives in a form the reader lacks (`color: rgb(255, 200, 0);`)": colour_form_lacked,
    "an unknown colour name": lambda: equal(core.Object(color="nosuch").color.internal,
                                            core.geom.Color(0xFFFFFFFF).internal, "opaque white"),
    "a property set to a value of the wrong type": lambda: wrong_type("animation", 5, "spin"),
    "a sprite's animation named as its file does not name it (`core.Sprite(source=NAME, animation=\"walking\")` for `walk`, or `sprite.animation = \"walking\"`)":
        unknown_animation,
    "a property set to a text that does not read as its number": lambda: wrong_type("frame", "two", 2),
    "a number past what a property holds (`box.team = 2**31`)": number_past,
    "a flag (a `bool` property) set to a text other than `\"1\"` or `\"true\"` (`checkbox.checked = \"yes\"`)":
        flag_text,
    "a math value given as a text that does not read (`position = \"here\"`)": unread_text,
    "a constructor keyword that cannot be converted": lambda: core.Text(size="big"),
    "a positional constructor argument of the wrong type (`core.Random(\"abc\")`)": lambda: core.Random("abc"),
    "a method, static method or constructor given an argument it cannot take (`tween.AddColor((1, 0, 0))`)":
        lambda: core.mod.Tween().AddColor((1, 0, 0)),
    "a call given too many or too few arguments (`Vector3(1, 2)`)": lambda: core.geom.Vector3(1, 2),
    "a misspelled constructor keyword": lambda: core.Text(colour="red"),
    "a method or constructor called through its class without its object (`core.media.Sound.Play(volume=1)`, or "
    "`core.Object.__init__(id=\"hero\")` in a subclass's `__init__` that forgot `self`)":
        lambda: type("Hero", (core.Object,), {"__init__": lambda self: core.Object.__init__(id="hero")})(),
    "a misspelled keyword of a method (`model.SpineLookAt(hero, angel=45)`)":
        lambda: core.Model().SpineLookAt(core.Model(), angel=45),
    "`node.get(name, Vector3())` of a text that does not read as three numbers": node_get,
    "`node.get(name, False)` of a flag saved as Python writes one (`fruiting=\"True\"`)": flag_saved_as_text,
    "`node.get(name, Color())` of a colour text (`tint=\"#FFFFE0E0\"`, `tint=\"red\"`)": colour_text_default,
    "a text holding `&` or `<` saved with `xml.etree.ElementTree` (`Smith & Daughters`)": escaped_by_elementtree,
    "`entity.AddEventHandler` of a text whose lines are not indented": handler_text,
    "`widget.AddEventHandler` of a text that does not compile": lambda: core.Widget().AddEventHandler("Click", "    x = ("),
    "`widget.AddTimeHandler` of a negative time": time_handler,
    "`widget.AddTimeHandler` of a time given as a text (`\"soon\"`)": lambda: core.Widget().AddTimeHandler("soon", "    pass"),
    "a `core.Pauser()` attached to an entity": pauser,
    "`core.File(path, \"wb\")` where the file cannot be made": unwritable_file,
    "`core.File(path, \"rb\")` of a missing file": lambda: core.File("game/missing.dat", "rb"),
    "`core.File(path, \"rb\")` of a folder": folder_file,
    "a `core.anim.Prop` on a bone the model lacks": prop_on_missing_bone,
    "a weight above 1 or below 0 (`vars.mix.wave = 2`)": blend_weight,
    "a force of NaN (`wind.force = (nan, 0, 0)`)": lambda: particles(nan_force),
    "a particle obstacle's `normal` of zero": lambda: particles(zero_normal),
    "a negative `speed` of a path follower": lambda: follower(negative_speed),
    "a grid made the scene's `navigation` but not added to the scene (`scene.navigation = grid` without `scene << grid`)":
        grid_in_no_tree,
    "a `core.Grid` given a `size` but no `position` (`core.Grid(size=(512, 512))`), meant to lie round the origin":
        grid_without_position,
    "a property's name misspelt when it is set (`follower.ignoreobstacles = False`, `widget.colour = \"red\"`)":
        misspelt_property,
    "a `core.mod.Timer` meant to repeat, given no `repeats`": timer_without_repeats,
    "a path follower's `target` set while `core.Lib.scene` is another scene": other_scene,
    'a `KeyDown` handler comparing `e` with another system\'s key code or name (`"\\n"` for Enter, `"\\x26"`, `38`, `"Up"`)':
        foreign_key_codes,
    "a text file saved as UTF-16 without its byte-order mark (little-endian, its first line `*Title`, a letter beyond "
    "ASCII in it)": texts_utf16_unmarked,
    "a text file written as `KEY=value` lines (`Title=Adventure begins`)": key_value_texts,
    "a placeholder with a format or in another form (`{ships:d}`, `{ ships }`, `%(ships)d`)": other_placeholders,
    "a `~` in a text meant as it stands (`core.Widget(text=\"100~%\")`, a name typed with a `~`)":
        tilde_meant_as_it_stands,
    "a widget's text starting with `*` meant as it stands (`name.text = \"*Jo\"`)": star_first,
    "a widget's text `*KEY` set before its text file is loaded (`core.Widget(text=\"*Title\")`, then `AddFile`)":
        key_before_texts,
    "`Color(255, 128, 0, 255)`: parts from 0 to 255":
        lambda: equal(core.geom.Color(255, 128, 0, 255).internal & 0xFFFFFFFF, 0xFFFFFF00, "opaque yellow"),
    "a light's `type` set to a text (`light.type = \"Directional\"`)":
        lambda: setattr(core.geom.Light(), "type", "Directional"),
    "a native control given an id that names a member of its window (`window.Attach(TextBox(), id=\"text\")`)":
        member_id,
    "a native control attached after its window's `Show()`": attached_late,
    "a misspelt keyword of `Attach` (`window.Attach(TextBox(), id=\"name\", txt=\"ship\")`, `entity.Attach(tween, tme=2)`)":
        misspelt_attach,
    "a shown native window kept in no variable (`Window(...).Show()` in a function)": window_let_go,
    "a list or combo box's `selectedindex` set past its items (`10` on a box of one item)": index_past_items,
    "`core.media.Sound(NAME)` of a file that is not Ogg Vorbis (a WAV)": wav_sound,
    "a volume given as a percent (`Play(volume=60)`, `sound.volume = 80`)": percent_volume,
    "a file named by its absolute path (`core.xml.Reader(\"/home/me/game/levels/a.xml\")`)": absolute_path,
    "a console line of three words starting with `set` meant as a game command (`set dusk 5`)": console_set,
    "packages with a gap in their numbers (`pak0.pak` and `pak2.pak`, no `pak1.pak`)": package_gap,
    "`language.txt` in the game folder instead of the launcher's current folder": game_folder_language,
    "a `ProgressBar`'s `range` given as a tuple (`bar.range = (0, 10)`)": tuple_range,
    "`ListBox.RemoveItem(i)` past the items (`RemoveItem(5)` on a box of one item)": remove_past_items,
    "a list box's item read past the items or from the end (`box[5]`, `box[-1]`)": item_past_items,
    "a birth's `count` set before the birth is added to its emitter (`birth.count = 10`, then `emitter << birth`)":
        count_before_emitter,
    "a widget added to the scene (`scene << core.Widget()`)": lambda: scene << core.Widget(),
    "a language folder's package named other than `pakN.pak` (`language/en/texts.pak`)": language_package_misnamed,
    "`Attach` given a class, not an object of it (`window.Attach(TextBox, id=\"name\")`)": class_attached,
    "`Attach` given only keywords (`scene.Attach(controller=timer)`), or two objects (`scene.Attach(a, b)`)":
        lambda: scene.Attach(controller=mod.Timer()),
    "one animator (or any controller) attached to an entity twice": animator_twice,
    "a rule named after a class (`Knob { width: 140; }`) expected to style a plain `core.Widget`": rule_for_another_class,
    "a particle class added to an emitter, not an object of it (`emitter << pflow.Wind`)": wind_class_added,
    "one `Tween` attached to two widgets (`a.Attach(tween)`, then `b.Attach(tween)`)": tween_on_two_widgets,
    "`desktop.LoadStyle(NAME)` after the widgets are on the desktop": style_loaded_late,
    "a sound's `loop` given as a text (`sound.Play(volume=0.1, loop=\"yes\")`)": loop_as_text,
    "a `core.mod.Timer` given `repeats = 0` but no `time`": timer_without_time,
    "`scene.Run()` of a scene that is not `core.Lib.scene`": scene_not_made_current,
}

# Rows a script cannot make: the test that makes each one reads its row from the guide itself.
MADE_ELSEWHERE = {
    "F12 when the `screenshots` folder cannot be made (a file of that name in the way)": "docs.keys",
    "`Tween.easer` or `Tween.flags` set to a name that is none of the enumeration's (`tween.easer = \"Quad\"`)":
        "docs.statements",
    "`Animator.type` set to a name that is none of `Animator.Type`'s (`animator.type = \"Spin\"`)": "docs.statements",
    "`language.txt` holding a word that names no folder of the game's `language/` as it stands (`German`, or `DE` for `de`)":
        "docs.startup_files",
    "`materials/materials.xml` that does not parse (an element not closed: `<layer MAP=\"x\">` for `<layer MAP=\"x\"/>`)":
        "docs.startup_files",
}

rows = [row for row in table_rows(os.environ["LM_GUIDE"]) if row[0] not in MADE_ELSEWHERE]
check(len(rows) >= len(MISTAKES), "the guide's table has its rows (%d)" % len(rows))
for index, (mistake, words, *rest) in enumerate(rows):
    make = MISTAKES.get(mistake)
    if make is None:
        check(False, "the row '%s' is made by this game" % mistake)
        continue
    raised, logged, silent, messages = expected(words)
    check(raised or logged or silent, "the row '%s' says raises, logged or silent" % mistake)
    error, lines = provoke(index, make)
    got = type(error).__name__ if error else None
    equal(got, raised, "'%s' raises" % mistake)
    check(bool(lines) == logged, "'%s' %s: %r" % (mistake, "is logged" if logged else "logs nothing", lines))
    said = lines + ([str(error)] if error else [])
    for message in messages:
        check(any(message.match(line) for line in said),
              "'%s' says %r: %r" % (mistake, message.pattern, said))
unused = set(MISTAKES) - {row[0] for row in rows}
check(not unused, "every mistake made here has its row in the guide: %s" % sorted(unused))

# "When a script fails" quotes how the messages of wrong values begin: each is a row's message.
with open(os.environ["LM_GUIDE"], encoding="utf-8") as f:
    failing = f.read().split("## When a script fails", 1)[1].split("\n## ", 1)[0]
wrong_values = next(b for b in failing.split("\n- ") if b.startswith("A wrong value"))
quoted = re.findall(r"`([^`]*\(?[^`]*)`", " ".join(wrong_values.split()))
table_messages = [m for _, words, *rest in rows for m in re.findall(r'"([^"]*)"', words)]
check(len(quoted) == 3 and "how the message begins" in wrong_values, "the wrong values are quoted: %r" % quoted)
for text in quoted:
    check(text in table_messages, "'When a script fails' quotes %r as a row of the table does" % text)


# --- the reference's docstrings that say a call raises, logs or is silent -------------------------
def compiled_badly(add):
    equal(add("    self.x = ("), True, "a syntax error still gives True")


def quiet_time_handler():
    widget = core.Widget()
    equal((widget.AddTimeHandler(-1, "    pass"), widget.AddTimeHandler(math.nan, "    pass")), (False, False),
          "False for a negative time or NaN")


# (the line of docs/api.md, found by a text in it; the phrase of its docstring; the way to make it)
DOCSTRINGS = [
    ("Makes an effect:", "A missing file draws nothing and logs nothing",
     MISTAKES["`core.Effect(source=NAME)` of a missing file"]),
    ("Makes an effect:", "a file that is not a block file (a text, an XML file such as a font) or is cut short raises "
     "RuntimeError 'Corrupt block file NAME'", MISTAKES["`core.Effect(source=NAME)` of a broken file (cut short, or not a block file at all: a text, an XML file)"]),
    ("Makes an effect:", "a block file of another kind (another root than EFCT) logs 'NAME is not an effect file'",
     MISTAKES["`core.Effect(source=NAME)` of a block file of another kind (another root than `EFCT`)"]),
    ("Makes an effect:", "a material the file names that is not found raises RuntimeError 'Error loading material textures/NAME.'",
     MISTAKES["an effect file whose material is not found"]),
    ("Makes a text:", "an empty name draws nothing, without a word", text_without_font),
    ("The font's name: fonts/NAME.fnt", "an empty name draws nothing, without a word", text_without_font),
    ("File(path, mode):", "RuntimeError 'Can't open file to write' when it cannot", unwritable_file),
    ("File(path, mode):", "RuntimeError 'Can't open file to write' when it cannot, whatever the mode (a missing file "
     "read with mode \"rb\" too)", MISTAKES["`core.File(path, \"rb\")` of a missing file"]),
    ("File(path, mode):", "only a regular file opens: a folder raises RuntimeError too", folder_file),
    ("AddEventHandler((Object)", "A syntax error is logged and still gives True",
     lambda: compiled_badly(lambda code: core.Box().AddEventHandler("Click", code))),
    ("AddEventHandler((Widget)", "A syntax error raises SyntaxError and adds nothing",
     lambda: core.Widget().AddEventHandler("Click", "    self.x = (")),
    ("AddTimeHandler((Widget)", "False when seconds is negative or NaN", quiet_time_handler),
    ("AddTimeHandler((Widget)", "a text that does not read as a number raises RuntimeError",
     lambda: core.Widget().AddTimeHandler("soon", "    pass")),
    ("AddTimeHandler((Widget)", "a syntax error raises SyntaxError and adds nothing",
     lambda: core.Widget().AddTimeHandler(1, "    self.x = (")),
    ("Reads and parses an XML file", "A missing file logs 'File NAME is not found' and gives root None",
     MISTAKES["`core.xml.Reader(NAME)` of a missing file"]),
    ("Reads and parses an XML file", "a document element that does not parse logs 'Parsing of NAME failed'",
     MISTAKES["an XML file whose document element does not parse"]),
    ("Reads and parses an XML file", "an empty file gives root None too, a loose file of 0 bytes without a word",
     xml_empty),
    ("Reads and parses an XML file", "is kept as the parent's text without a word",
     lambda: (xml_crossed(), xml_badchild())),
    ("Reads and parses an XML file", "the tag left over logs 'Parsing of NAME failed', root keeping",
     xml_badclosed),
    ("Reads and parses an XML file", "after another child it fails its parent as well, which logs 'Parsing of NAME failed'",
     MISTAKES["an XML element that does not parse after another child (`<a><b/><c x=1/></a>`)"]),
    ("sys.stderr: what a script writes", "what a script writes there is logged at level 2",
     lambda: sys.stderr.write("a line for the log\n")),
    ("sys.stdout: what a script prints", "what a script prints is logged at level 0",
     lambda: print("a line for the log")),
    ("Check(option): whether the option is the heaviest",
     "like str(), raises RuntimeError 'Distribution category is empty.' for a category with no option set",
     lambda: core.Object().vars.mood.Check("happy")),
    ("The plane's normal in the emitter's space", "a zero normal, without a message, holds every particle back",
     MISTAKES["a particle obstacle's `normal` of zero"]),
]


def promised(phrase):
    """What a docstring's phrase promises, in a table cell's words."""
    raised = re.search(r"\b(\w+Error)\b", phrase)
    quiet = re.search(r"logs nothing|without a message|without a word", phrase)
    logged = re.search(r"\blog(s|ged)\b", phrase) and not quiet
    words = ("raises `%s` " % raised.group(1)) if raised else ""
    words += "logged " if logged else ""
    words += " ".join('"%s"' % m for m in re.findall(r"'(.+?)'(?=[\s;,.)]|$)", phrase))
    return words if words else "silent"


with open(os.environ["LM_API_REFERENCE"], encoding="utf-8") as f:
    reference = f.read().splitlines()
for number, (where, phrase, make) in enumerate(DOCSTRINGS, len(rows)):
    line = next((l for l in reference if where in l), "")
    if not line or phrase not in line:
        check(False, "the reference's line of %r says %r" % (where, phrase))
        continue
    raised, logged, silent, messages = expected(promised(phrase))
    error, lines = provoke(number, make)
    equal(type(error).__name__ if error else None, raised, "%s: %s: raises" % (where, phrase))
    check(bool(lines) == logged, "%s: %s: %r" % (where, phrase, lines))
    said = lines + ([str(error)] if error else [])
    for message in messages:
        check(any(message.match(l) for l in said), "%s: %s: %r" % (where, phrase, said))


# --- what follows, after frames -------------------------------------------------------------------
frames = [0]


def tick(target):
    frames[0] += 1
    if frames[0] == 20:
        scene.result = "done"


every_frame(scene, tick, nopause=True)
equal(scene.Run(), "done", "the game ran on after every mistake")
for walker in standing:
    equal((walker.position.x, walker.position.y), (0, 0), "a negative speed stands still")
equal(finished, standing, "a negative speed fires MovementFinished where it stands")
equal(len(once_calls), 1, "a timer given no repeats called its callback once over the frames")
equal((late_styled[1][1].width, late_styled[1][1].height), (140, 24), "a frame restyled the widget the sheet came after")
equal(never_calls, [], "a timer given no time never called its callback over the frames")
report()

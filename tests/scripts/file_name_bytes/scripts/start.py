# Every call of core that takes a file's name takes it as os.fsencode makes it: a str with
# surrogate escapes (as os.listdir gives a name that is not UTF-8) or bytes, loose and packed,
# and reads the file of those bytes. Each row of the table opens a file whose name holds the
# byte 0xFF and reads back what shows the file was read; where the call searches the game's
# folders it runs on a loose file and on a packed one (prepare.py writes pak0.pak). The walk
# that follows gives every constructor keyword, method and static method of core, and every
# property set, a name no file has: each call that looked it up as a file must look up a name
# holding 0xFF too, and have its row here. A name holding a NUL finds nothing, loose or packed,
# whatever comes before the NUL.
import importlib
import os
import re
import shutil

import core
import core.anim
import core.media
import core.text
import core.xml
from core import Lib
from lmtest import check, equal, log_lines, report

import named_files

for name, data in list(named_files.files("loose").items()) + list(named_files.SHARED.items()):
    os.makedirs(os.path.dirname(os.path.join(b"game", name)), exist_ok=True)
    with open(os.path.join(b"game", name), "wb") as f:
        f.write(data)
with open(b"game/nul.xml", "wb") as f:
    f.write(b'<root kind="loose"/>')
check(shutil.which("sox") is not None, "sox is installed to write the test sound")

# --- the table ------------------------------------------------------------------------------------
scene = core.Scene()
Lib.scene = scene


def outcome(call):
    """What the call gives, or the error it raised, so a check names what went wrong."""
    try:
        return call()
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)


def model_with(**keywords):
    return core.Model(source=named_files.name("loose", "model"), **keywords)


def entities_loaded(name):
    before = len(list(scene.nodes))
    scene.LoadEntities(name)
    return len(list(scene.nodes)) - before


def styled(widget):
    return widget.width, widget.height


def style_loaded(name):
    widget = core.Widget(id="probe")
    widget.LoadStyle(name)
    return styled(widget)


def font_width(font):
    return core.Text(text="abc", font=font).width > 0


def font_set(font):
    text = core.Text(text="abc")
    text.font = font
    return text.font == os.fsdecode(font) and text.width > 0


def texts_added(name):
    texts = core.text.Localization()
    texts.AddFile(name)
    return texts.KEY


def image_set(name):
    widget = core.Widget()
    widget.image = name
    return widget.image.width


def mesh_set(name):
    mesh = core.StaticMesh()
    mesh.source = name
    return mesh.source == os.fsdecode(name)


def effect_set(name):
    effect = core.Effect()
    effect.source = name
    return effect.source == os.fsdecode(name)


def model_replaced(name):
    model = core.Model()
    model.ReplaceModel(name)
    return model.source == os.fsdecode(name), model.GetMeshCount()


def shadow_mesh(name):
    model_with().SetShadowMesh(name)
    return True


# (the call, the kind of file it reads, what shows it read it, that evidence for the file)
ROWS = [
    ("core.xml.Reader", "xml", lambda n: (core.xml.Reader(n).root["kind"], core.xml.Reader(n).name == os.fsdecode(n)), ("xml", True)),
    ("IFileSystem.CheckFile", "xml", lambda n: Lib.file.CheckFile(n), True),
    ("core.text.Localization", "text", lambda n: core.text.Localization(n).KEY, "found"),
    ("Localization.AddFile", "text", texts_added, "found"),
    ("core.Material", "texture", lambda n: core.Material(n).width, 8),
    ("a material's name where a Material is taken (Widget.image)", "texture", image_set, 8),
    ("a material's name as a keyword (Widget(image=...))", "texture", lambda n: core.Widget(image=n).image.width, 8),
    ("Model(material=...)", "texture", lambda n: model_with(material=n).material.width, 8),
    ("core.media.Sound", "sound", lambda n: core.media.Sound(n).loaded, True),
    ("ISoundSystem.LoadSound", "sound", lambda n: Lib.sound.LoadSound(n).loaded, True),
    ("ISoundSystem.LoadMusic", "sound", lambda n: Lib.sound.LoadMusic(n).loaded, True),
    ("Model(source=...)", "model", lambda n: (core.Model(source=n).source == os.fsdecode(n), core.Model(source=n).GetMeshCount()), (True, 2)),
    ("Model.ReplaceModel", "model", model_replaced, (True, 2)),
    ("Model.SetShadowMesh", "model", shadow_mesh, True),
    ("Model.SwitchMesh", "model", lambda n: model_with().SwitchMesh(n, 0, 1), True),
    ("Model(sequence=...)", "anim", lambda n: model_with(sequence=n).animation is not None, True),
    # Its id is the file's name without folder and extension.
    ("core.anim.Sequence", "anim", lambda n: core.anim.Sequence(n).id == os.fsdecode(n).split("/")[-1][:-len(".anm")], True),
    ("core.anim.Bridge", "anim", lambda n: isinstance(core.anim.Bridge("a", "b", n), core.anim.Bridge), True),
    ("core.anim.Prop's source", "model", lambda n: isinstance(core.anim.Prop("hip", n), core.anim.Prop), True),
    ("core.anim.Prop's sequence", "anim",
     lambda n: isinstance(core.anim.Prop("hip", named_files.name("loose", "model"), sequence=n), core.anim.Prop), True),
    ("Sprite(source=...)", "sprite", lambda n: (core.Sprite(source=n).source == os.fsdecode(n), core.Sprite(source=n).count), (True, 4)),
    ("StaticMesh(source=...)", "mesh", lambda n: core.StaticMesh(source=n).source == os.fsdecode(n), True),
    ("StaticMesh.source", "mesh", mesh_set, True),
    ("Effect(source=...)", "effect", lambda n: core.Effect(source=n).source == os.fsdecode(n), True),
    ("Effect.source", "effect", effect_set, True),
    ("Widget(stylefilename=...)", "style", lambda n: styled(core.Widget(id="probe", stylefilename=n)), (77, 33)),
    ("Widget.LoadStyle", "style", style_loaded, (77, 33)),
    ("Scene.LoadEntities", "entities", entities_loaded, 1),
    ("Text(font=...)", "font", font_width, True),
    ("Text.font", "font", font_set, True),
]
for what, kind, read, expected in ROWS:
    for where in ("loose", "packed"):
        name = named_files.name(where, kind)
        equal(outcome(lambda: read(name)), expected, "%s of a %s name holding 0xFF (%r)" % (what, where, name))
    # The same name as bytes, as os.fsencode gives it.
    name = os.fsencode(named_files.name("loose", kind))
    equal(outcome(lambda: read(name)), expected, "%s of a loose name given as bytes" % what)

# A name no file has reaches the file system as the same bytes: the log names it, the byte escaped.
outcome(lambda: core.xml.Reader(os.fsdecode(b"loose/\xfe-missing.xml")))
equal(log_lines("fe-missing"), ["File loose/\\xfe-missing.xml is not found"], "a missing name's bytes, as the log writes them")
# A name holding control characters stays on its line of the log, each control as \xNN (a tab is
# text), whoever logs it: the file system, and a loader that names what it could not read.
CONTROLS = [
    ("a line feed, read as XML", lambda: core.xml.Reader("cc-xml\nfeed.xml"), "cc-xml",
     ["File cc-xml\\x0afeed.xml is not found"]),
    ("a carriage return, an escape and a tab, read as a model", lambda: core.Model(source="cc-model\r\x1b[31m\t.x"),
     "cc-model", ["File cc-model\\x0d\\x1b[31m\t.x is not found"]),
    ("a file of that name that is no XML", lambda: core.xml.Reader("cc-bad\x01\x7f.xml"), "cc-bad",
     ["Parsing of cc-bad\\x01\\x7f.xml failed"]),
]
with open(b"game/cc-bad\x01\x7f.xml", "wb") as f:
    f.write(b"<unclosed")
for what, call, key, lines in CONTROLS:
    outcome(call)
    equal(log_lines(key), lines, "%s: the log's lines" % what)

# The calls that open files of the computer, outside the game's search.
saved = os.path.join(Lib.path_appdata, os.fsdecode(b"\xff-saved.bin"))
FILES = [
    ("core.File", lambda: core.File(saved, "wb").WriteInt(7), None),
    ("File.Exists", lambda: core.File.Exists(saved), True),
    ("core.File reads it", lambda: core.File(saved, "rb").ReadInt(), 7),
    ("Lib.path_create", lambda: Lib.path_create(os.path.join(Lib.path_appdata, os.fsdecode(b"\xff-folder"))), 0),
]
for what, call, expected in FILES:
    equal(outcome(call), expected, "%s of a name holding 0xFF" % what)

# --- a NUL ----------------------------------------------------------------------------------------
# pak0.pak holds "pk/nul\0after.xml" and the game folder "nul.xml": no name finds either by the
# bytes before a NUL, nor the member by its whole name.
for name in ("pk/nul", "pk/nul\0after.xml", "nul.xml\0after"):
    equal(outcome(lambda: (core.xml.Reader(name).root, Lib.file.CheckFile(name))), (None, False),
          "a name holding a NUL, or cut at one, finds nothing: %r" % name)
equal(log_lines("File nul.xml"), ["File nul.xml\\x00after is not found"], "the log names it whole, the NUL as \\x00")
texture = named_files.name("loose", "texture")
check(outcome(lambda: core.Widget(image=texture + "\0junk").image.width).startswith("RuntimeError: Error loading material"),
      "a material's name holding a NUL, where a Material is taken, is not the name before the NUL")


# --- the walk -------------------------------------------------------------------------------------
# Every constructor keyword, every method and static method whose parameters can all be given a
# text, and every property set, given a name no file has (each its own, ASCII): a call that
# looked it up as a file (the log or its error names it as a loader does) takes a file's name.
# Each such call is given the name again with the byte 0xFF in it, and must look up those bytes
# (a call that took names as UTF-8 texts raises UnicodeEncodeError instead), and have its row
# above, or be one of the places a material's name is taken (the one conversion the rows read).
MODULES = ["core", "core.geom", "core.xml", "core.text", "core.system", "core.mod", "core.anim",
           "core.media", "core.pflow"]
# Calls that would do something for good with any text (the frame loop, a console line, a
# folder), and calls that take code, never a name: its syntax errors would only fill the log.
LEFT_OUT = {"IScene.Run", "Console.Exec", "Lib.path_create", "Lib.decref",
            "Object.AddEventHandler", "Widget.AddEventHandler", "Widget.AddTimeHandler"}
ROWS_WALKED = {
    # the call as the walk names it: its row above
    "Reader()": "core.xml.Reader", "Reader(path)": "core.xml.Reader", "IFileSystem.CheckFile": "IFileSystem.CheckFile",
    "Localization()": "core.text.Localization", "Localization.AddFile": "Localization.AddFile",
    "Material()": "core.Material", "Sound()": "core.media.Sound",
    "ISoundSystem.LoadSound": "ISoundSystem.LoadSound", "ISoundSystem.LoadMusic": "ISoundSystem.LoadMusic",
    "Model(source)": "Model(source=...)", "Model(sequence)": "Model(sequence=...)",
    "Model.ReplaceModel": "Model.ReplaceModel", "Model.SetShadowMesh": "Model.SetShadowMesh",
    "Model.SwitchMesh": "Model.SwitchMesh", "Sequence()": "core.anim.Sequence", "Sequence(source)": "core.anim.Sequence",
    "Bridge()": "core.anim.Bridge", "Bridge(source)": "core.anim.Bridge",
    "Prop()": "core.anim.Prop's source", "Prop(source)": "core.anim.Prop's source",
    "Prop(sequence)": "core.anim.Prop's sequence", "Sprite(source)": "Sprite(source=...)",
    "StaticMesh(source)": "StaticMesh(source=...)", "StaticMesh.source": "StaticMesh.source",
    "Effect(source)": "Effect(source=...)", "Effect.source": "Effect.source",
    "Widget(stylefilename)": "Widget(stylefilename=...)", "Widget.LoadStyle": "Widget.LoadStyle",
    "Scene.LoadEntities": "Scene.LoadEntities", "Text(font)": "Text(font=...)", "Text.font": "Text.font",
}
MATERIAL_ROW = "a material's name where a Material is taken (Widget.image)"
rows = {row[0] for row in ROWS}
# How a loader names a file it looked for: in the log, or in the error it raised.
LOOKED_UP = re.compile(r"(File not found|Error loading material|Can't load sound|Corrupt block file|File|Cannot open) "
                       r"([^\s\"']*probe/\d+)")
# Objects of the classes a script cannot make, as Lib hands them out.
MADE = {core.ISoundSystem: lambda: Lib.sound, core.IFileSystem: lambda: Lib.file,
        core.text.ILocalization: lambda: Lib.texts}
calls = []  # (where, call)


def walk(where, call):
    calls.append((where, call))


def run(index, name):
    """Calls the walked call index with the name; answers the error text it raised ('' for none)."""
    try:
        calls[index][1](name)
        return ""
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)


def signature_types(function):
    """The parameter types of each overload, from the binding layer's docstring lines
    ("Name( (Class)arg1, (str)arg2) -> ..."), the object's own included."""
    found = []
    for line in (function.__doc__ or "").split("\n"):
        match = re.match(r"^\s*\w+\((.*)\)\s*->", line)
        if match:
            found.append(re.findall(r"\((\w+)\)\w+", match.group(1)))
    return found


SAMPLE = {"int": 0, "float": 0.0, "bool": False, "object": None, "str": "x"}


def positional(call, types, at):
    """Calls call with the name at position at, a sample of its type at every other."""
    return lambda n: call(*[n if i == at else SAMPLE[t] for i, t in enumerate(types)])


for module_name in MODULES:
    module = importlib.import_module(module_name)
    for class_name, cls in sorted(vars(module).items()):
        if not isinstance(cls, type) or not cls.__module__.startswith("core"):
            continue
        init = vars(cls).get("__init__")
        for line in (getattr(init, "__doc__", None) or "").split("\n"):
            if line.startswith("__init__("):
                # Each keyword alone, the others left to their defaults; and all by position.
                for keyword in re.findall(r"\(str\)(\w+)", line):
                    walk("%s(%s)" % (class_name, keyword), lambda n, cls=cls, k=keyword: cls(**{k: n}))
                types = re.findall(r"\((\w+)\)\w+", line)[1:]
                if types and all(t in SAMPLE for t in types):
                    for at, kind in enumerate(types):
                        if kind == "str":
                            walk("%s()" % class_name, positional(cls, types, at))
        try:
            made = MADE.get(cls, cls)()
        except Exception:
            made = None
        for key, value in sorted(vars(cls).items()):
            where = "%s.%s" % (class_name, key)
            if key.startswith("__") or where in LEFT_OUT:
                continue
            if isinstance(value, property):
                if value.fset is not None and made is not None:
                    walk(where, lambda n, made=made, key=key: setattr(made, key, n))
                continue
            static = isinstance(value, staticmethod)
            call = getattr(cls, key) if static else getattr(made, key, None) if made is not None else None
            if not callable(call):
                continue
            for types in signature_types(getattr(cls, key)):
                parameters = types if static else types[1:]
                if parameters and all(t in SAMPLE for t in parameters):
                    for at, kind in enumerate(parameters):
                        if kind == "str":
                            walk(where, positional(call, parameters, at))


def looked_up(errors, log):
    """The indexes of the calls whose name a loader named, in the log or in the error."""
    named = set()
    for text in [log] + errors:
        for match in LOOKED_UP.finditer(text):
            named.add(int(match.group(2).rsplit("/", 1)[1]))
    return named


def log_text():
    with open(os.path.join(Lib.path_appdata, "system.log"), errors="replace") as f:
        return f.read()


# First every call with an ASCII name of its own, then the calls that looked theirs up with the
# same name holding 0xFF.
errors = [run(i, "probe/%d.none" % i) for i in range(len(calls))]
plain = looked_up(errors, log_text())
escaped = {i: run(i, "probe/%d-\udcff.none" % i) for i in sorted(plain)}
log = log_text()
print("the walk: %d calls; those that looked a name up: %s"
      % (len(calls), ", ".join(sorted({calls[i][0] for i in plain}))))
for i in sorted(plain):
    where = calls[i][0]
    check(not escaped[i].startswith("UnicodeEncodeError"), "%s refuses a name holding 0xFF: %s" % (where, escaped[i]))
    check("probe/%d-\\xff.none" % i in log or "probe/%d-\udcff.none" % i in escaped[i],
          "%s looks up the bytes of a name holding 0xFF: %s" % (where, escaped[i] or "nothing in the log"))
    material = "Error loading material probe/%d." % i in errors[i]
    check(where in ROWS_WALKED or material, "%s takes a file's name and has no row" % where)
for where, row in sorted(ROWS_WALKED.items()):
    check(row in rows, "%s names a row that is not in the table: %r" % (where, row))
check(MATERIAL_ROW in rows, "the material row is in the table")
check(len(calls) > 300 and len(plain) >= 25, "the walk found the calls that read files: %d of %d" % (len(plain), len(calls)))
report()

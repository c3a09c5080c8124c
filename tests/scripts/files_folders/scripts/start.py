# A folder is not a file. core.File neither finds one (Exists) nor opens one, in any mode, so a
# loop that reads to the end cannot start on it; and every other call of core that takes a file's
# name treats a folder of that name as it treats a missing file: the same result, the same error,
# the same log lines. The calls are found by walking core's classes and their docstrings, so a
# call added later that names a file must join the table below.
import inspect
import os
import re
import sys

import core
import core.anim
import core.media
import core.mod
import core.pflow
import core.text
import core.xml
from lmtest import check, equal, log_lines, report

scene = core.Scene()
core.Lib.scene = scene

# --- core.File ------------------------------------------------------------------------------------
os.makedirs("game/a_folder", exist_ok=True)
equal(core.File.Exists("game/a_folder"), False, "File.Exists of a folder")
equal(core.File.Exists("game/a_folder/"), False, "File.Exists of a folder named with its slash")
equal(core.File.Exists("game/scripts/start.py"), True, "File.Exists of a regular file")
for mode in ("rb", "r", "r+b", "wb", "ab", "a+b", "w+b"):
    try:
        opened = core.File("game/a_folder", mode)
    except RuntimeError as error:
        equal(str(error), "Can't open file to write", "File(folder, %r) raises as a missing file does" % mode)
        continue
    # Had it opened, the loop on it would read 0 for ever: a bound shows the fault, not a hang.
    reads = 0
    while not opened.eof and reads < 100000:
        opened.ReadByte()
        reads += 1
    check(False, "File(folder, %r) opened; %d reads did not reach its end" % (mode, reads))
check(os.path.isdir("game/a_folder") and not os.listdir("game/a_folder"), "the folder is left as it was")
equal(core.Lib.path_create("game/a_folder"), -1, "Lib.path_create of a folder that is there already")
with open("game/plain.bin", "wb") as f:
    f.write(b"\x01\x02")
plain = core.File("game/plain.bin", "rb")
got = []
while not plain.eof:
    got.append(plain.ReadByte())
equal(got, [1, 2, 0], "a regular file still reads to its end")
plain.Close()

# --- every call that takes a file's name ----------------------------------------------------------
# Each maker is given a name and answers what a script sees of the call: a value, or the error it
# raises. A missing name and a folder of that kind of name must give the same, the names aside.
FOLDERS = []


def folder(path):
    """A folder in the game folder, named as a file the call would look for."""
    os.makedirs("game/" + path, exist_ok=True)
    FOLDERS.append(path)
    return path


def loaded(sound):
    return sound.loaded


def texts_of(table):
    return table.GetString("anything")


def entities():
    return sorted(type(child).__name__ for child in scene)


def stem(name):
    return os.path.splitext(name)[0]


def font_name(name):
    return os.path.basename(stem(name))


def text_with_font(font):
    text = core.Text(text="Hi")
    text.font = font
    return text


# name: (what makes the call with a file's name, the name's form: {} for what tells the two apart)
CALLS = {
    "File": (lambda n: core.File("game/" + n, "rb"), "{}.bin"),
    "File.Exists": (lambda n: core.File.Exists("game/" + n), "{}.bin"),
    "IFileSystem.CheckFile": (lambda n: core.Lib.file.CheckFile(n), "{}.txt"),
    "ISoundSystem.LoadMusic": (lambda n: loaded(core.Lib.sound.LoadMusic(n)), "{}.ogg"),
    "ISoundSystem.LoadSound": (lambda n: loaded(core.Lib.sound.LoadSound(n)), "{}.ogg"),
    "Sound": (lambda n: loaded(core.media.Sound(n)), "{}.ogg"),
    "Localization": (lambda n: texts_of(core.text.Localization(n)), "{}.txt"),
    "Localization.AddFile": (lambda n: texts_of(core.Lib.texts) if core.Lib.texts.AddFile(n) is None else 0,
                             "{}.txt"),
    "Reader": (lambda n: core.xml.Reader(n).root, "{}.xml"),
    "Model": (lambda n: core.Model(source=n).source, "{}.mdl"),
    "Model.ReplaceModel": (lambda n: core.Model().ReplaceModel(n), "{}.mdl"),
    "Model.SetShadowMesh": (lambda n: core.Model().SetShadowMesh(n), "{}.mdl"),
    "Model.SwitchMesh": (lambda n: core.Model().SwitchMesh(n, 0, 0), "{}.mdl"),
    "Sprite": (lambda n: core.Sprite(source=n).source, "{}.spr"),
    "StaticMesh": (lambda n: core.StaticMesh(source=n).source, "{}.stm"),
    "StaticMesh.source": (lambda n: setattr(core.StaticMesh(), "source", n), "{}.stm"),
    "Effect": (lambda n: core.Effect(source=n).source, "{}.efc"),
    "Effect.source": (lambda n: setattr(core.Effect(), "source", n), "{}.efc"),
    "Text": (lambda n: core.Text(font=font_name(n), text="Hi").width, "fonts/{}.fnt"),
    "Text.font": (lambda n: text_with_font(font_name(n)).width, "fonts/{}.fnt"),
    "Scene.LoadEntities": (lambda n: (scene.LoadEntities(n), entities()), "{}.ent"),
    "Widget": (lambda n: core.Widget(stylefilename=n).id, "ui/{}.css"),
    "Widget.LoadStyle": (lambda n: core.Widget().LoadStyle(n), "ui/{}.css"),
    "Sequence": (lambda n: core.anim.Sequence(n).id, "{}.anm"),
    "Bridge": (lambda n: type(core.anim.Bridge("a", "b", n)).__name__, "{}.anm"),
    "Prop": (lambda n: type(core.anim.Prop("bone", n)).__name__, "{}.mdl"),
    "Material": (lambda n: core.Material(stem(n)).width, "{}.tga"),
    "Plane": (lambda n: core.Plane(material=stem(n)).material, "{}.tga"),
    "Widget.image": (lambda n: setattr(core.Widget(), "image", stem(n)), "{}.tga"),
}

# Members whose docstrings speak of files but take no file's name, each with why.
ON_AN_OPEN_FILE = "works on a File already opened: takes no name"
A_MATERIAL = "a material's name, found as core.Material finds one (the rows Material, Plane, Widget.image)"
NOT_NAMES = {
    "File.Close": ON_AN_OPEN_FILE, "File.Rewind": ON_AN_OPEN_FILE,
    "File.ReadByte": ON_AN_OPEN_FILE, "File.ReadFloat": ON_AN_OPEN_FILE, "File.ReadInt": ON_AN_OPEN_FILE,
    "File.ReadString": ON_AN_OPEN_FILE, "File.WriteByte": ON_AN_OPEN_FILE, "File.WriteFloat": ON_AN_OPEN_FILE,
    "File.WriteInt": ON_AN_OPEN_FILE, "File.WriteString": ON_AN_OPEN_FILE,
    "Lib.path_create": "makes a folder: one that is there already gives -1 (checked above)",
    "Material.Pass": "an enum of drawing passes",
    "Model.GetMeshMaterial": "gives a mesh's material: takes an index",
    "Model.SetMeshMaterial": A_MATERIAL, "Model.shadowmaterial": A_MATERIAL,
    "Scene.AddBackgroundPiece": A_MATERIAL, "Scene.AddBackgroundPieceRect": A_MATERIAL,
    "Scene.ResetBackground": "forgets the background's pieces: takes no name",
    "Resources.Clear": "empties the cache: takes no name (its text says when a texture's file is read again)",
    "Sprite.FrameInfo": "where a frame of a loaded sprite lies: no file",
    "Sprite.PlayAnimation": "an animation's name within the loaded sprite file",
    "Widget.UpdateStyle": "applies the sheets already loaded again: takes no name",
    "Model.material": A_MATERIAL, "Plane.material": A_MATERIAL, "Sprite.material": A_MATERIAL,
    "Scene.background": A_MATERIAL, "Scene.background_overlay": "an overlay object, not a name",
    "Scene.loadingdisplay": "an object shown while loading, not a name",
    "IScene.navigation": "a Grid object, not a name",
    "Sequence.SequenceFinished": "an event", "Sequence.rate": "a number",
    "Sprite.animation": "an animation's name within the loaded sprite file",
    "Trail.length": "a number", "Widget.class": "style class names", "Widget.id": "the widget's id",
}


# --- the walk: every class of core and its submodules, every member a script can give a text ------
FILEISH = re.compile(r"\bfiles?\b|\bpath\b|style ?sheet|stylefilename|\bsource\b|\bfont\b|\bmaterial\b|"
                     r"\.(?:css|mdl|anm|efc|stm|spr|fnt|ogg|tga|xml|txt)\b", re.I)


def surface():
    """(label, docstring) of every constructor, method and settable property of core's classes."""
    seen = set()
    for module_name, module in sorted(sys.modules.items()):
        if module_name != "core" and not module_name.startswith("core."):
            continue
        for class_name, cls in sorted(vars(module).items()):
            if not inspect.isclass(cls) or cls in seen or not cls.__module__.startswith("core"):
                continue
            seen.add(cls)
            for name, member in sorted(vars(cls).items()):
                if name == "__init__":
                    yield class_name, member.__doc__ or ""
                elif isinstance(member, property):
                    if member.fset is not None:  # its own docstring, past a subclass's
                        yield class_name + "." + name, vars(property)["__doc__"].__get__(member) or ""
                elif not name.startswith("__") and callable(getattr(cls, name, None)):
                    yield class_name + "." + name, getattr(cls, name).__doc__ or ""


named = {label for label, doc in surface() if FILEISH.search(doc)}
print("members whose docstrings speak of files: %s" % sorted(named))
for label in sorted(named - set(CALLS) - set(NOT_NAMES)):
    check(False, "%s speaks of files: give it a row of CALLS, or of NOT_NAMES with why" % label)
for label in sorted((set(CALLS) | set(NOT_NAMES)) - named):
    check(False, "%s is in the table but the walk did not find it" % label)


def outcome(make, name):
    before = len(log_lines(""))
    try:
        result = ("gives", repr(make(name)))
    except Exception as error:  # what a script would catch
        result = ("raises", type(error).__name__, str(error))
    logged = log_lines("")[before:]
    stem = os.path.splitext(name)[0]
    return [re.sub(r"\S*%s\S*" % re.escape(os.path.basename(stem)), "NAME", str(part)) for part in result + tuple(logged)]


for number, (call, (make, form)) in enumerate(sorted(CALLS.items())):
    missing = form.format("missing%d" % number)
    shelf = folder(form.format("folder%d" % number))
    said_missing = outcome(make, missing)
    said_folder = outcome(make, shelf)
    print("%s: missing %r, folder %r" % (call, said_missing, said_folder))
    equal(said_folder, said_missing, "%s of a folder does what it does for a missing file" % call)
    check(not os.listdir("game/" + shelf), "%s left the folder as it was" % call)

report()

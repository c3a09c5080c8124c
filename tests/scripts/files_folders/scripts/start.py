# A folder is not a file, nor is a link to one, a device, a named pipe or a link to a pipe. core.File
# neither finds one (Exists) nor opens one, in any mode, so a loop that reads to the end cannot
# start on it, a pipe cannot hold the game until another process opens its other end, and nothing
# is written into any of them; only what was opened can tell (a name looked at with lstat, or
# "not a folder", lets links, devices and pipes through). Every other call of core that takes a
# file's name treats each of them as it treats a missing file: the same result, the same error,
# the same log lines. The calls are found by walking core's classes and their docstrings, so a
# call added later that names a file must join the table below. A link to a regular file is that
# file.
import inspect
import os
import re
import stat
import sys

import core
import core.anim
import core.media
import core.mod
import core.pflow
import core.text
import core.xml
from lmtest import PipeGuard, check, equal, log_lines, report

scene = core.Scene()
core.Lib.scene = scene
# A mistake that opens a pipe waits on it: the guard lets it go after seconds, and the checks
# below name it.
guard = PipeGuard("game")


# --- what a name may stand for besides a file -----------------------------------------------------
# Each maker makes one at the path; each is told apart from what it was made as by what lstat and
# stat say of it and where a link leads, so "left as it was" can be checked.
def linked(path, make_target):
    target = path + ".target"
    make_target(target)
    os.symlink(os.path.basename(target), path)


KINDS = {
    "a folder": os.makedirs,
    "a link to a folder": lambda p: linked(p, os.makedirs),
    "/dev/null": lambda p: os.symlink("/dev/null", p),
    "a named pipe": os.mkfifo,
    "a link to a named pipe": lambda p: linked(p, os.mkfifo),
}


def looks(path):
    """What the path is: its own kind, where it leads, the kind there, and what a folder holds."""
    own = os.lstat(path)
    there = os.stat(path)
    return (stat.S_IFMT(own.st_mode), os.readlink(path) if stat.S_ISLNK(own.st_mode) else None,
            stat.S_IFMT(there.st_mode), os.listdir(path) if stat.S_ISDIR(there.st_mode) else None)


# --- core.File ------------------------------------------------------------------------------------
MODES = ("rb", "r", "r+b", "wb", "ab", "a+b", "w+b")
for kind, make in KINDS.items():
    path = "game/not_a_file_%s" % re.sub(r"\W+", "_", kind)
    make(path)
    before = looks(path)
    equal(core.File.Exists(path), False, "File.Exists of %s" % kind)
    guard.progress()
    if stat.S_ISDIR(os.stat(path).st_mode):
        equal(core.File.Exists(path + "/"), False, "File.Exists of %s named with its slash" % kind)
    for mode in MODES:
        try:
            opened = core.File(path, mode)
        except RuntimeError as error:
            equal(str(error), "Can't open file to write", "File(%s, %r) raises as a missing file does" % (kind, mode))
            continue
        finally:
            guard.progress()
        if stat.S_ISFIFO(os.stat(path).st_mode):
            # A read of a pipe opened for reading and writing waits on itself: no read at all.
            opened.Close()
            check(False, "File(%s, %r) opened" % (kind, mode))
            continue
        # Had it opened, the loop on it would read 0 for ever: a bound shows the fault, not a hang.
        reads = 0
        while not opened.eof and reads < 100000:
            opened.ReadByte()
            reads += 1
        opened.Close()
        check(False, "File(%s, %r) opened; %d reads did not reach its end" % (kind, mode, reads))
    equal(looks(path), before, "%s is left as it was" % kind)
equal(core.Lib.path_create("game/not_a_file_a_folder"), -1, "Lib.path_create of a folder that is there already")
with open("game/plain.bin", "wb") as f:
    f.write(b"\x01\x02")
plain = core.File("game/plain.bin", "rb")
got = []
while not plain.eof:
    got.append(plain.ReadByte())
equal(got, [1, 2, 0], "a regular file still reads to its end")
plain.Close()

# A link to a regular file is the file, for core.File and for the file service alike.
os.symlink("plain.bin", "game/plain_link.bin")
equal(core.File.Exists("game/plain_link.bin"), True, "File.Exists of a link to a regular file")
through = core.File("game/plain_link.bin", "ab")
through.WriteByte(3)
through.Close()
through = core.File("game/plain_link.bin", "rb")
equal([through.ReadByte() for _ in range(3)], [1, 2, 3], "a link to a regular file reads and appends the file")
through.Close()
equal(core.Lib.file.CheckFile("plain_link.bin"), True, "IFileSystem.CheckFile of a link to a regular file")
with open("game/doc.xml", "w") as f:
    f.write("<doc/>")
os.symlink("doc.xml", "game/doc_link.xml")
equal(core.xml.Reader("doc_link.xml").root.name, "doc", "the file service reads through a link to a regular file")
equal(os.readlink("game/plain_link.bin"), "plain.bin", "the link is left as it was")

# --- every call that takes a file's name ----------------------------------------------------------
# Each maker is given a name and answers what a script sees of the call: a value, or the error it
# raises. A missing name and a folder of that kind of name must give the same, the names aside.
MADE = []


def made(kind, path):
    """Makes one of KINDS in the game folder, named as a file the call would look for."""
    os.makedirs(os.path.dirname("game/" + path) or "game", exist_ok=True)
    KINDS[kind]("game/" + path)
    MADE.append(path)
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
    "Scene.NotifyLoading": "draws the loading display's next frame: takes no name",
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
    said_missing = outcome(make, missing)
    guard.progress()
    for index, kind in enumerate(KINDS):
        thing = made(kind, form.format("kind%d_%d" % (number, index)))
        before = looks("game/" + thing)
        said = outcome(make, thing)
        guard.progress()
        print("%s: missing %r, %s %r" % (call, said_missing, kind, said))
        equal(said, said_missing, "%s of %s does what it does for a missing file" % (call, kind))
        equal(looks("game/" + thing), before, "%s left %s as it was" % (call, kind))

equal(guard.close(), 0, "times an open waited on a named pipe until the guard let it go")
report()

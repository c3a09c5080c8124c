#!/usr/bin/python3.11
"""Runs every fenced Python example of the authors' guide inside the real engine:

  guide_examples.py LAUNCHER [GUIDE]

Each ```python block of docs/authoring.md becomes the start script of a small game, run by the
script tests' runner (tests/scripts/run_game.py), so an example that raises, prints a
traceback from a handler or a timer, or leaves the frame loop stuck fails the test.

An example is written as a game author would write part of a game, so the game around it
gives what the guide takes as given: `core` imported, `scene` a core.Scene that is the
current scene (Lib.scene), the first game's scripts, pictures and style sheet
(docs/examples/first-game), and `things`, a module of the game with a class Thing. After the
example the scene runs its frame loop unless the example ran one itself; a frame loop ends
after a few frames and half a second of the scene's clock with the result "example" (the one the example ran gives it to its
caller as a quit would give ""). The game then reports how many frames ran: none is a failure.

A fenced ```hlsl block of the guide is a shader file: its first line, a comment, names the file
("// shaders/NAME.hlsl"), and every example's game has it there, so an example loads it as the
guide tells an author to and the real renderer compiles it (a block without that line fails).
A fenced ```xml block that starts with "<!-- materials/materials.xml -->" holds material
elements: every example's game has them in its materials file, read as the game starts.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.normpath(os.path.join(HERE, "..", ".."))
FIRST_GAME = os.path.join(TOP, "docs", "examples", "first-game")
RUNNER = os.path.join(TOP, "tests", "scripts", "run_game.py")
FRAMES = 30

PRELUDE = '''\
import core
import core.mod as _harness_mod
from lmtest import check as _harness_check, report as _harness_report

_harness_frames = [0]
_harness_run = core.Scene.Run


def _harness_limited_run(self):
    """Scene.Run, ended by a timer on an entity that no pause stops once a few frames and half a
    second of the scene's clock have passed (a fast machine runs 30 frames in less time than
    the examples' fades and animations take), or ten times the frames while the clock stands."""
    first, started = _harness_frames[0], self.time

    def tick(target):
        _harness_frames[0] += 1
        frames = _harness_frames[0] - first
        if frames >= %(frames)d and (self.time - started >= 0.5 or frames >= 10 * %(frames)d):
            self.result = "example"
    keeper = core.Object(id="harness")
    keeper.nopause = True
    timer = _harness_mod.Timer()
    timer.time = 0
    timer.repeats = 0
    timer.callback = tick
    keeper.Attach(timer)
    self << keeper
    return _harness_run(self)


core.Scene.Run = _harness_limited_run
scene = core.Scene()
core.Lib.scene = scene
print("EXAMPLE %(index)d starts")
# --- the example ----------------------------------------------------------------------------------
'''

EPILOGUE = '''
# --- after the example ----------------------------------------------------------------------------
print("EXAMPLE %(index)d ran")
if not _harness_frames[0]:
    core.Lib.scene = scene
    scene.Run()
_harness_check(_harness_frames[0] >= %(frames)d, "the frame loop ran with the example's work in it")
_harness_report()
'''

THINGS = '''\
import core


class Thing(core.Object):
    def __init__(self):
        core.Object.__init__(self)
'''

FENCE = re.compile(r"^```python\n(.*?)^```$", re.S | re.M)
SHADER_FENCE = re.compile(r"^```hlsl\n(.*?)^```$", re.S | re.M)
SHADER_NAME = re.compile(r"^// (shaders/[\w/]+\.hlsl)\n")
MATERIALS_FENCE = re.compile(r"^```xml\n<!-- materials/materials.xml -->\n(.*?)^```$", re.S | re.M)


def examples(guide):
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    return [(text.count("\n", 0, m.start()) + 2, m.group(1)) for m in FENCE.finditer(text)]


def shaders(guide):
    """{path in the game: text} of the guide's shader blocks; None for a block without its name."""
    with open(guide, encoding="utf-8") as f:
        text = f.read()
    found = {}
    for m in SHADER_FENCE.finditer(text):
        name = SHADER_NAME.match(m.group(1))
        if not name:
            return None
        found[name.group(1)] = m.group(1)
    return found


def materials(guide):
    """The material elements of the guide's materials blocks, as one text."""
    with open(guide, encoding="utf-8") as f:
        return "".join(m.group(1) for m in MATERIALS_FENCE.finditer(f.read()))


def game_for(index, code, top, shader_files, material_elements=""):
    game = os.path.join(top, "example-%d" % index)
    shutil.copytree(FIRST_GAME, game)
    subprocess.run([sys.executable, "-B", os.path.join(FIRST_GAME, "make_assets.py"), game],
                   check=True, stdout=subprocess.DEVNULL)
    if material_elements:
        path = os.path.join(game, "materials", "materials.xml")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        closing = text.rindex("</materials>")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text[:closing] + material_elements + text[closing:])
    for path, text in shader_files.items():
        os.makedirs(os.path.dirname(os.path.join(game, path)), exist_ok=True)
        with open(os.path.join(game, path), "w", encoding="utf-8") as f:
            f.write(text)
    scripts = os.path.join(game, "scripts")
    values = {"index": index, "frames": FRAMES}
    with open(os.path.join(scripts, "start.py"), "w", encoding="utf-8") as f:
        f.write(PRELUDE % values + code + EPILOGUE % values)
    with open(os.path.join(scripts, "things.py"), "w", encoding="utf-8") as f:
        f.write(THINGS)
    return game


def main():
    launcher = os.path.abspath(sys.argv[1])
    guide = sys.argv[2] if len(sys.argv) > 2 else os.path.join(TOP, "docs", "authoring.md")
    found = examples(guide)
    if not found:
        print("the guide has no Python example")
        return 1
    # An example that runs the frame loop without ending it would not end when pasted alone:
    # the guide must say what the harness gives such an example.
    with open(guide, encoding="utf-8") as f:
        words = " ".join(f.read().split())
    endless = [line for line, code in found if ".Run()" in code and ".result =" not in code]
    if endless and "An example that calls `scene.Run()` leaves out what ends the frame loop, so pasted alone it " \
            "runs until the player quits" not in words:
        print("the examples at the guide's lines %s run a frame loop nothing of theirs ends, and the guide does "
              "not say so" % endless)
        return 1
    shader_files = shaders(guide)
    if shader_files is None:
        print("a shader block of the guide does not name its file on its first line")
        return 1
    failed = []
    with tempfile.TemporaryDirectory(prefix="lm-guide-") as top:
        for index, (line, code) in enumerate(found, 1):
            game = game_for(index, code, top, shader_files, materials(guide))
            run = subprocess.run([sys.executable, "-B", RUNNER, launcher, game],
                                 capture_output=True, text=True, timeout=120)
            verdict = "ok" if run.returncode == 0 else "FAILED"
            print("example %d (the guide's line %d): %s" % (index, line, verdict))
            if run.returncode != 0:
                failed.append(index)
                print(code)
                print(run.stdout[-6000:])
    print("%d passed, %d failed" % (len(found) - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

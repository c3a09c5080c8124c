# The scene's console from a script: "set" lines of three words set a framework variable,
# every other line reaches the scene's Command; each is logged as "> line".
import core
from core import Lib
from lmtest import check, equal, report

scene = core.Scene()
Lib.scene = scene
check(Lib.scene is scene, "Lib.scene gives back the script's own scene")
check(isinstance(scene, core.IScene), "a scene is an IScene")

commands = []
scene.Command += lambda sender, e: commands.append((sender is scene, e))
console = scene.console
check(isinstance(console, core.Console), "the scene owns a console")
console.Exec("set debug 1")
console.Exec("SET volume 5")
equal(commands, [], "set lines set variables")
console.Exec(" set debug 1")
console.Exec("set debug")
console.Exec("")
equal(commands, [(True, " set debug 1"), (True, "set debug"), (True, "")],
      "other lines reach Command with the scene as sender, unchanged")

Lib.scene = None
console.Exec("nobody listens")
equal(len(commands), 3, "without a current scene a command goes nowhere")
report()

# Lanternmoor demo: a title scene and a night scene. Click to place lanterns, press Enter or
# Space to fade over to the other scene, F12 for a screenshot, Escape to quit.
from core import Lib

from demo.scenes import SCENES

print("Lanternmoor demo starting")
# The texts of the language language.txt names (language/LANG/menu.txt), else the English ones.
Lib.texts.AddFile("menu.txt")
name = "title"
while name in SCENES:
    scene = SCENES[name]()
    Lib.scene = scene          # only the current scene receives input
    name = scene.Run()         # the frame loop; returns the scene's result
    Lib.scene = None
print("Lanternmoor demo finished")

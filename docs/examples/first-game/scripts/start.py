# The first game: one scene, run until it gives a result. "start" is the module the engine
# imports; whatever it does is the game, and the game ends when it returns.
from core import Lib

from first import FirstScene

print("First game starting")
scene = FirstScene()
Lib.scene = scene        # the scene that receives input
result = scene.Run()     # the frame loop; returns the scene's result ("" after a quit)
Lib.scene = None
print("First game finished: %r" % result)

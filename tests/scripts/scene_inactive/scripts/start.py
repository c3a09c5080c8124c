# A scene told not to stop while the window is inactive goes on updating: its fade-in ends
# and its SceneOpen handler ends the run.
import ctypes
import struct
import core
from lmtest import check, equal, report

SDL_WINDOWEVENT, FOCUS_LOST = 0x200, 13
activations = []


def deactivate():
    sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    event = (ctypes.c_uint8 * 64)()
    struct.pack_into("<IIIB", event, 0, SDL_WINDOWEVENT, 0, 1, FOCUS_LOST)
    check(sdl.SDL_PushEvent(event) == 1, "the deactivation is queued")


scene = core.Scene()
scene.stopifnotactive = False
scene.Activate += lambda sender=None, e=None: activations.append(e)
scene.SceneOpen += lambda: setattr(scene, "result", "updated")
core.Lib.scene = scene
deactivate()
equal(scene.Run(), "updated", "an inactive scene that does not stop still updates")
check(False in activations, "the scene saw the deactivation (%r)" % activations)
core.Lib.scene = None
report()

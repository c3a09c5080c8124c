# The quit message ends Run with an empty text, and every later Run returns at once.
import ctypes
import struct
import core
from lmtest import check, equal, report

SDL_QUIT = 0x100


def post_quit():
    sdl = ctypes.CDLL("libSDL2-2.0.so.0")
    event = (ctypes.c_uint8 * 64)()
    struct.pack_into("<I", event, 0, SDL_QUIT)
    check(sdl.SDL_PushEvent(event) == 1, "the quit message is queued")


scene = core.Scene()
core.Lib.scene = scene
scene.SceneOpen += post_quit
equal(scene.Run(), "", "Run after the quit message")
check(scene.time > 0.0, "frames ran until the quit message")
# "At once" means without a frame: a frame advances the scene's clock by at least 1 ms.
frozen = scene.time
equal(scene.Run(), "", "a second Run")
equal(scene.time, frozen, "a second Run runs no frame")
fresh = core.Scene()
equal(fresh.Run(), "", "so does a new scene's")
equal(fresh.time, 0.0, "a new scene's Run runs no frame either")
core.Lib.scene = None
report()

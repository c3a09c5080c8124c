# The quit message ends Run with an empty text, and every later Run returns at once.
import ctypes
import struct
import time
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
started = time.monotonic()
equal(scene.Run(), "", "a second Run")
check(time.monotonic() - started < 0.1, "a second Run returns at once")
equal(core.Scene().Run(), "", "so does a new scene's")
core.Lib.scene = None
report()

# A script that ends the process from a handler (test.txt reads what was logged; the game
# itself can check nothing after the exit).
import sys
import threading
import core
from core import Lib
from lmtest import check, run_ticking

ended = threading.Thread(target=lambda: sys.stdout.write("AN ENDED THREAD'S WORDS, UNFINISHED"))
ended.start()
ended.join()
# Not a daemon: the interpreter waits for it as it ends, and it writes only once the exit has
# begun.
exiting = threading.Event()


def write_at_the_exit():
    exiting.wait()
    sys.stderr.write("A LAST THREAD'S WORDS, UNFINISHED")


threading.Thread(target=write_at_the_exit).start()
state = {"frame": 0}


def tick(target):
    state["frame"] += 1
    if state["frame"] == 3:
        sys.stdout.write("THE MAIN THREAD'S WORDS, UNFINISHED")
        exiting.set()
        sys.exit(3)


scene = core.Scene()
Lib.scene = scene
run_ticking(scene, tick)
check(False, "the scene's run returned after sys.exit in its timer's callback")

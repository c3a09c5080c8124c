# A name swapped over and over between a regular file and a named pipe by another process, while
# core.File opens it in every mode and File.Exists asks for it. A question asked of the name before
# the open (stat: "a regular file") can be answered for the file and the open meet the pipe, where
# it would wait until another process opened the pipe's other end; only the opened descriptor can
# tell. No open may wait, and what opens is the file.
import os
import shutil
import signal
import stat
import subprocess
import time

import core
from lmtest import PipeGuard, check, equal, report

# The swapper: `name` is made a hard link to the pipe, then to the file, each in one rename, so
# the name always stands for one of the two. It swaps until SIGTERM and prints how often.
SWAPPER = r"""
import os, signal, sys
name, file, pipe = sys.argv[1:4]
stop = []
signal.signal(signal.SIGTERM, lambda *_: stop.append(True))
print("ready", flush=True)
swaps = 0
while not stop:
    for to in (pipe, file):
        if os.path.lexists(name + ".next"):
            os.remove(name + ".next")
        os.link(to, name + ".next")
        os.replace(name + ".next", name)
    swaps += 1
print(swaps, flush=True)
"""

ROUNDS = 2000
MODES = ("rb", "r+b", "ab", "wb")

os.makedirs("game/swap")
name, file, pipe = "game/swap/save.bin", "game/swap/save.file", "game/swap/save.pipe"
with open(file, "wb") as f:
    f.write(b"\x07")
os.mkfifo(pipe)
os.link(file, name)

python = shutil.which("python3") or "/usr/bin/python3"
swapper = subprocess.Popen([python, "-c", SWAPPER, name, file, pipe], stdout=subprocess.PIPE, text=True)
equal(swapper.stdout.readline().strip(), "ready", "the swapper started")
guard = PipeGuard("game/swap")

opened = refused = wrong = found = 0
stuck = False
for _ in range(ROUNDS):
    for mode in MODES:
        began = time.monotonic()
        try:
            saved = core.File(name, mode)
        except RuntimeError as error:
            refused += 1
            equal(str(error), "Can't open file to write", "File(%r) of the pipe raises as a missing file does" % mode)
        else:
            opened += 1
            if mode == "wb":
                saved.WriteByte(7)  # the file keeps its one byte
            elif mode != "ab":
                wrong += saved.ReadByte() != 7
            saved.Close()
        guard.progress()
        # Only to stop early: the guard judges, the loop need not meet the pipe again.
        stuck = stuck or time.monotonic() - began > 3
    found += core.File.Exists(name)
    guard.progress()
    if stuck:
        break

swapper.send_signal(signal.SIGTERM)
swaps = int(swapper.stdout.readline() or 0)
swapper.wait()
print("%d opens, %d refused, %d found by Exists, %d swaps" % (opened, refused, found, swaps))
equal(guard.close(), 0, "times an open waited on the named pipe until the guard let it go")
equal(wrong, 0, "opens that read another byte than the file's")
check(opened > 0 and found > 0, "the file opened and was found when the name was the file's")
check(refused > 0, "the name was met as the pipe: the loop proved something")
check(swaps > 100, "the name was swapped %d times meanwhile" % swaps)
with open(file, "rb") as f:
    equal(f.read(), b"\x07", "the file holds its byte")
check(stat.S_ISFIFO(os.stat(pipe).st_mode), "the pipe is still a pipe")
report()

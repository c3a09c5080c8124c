# A printed line reaches the log whole, however long, on standard output and in system.log,
# and the log stays UTF-8: the 1 023rd byte of the lines here falls inside a "€". A NUL in a
# line is written as \x00 and the rest of the line follows it, and a str that has no UTF-8 form
# (a lone surrogate) is written with Python's backslash escapes rather than lost.
import os
import sys
import tempfile
import traceback

import core
from lmtest import check, equal, log_lines, report

EUROS = "a€" * 750  # 3 000 bytes; 255 pairs and an "a" come before the 1 023rd byte


def standard_output_of(work):
    """The bytes the launcher writes to its standard output while work() runs."""
    with tempfile.TemporaryFile() as caught:
        sys.stdout.flush()
        kept = os.dup(1)
        os.dup2(caught.fileno(), 1)
        try:
            work()
        finally:
            os.dup2(kept, 1)
            os.close(kept)
        caught.seek(0)
        return caught.read()


console = core.Scene().console  # made first: a scene logs the fonts it lacks as it starts


# (what, how it is written, the line the log holds)
CASES = [
    ("a 3 000-byte line of standard output", lambda: print("out: " + EUROS), "out: " + EUROS),
    ("a 3 000-byte line of standard error", lambda: print("err: " + EUROS, file=sys.stderr), "err: " + EUROS),
    ("a line written in pieces", lambda: [sys.stdout.write(p) for p in ("pieces: ", EUROS, "\n")],
     "pieces: " + EUROS),
    ("an error's long text", lambda: traceback.print_exception(ValueError("long: " + EUROS)),
     "ValueError: long: " + EUROS),
    ("a NUL", lambda: print("nul: before\0after"), "nul: before\\x00after"),
    ("NULs at both ends", lambda: print("\0nul at the ends: x\0", file=sys.stderr), "\\x00nul at the ends: x\\x00"),
    ("a lone surrogate", lambda: print("lone surrogate: \ud800 kept"), "lone surrogate: \\ud800 kept"),
    ("a console line with a NUL", lambda: console.Exec("console: before\0after"), "> console: before\\x00after"),
]
for what, write, line in CASES:
    try:
        printed = standard_output_of(write)
    except Exception as error:  # the writer refused the text: the check names it
        printed = error
    equal(printed, (line + "\n").encode("utf-8"), what + ": standard output has the line whole")
    equal(log_lines(line[:12]), [line], what + ": system.log has the line whole")

with open(os.path.join(core.Lib.path_appdata, "system.log"), "rb") as log:
    whole = log.read()
try:
    whole.decode("utf-8")
    decoded = True
except UnicodeDecodeError as error:
    decoded = error
equal(decoded, True, "system.log decodes as UTF-8 whole")
report()

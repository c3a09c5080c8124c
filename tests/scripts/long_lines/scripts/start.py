# A printed line reaches the log whole up to a mebibyte, past 64 KB too, on standard output and
# in system.log, and the log stays UTF-8: the 1 023rd byte of the lines here falls inside a "€".
# A NUL in a line is written as \x00 and the rest of the line follows it, and a str that has no
# UTF-8 form (a lone surrogate) is written with Python's backslash escapes rather than lost. A
# line held past the mebibyte without a line feed is logged as far as the bound goes, cut after
# its last whole character, and the rest goes on as a line of its own; a thread writing 64 MB
# without a line feed, a piece at a time or at once, raises the peak resident memory by a few
# mebibytes, not by the line.
import os
import sys
import tempfile
import traceback

import core
from lmtest import check, check_resident_growth, equal, log_lines, report, restart_peak, status_kb

EUROS = "a€" * 750  # 3 000 bytes; 255 pairs and an "a" come before the 1 023rd byte
LONG = "a€" * 25000  # 100 000 bytes, past 64 KB
BOUND = 1 << 20  # the most a line is held without its line feed
MB = 1 << 20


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
    ("a 100 000-byte line of standard output", lambda: print("long out: " + LONG), "long out: " + LONG),
    ("a 100 000-byte line of standard error", lambda: print("long err: " + LONG, file=sys.stderr), "long err: " + LONG),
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


def lines_of(characters):
    """The lines of system.log made of the bytes of the characters alone."""
    allowed = characters.encode("utf-8")
    with open(os.path.join(core.Lib.path_appdata, "system.log"), "rb") as log:
        lines = (line.rstrip(b"\n") for line in log)
        return [line for line in lines if line and not line.strip(allowed)]


def in_writes(stream, text, size):
    for at in range(0, len(text), size):
        stream.write(text[at:at + size])


# (what, the characters, how the text is written, the text, the bytes of each line logged)
PIECES = [
    ("three-byte characters, the bound inside one", "€", print, "€" * 700000, [BOUND - 1, BOUND - 1, 2100000 - 2 * (BOUND - 1)]),
    ("four-byte characters after a byte, the bound in the last", "f𝄞", print, "f" + "𝄞" * 300000, [BOUND - 3, 1200001 - (BOUND - 3)]),
    ("a line of exactly the bound", "g", print, "g" * BOUND, [BOUND]),
    ("ASCII past two bounds, on standard error", "h", lambda t: print(t, file=sys.stderr), "h" * (2 * BOUND + 5), [BOUND, BOUND, 5]),
    ("two-byte characters written as bytes, 1 001 at a time", "iü", lambda t: (in_writes(sys.stdout, t.encode(), 1001), print()),
     "i" + "ü" * 700000, [BOUND - 1, 1400001 - (BOUND - 1)]),
]
def differs(got, expected):
    """Where two long byte strings first differ, in words short enough for a check's line."""
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
    return "%d bytes against %d, the first difference at byte %d" % (len(got), len(expected), at)


for what, characters, write, text, lengths in PIECES:
    printed = standard_output_of(lambda: write(text))
    logged = lines_of(characters)
    equal([len(line) for line in logged], lengths, what + ": the lengths of the lines logged")
    joined, expected = b"".join(logged), text.encode("utf-8")
    check(joined == expected, what + ": the lines hold the text, no byte lost: " + differs(joined, expected))
    if "standard error" not in what:
        expected = b"".join(line + b"\n" for line in logged)
        check(printed == expected, what + ": standard output has the same lines: " + differs(printed, expected))


# 64 MB without a line feed, standard output away meanwhile: the peak resident memory grows by a
# few mebibytes (the line held and a piece in hand), where holding the line would grow it by
# several times the line.
SIZE = 64 * MB
for what, text, write in (("in pieces of 64 KB", "j" * (64 << 10), lambda t: [sys.stdout.write(t) for _ in range(SIZE // len(t))]),
                          ("at once", "k" * SIZE, sys.stdout.write)):
    before = restart_peak()
    with open(os.devnull, "wb") as away:
        sys.stdout.flush()
        kept = os.dup(1)
        os.dup2(away.fileno(), 1)
        try:
            write(text)
            print()
        finally:
            os.dup2(kept, 1)
            os.close(kept)
    grown = (status_kb("VmHWM") - before) * 1024
    print("64 MB written %s without a line feed: the peak resident memory grew %.1f MB" % (what, grown / MB))
    check_resident_growth(grown, 16 * MB, "64 MB written %s without a line feed grow the peak by %.1f MB" % (what, grown / MB))
    equal(len(lines_of(text[0])), SIZE // BOUND, "64 MB written %s: logged a mebibyte a line" % what)

with open(os.path.join(core.Lib.path_appdata, "system.log"), "rb") as log:
    whole = log.read()
try:
    whole.decode("utf-8")
    decoded = True
except UnicodeDecodeError as error:
    decoded = error
equal(decoded, True, "system.log decodes as UTF-8 whole")
report()

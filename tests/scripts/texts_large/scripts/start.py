# A loose localisation file of exactly 256 MB, the most a file may have, is read where the file
# system holds it: its peak memory stays within about twice the file (the bytes and the texts made
# of them), whether the file is one entry of many lines or many entries.
import os

import core.text
from lmtest import check_resident_growth, equal, report, restart_peak, status_kb

MB = 1 << 20
SIZE = 256 * MB
LINE = ("0123456789abcdef" * 64)[:1023] + "\n"  # a kilobyte a line


def write(path, entry_lines):
    """Exactly SIZE bytes: entries of entry_lines lines each (the first one's key WHOLE, the
    others E1, E2, ...), the last line padded up to the size."""
    with open(path, "w", newline="\n") as f:
        written, number = 0, 0
        while written < SIZE:
            head = "*WHOLE\n" if number == 0 else "*E%d\n" % number
            f.write(head)
            written += len(head)
            lines = min(entry_lines, (SIZE - written) // len(LINE))
            for chunk in range(0, lines, 4096):
                f.write(LINE * min(4096, lines - chunk))
            written += len(LINE) * lines
            if lines < entry_lines and written < SIZE:
                f.write("x" * (SIZE - written))
                written = SIZE
            number += 1
    equal(os.path.getsize(path), SIZE, path + ": the file is 256 MB")
    return number


for name, entry_lines in (("one entry", 1 << 20), ("4 KB entries", 4)):
    entries = write("game/big.txt", entry_lines)
    before = restart_peak()
    texts = core.text.Localization()
    texts.AddFile("big.txt")
    peak = (status_kb("VmHWM") - before) * 1024
    print("%s: %d entries, peak +%d MB" % (name, entries, peak // MB))
    check_resident_growth(peak, 2.25 * SIZE, "%s: the peak stays within about twice the file (%d MB)" % (name, peak // MB))
    # One entry: its lines joined by line feeds, the last one the padding without its own.
    expected = SIZE - len("*WHOLE\n") if entries == 1 else 4 * len(LINE) - 1
    equal(len(texts.WHOLE), expected, "%s: the first entry holds all its lines" % name)
    if entries > 1:
        equal(texts.GetString("E%d" % (entries // 2)), "\n".join([LINE[:-1]] * 4), "%s: an entry midway" % name)
    del texts
    os.remove("game/big.txt")
report()

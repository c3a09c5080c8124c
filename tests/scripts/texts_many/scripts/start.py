# A file of millions of tiny entries costs about twice the file plus a small, fixed amount an
# entry at its peak; an entry's undecodable bytes take three bytes each (U+FFFD).
import os

import core.text
from lmtest import check_resident_growth, equal, report, restart_peak, status_kb

MB = 1 << 20
ENTRY = 80  # bytes an entry may cost beyond twice the file and its text (about 65 are used)


def write(path, count, text):
    """count entries *K0, *K1, ... of the one text; answers the file's size."""
    with open(path, "wb") as f:
        for start in range(0, count, 1 << 20):
            f.write(b"".join(b"*k%d\n%s\n" % (n, text) for n in range(start, min(count, start + (1 << 20)))))
    return os.path.getsize(path)


# name, entries, the text of each, how many bytes of it the stored text takes
# (the big entries first: the tiny ones leave the heap resident after they are freed)
CASES = (("undecodable bytes", 4, b"\xff" * (8 * MB), 3 * 8 * MB), ("tiny entries", 6_000_000, b"v", 1))
for name, count, text, stored in CASES:
    size = write("game/many.txt", count, text)
    before = restart_peak()
    texts = core.text.Localization()
    texts.AddFile("many.txt")
    peak = (status_kb("VmHWM") - before) * 1024
    per_entry = (peak - 2 * size - count * stored) / count
    print("%s: %d entries, file %d MB, peak +%d MB (%.2fx), %.1f bytes an entry beyond twice the file and the texts"
          % (name, count, size // MB, peak // MB, peak / size, per_entry))
    check_resident_growth(peak, 2 * size + count * (stored + ENTRY),
                          "%s: the peak stays within twice the file, the texts and %d bytes an entry" % (name, ENTRY))
    equal(len(texts.GetString("k%d" % (count - 1))), stored // 3 if text[0] == 0xFF else len(text), name + ": the last entry is read")
    del texts
    os.remove("game/many.txt")
report()

# The console's message list keeps what the console can show (its newest fifteen lines) and
# nothing else reads it (scripts reach the console only to execute lines): a game that prints
# 300 000 lines of a hundred-odd bytes each holds no more memory for them than a few MB, where
# keeping every line took some 37 MB.
import gc

import core
from lmtest import check, check_resident_growth, equal, log_lines, report, status_kb

MB = 1 << 20
LINES = 300000

# What scripts can reach of the console: Exec and nothing that reads lines back.
console_members = sorted(name for name in dir(core.Console) if not name.startswith("_"))
equal(console_members, ["Exec"], "the console's script surface executes lines and reads none")

gc.collect()
# Warm up the path every printed line takes (the writer, the log file, standard output), so that
# what it allocates once is not counted against the lines.
for i in range(1000):
    print("warming line %06d of the console's message list, long enough to need memory of its own" % i)
before = status_kb("VmRSS")
for i in range(LINES):
    print("printed line %06d of the console's message list, long enough to need memory of its own" % i)
gc.collect()
grown = (status_kb("VmRSS") - before) * 1024
print("%d printed lines: resident memory +%.1f MB" % (LINES, grown / MB))
check_resident_growth(grown, 4 * MB, "%d printed lines stay within a few MB (+%.1f MB)" % (LINES, grown / MB))
equal(len(log_lines("printed line ")), LINES, "every line still reaches the log")
report()

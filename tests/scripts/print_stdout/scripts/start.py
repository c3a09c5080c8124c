# A start script that never imports core prints through the interpreter's own sys.stdout,
# which a pipe makes block-buffered: the lines, and the report, reach the pipe only when the
# engine flushes the stream at the end of the run, before the launcher's last line.
import sys
from lmtest import check, report

check("core" not in sys.modules and type(sys.stdout).__module__ != "core",
      "the interpreter's own sys.stdout: core was never imported")
print("first line to standard output")
print("second line to standard output")
report()

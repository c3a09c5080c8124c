# The same through the interpreter's own sys.stderr, which holds a text without a line feed
# until it is flushed. The launcher's standard error shares the pipe of its standard output
# here (test.txt), so the order of the two is seen.
import sys
from lmtest import check, report

check("core" not in sys.modules and type(sys.stderr).__module__ != "core",
      "the interpreter's own sys.stderr: core was never imported")

print("first line to standard error", file=sys.stderr)
sys.stderr.write("second line to standard error")
report()

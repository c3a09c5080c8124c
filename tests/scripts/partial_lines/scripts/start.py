# core's writers log sys.stdout and sys.stderr line by line; the text a script writes after its
# last line feed has no feed to wait for, and the end of the run logs it (test.txt).
import sys
import threading

import core
from lmtest import check, report

check(type(sys.stdout).__module__ == "core" or type(sys.stdout).__name__ == "MSG_LOG_writer",
      "sys.stdout is core's writer: %r" % type(sys.stdout))
report()
# The standard error's line is begun first, the standard output's completed last.
sys.stderr.write("the standard error's last words, ")
sys.stdout.write("the standard output's last words, ")
sys.stderr.write("without a line feed")
sys.stdout.write("without a line feed")


# The other order: standard output's line begun first, standard error's completed last. A
# thread keeps lines of its own, so both pairs wait together.
def other_order():
    sys.stdout.write("a thread's standard output words, ")
    sys.stderr.write("a thread's standard error words, ")
    sys.stdout.write("without a line feed")
    sys.stderr.write("without a line feed")


thread = threading.Thread(target=other_order)
thread.start()
thread.join()

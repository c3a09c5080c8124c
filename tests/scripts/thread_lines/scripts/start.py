# Each thread's text after its last line feed is its own: a line of another thread is neither
# appended to it nor ends it, on either stream, and a thread that begins later (the system may
# give it an ended thread's identity) does not carry on what an ended thread left (test.txt
# reads what is left when the run ends).
import sys
import threading

import core
from lmtest import check, equal, log_lines, report

check(type(sys.stdout).__name__ == "MSG_LOG_writer", "sys.stdout is core's writer: %r" % type(sys.stdout))


def run_in_thread(work):
    thread = threading.Thread(target=work)
    thread.start()
    thread.join()


# A thread writes 2 000 bytes with no line feed; the main thread prints a line meanwhile; the
# thread then ends its line.
for name, stream in (("standard output", sys.stdout), ("standard error", sys.stderr)):
    text = "%s, a thread's text: %s" % (name, "0123456789" * 200)
    main_line = "%s, the main thread's line" % name
    written, go_on = threading.Event(), threading.Event()

    def long_line():
        stream.write(text)
        written.set()
        go_on.wait()
        stream.write("\n")

    thread = threading.Thread(target=long_line)
    thread.start()
    written.wait()
    stream.write(main_line + "\n")
    go_on.set()
    thread.join()
    equal(log_lines(main_line), [main_line], name + ": the main thread's line is logged as its own")
    equal(log_lines(text[:40]), [text], name + ": the thread's 2 000 bytes are logged whole, as one line")

# A thread ends with its line unfinished; the next thread's line is its own.
run_in_thread(lambda: sys.stdout.write("the first ended thread's words, unfinished"))
run_in_thread(lambda: print("a later thread's line"))
equal(log_lines("a later thread's line"), ["a later thread's line"], "a later thread's line is its own")
equal(log_lines("the first ended thread's words"), [], "an ended thread's words wait for the end of the run")

report()
# Left for the end of the run: the main thread's line, begun after the first ended thread's and
# before the second's.
sys.stdout.write("the main thread's words, unfinished")
run_in_thread(lambda: sys.stderr.write("the second ended thread's words, unfinished"))

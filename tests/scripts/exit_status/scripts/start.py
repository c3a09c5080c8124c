import atexit
import sys
import core
print("leaving")
# Run as the interpreter ends, after the client has logged what was left unfinished.
atexit.register(sys.stderr.write, "WORDS WRITTEN AS THE INTERPRETER ENDS, UNFINISHED")
sys.exit(3)

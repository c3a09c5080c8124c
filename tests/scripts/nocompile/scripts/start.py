import os
import sys
import core
import lmtest
import helper

here = os.path.dirname(os.path.abspath(helper.__file__))
lmtest.check(sys.dont_write_bytecode, "byte code writing is off")
lmtest.check(not os.path.exists(os.path.join(here, "__pycache__")), "no byte-code folder")
lmtest.report()

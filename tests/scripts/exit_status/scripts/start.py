import sys
import core
print("leaving")
sys.exit(3)

# A stream a script set before it imported core is flushed as core takes the interpreter's
# streams over, and runs the script's Python there. What that raises that is no Exception (an
# interrupt landing there, SystemExit, a BaseException of the script's own) fails the import
# with itself, where it was lost and core was left half made behind an import that seemed to
# succeed. An import after a failed one makes core whole (the binding layer warns of each class
# of the families made before the flush that it registers again: the warnings are not shown
# here).
import sys
import warnings

from lmtest import equal, report


class Halt(BaseException):
    """An exception that is not an Exception, as KeyboardInterrupt and SystemExit are not."""


class Flushing:
    """A stream whose flush raises the kind given, once."""

    def __init__(self, stream, kind):
        self.stream, self.kind = stream, kind

    def write(self, text):
        return self.stream.write(text)

    def flush(self):
        kind, self.kind = self.kind, None
        if kind is not None:
            raise kind()


def imported():
    """The type of what importing core raised, met there or at the next lines (None: none)."""
    try:
        import core  # noqa: F401
        for _ in range(3):
            pass
    except BaseException as error:
        return type(error)
    return None


own = sys.stderr
warnings.simplefilter("ignore", RuntimeWarning)
for kind in (KeyboardInterrupt, SystemExit, Halt):
    sys.stderr = Flushing(own, kind)
    equal(imported(), kind, "core imported with a stream whose flush raises %s: the import raises it" % kind.__name__)
    equal("core" in sys.modules, False, "after the flush raised %s: no core is left behind" % kind.__name__)
    sys.stderr = own
sys.stderr = Flushing(own, None)
equal(imported(), None, "core imported after the failed imports")


def made_anew():
    """What the core made after the failed imports does: its math values, made again by each,
    add, and its events fire (or the error it raises)."""
    try:
        import core
        from core.geom import Vector3
        total = Vector3(1, 2, 3) + Vector3(1, 1, 1)
        fired = []
        event = core.Event()
        event += lambda: fired.append(True)
        event()
        return (total.x, total.y, total.z), fired
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)


equal(made_anew(), ((2.0, 3.0, 4.0), [True]), "the core made after the failed imports adds vectors and fires events")
report()

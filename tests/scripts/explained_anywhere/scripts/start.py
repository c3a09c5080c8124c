# A failed call or set is told in a script's words from any thread, at any depth and with any
# argument. Python explains it; where that cannot run (a call failing inside another's
# explanation) the words are made without it, still naming the call, the argument's place and
# the type of what it got. A value's text is cut alike on every path, and a __repr__ that raises
# shows the type's name; one that raises an interrupt (anything that is not an Exception) lets
# it go on as itself, and so does a handler's note.
import sys
import threading
import traceback

import core
import core.mod as mod
from core.geom import Vector3
from lmtest import check, equal, report

# What a script's words never hold: the binding layer's own.
RAW = ("C++", "did not match", "lvalue", "lexical cast", "client::", "math::")

vector = Vector3(1, 2, 3)
timer = mod.Timer()


def words(action):
    """The text of the error an action raised (None when it raised none)."""
    try:
        action()
    except Exception as error:
        return "%s: %s" % (type(error).__name__, error)
    return None


def scripts_words(text, what):
    check(text is not None and not any(raw in text for raw in RAW), "%s: told in a script's words (%r)" % (what, text))


def set_time(value):
    timer.time = value


CALL = lambda: vector.dot(None)
SET = lambda: set_time("big")
CALL_WORDS = "TypeError: Vector3.dot: argument 1 takes a Vector3 or (x, y, z), got None"
SET_WORDS = "RuntimeError: Timer.time cannot take 'big' (str): it expects float"
equal(words(CALL), CALL_WORDS, "a method call's words")
equal(words(SET), SET_WORDS, "a property set's words")

# --- four threads at once -------------------------------------------------------------------------
# The explanation runs Python code, which lets the other threads run, and they fail meanwhile.
# Switching threads as often as the interpreter will makes that happen in most calls.
heard = {}


def fail_often(name, action):
    got = heard.setdefault(name, {})
    for _ in range(400):
        text = words(action)
        got[text] = got.get(text, 0) + 1


interval = sys.getswitchinterval()
sys.setswitchinterval(1e-6)
threads = [threading.Thread(target=fail_often, args=("%s %d" % (kind, n), action))
           for n in range(2) for kind, action in (("call", CALL), ("set", SET))]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
sys.setswitchinterval(interval)
for name, got in sorted(heard.items()):
    expected = CALL_WORDS if name.startswith("call") else SET_WORDS
    equal(got, {expected: 400}, "thread %s: every failure told as in one thread" % name)

# --- at every depth down to the recursion limit ---------------------------------------------------
# The explanation runs Python code where the call failed: it has room of its own above the limit.
# Only at the deepest level or two may the call itself not get in (RecursionError).
at_depth = {"call": {}, "set": {}}


def down(level):
    try:
        down(level + 1)
    except RecursionError:
        pass
    try:
        vector.dot(None)
    except Exception as error:
        at_depth["call"][level] = "%s: %s" % (type(error).__name__, error)
    try:
        timer.time = "big"
    except Exception as error:
        at_depth["set"][level] = "%s: %s" % (type(error).__name__, error)


down(0)
for kind, expected in (("call", CALL_WORDS), ("set", SET_WORDS)):
    levels = at_depth[kind]
    overflowed = sorted(level for level, text in levels.items() if text.startswith("RecursionError"))
    told = sorted(level for level in levels if level not in overflowed)
    check(len(told) > sys.getrecursionlimit() - 30 and len(overflowed) <= 2 and
          all(level > told[-1] for level in overflowed),
          "a %s: it got in at every level but the deepest (%d levels, overflowed at %s)" % (kind, len(told), overflowed))
    wrong = {level: levels[level] for level in told if levels[level] != expected}
    equal(wrong, {}, "a %s at every depth down to the limit (%d levels) is told as at the top" % (kind, len(told)))

# --- inside an explanation ------------------------------------------------------------------------
# An argument's __repr__ runs while its call is explained; what fails in it is told in words made
# without Python.
inner = []


class Meddling:
    def __repr__(self):
        for action in (CALL, lambda: set_time(None), SET, lambda: Vector3(1, 2, 3, 4), lambda: vector.dot(1, 2),
                       lambda: core.Scene.__init__(), lambda: core.Object.AddEventHandler(name="b", code="x")):
            inner.append(words(action))
        return "Meddling()"


equal(words(lambda: vector.dot(Meddling())),
      "TypeError: Vector3.dot: argument 1 takes a Vector3 or (x, y, z), got Meddling Meddling()",
      "the call whose argument's __repr__ failed calls: its own words")
equal(inner, ["TypeError: Vector3.dot: argument 1 takes a Vector3, got NoneType",
              "TypeError: Timer.time cannot take a value of type NoneType: it expects float",
              "RuntimeError: Timer.time cannot take a value of type str: a text is no number where it expects float",
              "TypeError: Vector3 takes 0, 1 or 3 arguments, got 4",
              "TypeError: Vector3.dot takes 1 argument, got 2",
              "TypeError: Scene.__init__ is called without its object: call it on a Scene, or give the object first",
              "TypeError: Object.AddEventHandler is called without its object: call it on an Object, or give the object "
              "first"],
      "calls and sets failing inside an explanation: the call or set, the place and the type")
for text in inner:
    scripts_words(text, "inside an explanation")


# --- what a __repr__ gives ------------------------------------------------------------------------
class Refusing:
    def __repr__(self):
        raise ValueError("no repr")


class Huge:
    def __repr__(self):
        return "x" * 100_000_000


def huge_set():
    timer.time = Huge()


for what, action, expected in (
        ("a set of a value whose __repr__ raises", lambda: set_time(Refusing()),
         "TypeError: Timer.time cannot take <Refusing> (Refusing): it expects float"),
        ("a call with a value whose __repr__ raises", lambda: vector.dot(Refusing()),
         "TypeError: Vector3.dot: argument 1 takes a Vector3 or (x, y, z), got Refusing"),
        ("a set of a value of a 100 MB __repr__", huge_set,
         "TypeError: Timer.time cannot take " + "x" * 37 + "... (Huge): it expects float"),
        ("a call with a value of a 100 MB __repr__", lambda: vector.dot(Huge()),
         "TypeError: Vector3.dot: argument 1 takes a Vector3 or (x, y, z), got Huge " + "x" * 37 + "..."),
        ("a current scene whose __repr__ raises", lambda: setattr(core.Lib, "scene", Refusing()),
         "TypeError: Lib.scene cannot take <Refusing> (Refusing): it expects a Scene or None"),
        ("a current scene of a 100 MB __repr__", lambda: setattr(core.Lib, "scene", Huge()),
         "TypeError: Lib.scene cannot take " + "x" * 37 + "... (Huge): it expects a Scene or None")):
    text = words(action)
    scripts_words(text, what)
    check(text is not None and text.startswith(expected) and len(text) < 200,
          "%s: %r begins %r and is short" % (what, text if text is None or len(text) < 300 else text[:300] + "...",
                                            expected))


# --- an interrupt raised while a failure is explained ---------------------------------------------
class Halt(BaseException):
    """An exception that is not an Exception, as KeyboardInterrupt and SystemExit are not."""


def interrupting(kind):
    class Interrupting:
        def __repr__(self):
            raise kind()
    return Interrupting()


def raised(action):
    try:
        action()
    except BaseException as error:
        return error
    return None


# It goes on with the traceback the script's own code would give it: the script's frames, then
# __repr__'s, none of the explanation's.
for kind in (KeyboardInterrupt, SystemExit, Halt):
    for what, action in (("a call", lambda: vector.dot(interrupting(kind))),
                         ("a set", lambda: set_time(interrupting(kind))),
                         ("a current scene", lambda: setattr(core.Lib, "scene", interrupting(kind))),
                         ("a constructor's keyword", lambda: core.Text(size=interrupting(kind)))):
        error = raised(action)
        equal(type(error), kind, "%s whose argument's __repr__ raises %s: it goes on" % (what, kind.__name__))
        frames = [(frame.filename == __file__, frame.name) for frame in traceback.extract_tb(error.__traceback__)]
        ours = [(True, "raised"), (True, "<lambda>")] + ([(True, "set_time")] if what == "a set" else [])
        equal(frames, ours + [(True, "__repr__")], "%s whose argument's __repr__ raises %s: its traceback's frames "
              "(from this script, and their names)" % (what, kind.__name__))


# A handler whose call fails is given a note naming it, made by Python: an interrupt met there
# goes on, raised again in the script that fired the event, at its next line.
class Handler:
    """A handler that takes no arguments, whose name raises the interrupt as the note reads it."""

    def __call__(self):
        pass

    def __getattr__(self, name):
        if name == "__qualname__":
            raise KeyboardInterrupt
        raise AttributeError(name)


event = core.Event()
event += Handler()
interrupted = False
try:
    event(sender=None, e=None)
    for _ in range(3):
        pass
except KeyboardInterrupt:
    interrupted = True
check(interrupted, "a KeyboardInterrupt met by a failed handler's note reached the script that fired the event")
report()

#!/usr/bin/python3.11
"""Holds a key down on the X server and lets it go, as a player does, in tests/docs/keys:

  keys_run.py LAUNCHER

Right held for 1.5 s must give KeyDown at the press and more while it is held (the system's
repeat), no KeyUp at all, and a walker that moves while the key is held and stops within the
guide's HOLD of its release, its first repeat coming within that HOLD; P pauses the scene and, heard while it is paused, P
resumes it; F12 with a file named screenshots in the game's current folder writes nothing
and logs nothing, as the row of the guide's table of mistakes says (read from the guide), and
reaches KeyDown as the guide's key table and its words on the launcher's keys say; the pointer
coming onto a widget and leaving it gives MouseEnter and MouseLeave the e the guide's table of
events names; the pointer warped onto the pad (no device moved) and clicked gives the pad's
Click, as the guide says a click goes to the object under the pointer, with e.delta 0, and
the wheel turned over the pad fires nothing, as the guide says; Shift+A and Shift+1
typed during a long frame arrive as "A" and "!", as the guide's key table says; under a German
layout (setxkbmap, put back afterwards) the keys marked Ä, Ö and Y and the key left of Z give
"'", ";", "z" and "\x00", the characters of their places on a US keyboard, the dead acute and
E give "=" and "e", and an é no key gives fires nothing, as the guide says; every key of the
guide's key table but Escape gives the code the table gives it (Num Lock and Pause "\xff",
Print Screen "*", Caps Lock, Scroll Lock, Menu and Super "\x00"), the right-hand Ctrl, Alt,
AltGr and Shift the codes of the left-hand ones, and the keypad's keys the codes the guide's
words give them, Num Lock on or off; N held while
it ends the scene goes on repeating into the next one, where the guide's KeyCarry (written into
the game from the guide's own text) drops those repeats and takes the press of N made after it
was let go; Escape ends the game with status 0. Without DISPLAY or xdotool the test is skipped
(77).
"""
import ast
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from x11play import GameRun, Problems, point_at, xdotool  # noqa: E402

SKIP = 77
GUIDE = os.path.join(HERE, "..", "..", "docs", "authoring.md")
SCREENSHOT_ROW = "| F12 when the `screenshots` folder cannot be made (a file of that name in the way) |"
LAUNCHER_KEYS = "F12 (screenshot) do their work in the launcher\nand still reach `KeyDown` like any other key: F12 arrives as `\"\\x92\"`"
HOVER_ROW = "| `MouseEnter`, `MouseLeave` of entities and widgets | `def h(sender, e)` | the integer `0`,"
SENDER = "`sender` is the object under the pointer as the last frame found it"
SHIFTED = 'Shift+A gives `"A"`, Shift+1 `"!"`'
DRIVING = ("`xdotool search --name Lanternmoor` finds the window",
           "`xdotool keydown Right; sleep 1.2; xdotool keyup Right` holds a key (one `KeyDown` of `\"\\x83\"`, then repeats)")
WHEEL = "turning it fires no event, and `MouseEventArgs.delta` is 0 in every event the engine fires"
BEYOND_ASCII = ("A key gives the character of its place on a US keyboard, whatever layout the player's system is set "
                "to: under a German layout the keys marked \u00c4, \u00d6 and Y give `\"'\"`, `\";\"` and `\"z\"`, and "
                "the key a US keyboard lacks (left of Z on most European keyboards) gives `\"\\x00\"`. No letter "
                "beyond ASCII ever reaches `KeyDown`: for one typed without a key of its own, the keys pressed for it "
                "(a dead key, then E) give their US characters, and one a tool types (`xdotool type \u00e9`) fires "
                "nothing at all")
SHARED = ("Several keys share a code, and nothing tells them apart: Num Lock and Pause both give `\"\\xff\"`, Print "
          "Screen gives the keypad's `\"*\"`, and Caps Lock, Scroll Lock, Menu, the Super (Windows) keys, the key left of "
          "Z and every other key that is no letter, digit or punctuation give `\"\\x00\"`. Both Ctrl keys give "
          "`\"\\x85\"`, both Alt keys (AltGr too) `\"\\x84\"`, both Shift keys `\"\\x86\"`. The keypad gives the codes "
          "of the keys its labels name with Num Lock off, Num Lock on or not: 8, 2, 4 and 6 the arrows, 7 Home, 1 End, "
          "9 Page Up, 3 Page Down, 0 Insert, `.` Delete and 5 `\"5\"`; its `*`, `/`, `-`, `+` and Enter give `\"*\"`, "
          "`\"/\"`, `\"-\"`, `\"+\"` and `\"\\r\"`.")
ISALPHA = ("Num Lock and Pause give `\"\\xff\"`, which is `\"\u00ff\"`, and `\"\u00ff\".isalpha()` is `True`. So ask "
           "`e.isascii()` (or `ord(e) < 0x80`) before asking what kind of character a key gave")
# The X key names of the keys the guide's key table names. Escape is left out: it ends the game.
TABLE_KEYSYMS = {
    "Enter": "Return", "Space": "space", "Tab": "Tab", "Backspace": "BackSpace", "Insert": "Insert",
    "Delete": "Delete", "Home": "Home", "End": "End", "Page Up": "Prior", "Page Down": "Next", "Up": "Up",
    "Down": "Down", "Left": "Left", "Right": "Right", "Alt": "Alt_L", "Ctrl": "Control_L", "Shift": "Shift_L",
    "Num Lock": "Num_Lock", "Pause": "Pause", "Print Screen": "Print", "Caps Lock": "Caps_Lock",
    "Scroll Lock": "Scroll_Lock", "Menu": "Menu", "Super": "Super_L",
    **{"F%d" % n: "F%d" % n for n in range(1, 13)}}
LOCKS = ("Num_Lock", "Caps_Lock", "Scroll_Lock")       # pressed twice, to leave the lock as it was
# The keys the guide's words name beside the table, with what they say each gives.
WORDS_KEYS = [("Control_R", "\x85"), ("Alt_R", "\x84"), ("ISO_Level3_Shift", "\x84"), ("Shift_R", "\x86"),
              ("KP_Equal", "\x00")]
KEYPAD = [("KP_8", "\x80"), ("KP_Up", "\x80"), ("KP_Down", "\x81"), ("KP_Left", "\x82"), ("KP_Right", "\x83"),
          ("KP_Home", "\x97"), ("KP_End", "\x98"), ("KP_Prior", "\x96"), ("KP_Next", "\x95"),
          ("KP_Insert", "\x93"), ("KP_Delete", "\x94"), ("KP_Begin", "5"), ("KP_Multiply", "*"),
          ("KP_Divide", "/"), ("KP_Subtract", "-"), ("KP_Add", "+"), ("KP_Enter", "\r")]
CARRIED = "A key held while a scene ends goes on repeating into the next scene: its repeats reach the new scene's " \
    "`KeyDown` as any press does"


def guide():
    with open(GUIDE, encoding="utf-8") as f:
        return f.read()


def screenshot_row_words():
    """What the guide's table of mistakes says F12 does when it cannot write."""
    with open(GUIDE, encoding="utf-8") as f:
        row = next((line for line in f if line.startswith(SCREENSHOT_ROW)), "")
    return row[len(SCREENSHOT_ROW):].split(" | ")[0].strip()


def lines_between(text, first, last):
    lines = text.splitlines()
    start = next(i for i, line in enumerate(lines) if first in line)
    end = next(i for i, line in enumerate(lines) if last in line)
    return lines[start + 1:end]


def key_carry():
    """The guide's KeyCarry class, as the guide gives it (None when the guide has none)."""
    found = re.search(r"^```python\n(class KeyCarry:\n.*?)\n\n\n# The next scene", guide(), re.S | re.M)
    return found.group(1) + "\n" if found else None


def table_keys(text):
    """(key name, code) for each key of the guide's key table, "F1 ... F10" spread out; the table
    beside "| key | code | key | code |". A key the cells cannot be read for gives the code None."""
    lines = text.splitlines()
    start = next((i for i, line in enumerate(lines) if line.startswith("| key | code | key | code |")), None)
    found = []
    for line in lines[start + 2:] if start is not None else []:
        if not line.startswith("|"):
            break
        cells = [cell.strip() for cell in line.strip().strip("|").split(" | ")]
        for names, codes in zip(cells[0::2], cells[1::2]):
            codes = [ast.literal_eval(code.strip("`")) for code in re.split(r", | \.\.\. ", codes)]
            if " ... " in names:
                first, last = (int(name.strip()[1:]) for name in names.split(" ... "))
                names = ["F%d" % n for n in range(first, last + 1)]
                codes = [chr(c) for c in range(ord(codes[0]), ord(codes[-1]) + 1)]
            else:
                names = names.split(", ")
            for i, name in enumerate(names):
                found.append((name, codes[i] if len(codes) == len(names) else codes[0] if len(codes) == 1 else None))
    return found


def keys_between(text, first, last):
    """The KeyDowns of the first scene between the two lines, as texts."""
    return [ast.literal_eval(found.group(1)) for found in
            (re.match(r"KeyDown (.+) at [\d.]+$", line) for line in lines_between(text, first, last)) if found]


def pressed_apart(run, window, presses):
    """Presses each (keysym, code) in turn, M after each, between K and L; gives the KeyDowns of
    each press, told apart by the Ms, without M's own. xdotool presses a right-hand modifier
    with its left-hand twin (Control_R as Control_L then Control_R), so a press may give
    several: each must be the press's code."""
    before = run.output()
    xdotool("key", "--window", window, "k")
    for keysym, _ in presses:
        xdotool("key", "--window", window, keysym, "m")
    xdotool("key", "--window", window, "l")
    # Waits for L's KeyDown, not for a time: the bound only ends a game that never gives it.
    run.wait_for_count("KeyDown 'l'", before.count("KeyDown 'l'") + 1, 60)
    given = keys_between(run.output()[len(before):], "KeyDown 'k'", "KeyDown 'l'")
    groups = [[]]
    for key in given:
        if key == "m":
            groups.append([])
        else:
            groups[-1].append(key)
    collapsed = [keys[:1] if len(set(keys)) == 1 else keys for keys in groups]
    return collapsed if collapsed[-1] else collapsed[:-1]       # nothing after the last M


def keyboard_layout():
    """The X server's keyboard layout, as setxkbmap names it (None when it cannot say)."""
    if not shutil.which("setxkbmap"):
        return None
    query = subprocess.run(["setxkbmap", "-query"], capture_output=True, text=True).stdout
    found = re.search(r"^layout:\s*(\S+)", query, re.M)
    return found.group(1) if found else None


def set_layout(layout):
    return shutil.which("setxkbmap") and subprocess.run(["setxkbmap", layout]).returncode == 0


def walker_at(text):
    found = re.findall(r"walker at (-?[\d.]+)", text)
    return float(found[-1]) if found else None


def main():
    launcher = os.path.abspath(sys.argv[1])
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        print("skipped: no X display or no xdotool")
        return SKIP
    problems = Problems()
    expect = problems.expect

    with tempfile.TemporaryDirectory(prefix="lm-keys-") as top:
        shutil.copytree(os.path.join(HERE, "keys"), os.path.join(top, "game"))
        carry = key_carry()
        expect(carry is not None, "the guide gives no KeyCarry")
        with open(os.path.join(top, "game", "scripts", "carry.py"), "w", encoding="utf-8") as f:
            f.write(carry or "")
        blocker = os.path.join(top, "screenshots")
        with open(blocker, "w") as f:
            f.write("a file where the screenshots folder would go")
        run = GameRun(launcher, top, top)
        try:
            window = run.window()
            if expect(window and run.wait_for("Keys ready"), "the game never showed its window"):
                xdotool("windowactivate", "--sync", window)
                # The guide tells an author's test to find the window this way and hold a key so.
                expect(window in xdotool("search", "--name", "Lanternmoor").stdout.split(),
                       "xdotool search --name Lanternmoor does not find the game's window")
                expect(all(said in " ".join(guide().split()) for said in DRIVING),
                       "the guide no longer says how a test drives the window: %r" % (DRIVING,))
                time.sleep(0.5)
                xdotool("keydown", "--window", window, "Right")
                time.sleep(1.5)
                held = walker_at(run.output())
                xdotool("keyup", "--window", window, "Right")
                time.sleep(0.3)
                released = walker_at(run.output())
                time.sleep(1.0)
                settled = walker_at(run.output())
                time.sleep(0.5)
                later = walker_at(run.output())
                xdotool("key", "--window", window, "p")
                expect(run.wait_for("paused True"), "P did not pause the scene")
                xdotool("key", "--window", window, "p")
                expect(run.wait_for("paused False"), "P was not heard while the scene was paused")
                xdotool("key", "--window", window, "a")
                expect(run.wait_for("KeyDown 'a'"), "A was not heard")
                xdotool("key", "--window", window, "F12")
                time.sleep(1.0)
                xdotool("key", "--window", window, "b")
                expect(run.wait_for("KeyDown 'b'"), "B was not heard")
                between = lines_between(run.output(), "KeyDown 'a'", "KeyDown 'b'")
                said = [line for line in between
                        if not line.startswith(("walker at", "KeyDown"))]  # the game's own
                expect(LAUNCHER_KEYS in guide(), "the guide no longer says F12 reaches KeyDown as '\\x92'")
                expect(any(line.startswith("KeyDown '\\x92'") for line in between), "F12 did not reach KeyDown as '\\x92': %r" % between)
                words = screenshot_row_words()
                expect(words == "silent", "the guide's row on F12 says %r, not silent" % words)
                expect(not said, "F12 that could not write logged %r" % said)
                expect(os.path.isfile(blocker), "F12 replaced the file in the way")
                point_at(window, (150, 150))
                expect(run.wait_for("MouseEnter pad"), "the pointer coming onto the pad gave no MouseEnter")
                point_at(window, (700, 600))
                expect(run.wait_for("MouseLeave pad"), "the pointer leaving the pad gave no MouseLeave")
                expect(HOVER_ROW in guide(), "the guide's table of events no longer gives MouseEnter e 0")
                for event in ("MouseEnter", "MouseLeave"):
                    expect("%s pad e=0" % event in run.output(), "%s's e is not the integer 0" % event)
                # A warp alone, as another program moves the pointer; the click frames later.
                xdotool("mousemove", "--window", window, 160, 170)
                time.sleep(0.6)
                xdotool("click", "1")
                expect(run.wait_for("Click pad sender=pad at 160,170 delta=0", 5),
                       "a click on the pad after a warp did not reach the pad")
                expect(SENDER in guide(), "the guide no longer says whom a click's sender is")
                # The wheel over the pad: no event, and every mouse event's delta 0.
                xdotool("key", "--window", window, "v")
                expect(run.wait_for("KeyDown 'v'"), "V was not heard")
                for button in ("4", "4", "5"):
                    xdotool("click", button)
                time.sleep(0.5)
                xdotool("key", "--window", window, "w")
                expect(run.wait_for("KeyDown 'w'"), "W was not heard")
                wheel = [line for line in lines_between(run.output(), "KeyDown 'v'", "KeyDown 'w'")
                         if "pad" in line]
                expect(not wheel, "turning the wheel over the pad fired %r" % wheel)
                deltas = re.findall(r"pad .*delta=(-?\d+)", run.output())
                expect(deltas and set(deltas) == {"0"}, "the pad's mouse events gave delta %r" % deltas)
                expect(WHEEL in " ".join(guide().split()), "the guide no longer says the wheel is not reported")
                xdotool("key", "--window", window, "s")
                xdotool("key", "--window", window, "shift+a", "shift+1")
                expect(run.wait_for("KeyDown '!'", 5), "Shift+1 in a long frame did not give '!'")
                typed = re.findall(r"KeyDown '(.)' at", run.output())
                expect(typed[-2:] == ["A", "!"], "Shift+A, Shift+1 in a long frame gave %r" % typed[-4:])
                expect(SHIFTED in guide(), "the guide's key table no longer says what Shift gives")
                # Under a German layout: the keys marked Ä, Ö and Y, the key left of Z, an é no key of
                # that layout gives (xdotool maps it to a spare key for the moment), and é typed with
                # the dead acute.
                layout = keyboard_layout()
                expect(layout, "setxkbmap cannot say the X server's keyboard layout")
                xdotool("key", "--window", window, "x")
                expect(run.wait_for("KeyDown 'x'"), "X was not heard")
                try:
                    expect(set_layout("de"), "setxkbmap could not set a German layout")
                    time.sleep(0.3)
                    xdotool("type", "--window", window, "\u00e4\u00f6y<\u00e9")
                    xdotool("key", "--window", window, "dead_acute", "e")       # é as a player types it
                    time.sleep(0.3)
                finally:
                    set_layout(layout or "us")
                xdotool("key", "--window", window, "c")
                expect(run.wait_for("KeyDown 'c'"), "C was not heard")
                german = [ast.literal_eval(found.group(1)) for found in
                          (re.match(r"KeyDown (.+) at [\d.]+$", line)
                           for line in lines_between(run.output(), "KeyDown 'x'", "KeyDown 'c'")) if found]
                expect(german == ["'", ";", "z", "\x00", "=", "e"],
                       "typed under a German layout, \u00e4\u00f6y<\u00e9 and the dead acute then E gave %r, not the US "
                       "keys' \"'\", \";\", \"z\", \"\\x00\", nothing for \u00e9, \"=\" and \"e\"" % german)
                expect(not any(ord(key) >= 0x80 for key in german), "a letter beyond ASCII reached KeyDown: %r" % german)
                expect(BEYOND_ASCII in " ".join(guide().split()), "the guide no longer says what a key gives under "
                       "another layout")
                # Every key of the guide's table but Escape, and the keys its words name beside it.
                table = table_keys(guide())
                expect(len(table) >= 34 and all(code is not None for _, code in table),
                       "the guide's key table is not read whole: %r" % table)
                unknown = [name for name, _ in table if name != "Escape" and name not in TABLE_KEYSYMS]
                expect(not unknown, "the guide's key table names keys this test cannot press: %r" % unknown)
                presses = [(TABLE_KEYSYMS[name], code) for name, code in table if name in TABLE_KEYSYMS]
                presses += [(keysym, code) for keysym, code in presses if keysym in LOCKS] + WORDS_KEYS
                given = pressed_apart(run, window, presses)
                expect(given == [[code] for _, code in presses],
                       "the keys of the guide's table and words gave %r, where the guide says %r (for %s)"
                       % (given, [[code] for _, code in presses], [keysym for keysym, _ in presses]))
                expect(SHARED in " ".join(guide().split()), "the guide no longer says which keys share a code")
                expect(ISALPHA in " ".join(guide().split()), "the guide no longer says a code may look like a letter")
                # The keypad, Num Lock on (as xdotool types KP_8) or off: the lock's own "\xff" left out.
                keypad = [[key for key in keys if key != "\xff"] for keys in pressed_apart(run, window, KEYPAD)]
                expect(keypad == [[code] for _, code in KEYPAD], "the keypad gave %r, where the guide says %r"
                       % (keypad, [[code] for _, code in KEYPAD]))
                # N held: it ends the scene at once, and its repeats reach the next one.
                xdotool("keydown", "--window", window, "n")
                time.sleep(1.5)
                xdotool("keyup", "--window", window, "n")
                expect(run.wait_for("Keys next scene"), "N did not end the first scene")
                time.sleep(1.2)            # longer than the guide's KeyCarry.hold after the last repeat
                xdotool("key", "--window", window, "n")
                expect(run.wait_for(" taken", 5), "a press of N after it was let go was not taken in the next scene")
                carried = re.findall(r"next scene KeyDown 'n' at [\d.]+ (\w+)", run.output())
                print("N in the next scene: %r" % carried)
                expect(len(carried) >= 3,
                       "N held across the change reached the next scene %d times before the press after it, "
                       "not as repeats" % (len(carried) - 1))
                expect(carried[-1:] == ["taken"] and carried.count("taken") == 1,
                       "KeyCarry took %r: only the press after the release is the player's" % carried)
                expect(CARRIED in " ".join(guide().split()), "the guide no longer says a held key repeats into the next scene")
                xdotool("key", "--window", window, "Escape")
                expect(run.wait_for("Keys finished: 'quit'"), "Escape did not end the game")
                text = run.output()
                downs = text.count("KeyDown '\\x83'")
                print("Right: %d KeyDown, walker at %r held, %r released, %r settled, %r later"
                      % (downs, held, released, settled, later))
                expect(downs >= 3, "a held key gave %d KeyDown, not one and its repeats" % downs)
                # The guide's HOLD outlasts the system's repeat delay, so the walker never stops
                # while the key is held.
                hold = re.search(r"^HOLD = ([\d.]+)", guide(), re.M)
                rights = [float(t) for t in re.findall(r"KeyDown '\\x83' at ([\d.]+)", text)]
                expect(hold and len(rights) >= 2 and rights[1] - rights[0] < float(hold.group(1)),
                       "the first repeat came %s s after the press, past the guide's HOLD %s"
                       % (rights[1] - rights[0] if len(rights) >= 2 else None, hold and hold.group(1)))
                expect("KeyUp" not in text, "a KeyUp fired")
                expect(held is not None and held > 50, "the walker did not move while the key was held")
                expect(settled is not None and released is not None and settled >= released,
                       "the walker went back")
                expect(settled is not None and later == settled, "the walker did not stop after the release")
            status = run.wait()
            expect(status == 0, "exit status %r" % status)
            expect("Traceback" not in run.output(), "a script error")
        finally:
            run.stop()
        print(run.output())
    for p in problems:
        print("keys: %s" % p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

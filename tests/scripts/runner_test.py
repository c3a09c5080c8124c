#!/usr/bin/python3.11
"""Runs tests/scripts/run_game.py on small games, each written to the folder of a scratch game,
and checks the runner's verdict: 0 passed, 1 failed, 77 skipped.

  runner_test.py LAUNCHER RUN_GAME_PY
"""
import os
import subprocess
import sys
import tempfile
import textwrap

PASSED, FAILED, SKIPPED = 0, 1, 77

# (what, start.py, test.txt, the runner's verdict[, other files of the game])
CASES = [
    ("one check that holds", """
        from lmtest import check, report
        check(1 + 1 == 2, "sums")
        report()
     """, "", PASSED),
    ("a failed check", """
        from lmtest import check, report
        check(False, "wrong")
        report()
     """, "", FAILED),
    ("a game that checks nothing", """
        from lmtest import report
        report()
     """, "", FAILED),
    ("a hand-made report of no checks", """
        print("REPORT ok: 0 checks")
     """, "", FAILED),
    ("no report at all", """
        from lmtest import check
        check(True, "made, never reported")
     """, "", FAILED),
    ("a failed check, then a skip", """
        from lmtest import check, skip
        check(False, "wrong")
        skip("pretending something is missing")
     """, "", FAILED),
    ("a failed check, then a hand-made skip and report", """
        import sys
        sys.stderr.write("CHECK FAILED: wrong\\n")
        print("REPORT skipped: pretending")
        print("REPORT ok: 3 checks")
     """, "", FAILED),
    ("a traceback, then a skip", """
        import lmtest
        try:
            1 / 0
        except ZeroDivisionError:
            import traceback
            traceback.print_exc()
        lmtest.skip("pretending something is missing")
     """, "", FAILED),
    ("a report that says failed beside one that says ok", """
        print("REPORT failed: 1 of 2 checks")
        print("REPORT ok: 2 checks")
     """, "", FAILED),
    ("a clean skip", """
        import lmtest
        lmtest.skip("a tool is not installed")
     """, "", SKIPPED),
    ("an expected line that never comes", """
        from lmtest import check, report
        check(True, "fine")
        report()
     """, "expect: a line nobody prints\n", FAILED),
    ("a prepare file whose file the game reads", """
        from lmtest import equal, report
        equal(open("game/prepared.txt").read(), "made before the start", "the prepared file")
        report()
     """, "prepare: scripts/prepare.py\n", PASSED,
     {"scripts/prepare.py": "import tga\nopen('game/prepared.txt', 'w').write('made before the start')\n"}),
    ("a prepare file that fails", """
        from lmtest import check, report
        check(True, "fine")
        report()
     """, "prepare: scripts/prepare.py\n", FAILED, {"scripts/prepare.py": "raise SystemExit(2)\n"}),
    ("a game past its memory cap", """
        from lmtest import check, report
        try:
            hoard = bytearray(3 << 30)
        except MemoryError:
            hoard = None
        check(hoard is not None, "three gigabytes under a cap of two")
        report()
     """, "memory: 2048\n", PASSED if "ASAN_OPTIONS" in os.environ else FAILED),  # no cap under the sanitizer
    ("an unexpected exit status", """
        import sys
        import core
        from lmtest import check, report
        check(True, "fine")
        report()
        sys.exit(3)
     """, "", FAILED),
]


def verdict(launcher, runner, source, settings, files):
    with tempfile.TemporaryDirectory(prefix="lm-runner-") as top:
        game = os.path.join(top, "game")
        os.makedirs(os.path.join(game, "scripts"))
        for path, text in files.items():
            with open(os.path.join(game, path), "w") as out:
                out.write(text)
        with open(os.path.join(game, "scripts", "start.py"), "w") as out:
            # core routes the game's output to the log the runner reads. The marker shows the game ran: a failed verdict must come from the game, not from a
            # launcher that never started.
            out.write('import core\nprint("runner-test game started")\n' + textwrap.dedent(source))
        if settings:
            with open(os.path.join(game, "test.txt"), "w") as out:
                out.write(settings)
        run = subprocess.run([sys.executable, "-B", runner, launcher, game],
                             capture_output=True, timeout=120)
        return run.returncode, run.stdout.decode("utf-8", "replace")


def main():
    launcher, runner = sys.argv[1], sys.argv[2]
    wrong = 0
    for what, source, settings, expected, *files in CASES:
        got, output = verdict(launcher, runner, source, settings, files[0] if files else {})
        if "runner-test game started" not in output and "the prepare file failed" not in output:
            got = -1  # the launcher never ran the game, and no prepare file stopped it
        mark = "ok" if got == expected else "WRONG"
        print("%-5s %-50s exit %d, expected %d" % (mark, what, got, expected))
        if got != expected:
            wrong += 1
            print(textwrap.indent(output.strip(), "      | "))
    print("%d of %d verdicts wrong" % (wrong, len(CASES)))
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3.11
"""Runs one script test: a small game folder whose "start" exercises the engine through core.

  run_game.py LAUNCHER GAME_FOLDER

The game folder is copied into a fresh temporary folder (the launcher's current folder, so
byte code and logs never touch the tree) together with lmtest.py and the asset writers a test
may use (blockfile.py, tga.py, effectfile.py), and the launcher runs it
headless with a temporary per-user folder. The test fails on a failed check, a traceback in
the output, a missing "REPORT ok: N checks" line or one with no checks at all, or an
unexpected exit status, or a launcher that hangs (HANG_SECONDS). An optional file
test.txt in the game folder adjusts that, one setting a line:
  args: SWITCHES        more switches after -g=game
  expect: TEXT          a line of the output (stdout and system.log) must contain TEXT
  expect-stderr: TEXT   the launcher's standard error must contain TEXT
  expect-before-quit: TEXT  a line of standard output before "Launcher quit" must contain TEXT
  stderr: merged        standard error goes into standard output's pipe, in the order written
  traceback: expected   a traceback is part of the test
  report: none          the game prints no report
  status: N             the expected exit status (default 0)
  memory: MB            the launcher's address space is capped at MB megabytes (not under
                        AddressSanitizer, whose shadow takes terabytes of address space)
  prepare: FILE         a Python file of the game run before the launcher, in its current
                        folder, with the asset writers importable: for files the engine reads
                        as it starts (packages); the test fails when it fails
  game-folder: NAME     the name the game is copied as and -g names (default game); \\xNN
                        stands for a byte of any value, so a name need not be UTF-8
  data-folder: NAME     the same for XDG_DATA_HOME, the per-user folder's parent (default data)
  run: alone            read by CMake, not here: CTest runs the game with no other test beside it
The files in the game's cwd/ folder (language.txt, say) are placed in the current folder.
A game that cannot run here prints "REPORT skipped: why"; when nothing failed before it (no
failed check, no traceback, exit status 0) the runner exits with 77, which CTest shows as a
skipped test; otherwise the failure stands. tools/test.sh fails on any skipped test, so a skip
is only for a need outside the system (a tool missing when run by hand), never a symptom.
"""
import os
import re
import resource
import shutil
import codecs
import subprocess
import sys
import tempfile

REPORT_OK = re.compile(r"REPORT ok: (\d+) checks?\b")
# Only a hang is stopped by the clock: the slowest game takes some 15 s alone, and a machine
# busy with other work may take many times that. A game that must be quick judges itself by the
# work it counts or its main thread's CPU time.
HANG_SECONDS = 300


def folder_name(text):
    """A folder's name as test.txt writes it, \\xNN a byte, as a str that os.fsencode makes
    those bytes of."""
    return os.fsdecode(codecs.escape_decode(text.encode("utf-8"))[0])


def settings(folder):
    result = {"args": [], "expect": [], "expect-stderr": [], "expect-before-quit": [], "expect-in-order": [],
              "traceback": "", "report": "ok", "status": "0", "stderr": "apart", "memory": "",
              "game-folder": "game", "data-folder": "data"}
    path = os.path.join(folder, "test.txt")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#"):
                    continue
                key, _, value = line.partition(": ")
                if key == "args":
                    result["args"] += value.split()
                elif key in ("expect", "expect-stderr", "expect-before-quit", "expect-in-order"):
                    result[key].append(value)
                else:
                    result[key] = value
    return result


def main():
    launcher, game = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    name = os.path.basename(game)
    config = settings(game)
    with tempfile.TemporaryDirectory(prefix="lm-script-") as top:
        game_folder, data_folder = folder_name(config["game-folder"]), folder_name(config["data-folder"])
        shutil.copytree(game, os.path.join(top, game_folder))
        scripts = os.path.join(top, game_folder, "scripts")
        os.makedirs(scripts, exist_ok=True)
        shutil.copy(os.path.join(os.path.dirname(__file__), "lmtest.py"), scripts)
        # The asset writers, so that a test can write the files it reads.
        tools = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "assets")
        for writer in sorted(os.listdir(tools)):
            if not writer.endswith(".py"):
                continue
            shutil.copy(os.path.join(tools, writer), scripts)
        cwd = os.path.join(game, "cwd")
        if os.path.isdir(cwd):
            shutil.copytree(cwd, top, dirs_exist_ok=True)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null",
                   HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, data_folder))
        env.pop("DISPLAY", None)  # a failed start must not wait on a message box
        if config.get("prepare"):
            made = subprocess.run([sys.executable, "-B", os.path.join(top, game_folder, config["prepare"])],
                                  cwd=top, env=dict(env, PYTHONPATH=scripts), stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=HANG_SECONDS)
            if made.returncode != 0:
                print(made.stdout.decode("utf-8", "replace") + made.stderr.decode("utf-8", "replace"))
                print("%s: the prepare file failed (exit status %d)" % (name, made.returncode))
                return 1
        cap = None
        if config["memory"] and "ASAN_OPTIONS" not in env:
            # glibc reserves 64 MB of address space for each thread's arena: two arenas keep
            # the cap about the memory used, not the threads the drivers start.
            env["MALLOC_ARENA_MAX"] = "2"
            # Likewise the software renderer's threads, one a core, each reserving a stack of
            # the size limit's: on a machine of many cores, or with a larger stack limit, they
            # alone would take the room the cap leaves the game.
            env["LP_NUM_THREADS"] = "4"
            limit = int(config["memory"]) << 20
            stack = 8 << 20

            def cap():
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
                _, hard = resource.getrlimit(resource.RLIMIT_STACK)
                if hard == resource.RLIM_INFINITY or hard >= stack:
                    resource.setrlimit(resource.RLIMIT_STACK, (stack, hard))
        try:
            merged = config["stderr"] == "merged"
            run = subprocess.run([launcher, "-g=" + game_folder] + config["args"], cwd=top, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT if merged else subprocess.PIPE,
                                 timeout=HANG_SECONDS, preexec_fn=cap)
        except subprocess.TimeoutExpired:
            print("%s: the launcher did not end within %d s" % (name, HANG_SECONDS))
            return 1
        out = run.stdout.decode("utf-8", "replace")
        err = run.stderr.decode("utf-8", "replace") if run.stderr else ""
        log_path = os.path.join(top, data_folder, "Brindlecraft", "Lanternmoor", "system.log")
        log = open(log_path, encoding="utf-8", errors="replace").read() if os.path.exists(log_path) else ""

    print(out)
    if err:
        print("--- standard error ---\n" + err)
    problems = []
    lines = out.splitlines() + log.splitlines()
    # Failures are judged first: a game that failed a check or printed a traceback has failed,
    # whatever it reports or skips afterwards.
    if any("CHECK FAILED" in l for l in lines + err.splitlines()):
        problems.append("a check failed")
    if config["traceback"] != "expected" and "Traceback (most recent call last)" in out + log + err:
        problems.append("a traceback was printed")
    if any("REPORT failed" in l for l in lines):
        problems.append("the report says failed")
    skipped = [l for l in lines if "REPORT skipped" in l]
    if skipped and not problems and run.returncode == 0:
        return 77
    if skipped:
        problems.append("skipped after a failure")
    if config["report"] == "ok":
        counts = [int(m.group(1)) for m in (REPORT_OK.search(l) for l in lines) if m]
        if not counts:
            problems.append("no 'REPORT ok: N checks' line")
        elif 0 in counts:
            problems.append("the report saw no checks: a game that checks nothing proves nothing")
    for text in config["expect"]:
        if not any(text in l for l in lines):
            problems.append("no output line contains %r" % text)
    output = out.splitlines()
    before_quit = output[:output.index("Launcher quit")] if "Launcher quit" in output else []
    for text in config["expect-before-quit"]:
        if not any(text in l for l in before_quit):
            problems.append("no output line before 'Launcher quit' contains %r" % text)
    at = 0
    for text in config["expect-in-order"]:
        found = next((i for i in range(at, len(before_quit)) if text in before_quit[i]), None)
        if found is None:
            problems.append("no output line before 'Launcher quit', after the one matched before it, contains %r"
                            % text)
            break
        at = found + 1
    for text in config["expect-stderr"]:
        if text not in err:
            problems.append("standard error lacks %r" % text)
    if run.returncode != int(config["status"]):
        problems.append("exit status %d, expected %s" % (run.returncode, config["status"]))
    for p in problems:
        print("%s: %s" % (name, p))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

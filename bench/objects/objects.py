#!/usr/bin/python3
"""What a script object costs to hold, what adding time handlers costs as they grow, and what a
script's firing of an event costs against a plain Python call, and what setting a number property
costs against the binding layer's own setter: measured inside a game played by
the real launcher, so the interpreter is set up as a game's is.

    bench/objects/objects.py LAUNCHER [BEFORE_LAUNCHER] [--count N] [--rounds R]

The game (bench/objects/game) makes N objects (100 000 unless told) of each kind and keeps them:
each memory figure is the growth of the process's resident memory over N, beside the part of
it malloc holds (the C and C++ heap, and the interpreter's larger blocks) and the interpreter's
own blocks per object; a plain Python object holding the same five values is measured beside
them. The time handlers are N/10 and N/2.5 AddTimeHandler calls on one widget, each at its own
millisecond (constant time when both cost the same per call), against Python compiling the same
handler text and keeping it by its time. Firing is event(sender=None, e=i) from a script loop,
against the plain call handler(sender=None, e=i) in the same loop and run. Setting is
text.size = 12.5 from a script loop, against the same loop over a subclass whose size is a plain
property around the binding layer's own setter.

Given a second launcher (another build of the tree), every round plays both in turn and each
figure is printed for both, with the ratio; the figures are medians of the rounds. The lines
"FIGURE | ..." are the ones bench/run-all collects.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MEASURE = re.compile(r"^MEASURE (\S+) (\S+)$")


def play(launcher, part, count):
    with tempfile.TemporaryDirectory(prefix="lm-bench-") as top:
        shutil.copytree(os.path.join(HERE, "game"), os.path.join(top, "game"))
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null",
                   HOME=os.path.join(top, "home"), XDG_DATA_HOME=os.path.join(top, "data"),
                   LM_BENCH_PART=part, LM_BENCH_COUNT=str(count))
        env.pop("DISPLAY", None)
        run = subprocess.run([os.path.abspath(launcher), "-g=game"], cwd=top, env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=600)
    out = run.stdout.decode("utf-8", "replace")
    figures = {}
    for line in out.splitlines():
        m = MEASURE.match(line.strip())
        if m:
            figures.setdefault(m.group(1), []).append(float(m.group(2)))
    if not figures:
        sys.exit("the game measured nothing:\n" + out + run.stderr.decode("utf-8", "replace"))
    return {k: min(v) if k.startswith(("fire.", "set.")) else v[0] for k, v in figures.items()}


def figure(what, unit, engine, baseline):
    text = lambda v: "%.0f" % v if v >= 100 else "%.1f" % v if v >= 10 else "%.2f" % v if v >= 1 else "%.3g" % v
    print("FIGURE | %s | %s %s | %s %s | %.2f" % (what, text(engine), unit, text(baseline), unit, engine / baseline))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("launcher")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--count", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    builds = [("this", args.launcher)] + ([("before", args.before)] if args.before else [])
    rounds = {name: [] for name, _ in builds}
    for _ in range(args.rounds):
        for name, launcher in builds:
            got = play(launcher, "time", args.count)
            got.update(play(launcher, "memory", args.count))
            rounds[name].append(got)
    medians = {name: {k: statistics.median(r[k] for r in runs) for k in runs[0]} for name, runs in rounds.items()}
    m = medians["this"]
    before = medians.get("before")

    print("%d objects of each kind; medians of %d rounds%s" % (
        args.count, args.rounds, ", this build beside the one before" if before else ""))
    rows = [
        ("core.Object, bytes resident", "object.resident"), ("  of which malloc", "object.heap"),
        ("  interpreter blocks", "object.blocks"),
        ("core.Widget, bytes resident", "widget.resident"), ("  of which malloc", "widget.heap"),
        ("  interpreter blocks", "widget.blocks"),
        ("plain Python object, bytes resident", "plain.resident"),
        ("script firing event(sender=, e=), ns", "fire.event"),
        ("script firing an object's Click, ns", "fire.objects_event"),
        ("plain Python call handler(sender=, e=), ns", "fire.plain"),
        ("a script setting Text.size, ns", "set.guarded"),
        ("the binding's own setter under a property, ns", "set.bare"),
        ("AddTimeHandler, %d on a widget, µs each" % max(10, args.count // 10), "handlers.few"),
        ("AddTimeHandler, %d on a widget, µs each" % max(40, int(args.count / 2.5)), "handlers.many"),
        ("plain Python compile and keep, µs each", "handlers.plain_many"),
    ]
    for label, key in rows:
        line = "  %-46s %10.2f" % (label, m[key])
        if before:
            line += "   before %10.2f   ratio %5.2f" % (before[key], m[key] / before[key])
        print(line)
    print("ratios")
    for name, f in medians.items():
        print("  %-6s script firing / plain call %.2f; object's event / plain call %.2f; "
              "AddTimeHandler per call, many / few %.2f" % (
                  name, f["fire.event"] / f["fire.plain"], f["fire.objects_event"] / f["fire.plain"],
                  f["handlers.many"] / f["handlers.few"]))
    n = str(args.count)
    figure("bytes per core.Object among " + n + " vs a plain Python object", "B", m["object.resident"], m["plain.resident"])
    figure("bytes per core.Widget among " + n + " vs a plain Python object", "B", m["widget.resident"], m["plain.resident"])
    figure("a script firing an event vs the plain Python call", "ns", m["fire.event"], m["fire.plain"])
    figure("a script setting a float property vs the binding's own setter", "ns", m["set.guarded"], m["set.bare"])
    figure("AddTimeHandler with %d on the widget vs compiling them in Python" % int(args.count / 2.5), "µs",
           m["handlers.many"], m["handlers.plain_many"])


if __name__ == "__main__":
    main()

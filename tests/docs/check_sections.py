#!/usr/bin/python3.11
"""Keeps the source tree's section markers in one form and the long files' indexes true.

  check_sections.py SOURCE_DIR

A section marker is "// --- name " (Python: "# --- name ") followed by dashes to column 100,
indented when it sits in a class body; a name too long for that keeps three closing dashes.
Any other comment line that opens with a run of dashes or equals signs is an old-style marker.
A file over 400 lines carries an index in its top comment: "// Sections:" and then one
"//   name" line per marker, in the order of the markers. Prints every fault; exits 1 on any."""
import os
import re
import sys

FOLDERS = ("engine", "launcher", "renderer", "platform", "include", "tests", "bench", "tools",
           "game")
SKIPPED = (os.path.join("tests", "fuzz", "corpus"),)
WIDTH = 100
LONG = 400


def lead_of(path):
    return "#" if path.endswith(".py") else "//"


def source_files(root):
    for folder in FOLDERS:
        for here, dirs, files in os.walk(os.path.join(root, folder)):
            rel = os.path.relpath(here, root)
            dirs[:] = sorted(d for d in dirs
                             if os.path.join(rel, d) not in SKIPPED and d != "__pycache__")
            for name in sorted(files):
                if name.endswith((".cpp", ".h", ".py")):
                    yield os.path.join(here, name)


def top_comment_end(lines, lead):
    """Index of the first line past the file's opening comment (and a module docstring)."""
    i = 0
    if lead == "#" and lines and lines[0].startswith("#!"):
        i = 1
    if lead == "#" and i < len(lines) and lines[i].lstrip().startswith(('"""', "'''")):
        quote = lines[i].lstrip()[:3]
        rest = lines[i].lstrip()[3:]
        if quote not in rest:
            i += 1
            while i < len(lines) and quote not in lines[i]:
                i += 1
        i += 1
    while i < len(lines) and (not lines[i].strip() or lines[i].startswith(lead)) \
            and not lines[i].startswith(lead + " --- "):
        i += 1
    return i


def check(path, rel):
    lead = lead_of(path)
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    faults = []
    dashed = re.compile(r"^\s*" + re.escape(lead) + r"\s*(-{2,}|={2,})")
    good = re.compile(r"^(\s*)" + re.escape(lead) + r" --- (\S(?:.*?\S)?) (-{3,})$")
    markers = []
    for number, line in enumerate(lines, 1):
        if not dashed.match(line):
            continue
        m = good.match(line)
        ok = bool(m) and not m.group(2).endswith("-") and (
            len(line) == WIDTH or (len(line) > WIDTH and m.group(3) == "---"))
        if not ok:
            faults.append("%s:%d: not a section marker of the house form: %s"
                          % (rel, number, line.strip()))
        else:
            markers.append(m.group(2))

    end = top_comment_end(lines, lead)
    heading = lead + " Sections:"
    starts = [i for i, line in enumerate(lines) if line.rstrip() == heading]
    index = None
    if starts:
        start = starts[0]
        if len(starts) > 1:
            faults.append("%s: more than one section index" % rel)
        if start >= end:
            faults.append("%s:%d: the section index is not in the top comment" % (rel, start + 1))
        entry = re.compile("^" + re.escape(lead) + r"   (\S.*)$")
        index = []
        for line in lines[start + 1:]:
            m = entry.match(line)
            if not m:
                break
            index.append(m.group(1).rstrip())
    if len(lines) > LONG and index is None:
        faults.append("%s: %d lines and no section index in its top comment" % (rel, len(lines)))
    if len(lines) > LONG and not markers:
        faults.append("%s: %d lines and no section markers" % (rel, len(lines)))
    if index is not None and index != markers:
        faults.append("%s: the section index lists %s but the markers are %s"
                      % (rel, index, markers))
    return faults


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    root = os.path.abspath(sys.argv[1])
    faults = []
    count = 0
    for path in source_files(root):
        count += 1
        faults += check(path, os.path.relpath(path, root))
    for fault in faults:
        print(fault)
    print("%d files, %d faults" % (count, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

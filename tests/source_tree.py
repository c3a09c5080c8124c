#!/usr/bin/python3.11
"""Whether a test run left the source tree as it found it: ctest runs `record` before its first
test and `compare` after its last (tests/CTestCustom.cmake.in), and the run fails when a file or
folder of the tree was added, removed or changed meanwhile. A test that writes into the tree (a
byte-code cache beside a module it imported, a file of its own) leaves work for the next build:
tools/CMakeLists.txt globs the folders of tools/, so a new one there runs CMake again.

    source_tree.py record SOURCE STATE     lists the tree into the file STATE
    source_tree.py compare SOURCE STATE    lists it again; exit status 1 and the differences
                                           when they differ

The listing holds every path with its kind, size and time of last change, a folder's too (a file
made and removed again changes it). Left out: .git, and build folders (a folder holding
CMakeCache.txt), which tests write by design.
"""
import os
import sys


def listing(top):
    entries = {}
    for folder, folders, files in os.walk(top):
        folders[:] = sorted(f for f in folders if f != ".git"
                            and not os.path.exists(os.path.join(folder, f, "CMakeCache.txt")))
        for name in [""] + folders + files:
            path = os.path.join(folder, name) if name else folder
            info = os.lstat(path)
            kind = "folder" if os.path.isdir(path) and not os.path.islink(path) else "file"
            size = 0 if kind == "folder" else info.st_size
            entries[os.path.relpath(path, top)] = "%s %d %d" % (kind, size, info.st_mtime_ns)
    return entries


def main():
    command, top, state = sys.argv[1:4]
    now = listing(top)
    if command == "record":
        os.makedirs(os.path.dirname(state), exist_ok=True)
        with open(state, "w", encoding="utf-8", errors="surrogateescape") as f:
            for path in sorted(now):
                f.write("%s\t%s\n" % (path, now[path]))
        return 0
    before = {}
    with open(state, encoding="utf-8", errors="surrogateescape") as f:
        for line in f:
            path, _, entry = line.rstrip("\n").rpartition("\t")
            before[path] = entry
    changes = (["added: " + p for p in sorted(set(now) - set(before))] +
               ["removed: " + p for p in sorted(set(before) - set(now))] +
               ["changed: " + p for p in sorted(set(now) & set(before)) if now[p] != before[p]])
    if not changes:
        return 0
    print("The test run changed the source tree %s (%d paths); tests must write elsewhere:" % (top, len(changes)))
    for change in changes[:40]:
        print("  " + change)
    return 1


if __name__ == "__main__":
    sys.exit(main())

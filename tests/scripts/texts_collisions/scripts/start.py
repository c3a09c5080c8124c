# Keys whose hashes are equal are still different keys: each reads its own text, none is taken
# for a duplicate of another, and a key written again (in any case) is still a duplicate.
import os
import tempfile

import core.text
from lmtest import equal, report

# Pairs of keys of one djb2 hash (upper-cased), at the start, the middle and the end of a key,
# and three keys of one hash.
COLLIDING = (("AZ", "B9"), ("TITLEAZ", "TITLEB9"), ("AZQUIT", "B9QUIT"), ("AAZ", "AB9"),
             ("AZ9", "B99"), ("AZZ", "B9Z"))
KEYS = sorted({key for pair in COLLIDING for key in pair})


def load(text):
    """A new table of the file's entries, and the lines it wrote on the standard output."""
    with open("game/collide.txt", "w", newline="\n") as f:
        f.write(text)
    with tempfile.TemporaryFile() as out:
        saved = os.dup(1)
        os.dup2(out.fileno(), 1)
        try:
            texts = core.text.Localization("collide.txt")
        finally:
            os.dup2(saved, 1)
            os.close(saved)
        out.seek(0)
        return texts, out.read().decode().splitlines()


# The tester's file: two keys of one hash.
texts, said = load("*AZ\nfirst text\n*B9\nsecond text\n")
equal(said, [], "AZ and B9 are not duplicates")
equal((texts.AZ, texts.B9, texts.GetString("az"), texts.b9), ("first text", "second text") * 2, "AZ and B9 keep their texts")

texts, said = load("".join("*%s\ntext of %s\n" % (key, key) for key in KEYS))
equal(said, [], "no colliding key is taken for a duplicate")
for key in KEYS:
    equal((texts.GetString(key), texts.GetString(key.lower())), ("text of " + key,) * 2, key + " reads its own text")
equal(texts.GetString("BZ"), "BZ", "a key of no entry is itself")

# Real duplicates among colliding keys: reported with the key as written, the later text wins,
# and the other key of the hash keeps its text.
texts, said = load("*AZ\none\n*B9\ntwo\n*az\nthree\n*B9\nfour\n")
equal(said, ["Duplicate localization entry for az", "Duplicate localization entry for B9"], "real duplicates are reported")
equal((texts.AZ, texts.B9), ("three", "four"), "the later texts win")

# Clear empties the table; entries read afterwards are new, not duplicates.
texts.Clear()
equal(texts.AZ, "AZ", "Clear removes the entries")
texts.AddFile("collide.txt")
equal((texts.AZ, texts.B9), ("three", "four"), "read again after Clear")
os.remove("game/collide.txt")
report()

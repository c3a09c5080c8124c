# Thirty-two thousand keys that all share the engine's string hash (djb2 of the upper-cased key),
# about a megabyte of file: they load in a small part of a second of the main thread, each reads
# its own text, and a key written again among them is still reported as a duplicate.
import itertools
import os
import tempfile
import time

import core.text
from lmtest import SANITIZED, check, equal, report

SLOWER = 3.0 if SANITIZED else 1.0  # the sanitizers' build runs some three times slower


def djb2(text):
    h = 5381
    for byte in text.encode():
        h = (h * 33 + byte) & 0xFFFFFFFF
    return h


# "0Q" and "10" add the same to the hash (48 * 33 + 81 == 49 * 33 + 48), and so do any two keys
# made of as many such pieces: fifteen pieces make 2 ** 15 keys of one hash, none with a letter
# that upper-casing changes.
KEYS = ["".join(pieces) for pieces in itertools.product(("0Q", "10"), repeat=15)]
equal(len({djb2(key) for key in KEYS}), 1, "the %d keys share one hash" % len(KEYS))


def load(text):
    """A new table of the text's entries, the lines it wrote on the standard output, and the
    main thread's seconds the loading took."""
    with open("game/one_hash.txt", "w", newline="\n") as f:
        f.write(text)
    with tempfile.TemporaryFile() as out:
        saved = os.dup(1)
        os.dup2(out.fileno(), 1)
        try:
            start = time.thread_time()
            texts = core.text.Localization("one_hash.txt")
            spent = time.thread_time() - start
        finally:
            os.dup2(saved, 1)
            os.close(saved)
        out.seek(0)
        return texts, out.read().decode().splitlines(), spent


body = "".join("*%s\n%d\n" % (key, n) for n, key in enumerate(KEYS))
texts, said, spent = load(body)
print("%d keys of one hash, %d bytes: loaded in %.3f s of the main thread" % (len(KEYS), len(body), spent))
check(spent < 0.5 * SLOWER, "%d keys of one hash load in %.2f s of the main thread" % (len(KEYS), spent))
equal(said, [], "no key of the one hash is taken for a duplicate of another")
equal([texts.GetString(key) for key in KEYS], [str(n) for n in range(len(KEYS))], "every key reads its own text")
equal(texts.GetString("0Q" * 14 + "11"), "0Q" * 14 + "11", "a key of no entry is itself")

# A key written again among them, the second time in lower case.
texts, said, spent = load(body + "*%s\nagain\n" % KEYS[12345].lower())
equal(said, ["Duplicate localization entry for %s" % KEYS[12345].lower()], "a key written again is reported as written")
equal((texts.GetString(KEYS[12345]), texts.GetString(KEYS[12346])), ("again", "12346"), "the later text wins; the next key keeps its own")
os.remove("game/one_hash.txt")
report()

# The game's texts as the engine starts, packaged as a game ships them: which.txt in
# language/en/pak0.pak and language/de/pak0.pak; and loose.txt loose in both folders.
import os

import package

for folder, word in (("en", b"English"), ("de", b"Deutsch")):
    os.makedirs("game/language/" + folder, exist_ok=True)
    package.write_package("game/language/%s/pak0.pak" % folder, [package.deflated("which.txt", b"*which\n" + word + b"\n")])
    with open("game/language/%s/loose.txt" % folder, "wb") as f:
        f.write(b"*loose\n" + word + b"\n")

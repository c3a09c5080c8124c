# The packages the game's search folders hold as the engine starts, the language being de:
# texts packaged in the game folder under their whole names and in the language folders under
# their short ones, one name in two packages of a folder and in two folders' packages, and the
# packaged copies of names that an empty loose file hides.
import os

import package

for folder in ("game/language/de", "game/language/en", "game/levels"):
    os.makedirs(folder, exist_ok=True)


def texts(path, members):
    package.write_package(path, [package.deflated(name, text.encode("utf-8")) for name, text in members])


texts("game/pak0.pak", [("language/de/hud.txt", "*Score\nPunkte\n"),
                        ("language/en/hud.txt", "*Score\nScore\n"),
                        ("order.txt", "*Which\npak0\n"),
                        ("menu.txt", "*Title\nthe game folder's pak0\n"),
                        ("levels/hidden.xml", "<level name=\"packaged\"/>"),
                        ("hidden.txt", "*Hidden\npackaged\n")])
texts("game/pak1.pak", [("order.txt", "*Which\npak1\n"),
                        ("levels/hollow.xml", "")])
texts("game/language/de/pak0.pak", [("menu.txt", "*Title\nDas Abenteuer beginnt\n"),
                                    ("both.txt", "*Both\npackaged German\n")])
texts("game/language/en/pak0.pak", [("menu.txt", "*Title\nAdventure begins\n"),
                                    ("credits.txt", "*Credits\nMade by us\n")])
# Loose beside the packages: an English text that a packaged German one of its name cannot
# hide, and empty files that hide their packaged copies.
with open("game/language/en/both.txt", "w", encoding="utf-8") as f:
    f.write("*Both\nloose English\n")
open("game/levels/hidden.xml", "w").close()
open("game/hidden.txt", "w").close()

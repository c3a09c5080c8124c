# What the game's folder holds as the engine starts: packages numbered with a gap (pak0.pak and
# pak2.pak, no pak1.pak), an Ogg sound written by sox as the guide's "Sound and music" says, and
# the same sound packaged as music/tune.ogg.
import os
import subprocess

import package

os.makedirs("game/sounds", exist_ok=True)
subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "game/sounds/bell.ogg", "synth", "0.2", "sine", "880"],
               check=True)
with open("game/sounds/bell.ogg", "rb") as f:
    tune = f.read()
package.write_package("game/pak0.pak", [package.deflated("gap/before.txt", b"*Before\nread\n"),
                                        package.stored("music/tune.ogg", tune)])
package.write_package("game/pak2.pak", [package.deflated("gap/after.txt", b"*After\nnever read\n")])
# A language folder's package that is not named pakN.pak: never read.
os.makedirs("game/language/en", exist_ok=True)
package.write_package("game/language/en/texts.pak", [package.deflated("extra.txt", b"*Extra\npackaged\n")])

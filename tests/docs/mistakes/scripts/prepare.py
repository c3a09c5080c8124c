# What the game's folder holds as the engine starts: packages numbered with a gap (pak0.pak and
# pak2.pak, no pak1.pak), and an Ogg sound written by sox as the guide's "Sound and music" says.
import os
import subprocess

import package

package.write_package("game/pak0.pak", [package.deflated("gap/before.txt", b"*Before\nread\n")])
package.write_package("game/pak2.pak", [package.deflated("gap/after.txt", b"*After\nnever read\n")])
os.makedirs("game/sounds", exist_ok=True)
subprocess.run(["sox", "-n", "-r", "22050", "-c", "1", "game/sounds/bell.ogg", "synth", "0.2", "sine", "880"],
               check=True)

# The packages the engine mounts as it starts, written before the launcher runs: two members of
# 511 MB of zeros in 1 MB, 530 KB of junk claiming 512 MB and 250 MB, 70 000 members counted
# by a zip64 end record, and two directory entries sharing one local header.
import random

import package
import tga

package.write_package("game/pak0.pak", [package.zeros("textures/bomb1.tga", 511 << 20),
                                        package.zeros("textures/bomb2.tga", 511 << 20)])

junk = random.Random(48).randbytes(530 << 10)
package.write_package("game/pak1.pak", [package.claiming("textures/junk.tga", junk, 512 << 20),
                                        package.claiming("textures/junk2.tga", junk, 250 << 20)])

many = [package.stored("many/%d.txt" % i, b"%d" % i) for i in range(70000)]
many.append(package.stored("textures/last.tga", tga.encode_tga(tga.solid(8, 4, (0, 200, 0)))))
package.write_package("game/pak2.pak", many, zip64=True)

twin_a = package.stored("textures/twin_a.tga", tga.encode_tga(tga.solid(4, 4, (255, 0, 0))))
twin_b = package.stored("textures/twin_b.tga", tga.encode_tga(tga.solid(4, 4, (0, 0, 255))))
twin_b.local_of = 0
package.write_package("game/pak3.pak", [twin_a, twin_b])

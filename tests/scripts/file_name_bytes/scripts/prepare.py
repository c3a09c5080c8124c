# The package the engine mounts as it starts: every kind of file under packed/, its name holding
# the byte 0xFF, and a member whose stored name holds a NUL.
import named_files
import package

members = [package.stored(name, data) for name, data in named_files.files("packed").items()]
members.append(package.stored(b"pk/nul\0after.xml", b'<root kind="nul"/>'))
package.write_package("game/pak0.pak", members)

// What reading a hostile package costs in memory: a member is given no more memory than its
// data yields, whatever its headers claim, and a refused member none at all.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include "launcher/FileSystem.h"
#include "support/CountingAllocator.h"
#include "support/FakeFramework.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

using namespace ziptest;

namespace {

// Bytes that are no deflate stream past their first few: what junk inflates to before the
// inflater gives up.
std::string Junk(size_t size) {
    std::string bytes(size, '\0');
    uint32_t s = 2463534242u;
    for (char& c : bytes) {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        c = char(s);
    }
    return bytes;
}

struct HostileMember {
    const char* what;
    std::string package;  // pak0.pak with the one member "m.bin"
    const char* line;     // what the error line says of m.bin
};

// Each member claims hundreds of megabytes; reading it must not cost more than a few
// times the package itself (a true stream is given what it yields as it yields it).
TEST(PackageMemory, AMemberIsGivenNoMoreMemoryThanItsDataYields) {
    uint32_t crc = 0;
    const std::string zeros = DeflatedZeros(300u << 20, crc);
    ZipWriter bomb;
    bomb.AddPacked("m.bin", zeros, 300u << 20, crc);
    ZipWriter junk;  // 530 KB of junk claiming 250 MB: within what deflate could give
    junk.AddPacked("m.bin", Junk(530u << 10), 250u << 20, 0);
    const HostileMember cases[] = {
        {"300 MB of zeros in 300 KB", bomb.Build(), " is 314572800 bytes, more than the"},
        {"530 KB of junk claiming 250 MB", junk.Build(), ": its data is damaged"},
    };
    for (const HostileMember& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        WriteFile(root.Make("a/pak0.pak"), c.package);
        FakeFramework framework;
        FileSystem files(&framework);
        files.AddPath(root.path + "/a");
        test::ResetLargestAllocation();
        EXPECT_FALSE(files.Open("m.bin", true));
        EXPECT_LE(test::LargestAllocation(), 4 * c.package.size() + (64u << 10))
            << "the largest allocation, against a package of " << c.package.size() << " bytes";
        EXPECT_TRUE(framework.Logged(2, "Error in package " + root.path + "/a/pak0.pak: member m.bin" + c.line));
    }
}

}  // namespace

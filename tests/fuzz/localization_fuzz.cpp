// Any bytes as a localisation file: entries or nothing, never a crash or hang.
#include <cstdint>
#include <cstdio>
#include "core/Localization.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Redefined entries are reported on the standard output; a run would print thousands.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzFiles().Add("language/en/fuzz.txt", std::vector<unsigned char>(data, data + size));
    client::Localization texts("language/en/fuzz.txt");
    texts.GetString("TITLE");
    texts.GetString("");
    texts.AddFile("language/en/fuzz.txt");  // every entry again: each one a redefinition
    texts.GetString("title");
    return 0;
}

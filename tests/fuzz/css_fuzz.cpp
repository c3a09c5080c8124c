// Any text as a style sheet: Classes or the parse error, never a crash or hang.
#include <cstdint>
#include <stdexcept>
#include "foundation/css.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    files.Add("fuzz.css", std::vector<unsigned char>(data, data + size));
    try {
        shared::css::Sheet sheet("fuzz.css");
        shared::css::Class all;
        for (const shared::css::Class& rule : sheet)
            all += rule;
        all.Erase("width");
    } catch (const std::runtime_error&) {
    }
    return 0;
}

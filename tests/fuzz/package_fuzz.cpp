// Any bytes as a game folder's package pak0.pak, mounted and read by the launcher's file
// system: members or the logged "Error in package", never a crash, hang or huge allocation.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "launcher/FileSystem.h"
#include "support/FakeFramework.h"

namespace {
// Plain characters, not a string: it must outlive the static objects exit() destroys.
char g_folder[] = "/dev/shm/lm-package-fuzz-XXXXXX";
char g_fallback[] = "/tmp/lm-package-fuzz-XXXXXX";
char g_package[64];
const char* g_made = nullptr;

// The fuzzer ends a timed run with exit(): the folder goes with it, not left behind once a run.
void RemoveFolder() {
    std::remove(g_package);
    rmdir(g_made);
}

// A folder of its own for the package (in memory when /dev/shm is there).
const std::string& Folder() {
    static const std::string folder = [] {
        g_made = mkdtemp(g_folder);
        if (!g_made)
            g_made = mkdtemp(g_fallback);
        if (!g_made)
            std::abort();
        std::snprintf(g_package, sizeof g_package, "%s/pak0.pak", g_made);
        std::atexit(RemoveFolder);
        return std::string(g_made);
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + "/pak0.pak";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
        std::abort();

    // The names the package's directory holds, read as the file system reads them.
    std::vector<package::Entry> entries;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        package::ReadDirectory(in, entries);
        std::fclose(in);
    }

    FakeFramework framework;
    FileSystem files(&framework);
    files.AddPath(Folder());
    std::size_t opened = 0;
    for (const package::Entry& entry : entries) {
        // Names that climb out of the folder would read the machine's own files as loose ones.
        if (entry.name.find("..") != std::string::npos || entry.name.empty() ||
            entry.name[0] == '/')
            continue;
        if (++opened > 64)
            break;
        files.CheckFile(entry.name);
        std::shared_ptr<IFile> file = files.Open(entry.name, opened % 2 == 0);
        if (file && file->GetSize() < 0)
            __builtin_trap();
    }
    return 0;
}

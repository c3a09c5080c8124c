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
// Plain characters, not strings: the folder's name must outlive the static objects exit()
// destroys before it runs RemoveFolder.
char g_folder[] = "/dev/shm/lm-package-fuzz-XXXXXX";
char g_fallback[] = "/tmp/lm-package-fuzz-XXXXXX";

const char* Folder();

// The fuzzer ends a timed run with exit(): the folder goes with it, not left behind once a run.
void RemoveFolder() {
    char package[sizeof g_fallback + 16];
    std::snprintf(package, sizeof package, "%s/pak0.pak", Folder());
    std::remove(package);
    rmdir(Folder());
}

// A folder of its own for the package (in memory when /dev/shm is there).
const char* Folder() {
    static const char* const made = [] {
        const char* folder = mkdtemp(g_folder);
        if (!folder)
            folder = mkdtemp(g_fallback);
        if (!folder)
            std::abort();
        std::atexit(RemoveFolder);
        return folder;
    }();
    return made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = std::string(Folder()) + "/pak0.pak";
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

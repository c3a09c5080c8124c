#include "launcher/Options.h"
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include "platform/RegularFile.h"

namespace {
std::string DataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data)
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share";
}
}  // namespace

std::string UserFolderPath() { return DataFolder() + "/Brindlecraft/Lanternmoor"; }

std::string MakeUserFolder() {
    std::error_code ignored;
    const std::string data = DataFolder();
    // The data folder itself may be missing in a fresh home.
    std::filesystem::create_directories(data, ignored);
    std::filesystem::create_directory(data + "/Brindlecraft", ignored);
    std::filesystem::create_directory(data + "/Brindlecraft/Lanternmoor", ignored);
    return UserFolderPath();
}

LauncherOptions ReadOptions(const std::string& path) {
    LauncherOptions options;
    // A pipe by that name would hold the start for ever, a device give endless bytes.
    std::FILE* file = platform::OpenRegularFile(path.c_str(), "rb");
    if (!file)
        return options;
    bool* bytes[] = {&options.fullscreen, &options.tutorial, &options.sound, &options.music};
    for (bool* b : bytes) {
        int c = std::fgetc(file);
        if (c == EOF)
            break;
        *b = c != 0;
    }
    std::fclose(file);
    return options;
}

bool WriteOptions(const std::string& path, const LauncherOptions& options) {
    // Something else by that name is left as it is: it is neither truncated nor written.
    std::FILE* file = platform::OpenRegularFile(path.c_str(), "wb");
    if (!file)
        return false;
    const unsigned char bytes[4] = {options.fullscreen, options.tutorial, options.sound,
                                    options.music};
    const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
    return std::fclose(file) == 0 && written;
}

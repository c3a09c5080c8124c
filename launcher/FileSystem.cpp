#include "launcher/FileSystem.h"
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include "LogLevel.h"
#include "Utf16.h"
#include "platform/RegularFile.h"

namespace {

// Closes a C file when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file: the name of a loose file or a package may have been swapped for a pipe
// since it was looked at, and opening that would wait.
FileHandle OpenForReading(const std::string& path) {
    return FileHandle(platform::OpenRegularFile(path.c_str(), "rb"));
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Whether the path names a regular file; its size in bytes goes to *size when asked for.
bool IsRegularFile(const std::string& path, long long* size = nullptr) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (size)
        *size = static_cast<long long>(info.st_size);
    return true;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The one entry of the folder whose name equals `name` ignoring case; when several
// do, the first in byte order, so the choice does not depend on the directory's order.
std::string MatchIgnoringCase(const std::string& folder, const std::string& name) {
    std::string match;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return match;
    while (dirent* item = readdir(dir)) {
        if (strcasecmp(item->d_name, name.c_str()) == 0 && (match.empty() || match > item->d_name))
            match = item->d_name;
    }
    closedir(dir);
    return match;
}

// Game data was written for a file system that ignores case: when the exact path is
// missing, each component is looked up ignoring case. Empty when nothing matches.
std::string ResolveIgnoringCase(const std::string& path) {
    std::string found = path.compare(0, 1, "/") == 0 ? "/" : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        std::string exact = Join(found, part);
        if (Exists(exact)) {
            found = exact;
            continue;
        }
        if (part == "." || part == "..")
            return std::string();
        std::string match = MatchIgnoringCase(found, part);
        if (match.empty())
            return std::string();
        found = Join(found, match);
    }
    return found;
}

// A name as the log writes it, which takes C strings: a NUL as \x00, the rest following it.
std::string Shown(std::string name) {
    for (std::size_t at = name.find('\0'); at != std::string::npos; at = name.find('\0', at + 4))
        name.replace(at, 1, "\\x00");
    return name;
}

// The path of a loose file in a folder, or empty when there is no such regular file; its
// size in bytes goes to *size. Names may use Windows' `\` as the separator.
std::string FindLoose(const std::string& folder, const std::string& name, long long* size) {
    // The system reads a name up to its first NUL: a name holding one would find the file the
    // bytes before it name. None names a loose file.
    if (name.find('\0') != std::string::npos)
        return std::string();
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    std::string path = folder + "/" + relative;
    if (IsRegularFile(path, size))
        return path;
    if (Exists(path))
        return std::string();  // a folder or a device by that name is not a file
    path = ResolveIgnoringCase(path);
    return !path.empty() && IsRegularFile(path, size) ? path : std::string();
}

// Whether the member is the one a name asks for. A member's name is kept whole, and one that
// holds a NUL is found by no name: cut at the NUL, as the system reads a name, it would answer
// for a name it does not have, and a loose name with a NUL opens nothing either. A folder's
// entry (its name ends in "/") and a member without a name are no files, as a loose folder is
// none.
bool MemberNamed(const package::Entry& entry, const std::string& name) {
    return !entry.refused && entry.name == name && !name.empty() && name.back() != '/' &&
           name.find('\0') == std::string::npos;
}

// Reads a whole loose file; a short read is a failure, not a shorter file.
bool ReadLoose(const std::string& path, std::vector<unsigned char>& bytes) {
    FileHandle file = OpenForReading(path);
    if (!file)
        return false;
    long size = package::FileSize(file.get());
    if (size < 0 || size > long(package::max_member_size) || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    bytes.resize(size_t(size));
    if (size && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        bytes.clear();
        return false;
    }
    return true;
}

// Text mode: a file saved as UTF-16 with its byte-order mark, little- or big-endian, becomes its
// UTF-8, as the readers of a game's texts take every other file. A UTF-8 file's mark, which
// editors may write, is no part of its text: left in, it would stick to the first word a reader
// meets.
void ReduceToText(std::vector<unsigned char>& bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        bytes.erase(bytes.begin(), bytes.begin() + 3);
        return;
    }
    const utf16::Order order = utf16::MarkOf(bytes.data(), bytes.size());
    if (order == utf16::Order::None)
        return;
    std::vector<unsigned char> text;
    text.reserve(bytes.size() / 2 * 3);
    utf16::AppendUtf8(bytes.data(), bytes.size(), order, text);
    bytes.swap(text);
}

}  // namespace

FileSystem::FileSystem(IClientFramework* framework) : framework(framework) {
    if (framework)
        framework->Log(LogLevel::Information, "Standard filesystem initialized");
    AddPath(".");
}

void FileSystem::AddPath(const std::string& folder) {
    folders.push_back(folder);
    for (int i = 0; i < max_packages; ++i) {
        std::string path = folder + "/pak" + std::to_string(i) + ".pak";
        // The numbering ends at the first missing package.
        if (!IsRegularFile(path))
            break;
        AddPackage(path);
    }
}

void FileSystem::AddPackage(const std::string& path) {
    FileHandle file = OpenForReading(path);
    Package package{path, {}};
    package::DirectoryResult result =
        file ? package::ReadDirectory(file.get(), package.entries) : package::DirectoryResult::no_end;
    if (result == package::DirectoryResult::no_zip64) {
        // Mounting the members the 16-bit count reaches would lose the rest without a word.
        if (framework)
            framework->Log(LogLevel::Error,
                           "Error in package %s: it holds more members than its end record can count "
                           "and no readable zip64 end record counts them; it is not mounted",
                           path.c_str());
        return;
    }
    if (result != package::DirectoryResult::ok && framework)
        framework->Log(LogLevel::Error, "Error in package %s", path.c_str());
    if (result == package::DirectoryResult::no_end)
        return;
    packages.push_back(std::move(package));
    if (framework)
        framework->Log(LogLevel::Information, "Package %s was successfuly added", path.c_str());
}

// A loose file past the limit is passed over as a refused member is, by CheckFile as by Open,
// so the two never disagree about it; only Open says why, and once.
std::string FileSystem::FindReadable(const std::string& folder, const std::string& name, bool say) {
    long long size = 0;
    std::string path = FindLoose(folder, name, &size);
    if (size <= static_cast<long long>(package::max_member_size))
        return path;
    if (say && framework && too_large_said.insert(path).second)
        framework->Log(LogLevel::Error, "File %s is %lld bytes, more than the %u a file may have; it is not read",
                       path.c_str(), size, package::max_member_size);
    return std::string();
}

bool FileSystem::CheckFile(const std::string& name) {
    for (const std::string& folder : folders)
        if (!FindReadable(folder, name, false).empty())
            return true;
    for (const Package& package : packages)
        for (const package::Entry& entry : package.entries)
            if (MemberNamed(entry, name) && OpenForReading(package.path))
                return true;
    return false;
}

std::shared_ptr<IFile> FileSystem::Open(const std::string& name, bool raw) {
    auto file = std::make_shared<File>(name);
    bool found = false;
    for (const std::string& folder : folders) {
        std::string path = FindReadable(folder, name, true);
        if (path.empty() || !ReadLoose(path, file->GetBytes()))
            continue;
        // An empty loose file hides every later copy of the name.
        if (file->GetBytes().empty())
            return nullptr;
        found = true;
        break;
    }
    for (auto package = packages.begin(); !found && package != packages.end(); ++package)
        for (auto entry = package->entries.begin(); !found && entry != package->entries.end(); ++entry)
            found = MemberNamed(*entry, name) && OpenMember(*package, *entry, *file);
    if (!found) {
        if (framework)
            framework->Log(LogLevel::Error, "File %s is not found", Shown(name).c_str());
        return nullptr;
    }
    if (!raw)
        ReduceToText(file->GetBytes());
    return file;
}

std::string FileSystem::Resolve(const std::string& name) {
    for (const std::string& folder : folders) {
        const std::string path = FindReadable(folder, name, false);
        if (path.empty())
            continue;
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(path, error);
        return error ? path : real.string();
    }
    for (const Package& package : packages)
        for (const package::Entry& entry : package.entries)
            if (MemberNamed(entry, name))
                return package.path + ":" + name;
    return name;
}

// A member that cannot be extracted is logged once, with what is wrong, and from then on
// reads as missing without the package being opened again, so the search goes on and a
// name asked for at every frame neither floods the log nor costs a read.
bool FileSystem::OpenMember(const Package& package, package::Entry& entry, File& file) {
    FileHandle handle = OpenForReading(package.path);
    if (!handle)
        return false;
    int method = -1;
    std::string fault;
    switch (package::ExtractMember(handle.get(), entry, file.GetBytes(), method, fault)) {
    case package::ExtractResult::ok:
        return true;
    case package::ExtractResult::unsupported:
        if (framework)
            framework->Log(LogLevel::Error, "Unsupported compression method %d of %s in package %s",
                           method, Shown(entry.name).c_str(), package.path.c_str());
        break;
    case package::ExtractResult::too_large:
        if (framework)
            framework->Log(LogLevel::Error,
                           "Error in package %s: member %s is %u bytes, more than the %u a member may "
                           "have; it is not read",
                           package.path.c_str(), Shown(entry.name).c_str(), entry.size, package::max_member_size);
        break;
    case package::ExtractResult::damaged:
        if (framework)
            framework->Log(LogLevel::Error, "Error in package %s: member %s: %s", package.path.c_str(),
                           Shown(entry.name).c_str(), fault.c_str());
        break;
    }
    entry.refused = true;
    return false;
}

std::shared_ptr<IFileSystem> CreateFileSystem(IClientFramework* framework) {
    return std::make_shared<FileSystem>(framework);
}

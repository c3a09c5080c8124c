// The launcher's file service: loose files in the search folders first, then the members
// of each folder's numbered packages pak0.pak ... pak49.pak.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "IFileSystem.h"
#include "IFramework.h"
#include "launcher/Package.h"

// A whole file in memory under the name it was opened by. There is no terminating zero.
class File : public IFile {
public:
    explicit File(const std::string& name) : name(name) {}
    const std::string& GetName() const override { return name; }
    const unsigned char* GetData() const override { return bytes.empty() ? nullptr : bytes.data(); }
    int GetSize() const override { return int(bytes.size()); }
    std::vector<unsigned char>& GetBytes() override { return bytes; }

private:
    std::string name;
    std::vector<unsigned char> bytes;
};

class FileSystem : public IFileSystem {
public:
    // Logs through the framework, then mounts the current folder.
    explicit FileSystem(IClientFramework* framework);

    void AddPath(const std::string& folder) override;
    bool CheckFile(const std::string& name) override;
    std::shared_ptr<IFile> Open(const std::string& name, bool raw) override;
    // A loose file's real path, or the package's path and the member's name.
    std::string Resolve(const std::string& name) override;

    static constexpr int max_packages = 50;

private:
    struct Package {
        std::string path;  // as opened: folder + "/pak%i.pak"
        std::vector<package::Entry> entries;
    };

    void AddPackage(const std::string& path);
    bool OpenMember(const Package& package, package::Entry& entry, File& file);
    // The path of the loose file of that name in the folder that Open may read: empty when
    // there is none, or when it is larger than a member may be, which `say` logs once a path.
    std::string FindReadable(const std::string& folder, const std::string& name, bool say);

    IClientFramework* framework;
    std::vector<Package> packages;
    std::vector<std::string> folders;
    std::set<std::string> too_large_said;  // the loose files named as too large
};

std::shared_ptr<IFileSystem> CreateFileSystem(IClientFramework* framework);

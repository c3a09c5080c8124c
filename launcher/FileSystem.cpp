// Placeholder file system that finds nothing; stands until the real file system lands.
#include "launcher/FileSystem.h"

namespace {
class EmptyFileSystem : public IFileSystem {
public:
    void AddPath(const std::string&) override {}
    bool CheckFile(const std::string&) override { return false; }
    std::shared_ptr<IFile> Open(const std::string&, bool) override { return nullptr; }
};
}  // namespace

std::shared_ptr<IFileSystem> CreateFileSystem(IClientFramework* registry) {
    auto files = std::make_shared<EmptyFileSystem>();
    if (registry)
        registry->Log(0, "Standard filesystem initialized");
    files->AddPath(".");
    return files;
}

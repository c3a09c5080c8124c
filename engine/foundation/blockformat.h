// One format of block file (models, static meshes, animations, effects): the root tag that
// marks a file of the format, the lines its reader logs, and the load through the resource
// cache. The readers differ only in the blocks under the root; what they say of a file that
// is not theirs or that holds invalid data, and how such a file is cached, lives here.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "IFileSystem.h"
#include "LogLevel.h"
#include "Manager.h"
#include "foundation/blockfile.h"
#include "foundation/framework.h"

namespace shared {

struct BlockFormat {
    enum FaultLines { FirstFault, EveryFault };

    std::uint32_t root;    // the tag of a file's root block
    const char* not_this;  // printf format of the file name: a root of another tag, or a name
                           // the cache holds as another kind of resource
    const char* invalid;   // printf format of the file name and a fault found while reading
    FaultLines lines;      // whether every distinct fault gets its line, or only the first
};

// A block file read as one format. The derived reader checks IsOfFormat before it reads the
// blocks under the root, notes what it mends or leaves out with Fault, and calls LogFaults
// once at the end, so a broken file costs one line (or one per kind of fault), never one per
// record.
class FormatFile : public BlockFile {
protected:
    FormatFile(const std::string& name, const BlockFormat& format);

    // Whether the root has the format's tag; logs not_this when it has not.
    bool IsOfFormat() const;
    void Fault(const std::string& what);
    void LogFaults() const;

private:
    const BlockFormat& format;
    std::vector<std::string> faults;
};

// Find-or-create in the resource cache, File being a FormatFile with a static kFormat. A name
// cached as another kind of resource logs kFormat.not_this and gives an empty pointer; without
// a cache the file is read uncached. A missing or corrupt file throws.
//
// The entry is keyed by the name the file system resolves (IFileSystem::Resolve), so every
// spelling of one file (another case, "./", "//") loads it once; the spelling asked for first
// names it, and each other spelling is kept as a second key of the same entry so that asking
// again by it costs no look-up on disk.
template <class File>
std::shared_ptr<File> LoadBlockFile(const std::string& name) {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<Manager<IResource>> resources = framework ? framework->GetResources() : nullptr;
    if (!resources)
        return std::make_shared<File>(name);
    std::shared_ptr<File> file;
    if (resources->Contains(name)) {
        file = resources->Get<File>(name);
    } else {
        std::shared_ptr<IFileSystem> files = framework->GetFileSystem();
        const std::string key = files ? files->Resolve(name) : name;
        file = resources->Get<File>(key, name);
        if (file && key != name)
            resources->Add(name, file);
    }
    if (!file)
        framework->Log(LogLevel::Error, File::kFormat.not_this, name.c_str());
    return file;
}

}  // namespace shared

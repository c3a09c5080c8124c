// Any bytes as a sprite file: never an exception, and every frame pointer the file hands out
// stays inside its animation (read back whole), never a crash, hang or huge allocation.
#include <cstdint>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "render/SpriteFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    files.Add("sprites/fuzz.tga", std::vector<unsigned char>(data, data + size));
    std::shared_ptr<client::io::SpriteFile> file = client::io::LoadSpriteFile("sprites/fuzz.tga");
    volatile float sum = 0;
    for (const auto& entry : file->animations) {
        if (entry.first != entry.second.name)
            __builtin_trap();
        for (const auto& frame : entry.second.frames)
            sum = sum + float(frame.rect.left) + float(frame.size.width) + frame.pack[1].x + float(frame.name.size());
    }
    if (file->default_animation && file->animations.empty())
        __builtin_trap();
    if (!file->valid && !file->animations.empty())
        __builtin_trap();
    return 0;
}

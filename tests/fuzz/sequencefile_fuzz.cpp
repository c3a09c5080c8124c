// Any bytes as an animation file: a clear exception or a pose table whose every entry can be
// read, never a crash, hang or huge allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "motion/SequenceFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    files.Add("anims/fuzz.anm", std::vector<unsigned char>(data, data + size));
    try {
        std::shared_ptr<client::io::SequenceFile> file = client::io::LoadSequenceFile("anims/fuzz.anm");
        // The table holds at most a row per frame for each bone, and never more than its cap.
        if (file->poses.size() > static_cast<std::size_t>(file->frames) * file->bones.size() ||
            file->poses.size() > static_cast<std::size_t>(client::io::SequenceFile::kMaxPoses) ||
            (file->frames > 0 && file->rows.size() != file->bones.size()))
            __builtin_trap();
        volatile float sum = 0;
        for (int f = 0; f < file->frames; ++f)
            for (std::size_t b = 0; b < file->bones.size(); ++b)
                sum = sum + file->GetPose(static_cast<int>(b), f).position.x;
        for (const bone_t& bone : file->bones)
            if (bone.parent != -1 && (bone.parent < 0 || static_cast<std::size_t>(bone.parent) >= file->bones.size()))
                __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

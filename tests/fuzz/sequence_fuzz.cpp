// Any bytes as an animation file played by a sequence: built, bound to a skeleton, animated
// over frame times small, large and negative, asked for every bone's pose, reset, activated,
// unbound. A clear exception or finished steps, never a crash, hang or huge allocation.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>
#include "Manager.h"
#include "core/ScriptSystem.h"
#include "fuzz_interpreter.h"
#include "fuzz_support.h"
#include "motion/Animation.h"
#include "render/Skeleton.h"

namespace {

// A skeleton taking every animated bone as a bone of its own, in the order met.
struct FuzzSkeleton : ISkeleton {
    int GetBoneIndex(const std::string&) override { return -1; }
    int AddBone(const bone_t&) override { return -1; }
    int MergeBone(const bone_t& bone) override {
        auto found = keys.emplace(bone.key, static_cast<int>(keys.size()));
        return found.first->second;
    }
    float& GetParameter(const std::string& group, const std::string& name) override {
        return parameters[group + "/" + name];
    }
    std::map<std::int32_t, int> keys;
    std::map<std::string, float> parameters;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The sequence's events are script objects: a finished loop makes the file's name one.
    StartFuzzInterpreter();
    client::RegisterFilePaths();  // the event of a finished loop names the file as a script reads names
    MemoryFileSystem& files = FuzzFiles();
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    files.Add("anims/fuzz.anm", std::vector<unsigned char>(data, data + size));
    const int flags[] = {0, client::animation::Sequence::RandomFrame | client::animation::Sequence::ForceStart};
    const float steps[] = {0.016f, 0.5f, 3.0f, -0.25f, 0.0f};
    try {
        for (int flag : flags) {
            auto sequence = std::make_shared<client::animation::Sequence>("anims/fuzz.anm", "", flag, "walk",
                                                                          flag ? 2.5f : 0.0f, flag ? -1.5f : 1.0f);
            FuzzSkeleton skeleton;
            sequence->Bind(&skeleton);
            bone_pose_t pose;
            for (float dt : steps) {
                sequence->Animate(dt, 1.0f);
                for (int bone = -1; bone <= static_cast<int>(skeleton.keys.size()); ++bone) {
                    sequence->GetBonePose(bone, pose, false);
                    sequence->GetBonePose(bone, pose, true);
                }
            }
            sequence->GetEmotion();
            sequence->Reset();
            sequence->Activate();
            sequence->Animate(1.0f, 0.5f);
            sequence->Bind(nullptr);
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}

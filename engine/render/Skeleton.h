// The bone record shared by model and animation files, and the skeleton a model offers to the
// animation graph it plays.
#pragma once
#include <cstdint>
#include <string>
#include "IObject.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

// 80 bytes on disk: name 0, key 32, parent 36, position 40, rotation (x, y, z, w) 52, scale 68.
struct bone_t {
    static constexpr std::size_t kRecordSize = 80;

    char name[32] = {};
    // A model file's palette slot; an animation file's djb2 hash of the name.
    std::int32_t key = 0;
    // Index of the parent in the same array; -1 for a bone of the model itself.
    std::int32_t parent = -1;
    math::Vector3 position;
    math::Quaternion rotation;
    math::Vector3 scale{1, 1, 1};

    // The name up to its NUL; a name that fills all 32 bytes is taken whole.
    std::string GetName() const;
    // One record from its 80 bytes.
    static void Read(const unsigned char* p, bone_t& bone);
};

// What an animation graph sees of a model: the model's bones by index, the bones the graph
// brings, and the model's animation parameters.
struct ISkeleton : IObject {
    // The first own bone whose id matches ignoring case, else own count + the position of the
    // first such animated bone, else -1.
    virtual int GetBoneIndex(const std::string& name) = 0;
    // Makes a bone entity from the record; answers its index among the own bones.
    virtual int AddBone(const bone_t& bone) = 0;
    // The skeleton index the animation shall use for a bone whose key is its name's hash.
    virtual int MergeBone(const bone_t& bone) = 0;
    // The float kept under the option name of the category group (made 0 when absent).
    virtual float& GetParameter(const std::string& group, const std::string& name) = 0;
};

/*
 * Reads the 80-byte bone record and returns a bone's name without its padding.
 */
#include "render/Skeleton.h"
#include "foundation/records.h"

std::string bone_t::GetName() const {
    std::size_t n = 0;
    while (n < sizeof name && name[n])
        ++n;
    return std::string(name, n);
}

void bone_t::Read(const unsigned char* p, bone_t& bone) {
    using namespace shared::records;
    // The name is copied raw and may lack a NUL; GetName stops at 32 bytes.
    std::memcpy(bone.name, p, sizeof bone.name);
    bone.key = ReadI32(p + 32);
    bone.parent = ReadI32(p + 36);
    bone.position = math::Vector3(ReadF32(p + 40), ReadF32(p + 44), ReadF32(p + 48));
    bone.rotation = math::Quaternion(ReadF32(p + 52), ReadF32(p + 56), ReadF32(p + 60), ReadF32(p + 64));
    bone.scale = math::Vector3(ReadF32(p + 68), ReadF32(p + 72), ReadF32(p + 76));
}

#include "motion/SequenceFile.h"
#include <cmath>
#include "Manager.h"
#include "foundation/framework.h"
#include "foundation/records.h"
#include "foundation/strings.h"

namespace client {
namespace io {

namespace {

using shared::BlockTag;
using namespace shared::records;

void ReadVector(const unsigned char* p, math::Vector3& v) {
    v = math::Vector3(ReadF32(p), ReadF32(p + 4), ReadF32(p + 8));
}

void ReadFullRotation(const unsigned char* p, math::Quaternion& q) {
    q = math::Quaternion(ReadF32(p), ReadF32(p + 4), ReadF32(p + 8), ReadF32(p + 12));
}

// Three signed 16-bit parts of a unit quaternion; w is what makes it unit (0 when nothing is left).
void ReadPackedRotation(const unsigned char* p, math::Quaternion& q) {
    const float k = 1.0f / 32767.0f;
    const float x = static_cast<float>(ReadI16(p)) * k;
    const float y = static_cast<float>(ReadI16(p + 2)) * k;
    const float z = static_cast<float>(ReadI16(p + 4)) * k;
    const float rest = 1.0f - x * x - y * y - z * z;
    q = math::Quaternion(x, y, z, rest > 0 ? std::sqrt(rest) : 0.0f);
}

}  // namespace

const shared::BlockFormat SequenceFile::kFormat = {BlockTag("ANIM"), "%s is not a animation file",
                                                   "Animation file %s has invalid data, left out: %s",
                                                   shared::BlockFormat::FirstFault};

SequenceFile::SequenceFile(const std::string& path) : shared::FormatFile(path, kFormat) {
    const Block& root = GetRoot();
    if (IsOfFormat()) {
        for (const Block& child : root.children) {
            const std::uint32_t tag = child.GetTag();
            if (tag == BlockTag("BONE"))
                ReadArray(child, bone_t::kRecordSize, bones, &bone_t::Read);
            else if (tag == BlockTag("RATE"))
                child.ReadInt(rate);
            else if (tag == BlockTag("SIZE"))
                child.ReadInt(frames);
            else if (tag == BlockTag("ROTF"))
                ReadArray(child, 16, rotations, &ReadFullRotation);
            else if (tag == BlockTag("ROTN"))
                ReadArray(child, 6, rotations, &ReadPackedRotation);
            else if (tag == BlockTag("POSN"))
                ReadArray(child, 12, positions, &ReadVector);
            else if (tag == BlockTag("SCAL"))
                ReadArray(child, 12, scales, &ReadVector);
            else if (tag == BlockTag("FLAG"))
                ReadFlags(child);
        }
    }

    // A parent has to be an earlier bone: anything else would let a walk up the bones run
    // outside them or round in a circle.
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const std::int32_t parent = bones[b].parent;
        if (parent != -1 && (parent < 0 || static_cast<std::size_t>(parent) >= b)) {
            Fault("a bone whose parent is not an earlier bone");
            bones[b].parent = -1;
        }
    }
    BuildPoses();
    for (bone_t& bone : bones)
        bone.key = static_cast<std::int32_t>(shared::HashString(bone.GetName().c_str()));

    LogFaults();
}

void SequenceFile::ReadFlags(const Block& block) {
    // A block without one whole word clears the words and so every track.
    flags.clear();
    if (!ReadArray(block, 4, flags, [](const unsigned char* p, std::uint32_t& w) { w = ReadU32(p); }))
        flags.clear();
    pcount = rcount = scount = 0;
    tracks.assign(flags.size(), tracks_t());
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] & PositionTrack)
            tracks[i].position = pcount++;
        if (flags[i] & RotationTrack)
            tracks[i].rotation = rcount++;
        if (flags[i] & ScaleTrack)
            tracks[i].scale = scount++;
    }
}

namespace {

// The frames whose key a track of a kind holds: frame f's key is at f x count + track, so a
// short array reaches the first frames only. Without a track, or without keys of the kind,
// nothing (the bind value stands).
template <class Keys>
std::int64_t KeyedFrames(const Keys& keys, std::int32_t count, std::int32_t track) {
    const std::int64_t held = static_cast<std::int64_t>(keys.size());
    if (track < 0 || held <= track)
        return 0;
    return (held - track + count - 1) / count;
}

// A key beyond its array keeps the bind value.
template <class Keys, class Value>
void ApplyKey(const Keys& keys, std::int64_t frame, std::int32_t count, std::int32_t track, Value& value) {
    if (track < 0)
        return;
    const std::int64_t at = frame * count + track;
    if (at < static_cast<std::int64_t>(keys.size()))
        value = keys[static_cast<std::size_t>(at)];
}

}  // namespace

void SequenceFile::BuildPoses() {
    poses.clear();
    rows.clear();
    if (frames < 0) {
        Fault("a negative frame count");
        frames = 0;
    }
    // Without bones the table is empty whatever the count, but the frames are still played
    // and walked over: a file of a few bytes must not claim millions of them.
    if (frames > kMaxPoses) {
        Fault("more frames than an animation may hold");
        frames = 0;
        return;
    }
    if (frames == 0 || bones.empty())
        return;

    // A file without any flag word simply has no tracks; one that stops short of its bones,
    // or whose keys stop short of its frames, is damaged: the missing keys keep the bind pose.
    bool complete = true;
    std::vector<std::int64_t> keyed(bones.size(), 0);
    std::int64_t total = 0;
    for (std::size_t b = 0; b < bones.size(); ++b) {
        if (b < tracks.size()) {
            const tracks_t& t = tracks[b];
            const std::int64_t reach[] = {KeyedFrames(rotations, rcount, t.rotation),
                                          KeyedFrames(positions, pcount, t.position),
                                          KeyedFrames(scales, scount, t.scale)};
            const bool has[] = {t.rotation >= 0 && !rotations.empty(), t.position >= 0 && !positions.empty(),
                                t.scale >= 0 && !scales.empty()};
            for (int kind = 0; kind < 3; ++kind) {
                complete &= !has[kind] || reach[kind] >= frames;
                keyed[b] = std::max(keyed[b], reach[kind]);
            }
        } else {
            complete &= tracks.empty();
        }
        total += std::min<std::int64_t>(keyed[b] + 1, frames);
    }
    if (total > kMaxPoses) {
        Fault("more poses than an animation may hold");
        frames = 0;
        return;
    }
    if (!complete)
        Fault("bones without flag words or key tracks shorter than the frames");

    rows.resize(bones.size());
    poses.resize(static_cast<std::size_t>(total));
    std::uint32_t first = 0;
    for (std::size_t b = 0; b < bones.size(); ++b) {
        const std::int64_t entries = std::min<std::int64_t>(keyed[b] + 1, frames);
        rows[b].first = first;
        rows[b].last = static_cast<std::uint32_t>(entries - 1);
        const tracks_t t = b < tracks.size() ? tracks[b] : tracks_t();
        for (std::int64_t f = 0; f < entries; ++f) {
            bone_pose_t& pose = poses[first + static_cast<std::size_t>(f)];
            pose.position = bones[b].position;
            pose.rotation = bones[b].rotation;
            pose.scale = bones[b].scale;
            ApplyKey(rotations, f, rcount, t.rotation, pose.rotation);
            ApplyKey(positions, f, pcount, t.position, pose.position);
            ApplyKey(scales, f, scount, t.scale, pose.scale);
        }
        first += static_cast<std::uint32_t>(entries);
    }
}

std::shared_ptr<SequenceFile> LoadSequenceFile(const std::string& path) {
    return shared::LoadBlockFile<SequenceFile>(path);
}

}  // namespace io
}  // namespace client

// Animation files (ANIM): the bones an animation moves, a frame rate, a frame count and per
// bone optional position, rotation and scale key tracks. Loaded once per name into the
// resource cache and resolved at once into a pose table, one pose per bone per frame, so
// playing only interpolates between stored poses.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "foundation/blockformat.h"
#include "motion/IAnimation.h"
#include "render/Skeleton.h"

namespace client {
namespace io {

class SequenceFile : public shared::FormatFile {
public:
    static const shared::BlockFormat kFormat;

    // Flag word bits: which key tracks a bone has.
    enum TrackBits { PositionTrack = 1, RotationTrack = 2, ScaleTrack = 4 };
    struct tracks_t {
        std::int32_t position = -1, rotation = -1, scale = -1;
    };
    // The largest pose table a file may ask for, and the most frames a file may have: a small
    // file never makes the reader allocate gigabytes or its players walk over hundreds of
    // millions of frames.
    static constexpr std::int64_t kMaxPoses = std::int64_t(1) << 21;

    // Where a bone's poses lie in the table: one entry for each frame its keys reach, then,
    // when frames remain, one entry of its bind pose that stands for every later frame. The
    // table so holds what the file holds: a bone without keys takes one entry however many
    // frames the file claims.
    struct row_t {
        std::uint32_t first = 0;  // the entry of frame 0
        std::uint32_t last = 0;   // frames past it share its entry
    };

    // A missing file throws "File not found " + path, a damaged block structure "Corrupt block
    // file ..."; another root than ANIM logs "%s is not a animation file" and stays empty.
    explicit SequenceFile(const std::string& path);

    // The pose of a file bone at a frame; the caller keeps both in range.
    const bone_pose_t& GetPose(int bone, int frame) const {
        const row_t& row = rows[static_cast<std::size_t>(bone)];
        return poses[row.first + std::min(static_cast<std::uint32_t>(frame), row.last)];
    }
    int GetFrameCount() const { return frames; }
    bool IsSingleFrame() const { return frames == 1; }

    // Each bone's key is the djb2 hash of its name; each parent is an earlier bone or -1.
    std::vector<bone_t> bones;
    std::vector<math::Quaternion> rotations;
    std::vector<math::Vector3> positions;
    std::vector<math::Vector3> scales;
    std::int32_t rate = 30;
    std::int32_t frames = 0;
    std::vector<std::uint32_t> flags;
    std::int32_t pcount = 0, rcount = 0, scount = 0;
    std::vector<tracks_t> tracks;
    std::vector<row_t> rows;         // one per bone when there are frames, else none
    std::vector<bone_pose_t> poses;  // bone-major: each bone's entries in frame order

private:
    void ReadFlags(const Block& block);
    void BuildPoses();
};

// Find-or-create in the resource cache. A name cached as another kind of resource logs
// "%s is not a animation file" and gives an empty pointer.
std::shared_ptr<SequenceFile> LoadSequenceFile(const std::string& path);

}  // namespace io
}  // namespace client

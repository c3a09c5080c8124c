// Sprite files: named animations of a flat picture, each a frame rate and a list of frames,
// each frame a rectangle of a texture atlas and its place inside the untrimmed frame. The
// block tree sits at the end of the file behind an 8-byte trailer (its length, then "SPRT"),
// so a sheet's description can ride at the end of its own image file.
//
// Watch: the reader never throws. A file without the trailer is simply invalid; a trailer
// whose length does not fit, or a damaged tree, is logged and leaves the file invalid too.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "foundation/blockfile.h"
#include "foundation/math/Vector.h"

namespace client {
namespace io {

class SpriteFile : public shared::BlockFile {
public:
    struct Frame {
        struct {
            std::int32_t left = 0, top = 0, right = 0, bottom = 0;
        } rect;
        struct {
            std::int32_t width = 0, height = 0;
        } size;
        std::string name;
        math::Vector2 pack[2];  // left-top and right-bottom texture coordinates
    };

    struct Animation {
        std::int32_t rate = 0;
        std::string name;
        std::vector<Frame> frames;
    };

    explicit SpriteFile(const std::string& name);

    // The first animation read, as the map holds it under its name; null when none.
    const Animation* default_animation = nullptr;
    std::map<std::string, Animation> animations;
    bool valid = false;

    const Animation* Find(const std::string& name) const {
        auto found = animations.find(name);
        return found == animations.end() ? nullptr : &found->second;
    }

private:
    void Read(const std::string& name);
    static Animation ReadAnimation(const Block& block);
    static Frame ReadFrame(const Block& block);
};

// Find-or-create in the resource cache; a name cached as another kind gives an invalid file
// of its own (so a sprite always has one to look at).
std::shared_ptr<SpriteFile> LoadSpriteFile(const std::string& name);

}  // namespace io
}  // namespace client

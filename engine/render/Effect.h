// The effect entity: plays an effect file's vertex frames, blending two neighbouring frames,
// and removes itself once played when asked to. The frame counter keeps growing while the
// effect loops; the drawing wraps it.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "core/Entity.h"
#include "render/EffectFile.h"

namespace client {

class Effect : public Entity {
public:
    // A source the file service doesn't report leaves the effect without a file, paused and
    // silent; the file of a source that exists comes from the resource cache.
    Effect(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
           const math::Vector3& scale, math::Color colour, const std::string& source);
    ~Effect() override;

    // The file's name, or "" without a file.
    std::string GetSource() const;
    // No existence check: a missing file throws "File not found " + name to the caller.
    // frame and paused stay as they are.
    void SetSource(const std::string& name);
    const std::shared_ptr<io::EffectFile>& GetFile() const { return file; }

    // The hooks.
    void Update(float dt);
    void Render(IClientScene* scene);

    // The two frames a playback position blends and the weight of the second; a position
    // that isn't finite shows the first frame.
    struct Blend {
        int k0, k1;
        float t;
    };
    static Blend FramesAt(float frame, int frames);

    float frame = 0;
    bool paused = true;
    bool destroy_when_finished = true;

private:
    void SetFile(std::shared_ptr<io::EffectFile> f);

    std::shared_ptr<io::EffectFile> file;
    // The interpolated frame of one mesh at a time; sized once per file to its largest frame,
    // so drawing allocates nothing (the scene copies what it keeps).
    std::vector<vertex_t> scratch;
};

}  // namespace client

// The sprite: a flat picture that faces the camera, showing one frame of a sprite file's
// animation (or the whole texture of its material). Every update advances the animation and
// rebuilds up to ten world-space vertices: a quad snapped to whole screen pixels, optionally
// flattened onto an axis plane, bent into an L at its foot line, cut to an angular slice,
// cropped and pushed along the view. The render hook only queues what the update built.
//
// Watch: the update allocates nothing (fixed arrays, one surface); the surface hands the scene
// only the vertices its indices reach, as the scene's pools are shared by the whole frame.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include "IMaterial.h"
#include "core/Entity.h"
#include "foundation/math/Box.h"
#include "render/SpriteFile.h"
#include "render/Surface.h"
#include "types.h"

namespace client {

class Sprite : public Entity {
public:
    enum Align : int { Camera = 0, AxisX = 1, AxisY = 2, AxisZ = 3 };
    enum SpriteFlag : int { None = 0, NonFixed = 1, LShape = 2, Linear = 4, IgnoreOffset = 8, NoDepth = 16, AddAlpha = 32 };

    struct InnerSpace {
        math::Vector2 x{1, 0};
        math::Vector2 y{0, 1};
        float angle = 0;
    };

    struct frame_info_t {
        rect_t rect{0, 0, 0, 0};
        math::Box2 pack;
    };

    static constexpr int kVertices = 32;
    static constexpr int kIndices = 64;

    // Throws the material's "Error loading material X." when the source's name without its
    // extension gives no material. 
    Sprite(const std::string& id, const math::Vector3& position, const math::Vector3& scale,
           const math::Color& color, const math::Vector2& size, const std::string& source, int flags,
           int frame, const math::Vector2& slice, float offset, Align align, const std::string& animation);
    ~Sprite() override;


    bool SetAnimation(const std::string& name);
    bool PlayAnimation(const std::string& name);
    frame_info_t GetFrameInfo(const std::string& name, int index) const;
    math::Vector2 GetSize() const;
    math::Vector2 GetWorldSize() const;
    void SetSize(const math::Vector2& value) { size = value; }
    void SetFrame(int n);
    int GetFrame() const;
    float GetRate() const;
    int GetCount() const;
    std::string GetAnimationName() const;
    const std::string& GetSource() const { return source; }

    void Update(float dt);
    bool IntersectRay(const math::Line& ray);
    void Render(IClientScene* scene);
    void PrefetchAdded(Walk walk) const override;

    const Surface& GetSurface() const { return surface; }
    const std::shared_ptr<io::SpriteFile>& GetFile() const { return file; }
    const io::SpriteFile::Frame* GetCurrentFrame() const { return current_frame; }
    const io::SpriteFile::Animation* GetCurrentAnimation() const { return animation; }
    float GetFramePosition() const { return frame; }

    Align align;
    std::string source;
    Event AnimationFinished;

    int TraverseScript(visitproc visit, void* arg) override {
        if (const int result = AnimationFinished.Traverse(visit, arg))
            return result;
        return Entity::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        AnimationFinished.ReleaseHandlers();
        Entity::ClearScript();
    }
    float alphareference = 1.0f;
    math::Vector2 size;
    math::Vector2 slice;
    int sprite_flags;  // SpriteFlag bits (the entity has its own flags)
    float frame;
    float rate = 0;
    std::shared_ptr<IMaterial> material;
    std::shared_ptr<io::SpriteFile> file;
    const io::SpriteFile::Animation* animation = nullptr;
    const io::SpriteFile::Animation* return_animation = nullptr;
    const io::SpriteFile::Frame* current_frame = nullptr;
    bool pause = false;
    // On whole cache lines: a quad is four lines to write and to copy, not five.
    alignas(64) vertex_t vertices[kVertices];
    std::uint16_t indices[kIndices] = {};
    Surface surface;
    float offset;
    InnerSpace innerspace;
    math::Box2 active_rect{math::Vector2(0, 0), math::Vector2(1, 1)};

private:
    // What the last frame's texture-rectangle, colour and offset steps used on vertices 4-9,
    // and whether that pass left them unchanged (then a plain quad's frame skips them).
    struct TailKey {
        std::uint32_t packed = 0;
        math::Vector2 lt, rb;
        std::uint32_t colour = 0;
        math::Vector3 push;
    };
    static_assert(sizeof(TailKey) == 9 * 4, "compared byte by byte");
    TailKey tail_key;
    bool tail_settled = false;

    // GetWorldSize with the camera's scale at the sprite already measured.
    math::Vector2 WorldSize(float sc) const;
    // The animation step; false when a return animation took over and the update ends.
    bool Advance(float dt);
    int BuildSlice(const math::Vector3& R, const math::Vector3& Y, const math::Vector2& P0,
                   const math::Vector2& P1, const math::Matrix* projection);
};

}  // namespace client

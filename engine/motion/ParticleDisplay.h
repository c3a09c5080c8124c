// Particle displays: the sprite display draws each alive particle as a camera-facing, turned
// square, the trail display as two crossed ribbons through its recent positions. Both write
// into a QuadBatch (QuadBatch.h).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "IMaterial.h"
#include "motion/Emitter.h"
#include "motion/QuadBatch.h"

namespace client::pflow {

class IDisplay : public EmitterParameter {
public:
    using EmitterParameter::EmitterParameter;

    // The particle's index in its emitter's vector names it for displays that remember
    // particles from frame to frame.
    virtual void AddParticle(const Particle& particle, std::size_t index, math::Color colour,
                             const ColorKeys& keys) = 0;
    virtual void BeginBatch(int count, IClientScene* target) = 0;
    virtual void Submit(IClientScene* target) = 0;
    // What the batch of `count` living particles asks of the frame's vertices (BeginBatch).
    virtual std::size_t VerticesFor(std::size_t count) const = 0;
    // Run by the emitter's update after the integration, for every particle.
    virtual void UpdateParticle(const Particle&, std::size_t, float) {}
    // The emitter dropped the particles marked in `gone`: the ones after them moved down.
    virtual void DropParticles(const std::vector<bool>&) {}
    virtual std::shared_ptr<const IMaterial> GetMaterial() const = 0;
};

class Sprite : public IDisplay {
public:
    Sprite();
    void AddParticle(const Particle& particle, std::size_t index, math::Color colour,
                     const ColorKeys& keys) override;
    void BeginBatch(int count, IClientScene* target) override;
    void Submit(IClientScene* target) override;
    std::size_t VerticesFor(std::size_t count) const override { return 4 * count; }
    std::shared_ptr<const IMaterial> GetMaterial() const override { return material; }

    std::shared_ptr<const IMaterial> material;
    // The camera-facing axes of the current batch, in the display's space.
    math::Vector3 axis_u, axis_v;

protected:
    explicit Sprite(const std::string& id);
    QuadBatch batch;
};

class Trail : public Sprite {
public:
    static constexpr int kMaxPoints = 9;
    struct Point {
        float t;
        math::Vector3 position;
    };
    // Newest first.
    struct History {
        std::array<Point, kMaxPoints> points;
        int count = 0;
        void PushFront(const math::Vector3& position);
    };

    Trail();
    void AddParticle(const Particle& particle, std::size_t index, math::Color colour,
                     const ColorKeys& keys) override;
    void BeginBatch(int count, IClientScene* target) override;
    // Nine points of four vertices a particle, however short its history yet.
    std::size_t VerticesFor(std::size_t count) const override { return 4 * kMaxPoints * count; }
    void UpdateParticle(const Particle& particle, std::size_t index, float dt) override;
    void DropParticles(const std::vector<bool>& gone) override { EraseMarked(histories, gone); }
    // A trail never lays light spots.
    std::shared_ptr<const IMaterial> GetMaterial() const override { return nullptr; }

    float length = 1.0f;
    // Indexed by the particle's place in its emitter's vector; trimmed when the emitter drops
    // finished particles.
    std::vector<History> histories;
};

}  // namespace client::pflow

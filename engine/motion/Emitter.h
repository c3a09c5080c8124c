// The particle emitter: an entity that owns its particles and is configured by its children.
// Births (Birth.h) fill the particle vectors when attached; forces (Force.h) accelerate the
// particles, obstacles (Obstacle.h) bounce them and lay light spots under them, one display
// (ParticleDisplay.h) draws them and one colour curve (ColorCurve.h) tints them.
//
// One update, in order: per particle every force's Apply (alive or not) and the integration;
// every obstacle on every particle; the display's per-particle hook; self-disposal once no
// particle waits or lives. The forces' clocks advance in their own updates, which the entity
// tree runs after the emitter's. Nothing here allocates per particle or per frame once the
// vectors have grown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "core/Entity.h"
#include "motion/Particle.h"
#include "motion/QuadBatch.h"

struct ICamera;

namespace client::pflow {

class IDisplay;
class IForce;
class IObstacle;
class ColorCurve;

// The base of the emitter and of every entity that configures one: a 40-unit box that can be
// picked and is outlined in green when the scene draws debug geometry.
class EmitterParameter : public Entity {
public:
    explicit EmitterParameter(const std::string& id);
    const math::Box3& GetBoundingBox() override { return box; }

private:
    math::Box3 box;
};

class Emitter : public EmitterParameter {
public:
    // The most particles an emitter holds alive or waiting, whatever its births, spawns and
    // setters: two of the largest spawns (Birth::kMaxSpawn). Past it a script's loop of births or
    // setters would take seconds and gigabytes for particles no frame draws. Finished particles
    // give their room to new ones when the lists reach it, so an emitter that spawns again and
    // again goes on in the same memory.
    static constexpr std::size_t MaxParticles = 2000000;

    Emitter();

    // A display or a colour curve takes effect when attached (the last one wins); every
    // child is then attached as usual. Detaching does not undo it.
    void AddChild(std::shared_ptr<Entity> child) override;
    // Restarts the forces' clocks and puts the particles back as they were born.
    void ResetEmitter();

    // The two hooks, public for tests and benchmarks.
    void Update(float dt);
    void Render(IClientScene* target);

    // The colour keys of the curve, or none without a curve.
    const ColorKeys& GetColorKeys() const;
    std::size_t CountAlive() const;
    // Room in both particle lists for up to `wanted` more, as many as MaxParticles leaves once
    // the finished particles are dropped; answers how many that is, and says once when a spawn
    // of `birth` is cut. Room at least doubles, so spawns one after another do not each copy
    // every particle before them.
    std::size_t MakeRoom(std::size_t wanted, const std::string& birth);

    bool dispose_when_finished = true;
    std::vector<Particle> particles;
    std::vector<Particle> initial_particles;
    std::shared_ptr<IDisplay> display;
    std::shared_ptr<ColorCurve> color_curve;

private:
    void CollectChildren();
    // Takes the finished particles out of both lists, and their memory out of the display,
    // keeping the others in their order.
    void DropFinished();

    // Gathered at each update and render; kept so that their memory is reused.
    std::vector<IForce*> forces;
    std::vector<IObstacle*> obstacles;
    // The obstacles' light spots.
    QuadBatch light_spots;
    bool full_logged = false;  // a spawn was cut at MaxParticles, and a line said so
    // No update ran since the last drop: no particle finished meanwhile.
    bool dropped_since_update = false;
    // Tells the frame what this emitter's batches will ask for (its `alive` particles).
    void AnnounceBatches(std::size_t alive);
    // The collection of the scene's render lists that last drew it (0: none), and whether it
    // was ever updated: an emitter tells its batches only when it was drawn in the frame before
    // or is new.
    std::uint64_t rendered_in = 0;
    bool updated_before = false;
};

// Erases the entries whose place is marked in `gone`, keeping the others in their order;
// entries past the marks stay.
template <typename T>
void EraseMarked(std::vector<T>& list, const std::vector<bool>& gone) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (i >= gone.size() || !gone[i])
            list[kept++] = std::move(list[i]);
    list.resize(kept);
}

// The camera of the current scene, or null when there is no scene or it has no camera (an
// emitter animated outside a running scene).
std::shared_ptr<ICamera> SceneCamera();

// The inverse of the rotation and scale of a world matrix: turns world directions into the
// entity's local space.
math::Matrix InverseRotationOf(const math::Matrix& world);

}  // namespace client::pflow

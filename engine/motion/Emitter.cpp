/*
 * Runs an emitter's life. Attaching children sets its display and colour curve, and births grow
 * both particle lists through MakeRoom. Each update gathers forces and obstacles from the
 * children, integrates the particles and tells the frame what its batches will ask for. Each
 * render then draws the particles and the obstacles' light spots. DropFinished erases the same
 * marked places from both lists and from the display, and the collection that Render records
 * decides whether the next update announces.
 */
#include "motion/Emitter.h"
#include <algorithm>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/Scene.h"
#include "core/System.h"
#include "foundation/framework.h"
#include "foundation/math/Line.h"
#include "motion/ColorCurve.h"
#include "motion/Force.h"
#include "motion/Obstacle.h"
#include "motion/ParticleDisplay.h"
#include "render/IHelper.h"

namespace client::pflow {

std::shared_ptr<ICamera> SceneCamera() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    return scene ? scene->GetCamera() : nullptr;
}

math::Matrix InverseRotationOf(const math::Matrix& world) {
    math::Matrix rows = world;
    // Clearing the translation leaves only rotation and scale, so the inverse carries directions
    // rather than points.
    rows.SetTranslation(0, 0, 0);
    math::Matrix inverse;
    return math::Matrix::Invert(inverse, rows);
}

// --- the parameter base --------------------------------------------------------------------------

EmitterParameter::EmitterParameter(const std::string& id)
    : Entity(id), box(math::Vector3(-20, -20, -20), math::Vector3(20, 20, 20)) {
    intersect_hook = [this](const math::Line& segment) {
        // Picking tests the segment against the fixed box and leaves the hit in hit_point.
        return math::Intersects(segment, box, &hit_point);
    };
    debug_hook = [this](IHelper* helper) {
        // Drawn with the entity's world matrix, so the outline moves with the entity.
        helper->Box(box, math::Color(0, 1, 0, 1), &GetWorldMatrix());
    };
}

// --- the emitter ---------------------------------------------------------------------------------

Emitter::Emitter() : EmitterParameter("Emitter#") {
    update_hook = [this](float dt) { Update(dt); };
    render_hook = [this](IClientScene* target) { Render(target); };
}

void Emitter::AddChild(std::shared_ptr<Entity> child) {
    // The display is checked first: a child that is both a display and a curve sets only the
    // display.
    if (auto as_display = std::dynamic_pointer_cast<IDisplay>(child))
        display = as_display;
    else if (auto as_curve = std::dynamic_pointer_cast<ColorCurve>(child))
        color_curve = as_curve;
    EmitterParameter::AddChild(std::move(child));
}

void Emitter::ResetEmitter() {
    for (const std::shared_ptr<Entity>& child : children)
        if (auto* force = dynamic_cast<IForce*>(child.get()))
            force->Reset();
    // The particles come back from initial_particles, so their ages and positions return to their
    // values at birth.
    particles = initial_particles;
}

void Emitter::DropFinished() {
    // Set even when nothing finished: no particle can finish before the next update, so MakeRoom
    // need not scan again until then.
    dropped_since_update = true;
    std::vector<bool> gone(particles.size());
    std::size_t finished = 0;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        gone[i] = particles[i].IsFinished();
        finished += gone[i] ? 1 : 0;
    }
    // With nothing finished, the lists and the display are left untouched.
    if (finished == 0)
        return;
    EraseMarked(particles, gone);
    EraseMarked(initial_particles, gone);
    if (display)
        display->DropParticles(gone);
}

std::size_t Emitter::MakeRoom(std::size_t wanted, const std::string& birth) {
    // Drops at most once per update, and only when the request would pass the limit.
    if (particles.size() + wanted > MaxParticles && !dropped_since_update)
        DropFinished();
    const std::size_t held = particles.size();
    // The inner min keeps the subtraction from wrapping when more than MaxParticles are held; with
    // 1,999,000 held and 5,000 wanted, 1,000 fit.
    const std::size_t fits = std::min(wanted, MaxParticles - std::min(held, MaxParticles));
    if (fits < wanted && !full_logged) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Warning,
                           "Emitter %s holds %zu particles, the most an emitter holds; birth %s makes %zu of "
                           "its %zu",
                           GetId().c_str(), MaxParticles, birth.c_str(), fits, wanted);
        full_logged = true;
    }
    // Capacity at least doubles: 1,000 held at capacity 1,000 with 10 fitting gives room for
    // 2,000, capped at MaxParticles. The capacity of particles sets the size for both lists.
    const std::size_t room = std::min(MaxParticles, std::max(held + fits, 2 * particles.capacity()));
    for (std::vector<Particle>* list : {&particles, &initial_particles}) {
        // A list that already has the room is not reallocated.
        if (held + fits <= list->capacity())
            continue;
        list->reserve(room);
        // The advice covers only the new tail, from the held particles up to the new room.
        system::AdviseLargeBlock(list->data() + held, (room - held) * sizeof(Particle));
    }
    return fits;
}

const ColorKeys& Emitter::GetColorKeys() const {
    // A static empty list keeps the returned reference valid when there is no curve.
    static const ColorKeys none;
    return color_curve ? color_curve->keys : none;
}

std::size_t Emitter::CountAlive() const {
    return static_cast<std::size_t>(
        std::count_if(particles.begin(), particles.end(), [](const Particle& p) { return p.IsAlive(); }));
}

void Emitter::CollectChildren() {
    // Gathered afresh, so children attached or detached since the last call take effect; the raw
    // pointers are used only within this call.
    forces.clear();
    obstacles.clear();
    for (const std::shared_ptr<Entity>& child : children) {
        if (auto* force = dynamic_cast<IForce*>(child.get()))
            forces.push_back(force);
        else if (auto* obstacle = dynamic_cast<IObstacle*>(child.get()))
            obstacles.push_back(obstacle);
    }
}

void Emitter::Update(float dt) {
    dropped_since_update = false;
    CollectChildren();
    std::size_t alive = 0;
    for (Particle& p : particles) {
        // Every force sees every particle, alive or not: an explosion that has not fired yet
        // draws a spin even for a particle still waiting to be born.
        math::Vector3 acceleration(0, 0, 0);
        for (IForce* force : forces)
            acceleration += force->Apply(dt, p);
        // Age advances for every particle; only alive ones move, and the acceleration gathered for
        // the others is dropped.
        p.age += dt;
        if (!p.IsAlive())
            continue;
        ++alive;
        // Forces return velocity changes, already scaled by dt where they scale, so they are added
        // as they are.
        p.velocity += acceleration;
        p.MoveTo(p.position + p.velocity * dt);
        p.angle += dt * p.spin;
    }
    // Obstacles act after all motion and see every particle, alive or not.
    for (IObstacle* obstacle : obstacles)
        for (Particle& p : particles)
            obstacle->Collide(p);
    if (display)
        for (std::size_t i = 0; i < particles.size(); ++i)
            display->UpdateParticle(particles[i], i, dt);
    AnnounceBatches(alive);
    // all_of is true on an empty list, so an emitter with no particles disposes itself at its
    // first update.
    if (dispose_when_finished &&
        std::all_of(particles.begin(), particles.end(), [](const Particle& p) { return p.IsFinished(); }))
        SetFlag(Flags::Disposed, true);
}

// The frame's looks share the particles' part of the vertex pool, each the same fraction of what
// it asks: told now, before any of them is built, what this one asks (its particles and their
// light spots) counts from the first look of the frame. Only an emitter drawn in the frame before,
// or never updated before, tells: one that is hidden would make every other look's part smaller.
void Emitter::AnnounceBatches(std::size_t alive) {
    // Only an emitter with a display whose root is a Scene announces anything.
    auto* scene = display ? dynamic_cast<Scene*>(GetRoot()) : nullptr;
    if (!scene)
        return;
    RenderLists::ParticleCount& frame = scene->GetRenderLists().Particles();
    // The first update always announces; later ones only when rendered in the previous collection.
    // With rendered_in at 41, collection 42 announces and collection 43 does not.
    const bool first = !updated_before;
    updated_before = true;
    if (!first && rendered_in + 1 != frame.collection)
        return;
    frame.announced.Add(display->VerticesFor(alive), display->VerticesFor(1));
    // Four vertices per alive particle per obstacle, matching the light-spot batch that Render
    // begins.
    if (display->GetMaterial())
        frame.announced.Add(4 * alive * obstacles.size(), 4);
}

void Emitter::Render(IClientScene* target) {
    if (!display)
        return;
    if (auto* scene = dynamic_cast<Scene*>(target))
        rendered_in = scene->GetRenderLists().Particles().collection;
    const math::Color colour = GetWorldColor();
    const ColorKeys& keys = GetColorKeys();
    const std::size_t alive = CountAlive();
    // The batch is sized by the alive count, while every index is passed on so the display can
    // match its per-particle state.
    display->BeginBatch(static_cast<int>(alive), target);
    for (std::size_t i = 0; i < particles.size(); ++i)
        display->AddParticle(particles[i], i, colour, keys);
    display->Submit(target);

    std::shared_ptr<const IMaterial> material = display->GetMaterial();
    if (!material)
        return;
    // Gathered again because children may change between the update and the render.
    CollectChildren();
    const std::size_t quads = alive * obstacles.size();
    // No alive particles or no obstacles means no light-spot batch.
    if (quads < 1)
        return;
    // Each quad takes four vertices and six indices.
    light_spots.Begin(4 * quads, 6 * quads, 4, target);
    for (IObstacle* obstacle : obstacles)
        for (const Particle& p : particles)
            obstacle->DrawParticle(p, light_spots, colour, keys);
    light_spots.Submit(target, material, &GetWorldMatrix(), Flags::NoSort, GetId(), "light spots");
    light_spots.End();
}

}  // namespace client::pflow

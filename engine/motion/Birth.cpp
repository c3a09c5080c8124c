#include "motion/Birth.h"
#include "IFramework.h"
#include "LogLevel.h"
#include "core/ScriptErrors.h"
#include "foundation/framework.h"
#include "foundation/math/Random.h"

namespace client::pflow {

Birth::Birth(const std::string& id) : EmitterParameter(id) {}

void Birth::SetParent(Entity* parent) {
    if (auto* emitter = dynamic_cast<Emitter*>(parent))
        Spawn(*emitter, "parent");
    EmitterParameter::SetParent(parent);
}

void Birth::Respawn(const char* property) {
    // Taking the same parent again changes nothing in the tree: the birth keeps its place among
    // the parent's children, or, dropped for disposal, its kept link (which the attach checks
    // must go on seeing, or a script could attach the parent below it). What remains of setting
    // a parent is the spawn and the transform worked out anew.
    if (auto* emitter = dynamic_cast<Emitter*>(GetParent()))
        Spawn(*emitter, property);
    InvalidateTransform(AllParts);
}

void Birth::Spawn(Emitter& emitter, const char* property) {
    // A negative count makes nothing (reserving for it would ask for an absurd size).
    if (count <= 0)
        return;
    std::size_t n = static_cast<std::size_t>(count);
    if (n > kMaxSpawn) {
        if (!cap_logged) {
            if (IClientFramework* framework = GetFramework())
                framework->Log(LogLevel::Warning, "Birth %s: count %d is more than %zu particles; %zu are born",
                               GetId().c_str(), count, kMaxSpawn, kMaxSpawn);
            cap_logged = true;
        }
        n = kMaxSpawn;
    }
    // Room for both lists first: an emitter that cannot hold them all gets none of them.
    const Making making("Birth." + std::string(property),
                        "more particles in emitter " + emitter.GetId() + " (birth " + GetId() + ")", n,
                        2 * sizeof(Particle));
    n = emitter.MakeRoom(n, GetId());
    for (std::size_t i = 0; i < n; ++i) {
        // The order of the draws is part of the result: a seed gives the same particles.
        Particle p;
        p.random = math::RandomUnit();
        p.position = GetSpawnPosition();
        const float delay = duration.x + math::RandomUnit() * (duration.y - duration.x);
        p.age = -delay;
        p.lifespan = lifespan.x + math::RandomSigned() * lifespan.y * 0.5f;
        p.size = size.x + math::RandomSigned() * size.y * 0.5f;
        emitter.particles.push_back(p);
        emitter.initial_particles.push_back(p);
    }
}

void Birth::SetCount(int value) {
    count = value;
    Respawn("count");
}

void Birth::SetSize(const math::Vector2& value) {
    size = value;
    Respawn("size");
}

void Birth::SetLifespan(const math::Vector2& value) {
    lifespan = value;
    Respawn("lifespan");
}

void Birth::SetDuration(const math::Vector2& value) {
    duration = value;
    Respawn("duration");
}

// --- shapes --------------------------------------------------------------------------------------

Box::Box() : Birth("EmitterBox#") {}

math::Vector3 Box::GetSpawnPosition() {
    const float z = math::RandomSigned() * extents.z * 0.5f;
    const float y = math::RandomSigned() * extents.y * 0.5f;
    const float x = math::RandomSigned() * extents.x * 0.5f;
    // The birth's rotation and position place the box; its scale does not.
    math::Matrix placement(GetRotation());
    placement.SetTranslation(GetPosition());
    return math::Vector3(x, y, z) * placement;
}

Sphere::Sphere() : Birth("EmitterSphere#") {}

math::Vector3 Sphere::GetSpawnPosition() {
    const float r = radius.x + math::RandomUnit() * (radius.y - radius.x);
    const float c = math::RandomSigned();
    const float b = math::RandomSigned();
    const float a = math::RandomSigned();
    math::Vector3 direction(a, b, c);
    direction.normalize();
    return direction * r + GetPosition();
}

Cylinder::Cylinder() : Birth("EmitterCylinder#") {}

math::Vector3 Cylinder::GetSpawnPosition() {
    const float r = radius.x + math::RandomUnit() * (radius.y - radius.x);
    const float b = math::RandomSigned();
    const float a = math::RandomSigned();
    math::Vector3 direction(a, b, 0);
    direction.normalize();
    const float h = math::RandomSigned() * height;
    return direction * r + GetPosition() + math::Vector3(0, 0, h);
}

}  // namespace client::pflow

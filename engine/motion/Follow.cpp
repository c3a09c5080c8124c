/*
 * Turns an entity to face a target while that facing stays within `angle` of the rotation recorded
 * at attach, firing LostSight or GotSight whenever that state flips.
 */
#include "motion/Follow.h"
#include <cmath>
#include "motion/Accelerator.h"

namespace client::controller {

bool Follow::AttachEntity(Entity* e) {
    // The entity is held weakly, its rotation at attach becomes the cone's axis, and other
    // controllers of the same kind on it are disposed.
    entity = e->weak_from_this();
    rotation0 = e->GetRotation();
    DisposeOthersOfKind(e->GetControllers());
    // Starts in sight, so a target outside the cone at the first step fires LostSight.
    insight = true;
    return true;
}

void Follow::Step(float) {
    std::shared_ptr<Entity> steered = entity.lock();
    if (!target || !steered)
        return;
    const math::Quaternion facing = FacingRotation(*steered, target->GetWorldMatrix().GetTranslation());
    const math::Vector3 up(0, 0, 1);
    const math::Vector3 a = up * facing;
    const math::Vector3 b = up * rotation0;
    // The cone compares vertical axes, with the degree factor the data was tuned with.
    const bool inside = math::Vector3::Dot(a, b) > std::cos(angle * 0.01745277777777778);
    // Events fire only on a change of state, once per crossing.
    if (insight != inside) {
        const boost::python::object owner = Entity::ToPython(steered.get());
        if (insight)
            LostSight.Invoke(EventSource{owner.ptr(), "LostSight", "Follow"});
        else
            GotSight.Invoke(EventSource{owner.ptr(), "GotSight", "Follow"});
    }
    insight = inside;
    if (inside)
        steered->SetRotation(facing);
}

}  // namespace client::controller

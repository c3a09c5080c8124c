/*
 * Turns the attached entity toward a target point by a share of the remaining turn each step,
 * writing its speed as a blend weight in the "movement" distribution. When the turn completes it
 * snaps to face the target, zeroes the weight, fires RotationFinished and disposes itself.
 */
#include "motion/LookAt.h"
#include <algorithm>
#include <cmath>

namespace client::controller {

bool LookAt::AttachEntity(Entity* e) {
    SetEntity(e);
    // Removes any other controller of this kind on the entity, so only one turns it.
    DisposeOthersOfKind(e->GetControllers());
    return true;
}

void LookAt::Finalize() {
    // A non-positive maximum fails the partial-turn test in Step, so Step(0) snaps to facing.
    maximum = -1;
    Step(0);
}

float LookAt::GetRemainingAngle(const math::Vector3& point) const {
    std::shared_ptr<Entity> entity = GetEntity();
    if (!entity)
        return 0;
    const math::Quaternion facing = FacingRotation(*entity, point);
    math::Quaternion delta;
    math::Quaternion::Inverse(delta, entity->GetRotation());
    math::Quaternion::Multiply(delta, delta, facing);
    // delta is the turn still needed from the current rotation to the facing one.
    return std::fabs(delta.GetRoll());
}

void LookAt::SetTarget(const math::Vector3& point) {
    left = GetRemainingAngle(point);
    target = point;
    finished = false;
}

void LookAt::Step(float dt) {
    std::shared_ptr<Entity> entity = GetEntity();
    if (!entity)
        return;
    const float h = rate * dt;
    const math::Quaternion facing = FacingRotation(*entity, target);
    const float d = Advance(h);
    Entity::DistributionCategory& movement = entity->GetDistribution().Get("movement");
    const float remaining = GetRemainingAngle();
    // If the remaining angle is 0, the division gives infinity or NaN, which fails the test and
    // finishes the turn.
    if (maximum > 0 && d / remaining < 1 && d > 0) {
        movement.Set(variable, speed / maximum);
        // Example: with d = 10 and 40 degrees remaining, the rotation moves a quarter of the way
        // toward facing.
        const float f = std::min(1.0f, d / remaining);
        math::Quaternion turned;
        math::Quaternion::Lerp(turned, f, entity->GetRotation(), facing);
        entity->SetRotation(turned);
        return;
    }
    movement.Set(variable, 0);
    entity->SetRotation(facing);
    RotationFinished.Invoke(EventSource{EntityScript().ptr(), "RotationFinished", "LookAt"});
    Dispose();
    finished = true;
}

}  // namespace client::controller

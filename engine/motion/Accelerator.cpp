/*
 * Computes how far an Accelerator moves each step and how long a distance takes, and gives helpers
 * that bring world points and facing rotations into an entity's parent space. Advance updates
 * speed, done and left together: it accelerates while the braking distance fits into
 * GetDistanceLeft and brakes once it does not. EstimateTime works out the same accelerate, cruise
 * and brake profile in closed form.
 */
#include "motion/Accelerator.h"
#include <algorithm>
#include <cmath>
#include <boost/python/object.hpp>
#include "foundation/math/Matrix.h"

namespace client::controller {

boost::python::object Accelerator::EntityScript() const {
    std::shared_ptr<Entity> steered = GetEntity();
    return steered ? Entity::ToPython(steered.get()) : boost::python::object();
}

float Accelerator::Advance(float dt) {
    const float a = acceleration;
    const float h = rate * dt;
    // A zero, negative or NaN acceleration means constant speed with no profile.
    if (!(a > 0))
        return h * speed;
    if (paused) {
        // Braking to a stop: what was covered no longer counts toward the profile.
        speed -= a * h;
        float d = 0;
        if (speed > 0)
            d = h * (speed - a * h / 2);
        else
            speed = 0;
        done = 0;
        left -= d;
        return d;
    }
    float rest = GetDistanceLeft();
    if (!(rest > 0))
        rest = 0;
    // The braking distance v²/2a, capped by what was covered. With a=2, speed=4 and done=10 it is
    // 4, so a rest of 3 brakes, setting speed to sqrt(12)≈3.46.
    const float braking = std::min(speed * speed / (2 * a), done);
    float d;
    if (braking > rest) {
        speed = std::sqrt(2 * a * rest);
        d = speed * h;
    } else {
        // The speed follows the distance covered one step late, as the profile always has.
        d = h * std::min(speed + a * h / 2, maximum);
        speed = std::min(std::max(std::sqrt(2 * a * done), speed), maximum);
    }
    left -= d;
    done += d;
    return d;
}

float Accelerator::EstimateTime(float distance) const {
    const float a = acceleration;
    if (!(a > 0))
        return distance / maximum;
    const float tA = (maximum - speed) / a;
    const float tB = maximum / a;
    const float sA = tA * (speed + a * tA / 2);
    const float sB = tB * (maximum - a * tB / 2);
    // The whole profile fits: accelerate, cruise, brake. With a=1, speed=0 and maximum=2, sA and
    // sB are 2 each, so 10 units take 2+3+2=7 seconds.
    if (sA + sB <= distance)
        return tA + (distance - sA - sB) / maximum + tB;
    // Too short to reach the maximum: the time of the profile that turns from accelerating
    // straight to braking.
    return speed / a + 2 * (std::sqrt(speed * speed + a * (distance - speed * speed / (2 * a))) - speed) / a;
}

math::Matrix ParentWorld(Entity& entity) {
    Entity* parent = entity.GetParent();
    return parent ? parent->GetWorldMatrix() : math::Matrix();
}

math::Vector3 ToParentSpace(Entity& entity, const math::Vector3& point) {
    math::Matrix inverse;
    math::Matrix::Invert(inverse, ParentWorld(entity));
    return point * inverse;
}

math::Quaternion FacingRotation(Entity& entity, const math::Vector3& point) {
    const math::Vector3 position = entity.GetWorldMatrix().GetTranslation();
    math::Vector3 n = position - point;
    n.z = 0;
    // A point straight above or below leaves n zero instead of dividing by a zero length.
    if (math::Vector3::Length(n) > 0)
        math::Vector3::Normalize(n, n);
    const math::Vector3 up(0, 0, 1);
    math::Vector3 side;
    math::Vector3::Cross(side, n, up);
    const math::Matrix facing(side, n, up, math::Vector3(0, 0, 0));
    math::Matrix inverse;
    // Multiplying by the inverse of the parent's world turns the world facing into the parent's
    // space.
    math::Matrix::Invert(inverse, ParentWorld(entity));
    return (facing * inverse).GetRotation();
}

}  // namespace client::controller

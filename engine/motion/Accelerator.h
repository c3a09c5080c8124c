// Controllers that steer an entity over a distance with a speed profile: they accelerate up
// to a maximum speed and brake so that they come to rest exactly at the end. The distance is
// an angle in degrees for LookAt and a path length for PathFollower. None drives a widget.
#pragma once
#include <boost/python/object.hpp>
#include <memory>
#include "core/Controller.h"
#include "core/Entity.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector.h"

namespace client::controller {

class Accelerator : public Controller {
public:
    bool AttachWidget(Widget*) override { return false; }
    // The distance still to go; the profile brakes against it.
    virtual float GetDistanceLeft() { return left; }

    // The distance to move in this step, updating speed, done and left.
    float Advance(float dt);
    // Seconds needed to cover the distance from the current speed.
    float EstimateTime(float distance) const;
    float EstimateTime() const { return EstimateTime(left); }

    float speed = 0;
    float done = 0;
    float left = 0;
    float acceleration = 0;
    float maximum = 0;
    bool paused = false;

protected:
    // The steered entity; held weakly, so a controller kept by a script outlives it safely.
    std::shared_ptr<Entity> GetEntity() const { return entity.lock(); }
    void SetEntity(Entity* e) { entity = e ? e->weak_from_this() : std::weak_ptr<Entity>(); }
    // Its script object, None once it is gone: the owner a failed handler's note names.
    boost::python::object EntityScript() const;

private:
    std::weak_ptr<Entity> entity;
};

// The rotation that turns an entity's +y axis away from a world point within the horizontal
// plane, its +z axis staying vertical, in the entity's parent's space.
math::Quaternion FacingRotation(Entity& entity, const math::Vector3& point);
// The world matrix of the entity's parent, the identity without one.
math::Matrix ParentWorld(Entity& entity);
// A world point in the entity's parent's space.
math::Vector3 ToParentSpace(Entity& entity, const math::Vector3& point);

}  // namespace client::controller

// LookAt (script class "LookAt"): turns an entity toward a world point with the speed
// profile, writing a blend weight while it turns; one per entity.
#pragma once
#include <string>
#include "core/Event.h"
#include "motion/Accelerator.h"

namespace client::controller {

class LookAt : public Accelerator {
public:
    bool AttachEntity(Entity* entity) override;
    // Completes the turn at once.
    void Finalize() override;
    void Step(float dt) override;

    // The absolute turn in degrees between the entity's rotation and the one facing the point.
    float GetRemainingAngle(const math::Vector3& point) const;
    float GetRemainingAngle() const { return GetRemainingAngle(target); }
    // Measures the turn now: a new target keeps the current speed.
    void SetTarget(const math::Vector3& point);
    const math::Vector3& GetTarget() const { return target; }
    bool IsFinished() const { return finished; }

    Event RotationFinished;

    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&RotationFinished})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return 0;
    }
    void ClearScript() override {
        for (Event* event : {&RotationFinished})
            event->ReleaseHandlers();
    }
    std::string variable = "turning";

private:
    math::Vector3 target{0, 0, 0};
    bool finished = false;
};

}  // namespace client::controller

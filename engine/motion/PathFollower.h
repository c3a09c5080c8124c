// PathFollower (script class "PathFollower"): walks an entity to a target point along a route
// from the scene's navigation, with the speed profile, turning it with a LookAt of its own and
// writing the "starting", "stopping" and running weights for an animation graph.
#pragma once
#include <memory>
#include <string>
#include "INavigation.h"
#include "core/Event.h"
#include "motion/LookAt.h"

namespace client::controller {

class PathFollower : public Accelerator {
public:
    PathFollower();

    bool AttachEntity(Entity* entity) override;
    // Puts the entity on the destination and ends the walk.
    void Finalize() override;
    void Step(float dt) override;

    // Asks the route; a new target continues the current walk.
    void SetTarget(const math::Vector3& point);
    const math::Vector3& GetTarget() const { return target; }
    void SetLookPoint(const math::Vector3& point);
    const math::Vector3& GetLookPoint() const { return lookpoint; }
    bool HasRoute() const { return route != nullptr; }
    // The remaining turn of the embedded LookAt toward its current target.
    float GetAngle() const { return lookat ? lookat->GetRemainingAngle() : 0; }
    void SetMovementWeight(float x);

    Event MovementStarted;
    Event MovementFinished;
    Event MovementFailed;

    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&MovementStarted, &MovementFinished, &MovementFailed})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return 0;
    }
    void ClearScript() override {
        for (Event* event : {&MovementStarted, &MovementFinished, &MovementFailed})
            event->ReleaseHandlers();
    }
    bool ignoreobsacles = true;
    bool follow = true;
    std::string variable = "running";

private:
    // The walk's two endings: the look-at snaps first, then the finish (unless paused).
    void End();
    void End2();
    void PlaceOn(Entity& entity, const math::Vector3& point);

    bool started = false;
    bool lookEngaged = false;
    bool endedWhilePaused = false;
    std::shared_ptr<LookAt> lookat;
    std::shared_ptr<IRoute> route;
    math::Vector3 target{0, 0, 0};
    math::Vector3 lookpoint{0, 0, 0};
    bool hasLookPoint = false;
    bool arrived = false;
};

}  // namespace client::controller

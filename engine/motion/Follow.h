// Follow (script class "Follow"): keeps an entity facing another entity while that entity
// stays inside a viewing cone about the rotation recorded at attach; one per entity. It
// never finishes by itself.
#pragma once
#include <memory>
#include "core/Controller.h"
#include "core/Entity.h"
#include "core/Event.h"

namespace client::controller {

class Follow : public Controller {
public:
    bool AttachWidget(Widget*) override { return false; }
    bool AttachEntity(Entity* entity) override;
    void Step(float dt) override;

    Event LostSight;
    Event GotSight;

    int TraverseScript(visitproc visit, void* arg) override {
        if (const int result = LostSight.Traverse(visit, arg))
            return result;
        return GotSight.Traverse(visit, arg);
    }
    void ClearScript() override {
        LostSight.ReleaseHandlers();
        GotSight.ReleaseHandlers();
    }
    float angle = 90.0f;
    std::shared_ptr<Entity> target;

private:
    std::weak_ptr<Entity> entity;
    math::Quaternion rotation0;
    bool insight = true;
};

}  // namespace client::controller

#include "motion/PathFollower.h"
#include <cmath>
#include "IClientScene.h"
#include "IFramework.h"
#include "foundation/framework.h"
#include "foundation/math/Matrix.h"

namespace client::controller {

namespace {

std::shared_ptr<INavigation> SceneNavigation() {
    IClientFramework* framework = GetFramework();
    std::shared_ptr<IClientScene> scene = framework ? framework->GetScene() : nullptr;
    return scene ? scene->GetNavigation() : nullptr;
}

}  // namespace

PathFollower::PathFollower() : lookat(std::make_shared<LookAt>()) { lookat->variable = "$undefined"; }

bool PathFollower::AttachEntity(Entity* e) {
    SetEntity(e);
    DisposeOthersOfKind(e->GetControllers());
    lookat->AttachEntity(e);
    return true;
}

void PathFollower::SetTarget(const math::Vector3& point) {
    std::shared_ptr<Entity> entity = GetEntity();
    target = point;
    if (!entity)
        return;
    // The walker must not count as an obstacle of its own route.
    const bool noclip = entity->HasFlag(Entity::Flags::NoClip);
    entity->SetFlag(Entity::Flags::NoClip, true);
    const math::Vector3 from = entity->GetWorldMatrix().GetTranslation();
    if (std::shared_ptr<INavigation> navigation = SceneNavigation()) {
        route = navigation->GetRoute(from, point, true);
        if (!route)
            route = navigation->GetRoute(from, point, false);
    } else {
        route.reset();
    }
    if (route) {
        left = route->GetLength();
        lookEngaged = false;
        // Measured for every target: a short one no longer makes every later one end at once.
        arrived = left <= 0.01f;
        // A searched route starts on the grid's plane, under a walker that stands above it (a
        // sprite raised to show whole): the walk first brings it down there. That way is walked
        // like the rest, so it counts in what is left, or the profile would brake to a stop
        // that far short of the end and crawl the rest.
        if (!arrived)
            left += math::Vector3::Length(route->GetPoint() - from);
    }
    entity->SetFlag(Entity::Flags::NoClip, noclip);
}

void PathFollower::SetLookPoint(const math::Vector3& point) {
    lookpoint = point;
    hasLookPoint = true;
}

void PathFollower::SetMovementWeight(float x) {
    if (std::shared_ptr<Entity> entity = GetEntity())
        entity->GetDistribution().Get("movement").Set(variable, x);
}

void PathFollower::PlaceOn(Entity& entity, const math::Vector3& point) {
    entity.SetPosition(ToParentSpace(entity, point));
}

void PathFollower::Finalize() {
    std::shared_ptr<Entity> entity = GetEntity();
    if (route && entity)
        PlaceOn(*entity, route->GetDestination());
    SetMovementWeight(0);
    MovementFinished.Invoke(EventSource{EntityScript().ptr(), "MovementFinished", "PathFollower"});
    Dispose();
}

void PathFollower::Step(float dt) {
    std::shared_ptr<Entity> entity = GetEntity();
    if (!entity)
        return;
    const float h = rate * dt;
    Entity::DistributionCategory& movement = entity->GetDistribution().Get("movement");
    if (endedWhilePaused && !paused)
        return End();
    if (!route) {
        MovementFailed.Invoke(EventSource{EntityScript().ptr(), "MovementFailed", "PathFollower"});
        Dispose();
        return;
    }
    float d = Advance(h);
    if (left > 0) {
        const float f = done / (left + done);
        movement.Set("stopping", f);
        movement.Set("starting", 1 - f);
    } else {
        movement.Set("stopping", 0.5f);
        movement.Set("starting", 0.5f);
    }
    if (!started) {
        started = true;
        MovementStarted.Invoke(EventSource{EntityScript().ptr(), "MovementStarted", "PathFollower"});
        // Its handlers may have disposed of the walk or asked for a target without a route.
        if (IsDisposed() || !route)
            return;
    }
    if (d < 0)
        return End();
    if (arrived)
        return End2();
    for (;;) {
        const math::Vector3 point = route->GetPoint();
        const float distance = math::Vector3::Length(point - entity->GetWorldMatrix().GetTranslation());
        if (!(distance < d))
            break;
        d -= distance;
        PlaceOn(*entity, point);
        if (!route->GotoNext())
            return End();
    }
    if (follow) {
        const float angle = lookat->GetRemainingAngle(lookpoint);
        lookat->maximum = std::sqrt(maximum) * 20;
        lookat->acceleration = lookat->maximum * 3;
        if (hasLookPoint && (lookEngaged || !(EstimateTime() > lookat->EstimateTime(angle)))) {
            lookat->SetTarget(lookpoint);
            lookEngaged = true;
        } else {
            lookat->SetTarget(route->GetPoint());
        }
        lookat->Step(h);
    }
    // Without a maximum speed there is no share of it to run at.
    SetMovementWeight(maximum != 0 ? speed / maximum : 0);
    const math::Vector3 p = route->GetPoint();
    const math::Vector3 w = entity->GetWorldMatrix().GetTranslation();
    math::Vector3 direction = p - w;
    math::Vector3::Normalize(direction, direction);
    entity->SetPosition(ToParentSpace(*entity, w + direction * d));
}

void PathFollower::End() {
    if (follow && hasLookPoint && !lookat->IsFinished())
        lookat->Finalize();
    End2();
}

void PathFollower::End2() {
    if (paused) {
        endedWhilePaused = true;
        return;
    }
    SetMovementWeight(0);
    MovementFinished.Invoke(EventSource{EntityScript().ptr(), "MovementFinished", "PathFollower"});
    Dispose();
}

}  // namespace client::controller

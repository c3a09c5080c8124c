// The scene's navigation service and the routes it answers: a route is an ordered list of
// world points that a walker consumes from the front; the last point is the destination.
#pragma once
#include <memory>
#include "IObject.h"

namespace math {
class Vector3;
}

struct IRoute : IObject {
    // The sum of the distances between consecutive points.
    virtual float GetLength() = 0;
    // The current point (the next to reach), or the zero vector when empty.
    virtual math::Vector3 GetPoint() = 0;
    // The last point, or the zero vector when empty.
    virtual math::Vector3 GetDestination() = 0;
    // Drops the current point; false, dropping nothing, when it is the last one.
    virtual bool GotoNext() = 0;
};

struct INavigation : IObject {
    // Without search, the straight route of the two points; with it, a searched route around
    // obstacles, or none.
    virtual std::shared_ptr<IRoute> GetRoute(const math::Vector3& from, const math::Vector3& to,
                                             bool search) = 0;
    virtual bool IsReachable(const math::Vector3& point) = 0;
};

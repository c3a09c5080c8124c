// Debug drawing of lines and box outlines: the scene hands its helper to every entity's
// debug-draw hook, renders it and clears it every frame.
#pragma once
#include "IObject.h"

namespace math {
class Vector3;
class Color;
class Matrix;
class Box3;
}  // namespace math

struct IRenderer;

struct IHelper : IObject {
    // A null matrix draws in world coordinates.
    virtual void Line(const math::Vector3& a, const math::Vector3& b, math::Color colour,
                      const math::Matrix* matrix) = 0;
    virtual void Box(const math::Box3& box, math::Color colour, const math::Matrix* matrix) = 0;
    virtual void Render(IRenderer* renderer) = 0;
    virtual void Clear() = 0;
};

// The two primitives scripts make directly: a textured rectangle drawn with a material, and an
// invisible box that can be picked and outlines itself in the debug drawing. Scripts may
// subclass both; the engine then hands back the script's own object.
#pragma once
#include <Python.h>
#include <memory>
#include <string>
#include "IMaterial.h"
#include "core/Entity.h"
#include "vertex.h"

namespace client {
namespace primitive {

class Plane : public Entity {
public:
    Plane(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
          const math::Vector3& scale, math::Color colour, const math::Vector2& size, const math::Box2& uv,
          std::shared_ptr<const IMaterial> material);

    std::string GetClassName() const override { return "Plane"; }

    // The six corners in the plane's own space: size.x runs along y, size.y along x.
    void MakeQuad(vertex_t (&vertices)[6]) const;
    void Render(IClientScene* scene);
    bool Intersect(const math::Line& segment);

    math::Box2 uv;
    math::Vector2 size;
    const math::Vector3 normal{0, 0, 1};
    const math::Vector3 axis{1, 0, 0};
    std::shared_ptr<const IMaterial> material;
};

class Box : public Entity {
public:
    Box(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
        const math::Vector3& scale, math::Color colour, const math::Vector3& size);

    const math::Box3& GetBoundingBox() override { return bounds; }
    std::string GetClassName() const override { return "Box"; }

    const math::Vector3& GetSize() const { return size; }
    // Stores the size; the bounds stand on z = 0, centred in x and y.
    void SetSize(const math::Vector3& size);
    bool Intersect(const math::Line& segment);
    void DrawDebug(IHelper* helper);

    math::Box3 bounds;
    math::Vector3 size;
};

}  // namespace primitive
}  // namespace client

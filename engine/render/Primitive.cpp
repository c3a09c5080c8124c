/*
 * Builds, draws and picks the two script primitives. A Plane makes its six corners from its
 * normal, axis and size each time it is drawn or hit-tested, maps the corner uvs into its uv box,
 * and hands the scene a Surface that points at those corners. A Box keeps local bounds derived
 * from its size, tests segments against them and outlines them in green through its world matrix.
 */
#include "render/Primitive.h"
#include "render/IHelper.h"
#include "render/Surface.h"

namespace client {
namespace primitive {

// ---- Plane ----

Plane::Plane(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
             const math::Vector3& scale, math::Color colour, const math::Vector2& size_, const math::Box2& uv_,
             std::shared_ptr<const IMaterial> material_)
    : Entity(id, position, rotation, scale, colour), uv(uv_), size(size_), material(std::move(material_)) {
    // The hooks capture this, so they must not outlive the object.
    intersect_hook = [this](const math::Line& segment) { return Intersect(segment); };
    render_hook = [this](IClientScene* scene) { Render(scene); };
}

void Plane::MakeQuad(vertex_t (&vertices)[6]) const {
    math::Vector3 e1, e2;
    // With normal (0,0,1) and axis (1,0,0), e1 comes out (0,-1,0) and e2 (-1,0,0), so size.x spans
    // y and size.y spans x.
    math::Vector3::Cross(e1, normal, -axis);
    e1.normalize();
    math::Vector3::Cross(e2, normal, -e1);
    e2.normalize();
    Surface::MakeQuad(vertices, e1 * (size.x / 2), e2 * (size.y / 2), math::Vector3(0, 0, 0));
}

void Plane::Render(IClientScene* scene) {
    if (!scene)
        return;
    vertex_t vertices[6];
    MakeQuad(vertices);
    // Each corner's uv0 is treated as a fraction of the uv box: 0.5 lands halfway between uv.min
    // and uv.max.
    for (vertex_t& v : vertices)
        v.uv0 = {uv.min.x + (uv.max.x - uv.min.x) * v.uv0.x, uv.min.y + (uv.max.y - uv.min.y) * v.uv0.y};
    // The surface only points at these arrays, and the vertices last only until this call returns.
    static const std::uint16_t indices[6] = {0, 1, 2, 3, 4, 5};
    Surface surface;
    surface.vertices = vertices;
    surface.vertex_count = 6;
    surface.indices = indices;
    surface.index_count = 6;
    surface.material = material;
    surface.SetColor(GetWorldColor());
    surface.world = &GetWorldMatrix();
    surface.centre = ToFloat3(pivot);
    scene->Draw(&surface, nullptr);
}

bool Plane::Intersect(const math::Line& segment) {
    vertex_t v[6];
    MakeQuad(v);
    auto at = [&v](int i) { return FromFloat3(v[i].position); };
    // The second triangle is tried only when the first misses.
    if (math::Intersects(segment, math::Triangle(at(1), at(0), at(2), normal), &hit_point))
        return true;
    return math::Intersects(segment, math::Triangle(at(4), at(3), at(5), normal), &hit_point);
}

// ---- Box ----

Box::Box(const std::string& id, const math::Vector3& position, const math::Quaternion& rotation,
         const math::Vector3& scale, math::Color colour, const math::Vector3& size_)
    : Entity(id, position, rotation, scale, colour) {
    SetSize(size_);
    SetFlag(Flags::NoClip, false);
    intersect_hook = [this](const math::Line& segment) { return Intersect(segment); };
    debug_hook = [this](IHelper* helper) { DrawDebug(helper); };
}

void Box::SetSize(const math::Vector3& s) {
    size = s;
    // Size (2,4,3) gives x from -1 to 1, y from -2 to 2 and z from 0 to 3.
    bounds = math::Box3(-s.x / 2, -s.y / 2, 0, s.x / 2, s.y / 2, s.z);
}

bool Box::Intersect(const math::Line& segment) { return math::Intersects(segment, bounds, &hit_point); }

void Box::DrawDebug(IHelper* helper) {
    if (!helper)
        return;
    math::Color green;
    green.SetRed(0);
    green.SetGreen(1.0f);
    green.SetBlue(0);
    green.SetAlpha(1.0f);
    helper->Box(bounds, green, &GetWorldMatrix());
}

}  // namespace primitive
}  // namespace client

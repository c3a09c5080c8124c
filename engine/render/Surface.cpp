/*
 * Fills caller-owned vertex arrays for the plain surface and recolours them. Each builder writes
 * six vertices: a quad as two triangles sharing the diagonal from the first corner to the third.
 * No index array is set, so the surface only points at memory it does not own.
 */
#include "render/Surface.h"

namespace client {

namespace {

// Writes position, first UV and opaque white; every other vertex field keeps whatever the caller's
// array held.
void Corner(vertex_t& v, const math::Vector3& position, float u, float t) {
    v.position = ToFloat3(position);
    v.uv0 = {u, t};
    v.colour = 0xFFFFFFFF;
}

}  // namespace

void Surface::SetColor(const math::Color& colour) {
    for (int i = 0; vertices && i < vertex_count; ++i)
        vertices[i].colour = colour.internal;
}

Surface Surface::MakeQuad(vertex_t* v, const math::Vector3& a, const math::Vector3& b,
                          const math::Vector3& c) {
    Surface surface;
    surface.vertices = v;
    // The vertices pointer is already set here, so a refused quad still points at the untouched
    // array, with a vertex count of zero.
    if (math::Vector3::Length(c) >= 0.001f)
        return surface;
    const math::Vector3 p0 = -(a + b), p1 = a - b, p2 = a + b, p4 = b - a;
    Corner(v[0], p0, 0, 0);
    Corner(v[1], p1, 1, 0);
    Corner(v[2], p2, 1, 1);
    Corner(v[3], p2, 1, 1);
    Corner(v[4], p4, 0, 1);
    Corner(v[5], p0, 0, 0);
    surface.vertex_count = 6;
    return surface;
}

Surface Surface::MakeRect(vertex_t* v, const math::Box2& rect, const math::Box2& uv) {
    const float x0 = rect.min.x, y0 = rect.min.y, x1 = rect.max.x, y1 = rect.max.y;
    const float s0 = uv.min.x, t0 = uv.min.y, s1 = uv.max.x, t1 = uv.max.y;
    Corner(v[0], {x0, y0, 0}, s0, t0);
    Corner(v[1], {x1, y0, 0}, s1, t0);
    Corner(v[2], {x1, y1, 0}, s1, t1);
    Corner(v[3], {x1, y1, 0}, s1, t1);
    Corner(v[4], {x0, y1, 0}, s0, t1);
    Corner(v[5], {x0, y0, 0}, s0, t0);
    Surface surface;
    surface.vertices = v;
    surface.vertex_count = 6;
    return surface;
}

}  // namespace client

/*
 * Queues debug lines as line-list surfaces whose vertices point into the helper's fixed array and
 * whose optional matrices are copied into a list. Render draws them in queue order, and Clear
 * releases all of it. Nothing is freed between frames, so Clear must follow each frame's Render,
 * or the array fills and later requests are dropped.
 */
#include "render/Helper.h"
#include "IRenderer.h"

namespace client {

Helper::Helper() { Clear(); }

void Helper::Line(const math::Vector3& a, const math::Vector3& b, math::Color colour,
                  const math::Matrix* matrix) {
    const math::Vector3 points[2] = {a, b};
    Queue(points, 2, colour, matrix);
}

void Helper::Box(const math::Box3& box, math::Color colour, const math::Matrix* matrix) {
    const float x0 = box.min.x, y0 = box.min.y, z0 = box.min.z;
    const float x1 = box.max.x, y1 = box.max.y, z1 = box.max.z;
    // Twelve edges as 24 line-list endpoints, two per edge.
    const math::Vector3 edges[24] = {
        // the face z = z0
        {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z0}, {x1, y1, z0},
        {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z0}, {x0, y0, z0},
        // the face z = z1
        {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z1}, {x1, y1, z1},
        {x1, y1, z1}, {x0, y1, z1}, {x0, y1, z1}, {x0, y0, z1},
        // the edges between them
        {x0, y0, z1}, {x0, y0, z0}, {x0, y1, z1}, {x0, y1, z0},
        {x1, y1, z1}, {x1, y1, z0}, {x1, y0, z1}, {x1, y0, z0}};
    Queue(edges, 24, colour, matrix);
}

void Helper::Queue(const math::Vector3* points, int count, math::Color colour,
                   const math::Matrix* matrix) {
    // For example, with 4090 vertices used, a box's 24 points are dropped while a line's 2 still
    // fit.
    if (kVertexCount - used < count)
        return;
    Surface surface;
    surface.primitive = ISurface::LineList;
    surface.vertices = vertices + used;
    surface.vertex_count = count;
    for (int i = 0; i < count; ++i)
        surface.vertices[i].position = ToFloat3(points[i]);
    surface.SetColor(colour);
    if (matrix) {
        // The caller's matrix is copied, so it may go out of scope before Render.
        matrices.push_back(*matrix);
        surface.world = &matrices.back();
    }
    used += count;
    surfaces.push_back(surface);
}

void Helper::Render(IRenderer* renderer) {
    for (Surface& surface : surfaces)
        renderer->Draw(&surface);
}

void Helper::Clear() {
    matrices.clear();
    surfaces.clear();
    used = 0;
}

}  // namespace client

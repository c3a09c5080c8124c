#include "render/Mesh.h"
#include "render/Surface.h"

namespace client {
namespace surface {

namespace {

vertex_t Corner(float x, float y, float z, float u, float v, std::uint32_t colour) {
    vertex_t vertex;
    vertex.position = {x, y, z};
    vertex.uv0 = {u, v};
    vertex.colour = colour;
    return vertex;
}

void AddQuadIndices(std::vector<std::uint16_t>& indices, std::size_t first) {
    const auto n = static_cast<std::uint16_t>(first);
    const std::uint16_t quad[6] = {n, static_cast<std::uint16_t>(n + 1),
                                   static_cast<std::uint16_t>(n + 2),
                                   static_cast<std::uint16_t>(n + 2),
                                   static_cast<std::uint16_t>(n + 3), n};
    indices.insert(indices.end(), quad, quad + 6);
}

}  // namespace

void Mesh::AddQuad(const math::Box2& rect, const math::Box2& uv, const math::Color& color) {
    AddQuadIndices(indices, vertices.size());
    const std::uint32_t c = color.internal;
    vertices.push_back(Corner(rect.min.x, rect.min.y, 0, uv.min.x, uv.min.y, c));
    vertices.push_back(Corner(rect.max.x, rect.min.y, 0, uv.max.x, uv.min.y, c));
    vertices.push_back(Corner(rect.max.x, rect.max.y, 0, uv.max.x, uv.max.y, c));
    vertices.push_back(Corner(rect.min.x, rect.max.y, 0, uv.min.x, uv.max.y, c));
}

void Mesh::AddPlaneQuad(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    if (math::Vector3::Length(c) >= 0.001f)
        return;
    AddQuadIndices(indices, vertices.size());
    const math::Vector3 p0 = -(a + b), p1 = a - b, p2 = a + b, p3 = b - a;
    vertices.push_back(Corner(p0.x, p0.y, p0.z, 0, 0, 0xFFFFFFFF));
    vertices.push_back(Corner(p1.x, p1.y, p1.z, 1, 0, 0xFFFFFFFF));
    vertices.push_back(Corner(p2.x, p2.y, p2.z, 1, 1, 0xFFFFFFFF));
    vertices.push_back(Corner(p3.x, p3.y, p3.z, 0, 1, 0xFFFFFFFF));
}

void Mesh::SetColor(const math::Color& color) {
    for (vertex_t& v : vertices)
        v.colour = color.internal;
}

void Mesh::Reset() {
    fill_mode = 3;
    primitive = TriangleList;
    time = 0;
    light = nullptr;
    colour = 0xFFFFFFFF;
    alpha_scale = 1;
    flags = 0;
    depth = 0;
    centre = {0, 0, 0};
    overlay = false;
    material.reset();
    world = math::Matrix();
    use_world = true;
    vertices.clear();
    indices.clear();
}

}  // namespace surface
}  // namespace client

/*
 * Fills overlay meshes. A quad is appended as four vertices and six 16-bit indices, forming two
 * triangles that share the first and third corners. Reset returns the mesh state to its defaults
 * and empties the arrays while keeping their allocated memory. The world matrix is stored only
 * after SetWorld; until then the identity constant stands in for it.
 */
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
    // Index values are 16-bit, so a mesh addresses vertices 0 to 65535.
    const auto n = static_cast<std::uint16_t>(first);
    const std::size_t at = indices.size();
    indices.resize(at + 6);
    std::uint16_t* quad = &indices[at];
    quad[0] = n;
    quad[1] = static_cast<std::uint16_t>(n + 1);
    // The triangles are (n, n+1, n+2) and (n+2, n+3, n); for first = 8 the six indices are 8 9 10
    // 10 11 8.
    quad[2] = quad[3] = static_cast<std::uint16_t>(n + 2);
    quad[4] = static_cast<std::uint16_t>(n + 3);
    quad[5] = n;
}

}  // namespace

// Grows each array once per quad and writes the corners in place: this runs for every
// glyph of every text, every frame.
void Mesh::AddQuad(const math::Box2& rect, const math::Box2& uv, const math::Color& color) {
    const std::size_t n = vertices.size();
    AddQuadIndices(indices, n);
    vertices.resize(n + 4);
    vertex_t* v = &vertices[n];
    v[0].position = {rect.min.x, rect.min.y, 0};
    v[1].position = {rect.max.x, rect.min.y, 0};
    v[2].position = {rect.max.x, rect.max.y, 0};
    v[3].position = {rect.min.x, rect.max.y, 0};
    v[0].uv0 = {uv.min.x, uv.min.y};
    v[1].uv0 = {uv.max.x, uv.min.y};
    v[2].uv0 = {uv.max.x, uv.max.y};
    v[3].uv0 = {uv.min.x, uv.max.y};
    for (int k = 0; k < 4; ++k)
        v[k].colour = color.internal;
}

void Mesh::AddPlaneQuad(const math::Vector3& a, const math::Vector3& b, const math::Vector3& c) {
    // Any c of length 0.001 or more adds nothing.
    if (math::Vector3::Length(c) >= 0.001f)
        return;
    AddQuadIndices(indices, vertices.size());
    // The corners are -a-b, a-b, a+b and b-a, so a is half the width vector and b half the height
    // vector, centred on the origin, with UVs running from 0 to 1.
    const math::Vector3 p0 = -(a + b), p1 = a - b, p2 = a + b, p3 = b - a;
    vertices.push_back(Corner(p0.x, p0.y, p0.z, 0, 0, 0xFFFFFFFF));
    vertices.push_back(Corner(p1.x, p1.y, p1.z, 1, 0, 0xFFFFFFFF));
    vertices.push_back(Corner(p2.x, p2.y, p2.z, 1, 1, 0xFFFFFFFF));
    vertices.push_back(Corner(p3.x, p3.y, p3.z, 0, 1, 0xFFFFFFFF));
}

const math::Matrix Mesh::kIdentity;

void Mesh::SetWorld(const math::Matrix& matrix) {
    // Reuses the stored matrix once it exists, so only the first call allocates.
    if (world)
        *world = matrix;
    else
        world = std::make_unique<math::Matrix>(matrix);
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
    // Keeps the allocated matrix and sets it back to the identity, so the next SetWorld writes in
    // place.
    if (world)
        *world = kIdentity;
    use_world = true;
    vertices.clear();
    indices.clear();
}

}  // namespace surface
}  // namespace client

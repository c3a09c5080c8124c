#include "motion/QuadBatch.h"
#include <algorithm>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/Scene.h"
#include "foundation/framework.h"
#include "render/Surface.h"

namespace client::pflow {

void QuadBatch::Begin(std::size_t vertices, std::size_t indices, IClientScene* target) {
    vertex_array.clear();
    index_array.clear();
    parts.clear();
    groups = refused = 0;
    own_built = 0;
    auto* scene = dynamic_cast<Scene*>(target);
    built = scene ? &scene->GetRenderLists().ParticleVertices() : &own_built;
    const std::size_t kept = std::min(vertices, kMaxBatchVertices - std::min(*built, kMaxBatchVertices));
    vertex_array.reserve(kept);
    index_array.reserve(vertices > 0 ? indices * kept / vertices : indices);  // in proportion
    parts.push_back({0, 0});
    open = true;
}

void QuadBatch::End() {
    vertex_array.clear();
    index_array.clear();
    parts.clear();
    open = false;
    built = &own_built;
}

int QuadBatch::OpenGroup(int vertices, int indices) {
    ++groups;
    if (*built + vertices > kMaxBatchVertices) {
        ++refused;
        return -1;
    }
    *built += vertices;
    const Part& current = parts.back();
    const std::size_t in_part = vertex_array.size() - current.first_vertex;
    const std::size_t indices_in_part = index_array.size() - current.first_index;
    if (in_part > 0 && (in_part + vertices > kMaxVertices || indices_in_part + indices > kMaxIndices))
        parts.push_back({vertex_array.size(), index_array.size()});
    return static_cast<int>(vertex_array.size() - parts.back().first_vertex);
}

void QuadBatch::AddQuad(const math::Vector3& c, const math::Vector3& u, const math::Vector3& v,
                        math::Color colour) {
    const int b = OpenGroup(4, 6);
    if (b < 0)
        return;
    for (int k : {0, 1, 2, 1, 2, 3})
        AddIndex(b + k);
    struct Corner {
        float along_v, along_u, s, t;
    };
    static constexpr Corner kCorners[4] = {{-1, -1, 0, 0}, {-1, 1, 1, 0}, {1, -1, 0, 1}, {1, 1, 1, 1}};
    for (const Corner& corner : kCorners) {
        vertex_t& vertex = AddVertex();
        vertex.position = ToFloat3(c + v * corner.along_v + u * corner.along_u);
        vertex.colour = colour.internal;
        vertex.uv0 = {corner.s, corner.t};
    }
}

int QuadBatch::Submit(IClientScene* target, const std::shared_ptr<const IMaterial>& material,
                      const math::Matrix* world, int flags, const std::string& owner, const char* what) {
    if (!target || !open)
        return 0;
    if (refused > 0 && !cut_logged) {
        if (IClientFramework* framework = GetFramework())
            framework->Log(LogLevel::Warning, "%s draws %zu of its %zu %s: the looks of a frame draw at most %zu vertices together",
                           owner.c_str(), groups - refused, groups, what, kMaxBatchVertices);
        cut_logged = true;
    }
    int drawn = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t vertex_end = i + 1 < parts.size() ? parts[i + 1].first_vertex : vertex_array.size();
        const std::size_t index_end = i + 1 < parts.size() ? parts[i + 1].first_index : index_array.size();
        if (vertex_end == parts[i].first_vertex)
            continue;
        Surface surface;
        surface.vertices = vertex_array.data() + parts[i].first_vertex;
        surface.vertex_count = static_cast<int>(vertex_end - parts[i].first_vertex);
        surface.indices = index_array.data() + parts[i].first_index;
        surface.index_count = static_cast<int>(index_end - parts[i].first_index);
        surface.material = material;
        surface.world = world;
        surface.flags = flags;
        target->Draw(&surface, nullptr);
        ++drawn;
    }
    return drawn;
}

}  // namespace client::pflow

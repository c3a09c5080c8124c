#include "motion/QuadBatch.h"
#include <algorithm>
#include "IFramework.h"
#include "LogLevel.h"
#include "core/Scene.h"
#include "foundation/framework.h"
#include "render/Surface.h"

namespace client::pflow {

void QuadBatch::Begin(std::size_t vertices, std::size_t indices, std::size_t group, IClientScene* target) {
    own_count = {};
    own_count.last_asked.Add(vertices, group);  // alone, the batch knows its frame's whole demand
    auto* scene = dynamic_cast<Scene*>(target);
    Begin(vertices, indices, group, scene ? scene->GetRenderLists().Particles() : own_count);
}

void QuadBatch::Begin(std::size_t vertices, std::size_t indices, std::size_t group,
                      RenderLists::ParticleCount& count) {
    vertex_array.clear();
    index_array.clear();
    parts.clear();
    groups = refused = taken = 0;
    frame = &count;
    share = Share(vertices, group);
    const std::size_t kept = std::min(share, kMaxBatchVertices - std::min(frame->built, kMaxBatchVertices));
    vertex_array.reserve(kept);
    index_array.reserve(vertices > 0 ? indices * kept / vertices : indices);  // in proportion
    parts.push_back({0, 0});
    open = true;
}

// Looks that ask for more than kMaxBatchVertices together each build one of their groups and the
// same fraction of the rest of what they ask, so that the looks built first do not leave nothing
// to those built after them, and a look of a few particles beside one of millions still draws
// (a fraction of its few would round to nothing). A look is built before the later looks of its
// frame, so the fraction is reckoned from what the looks announced at their update, before any
// was built; in a frame where none did (a paused scene updates none), from what the previous
// frame's looks asked together; and from what this frame has asked so far once that is more (a
// look that did not announce itself). Counting is all it costs: nothing is walked twice and
// nothing allocated. Looks whose groups alone pass the bound each have one group, while the
// frame has room.
std::size_t QuadBatch::Share(std::size_t vertices, std::size_t group) {
    frame->asked.Add(vertices, group);
    const RenderLists::ParticleCount::Demand& known =
        frame->announced.vertices > 0 ? frame->announced : frame->last_asked;
    settled = frame->asked.vertices <= known.vertices;
    const RenderLists::ParticleCount::Demand& demand = settled ? known : frame->asked;
    if (demand.vertices <= kMaxBatchVertices)
        return vertices;
    const std::size_t least = std::min(vertices, group);
    if (demand.least >= kMaxBatchVertices)
        return least;
    // In floating point: a look's demand times the budget may pass 64 bits.
    const double rest = static_cast<double>(vertices - least) * static_cast<double>(kMaxBatchVertices - demand.least) /
                        static_cast<double>(demand.vertices - demand.least);
    return least + static_cast<std::size_t>(rest);
}

void QuadBatch::End() {
    vertex_array.clear();
    index_array.clear();
    parts.clear();
    open = false;
    frame = &own_count;
}

int QuadBatch::OpenGroup(int vertices, int indices) {
    ++groups;
    const auto size = static_cast<std::size_t>(vertices);
    if (taken + size > share || frame->built + size > kMaxBatchVertices) {
        ++refused;
        return -1;
    }
    taken += size;
    frame->built += size;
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
    // Both triangles wound alike, as a strip over the four corners winds them: a material that
    // culls shows the whole square from its front, or none of it from behind.
    for (int k : {0, 1, 2, 2, 1, 3})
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
    if (SaysCut()) {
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

// The line tells what the look draws while the frame's demand holds. A cut in a frame whose
// looks asked more than the last frame's may be no fraction at all (see Share): the line waits
// for a cut of a known demand, or for the look's second cut, when the demand keeps growing.
bool QuadBatch::SaysCut() {
    if (refused == 0 || cut_logged)
        return false;
    return settled || ++unsaid_cuts > 1;
}

}  // namespace client::pflow

#include "core/RenderList.h"
#include <cstring>
#include "IClientScene.h"
#include "IMaterial.h"
#include "foundation/math/Vector.h"

namespace client {

namespace {

// Bytes of one value of a shader constant, by its kind.
std::size_t ValueSize(int kind) {
    switch (kind) {
    case shader_constant_t::IntArray: return 4;
    case shader_constant_t::BoolArray: return 1;
    case shader_constant_t::FloatArray: return 4;
    case shader_constant_t::VectorArray: return 16;
    case shader_constant_t::MatrixArray: return 64;
    default: return 0;
    }
}

// Constant records are read through pointers into the pool: keep them aligned.
std::size_t Align(std::size_t n) { return (n + 7) & ~std::size_t(7); }

// Positions only: the normals of merged batches stay as they were.
void Transform(vertex_t* vertices, int count, const math::Matrix& matrix) {
    for (int i = 0; i < count; ++i) {
        float3_t& p = vertices[i].position;
        math::Vector3 v(p.x, p.y, p.z);
        v *= matrix;
        p = {v.x, v.y, v.z};
    }
}

}  // namespace

RenderLists::RenderLists() = default;
RenderLists::~RenderLists() = default;

void RenderLists::Allocate() {
    if (allocated) return;
    // Default-initialised arrays: the kernel commits a pool's pages only as frames write them.
    for (ListData& list : lists) {
        for (ListHalf* half : {&list.halves.first(), &list.halves.second()}) {
            half->entries.reset(new RenderSurface[MaxEntries]);
            half->indices.reset(new std::uint16_t[MaxIndices]);
            half->count = 0;
        }
    }
    for (Pools* p : {&pools.first(), &pools.second()}) {
        p->vertex_bytes.reset(new std::uint8_t[PoolBytes]);
        p->constants.reset(new std::uint8_t[PoolBytes]);
    }
    allocated = true;
    BeginCollection();
}

void RenderLists::Swap() {
    for (ListData& list : lists) list.halves.Swap();
    pools.Swap();
}

void RenderLists::BeginCollection() {
    vertex_cursor = 0;
    constant_cursor = 0;
    for (ListData& list : lists) {
        list.index_cursor = 0;
        list.halves.current().count = 0;
    }
}

int RenderLists::ListFor(ISurface* surface, const IMaterial* material, int phase) const {
    int k;
    switch (phase) {
    case ScenePhase:
        k = material->pass;
        if (k == Solid && (surface->colour >> 24) != 0xFF) k = Alpha;
        break;
    case BackgroundPhase:
        k = Background;
        break;
    case DesktopPhase:
        k = Interface;
        break;
    default:
        return -1;
    }
    if (surface->overlay) k = OverInterface;
    return k >= 0 && k < ListCount ? k : -1;
}

std::size_t RenderLists::ConstantBytes(const shader_constant_t* records, int count) const {
    std::size_t bytes = Align(sizeof(shader_constant_t) * count);
    for (int i = 0; i < count; ++i) {
        int n = records[i].count > 0 && records[i].values ? records[i].count : 0;
        bytes += Align(n * ValueSize(records[i].kind));
    }
    return bytes;
}

// Two surfaces become one batch only when the result draws exactly what the two would have:
// same material, no buffer objects of their own, no constants (one batch has one set), both
// or neither indexed, the previous batch's vertices the last ones written to the shared pool
// (another list may have written after them), and the merged batch still addressable by
// renderer's limits for one draw.
bool RenderLists::CanMerge(const ListHalf& half, const Submitted& surface, const IMaterial* material) const {
    if (half.count == 0) return false;
    const RenderSurface& previous = half.entries[half.count - 1];
    if (previous.material != material) return false;
    if (surface.vertex_buffer || surface.index_buffer) return false;
    if (previous.vertex_buffer || previous.index_buffer) return false;
    if (surface.nc != 0 || previous.constant_count != 0) return false;
    if ((surface.ni != 0) != (previous.index_count != 0)) return false;
    vertex_t* pool = pools.current().vertices();
    if (previous.vertices + previous.vertex_count != pool + vertex_cursor) return false;
    return previous.vertex_count + surface.nv <= MaxBatchVertices &&
           previous.index_count + surface.ni <= MaxBatchIndices;
}

int RenderLists::File(ISurface* surface, const IMaterial* override_material, int phase,
                      ICamera* camera) {
    if (!allocated || !surface) return -1;
    // Each of the surface's answers is asked for once: a frame files thousands of surfaces.
    Submitted s;
    s.surface = surface;
    s.nv = surface->GetVertexCount();
    s.ni = surface->GetIndexCount();
    s.nc = surface->GetShaderConstantCount();
    const IMaterial* material = override_material ? override_material : surface->GetMaterial();
    if (s.nv <= 0 || s.ni < 0 || s.nc < 0 || !material || material->GetLayerCount() == 0) return -1;

    const int k = ListFor(surface, material, phase);
    if (k < 0) return -1;
    if (phase == DesktopPhase) {
        // Widgets draw in painter's order: their materials lose the depth test for good.
        IMaterial* shared = const_cast<IMaterial*>(material);
        shared->depth_func = 0;
        shared->depth_write = false;
    }

    s.vertex_buffer = surface->GetVertexBuffer();
    s.index_buffer = surface->GetIndexBuffer();
    ListData& list = lists[k];
    ListHalf& half = list.halves.current();
    const bool merge = CanMerge(half, s, material);
    if (!merge && half.count >= MaxEntries) return -1;

    // Everything is checked before anything is written: a surface that does not fit is dropped
    // whole, like one that finds its list full.
    const bool copy_vertices = !s.vertex_buffer;
    const bool copy_indices = s.ni != 0 && !s.index_buffer;
    if (copy_vertices) {
        s.vertices = surface->GetVertices();
        if (!s.vertices || s.nv > MaxVertices - vertex_cursor) return -1;
    }
    if (copy_indices) {
        s.indices = surface->GetIndices();
        if (!s.indices || s.ni > MaxIndices - list.index_cursor) return -1;
    }
    if (s.nc != 0 && (!surface->GetShaderConstants() ||
                      ConstantBytes(surface->GetShaderConstants(), s.nc) >
                          PoolBytes - constant_cursor))
        return -1;

    if (merge)
        Merge(half.entries[half.count - 1], s, list);
    else
        AddEntry(half.entries[half.count++], s, material, list, camera);
    return k;
}

void RenderLists::Merge(RenderSurface& previous, const Submitted& s, ListData& list) {
    vertex_t* at = pools.current().vertices() + vertex_cursor;
    const int base = previous.vertex_count;
    const int nv = s.nv, ni = s.ni;
    std::memcpy(static_cast<void*>(at), s.vertices, sizeof(vertex_t) * nv);
    if (previous.matrix_set) {
        Transform(previous.vertices, previous.vertex_count, previous.world);
        previous.matrix_set = false;
    }
    if (const math::Matrix* world = s.surface->GetWorldMatrix()) Transform(at, nv, *world);
    vertex_cursor += nv;

    if (ni != 0) {
        std::uint16_t* out = list.halves.current().indices.get() + list.index_cursor;
        const std::uint16_t* in = s.indices;
        for (int i = 0; i < ni; ++i) out[i] = static_cast<std::uint16_t>(in[i] + base);
        list.index_cursor += ni;
    }
    previous.index_count += ni;
    previous.vertex_count = base + nv;
}

void RenderLists::AddEntry(RenderSurface& entry, const Submitted& s, const IMaterial* material,
                           ListData& list, ICamera* camera) {
    ISurface* surface = s.surface;
    const int nv = s.nv, ni = s.ni, nc = s.nc;
    vertex_t* at = pools.current().vertices() + vertex_cursor;
    std::uint16_t* index_at = list.halves.current().indices.get() + list.index_cursor;
    if (!s.vertex_buffer) {
        std::memcpy(static_cast<void*>(at), s.vertices, sizeof(vertex_t) * nv);
        vertex_cursor += nv;
    }
    if (ni != 0 && !s.index_buffer) {
        std::memcpy(index_at, s.indices, sizeof(std::uint16_t) * ni);
        list.index_cursor += ni;
    }

    shader_constant_t* records = nullptr;
    if (nc != 0) {
        std::uint8_t* pool = pools.current().constants.get();
        records = reinterpret_cast<shader_constant_t*>(pool + constant_cursor);
        std::memcpy(static_cast<void*>(records), surface->GetShaderConstants(),
                    sizeof(shader_constant_t) * nc);
        constant_cursor += Align(sizeof(shader_constant_t) * nc);
        for (int i = 0; i < nc; ++i) {
            shader_constant_t& record = records[i];
            const std::size_t bytes =
                record.count > 0 && record.values ? record.count * ValueSize(record.kind) : 0;
            if (bytes) std::memcpy(pool + constant_cursor, record.values, bytes);
            record.values = pool + constant_cursor;
            constant_cursor += Align(bytes);
        }
    }

    entry.vertex_count = nv;
    entry.index_count = ni;
    entry.constant_count = nc;
    entry.vertices = at;
    entry.indices = index_at;
    entry.constants = records;
    entry.vertex_buffer = s.vertex_buffer;
    entry.index_buffer = s.index_buffer;
    entry.material = material;
    entry.lightmap = surface->GetLightmap();
    entry.time = surface->time;
    entry.light = surface->light;
    entry.colour = surface->colour;
    entry.alpha_scale = surface->alpha_scale;
    entry.flags = surface->flags;
    entry.centre = surface->centre;
    entry.depth = (surface->flags & NoSort) ? -1.0f : surface->depth;
    if (const math::Matrix* world = surface->GetWorldMatrix()) {
        entry.world = *world;
        entry.matrix_set = true;
        if (entry.depth == 0.0f && camera) {
            const math::Vector3 centre(entry.centre.x, entry.centre.y, entry.centre.z);
            entry.depth = camera->GetDistance(centre * *world);
        }
    } else {
        entry.matrix_set = false;
    }
}

}  // namespace client

#include "core/RenderList.h"
#include <algorithm>
#include <cstring>
#include "IClientScene.h"
#include "IFramework.h"
#include "IMaterial.h"
#include "LogLevel.h"
#include "foundation/framework.h"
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

// --- frame pools ---------------------------------------------------------------------------------

void FramePool::Allocate(std::size_t first_block, std::size_t limit) {
    blocks.clear();
    blocks.reserve(8);
    // Default-initialised bytes: the kernel commits a block's pages only as frames write them.
    blocks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[first_block]), first_block});
    capacity = first_block;
    ceiling = std::max(limit, first_block);
    Rewind();
}

void FramePool::Release() {
    std::vector<Block>().swap(blocks);
    capacity = 0;
    Rewind();
}

bool FramePool::Fits(std::size_t bytes) const {
    if (Next(bytes)) return true;
    for (std::size_t b = block + 1; b < blocks.size(); ++b)
        if (blocks[b].size >= bytes) return true;
    return bytes <= ceiling - capacity;
}

std::uint8_t* FramePool::Take(std::size_t bytes) {
    if (!Next(bytes)) {
        // The rest of this block stays unused this frame: a surface's bytes are never split.
        ++block;
        while (block < blocks.size() && blocks[block].size < bytes) ++block;
        if (block == blocks.size()) {
            // Doubling keeps the number of blocks, and of frames that allocate, small.
            const std::size_t size = std::max(bytes, std::min(capacity, ceiling - capacity));
            blocks.push_back({std::unique_ptr<std::uint8_t[]>(new std::uint8_t[size]), size});
            capacity += size;
        }
        used = 0;
    }
    std::uint8_t* at = blocks[block].bytes.get() + used;
    used += bytes;
    return at;
}

// --- the lists -----------------------------------------------------------------------------------

RenderLists::RenderLists() = default;
RenderLists::~RenderLists() = default;

void RenderLists::Allocate() {
    if (allocated) return;
    for (ListData& list : lists) {
        for (ListHalf* half : {&list.halves.first(), &list.halves.second()}) {
            half->entries.reset(new RenderSurface[MaxEntries]);
            half->indices.Allocate(PoolBytes, PoolCeiling);
            half->count = 0;
        }
    }
    for (Pools* p : {&pools.first(), &pools.second()}) {
        p->vertices.Allocate(PoolBytes, PoolCeiling);
        p->constants.Allocate(PoolBytes, PoolCeiling);
    }
    allocated = true;
    BeginCollection();
}

void RenderLists::Release() {
    if (!allocated) return;
    for (ListData& list : lists) {
        for (ListHalf* half : {&list.halves.first(), &list.halves.second()}) {
            half->entries.reset();
            half->indices.Release();
            half->count = 0;
        }
    }
    for (Pools* p : {&pools.first(), &pools.second()}) {
        p->vertices.Release();
        p->constants.Release();
    }
    allocated = false;
}

void RenderLists::Swap() {
    for (ListData& list : lists) list.halves.Swap();
    pools.Swap();
}

void RenderLists::BeginCollection() {
    particles = ParticleCount{0, {}, particles.asked, {}, particles.collection + 1};
    pools.current().vertices.Rewind();
    pools.current().constants.Rewind();
    for (ListData& list : lists) {
        list.halves.current().indices.Rewind();
        list.halves.current().count = 0;
    }
}

void RenderLists::ReportFullPool(const char* what) {
    if (reported_full) return;
    reported_full = true;
    if (IClientFramework* framework = GetFramework())
        framework->Log(LogLevel::Warning, "A frame's %s outgrew %d MiB: the surfaces beyond are not drawn", what,
                       int(PoolCeiling >> 20));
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
// or neither indexed, the new vertices and indices going right after the previous batch's in
// their pools (another list may have written vertices after them, or a pool may go on in a
// new block), and the merged batch still within the renderer's limits for one draw.
bool RenderLists::CanMerge(const ListHalf& half, const Submitted& surface, const IMaterial* material) const {
    if (half.count == 0) return false;
    const RenderSurface& previous = half.entries[half.count - 1];
    if (previous.material != material) return false;
    if (surface.vertex_buffer || surface.index_buffer) return false;
    if (previous.vertex_buffer || previous.index_buffer) return false;
    if (surface.nc != 0 || previous.constant_count != 0) return false;
    if ((surface.ni != 0) != (previous.index_count != 0)) return false;
    if (previous.vertex_count + surface.nv > MaxBatchVertices ||
        previous.index_count + surface.ni > MaxBatchIndices)
        return false;
    const std::uint8_t* vertices_at = pools.current().vertices.Next(sizeof(vertex_t) * surface.nv);
    if (!vertices_at || reinterpret_cast<const vertex_t*>(vertices_at) != previous.vertices + previous.vertex_count)
        return false;
    if (surface.ni == 0) return true;
    const std::uint8_t* indices_at = half.indices.Next(sizeof(std::uint16_t) * surface.ni);
    return indices_at &&
           reinterpret_cast<const std::uint16_t*>(indices_at) == previous.indices + previous.index_count;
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
    // whole, like one that finds its list full. Only a frame past a pool's ceiling drops any.
    const bool copy_vertices = !s.vertex_buffer;
    const bool copy_indices = s.ni != 0 && !s.index_buffer;
    Pools& pool = pools.current();
    if (copy_vertices) {
        s.vertices = surface->GetVertices();
        if (!s.vertices) return -1;
        if (!pool.vertices.Fits(sizeof(vertex_t) * std::size_t(s.nv))) {
            ReportFullPool("vertices");
            return -1;
        }
    }
    if (copy_indices) {
        s.indices = surface->GetIndices();
        if (!s.indices) return -1;
        if (!half.indices.Fits(sizeof(std::uint16_t) * std::size_t(s.ni))) {
            ReportFullPool("indices");
            return -1;
        }
    }
    std::size_t constant_bytes = 0;
    if (s.nc != 0) {
        const shader_constant_t* constants = surface->GetShaderConstants();
        if (!constants) return -1;
        // The records' own size is checked before they are read.
        if (sizeof(shader_constant_t) * std::size_t(s.nc) > PoolCeiling ||
            !pool.constants.Fits(constant_bytes = ConstantBytes(constants, s.nc))) {
            ReportFullPool("shader constants");
            return -1;
        }
    }

    if (merge)
        Merge(half.entries[half.count - 1], s, half);
    else
        AddEntry(half.entries[half.count++], s, material, half, constant_bytes, camera);
    return k;
}

void RenderLists::Merge(RenderSurface& previous, const Submitted& s, ListHalf& half) {
    const int nv = s.nv, ni = s.ni;
    // CanMerge saw that both go right after the previous batch's.
    vertex_t* at = reinterpret_cast<vertex_t*>(pools.current().vertices.Take(sizeof(vertex_t) * nv));
    const int base = previous.vertex_count;
    std::memcpy(static_cast<void*>(at), s.vertices, sizeof(vertex_t) * nv);
    if (previous.matrix_set) {
        Transform(previous.vertices, previous.vertex_count, previous.world);
        previous.matrix_set = false;
    }
    if (const math::Matrix* world = s.surface->GetWorldMatrix()) Transform(at, nv, *world);

    if (ni != 0) {
        std::uint16_t* out = reinterpret_cast<std::uint16_t*>(half.indices.Take(sizeof(std::uint16_t) * ni));
        const std::uint16_t* in = s.indices;
        for (int i = 0; i < ni; ++i) out[i] = static_cast<std::uint16_t>(in[i] + base);
    }
    previous.index_count += ni;
    previous.vertex_count = base + nv;
}

void RenderLists::AddEntry(RenderSurface& entry, const Submitted& s, const IMaterial* material,
                           ListHalf& half, std::size_t constant_bytes, ICamera* camera) {
    ISurface* surface = s.surface;
    const int nv = s.nv, ni = s.ni, nc = s.nc;
    Pools& pool = pools.current();
    // A batch with buffers of its own keeps the pools' next places, as it always has.
    vertex_t* at = reinterpret_cast<vertex_t*>(s.vertex_buffer ? pool.vertices.Next(0)
                                                               : pool.vertices.Take(sizeof(vertex_t) * nv));
    std::uint16_t* index_at = reinterpret_cast<std::uint16_t*>(
        ni != 0 && !s.index_buffer ? half.indices.Take(sizeof(std::uint16_t) * ni) : half.indices.Next(0));
    if (!s.vertex_buffer) std::memcpy(static_cast<void*>(at), s.vertices, sizeof(vertex_t) * nv);
    if (ni != 0 && !s.index_buffer) std::memcpy(index_at, s.indices, sizeof(std::uint16_t) * ni);

    shader_constant_t* records = nullptr;
    if (nc != 0) {
        // One surface's records and values lie in one block, laid out as ConstantBytes counted.
        std::uint8_t* bytes_at = pool.constants.Take(constant_bytes);
        records = reinterpret_cast<shader_constant_t*>(bytes_at);
        std::memcpy(static_cast<void*>(records), surface->GetShaderConstants(),
                    sizeof(shader_constant_t) * nc);
        std::size_t cursor = Align(sizeof(shader_constant_t) * nc);
        for (int i = 0; i < nc; ++i) {
            shader_constant_t& record = records[i];
            const std::size_t bytes =
                record.count > 0 && record.values ? record.count * ValueSize(record.kind) : 0;
            if (bytes) std::memcpy(bytes_at + cursor, record.values, bytes);
            record.values = bytes_at + cursor;
            cursor += Align(bytes);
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

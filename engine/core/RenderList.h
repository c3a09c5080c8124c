// The scene's render lists: every surface submitted during a frame's collection is copied into
// preallocated entries and frame pools, filed into one of eleven lists, and merged with the
// previous entry of its list when that can be drawn as one batch. The render pass reads the
// half that the last collection wrote while the next collection writes the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include "ISurface.h"
#include "foundation/math/Matrix.h"

struct ICamera;
struct IMaterial;
struct ITexture;
struct IRendererBuffer;

namespace client {

// Two values of one type; the frame loop swaps them twice per pass so that one pass's render
// reads exactly what that pass collected.
template <class T>
class DoubleBuffer {
public:
    DoubleBuffer() = default;
    DoubleBuffer(const DoubleBuffer&) = delete;
    DoubleBuffer& operator=(const DoubleBuffer&) = delete;

    T& current() { return *current_; }
    T& other() { return *other_; }
    const T& current() const { return *current_; }
    const T& other() const { return *other_; }
    T& first() { return values[0]; }
    T& second() { return values[1]; }
    void Swap() { std::swap(current_, other_); }

private:
    T values[2]{};
    T* current_ = &values[0];
    T* other_ = &values[1];
};

// 64 millisecond samples; the statistics show their mean. The index grows without bound and is
// reduced at the next push.
class FrameTimeRing {
public:
    static constexpr int Size = 64;

    void Push(int value) {
        index %= Size;
        samples[index] = value;
        ++index;
    }
    int Mean() const {
        long long sum = 0;
        for (int s : samples) sum += s;
        return static_cast<int>(sum / Size);
    }

private:
    int samples[Size] = {};
    int index = 0;
};

// One render-list entry: a copy of a submitted surface whose data lives in the scene's pools.
class RenderSurface : public ISurface {
public:
    int vertex_count = 0;
    int index_count = 0;
    int constant_count = 0;
    vertex_t* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    shader_constant_t* constants = nullptr;
    IRendererBuffer* vertex_buffer = nullptr;
    IRendererBuffer* index_buffer = nullptr;
    const IMaterial* material = nullptr;
    ITexture* lightmap = nullptr;
    math::Matrix world;
    bool matrix_set = false;

    int GetShaderConstantCount() const override { return constant_count; }
    const shader_constant_t* GetShaderConstants() const override { return constants; }
    vertex_t* GetVertices() const override { return vertices; }
    const std::uint16_t* GetIndices() const override { return indices; }
    IRendererBuffer* GetVertexBuffer() const override { return vertex_buffer; }
    IRendererBuffer* GetIndexBuffer() const override { return index_buffer; }
    int GetVertexCount() const override { return vertex_count; }
    int GetIndexCount() const override { return index_count; }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return lightmap; }
    const math::Matrix* GetWorldMatrix() const override { return matrix_set ? &world : nullptr; }
};

// The eleven lists with their entries and pools. Nothing is allocated until Allocate, which the
// scene calls when it first runs, so a scene built while another runs costs no pool memory.
class RenderLists {
public:
    static constexpr int ListCount = 11;
    static constexpr int MaxEntries = 1024;
    static constexpr std::size_t PoolBytes = 4u << 20;
    static constexpr int MaxVertices = PoolBytes / sizeof(vertex_t);          // 65 536
    static constexpr int MaxIndices = PoolBytes / sizeof(std::uint16_t);      // 2 097 152
    // The renderer draws nothing of a surface beyond 16 384 vertices or 32 768 indices (its
    // dynamic buffers): a merge never makes a batch that the renderer would refuse.
    static constexpr int MaxBatchVertices = 16384;
    static constexpr int MaxBatchIndices = 32768;

    // The collection phases, numbered as the scene's.
    enum Phase { ScenePhase = 0, BackgroundPhase = 1, DesktopPhase = 2 };
    enum List { Background = 0, Solid = 1, Alpha = 2, Interface = 9, OverInterface = 10 };
    enum SurfaceFlags { NoScissor = 0x1000, NoSort = 0x4000, NoCamFrame = 0x400000 };

    RenderLists();
    ~RenderLists();
    RenderLists(const RenderLists&) = delete;
    RenderLists& operator=(const RenderLists&) = delete;

    void Allocate();
    bool IsAllocated() const { return allocated; }

    // Exchanges the halves of every list and pool.
    void Swap();
    // Points every cursor at the start of the current halves and empties their lists.
    void BeginCollection();

    // Files a copy of the surface by phase and material; answers the list it went to, or -1
    // when it was dropped (no vertices, no material or layers, unknown phase, a full list or
    // pool, or no pools yet).
    int File(ISurface* surface, const IMaterial* override_material, int phase, ICamera* camera);

    // What the render pass reads: the half the last collection wrote.
    int Count(int list) const { return lists[list].halves.other().count; }
    RenderSurface* Entry(int list, int index) { return &lists[list].halves.other().entries[index]; }

    // The half being collected, for the submission's own tests of its bookkeeping.
    int CurrentCount(int list) const { return lists[list].halves.current().count; }
    RenderSurface* CurrentEntry(int list, int index) {
        return &lists[list].halves.current().entries[index];
    }

private:
    struct ListHalf {
        std::unique_ptr<RenderSurface[]> entries;
        std::unique_ptr<std::uint16_t[]> indices;
        int count = 0;
    };
    struct ListData {
        DoubleBuffer<ListHalf> halves;
        int index_cursor = 0;  // indices used in the current half
    };
    struct Pools {
        // Raw bytes, not constructed records, so that untouched pages stay uncommitted.
        std::unique_ptr<std::uint8_t[]> vertex_bytes;
        std::unique_ptr<std::uint8_t[]> constants;
        vertex_t* vertices() const { return reinterpret_cast<vertex_t*>(vertex_bytes.get()); }
    };

    // What File asked the surface, so that nothing is asked twice.
    struct Submitted {
        ISurface* surface = nullptr;
        int nv = 0, ni = 0, nc = 0;
        IRendererBuffer* vertex_buffer = nullptr;
        IRendererBuffer* index_buffer = nullptr;
        const vertex_t* vertices = nullptr;       // when copied
        const std::uint16_t* indices = nullptr;   // when copied
    };

    int ListFor(ISurface* surface, const IMaterial* material, int phase) const;
    bool CanMerge(const ListHalf& half, const Submitted& surface, const IMaterial* material) const;
    std::size_t ConstantBytes(const shader_constant_t* records, int count) const;
    void Merge(RenderSurface& previous, const Submitted& surface, ListData& list);
    void AddEntry(RenderSurface& entry, const Submitted& surface, const IMaterial* material,
                  ListData& list, ICamera* camera);

    ListData lists[ListCount];
    DoubleBuffer<Pools> pools;
    int vertex_cursor = 0;         // vertices used in the current vertex pool
    std::size_t constant_cursor = 0;  // bytes used in the current constant pool
    bool allocated = false;
};

}  // namespace client

// The scene's render lists: every surface submitted during a frame's collection is copied into
// preallocated entries and frame pools, filed into one of eleven lists, and merged with the
// previous entry of its list when that can be drawn as one batch. The render pass reads the
// half that the last collection wrote while the next collection writes the other.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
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

// One frame's bytes of one kind (vertices, one list's indices, shader constants), handed out
// front to back. It starts as one block; a frame that needs more adds blocks, each at least as
// large as all before it, up to a ceiling. What it handed out stays where it is until the next
// Rewind, and the blocks are kept, so a frame no larger than the largest before it allocates
// nothing.
class FramePool {
public:
    // Blocks are raw bytes, not constructed records, so that untouched pages stay uncommitted.
    void Allocate(std::size_t first_block, std::size_t ceiling);
    // Gives every block back.
    void Release();
    void Rewind() { block = 0, used = 0; }

    // Where `bytes` more would go in the block being filled, or null when it cannot hold them.
    std::uint8_t* Next(std::size_t bytes) const {
        return block < blocks.size() && bytes <= blocks[block].size - used ? blocks[block].bytes.get() + used
                                                                          : nullptr;
    }
    // Whether `bytes` more can be had at all, here or in a further block within the ceiling.
    bool Fits(std::size_t bytes) const;
    // Hands out `bytes` (Fits first): in the block being filled, else at the start of the next
    // block large enough, made when there is none.
    std::uint8_t* Take(std::size_t bytes);

    std::size_t Capacity() const { return capacity; }

private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
    };
    std::vector<Block> blocks;
    std::size_t block = 0;     // the block being filled
    std::size_t used = 0;      // bytes handed out from it
    std::size_t capacity = 0;  // bytes of all blocks
    std::size_t ceiling = 0;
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
// Each pool starts at 4 MiB a half and grows with the frames that need more, so a frame keeps
// everything it drew; the ceiling only stops a runaway frame from taking all memory.
class RenderLists {
public:
    static constexpr int ListCount = 11;
    static constexpr int MaxEntries = 1024;
    static constexpr std::size_t PoolBytes = 4u << 20;
    static constexpr int MaxVertices = PoolBytes / sizeof(vertex_t);          // 65 536
    static constexpr int MaxIndices = PoolBytes / sizeof(std::uint16_t);      // 2 097 152
    // The most one pool of one half grows to: 4 194 304 vertices, about 700 000 sprites.
    static constexpr std::size_t PoolCeiling = 256u << 20;
    // The renderer draws nothing of a surface beyond 16 384 vertices or 32 768 indices (its
    // dynamic buffers): a merge never makes a batch that the renderer would refuse.
    static constexpr int MaxBatchVertices = 16384;
    static constexpr int MaxBatchIndices = 32768;
    static constexpr int MaxBatchQuads = MaxBatchVertices / 4;  // four vertices each

    // The collection phases, numbered as the scene's.
    enum Phase { ScenePhase = 0, BackgroundPhase = 1, DesktopPhase = 2 };
    enum List { Background = 0, Solid = 1, Alpha = 2, Interface = 9, OverInterface = 10 };
    enum SurfaceFlags { NoScissor = 0x1000, NoSort = 0x4000, NoCamFrame = 0x400000 };

    RenderLists();
    ~RenderLists();
    RenderLists(const RenderLists&) = delete;
    RenderLists& operator=(const RenderLists&) = delete;

    void Allocate();
    // Gives the entries and pools back until the next Allocate: a scene whose run has ended
    // keeps no frame memory while it waits for the collector.
    void Release();
    bool IsAllocated() const { return allocated; }

    // Exchanges the halves of every list and pool.
    void Swap();
    // Points every cursor at the start of the current halves and empties their lists.
    void BeginCollection();
    // The particle batches' count of the frame being collected: they share one quarter of the
    // vertex pool whatever their number, so that any number of looks at their bound leave the
    // rest of the frame its room (QuadBatch divides it). Each collection starts its own count and
    // keeps what the one before asked.
    struct ParticleCount {
        // What looks ask together: their vertices, and the least of them each look draws
        // something with (one of its groups, or all it asks when that is less).
        struct Demand {
            std::size_t vertices = 0;
            std::size_t least = 0;
            void Add(std::size_t look, std::size_t group) {
                vertices += look;
                least += look < group ? look : group;
            }
        };
        std::size_t built = 0;       // vertices the frame's batches have built together
        Demand asked;                // and asked for, each its whole look
        Demand last_asked;           // what the previous collection's batches asked for together
        Demand announced;            // what the looks said at their update they will ask for
        std::uint64_t collection = 0;  // the number of the collection, counted from 1
    };
    ParticleCount& Particles() { return particles; }

    // Files a copy of the surface by phase and material; answers the list it went to, or -1
    // when it was dropped (no vertices, no material or layers, unknown phase, a full list, a
    // pool at its ceiling, or no pools yet).
    int File(ISurface* surface, const IMaterial* override_material, int phase, ICamera* camera);

    // What the render pass reads: the half the last collection wrote.
    int Count(int list) const { return lists[list].halves.other().count; }
    RenderSurface* Entry(int list, int index) { return &lists[list].halves.other().entries[index]; }

    // The half being collected, for the submission's own tests of its bookkeeping.
    int CurrentCount(int list) const { return lists[list].halves.current().count; }
    RenderSurface* CurrentEntry(int list, int index) {
        return &lists[list].halves.current().entries[index];
    }
    // Bytes the current half's vertex pool holds, for the tests of its growth.
    std::size_t CurrentVertexCapacity() const { return pools.current().vertices.Capacity(); }

private:
    struct ListHalf {
        std::unique_ptr<RenderSurface[]> entries;
        FramePool indices;
        int count = 0;
    };
    struct ListData {
        DoubleBuffer<ListHalf> halves;
    };
    struct Pools {
        FramePool vertices;
        FramePool constants;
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
    void Merge(RenderSurface& previous, const Submitted& surface, ListHalf& half);
    void AddEntry(RenderSurface& entry, const Submitted& surface, const IMaterial* material,
                  ListHalf& half, std::size_t constant_bytes, ICamera* camera);
    // Says once, for the scene's life, that a frame outgrew a pool's ceiling.
    void ReportFullPool(const char* what);

    ListData lists[ListCount];
    DoubleBuffer<Pools> pools;
    bool allocated = false;
    ParticleCount particles;
    bool reported_full = false;
};

}  // namespace client

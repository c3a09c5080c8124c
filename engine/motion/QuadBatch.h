// The arrays of one frame's particle batch. They keep their memory from frame to frame, so a
// steady effect allocates nothing; a batch larger than the renderer takes (16384 vertices,
// 32768 indices per surface) is cut into several surfaces instead of being refused whole. The
// batches of one frame together build no more vertices than their share of the frame's vertex
// pool; when they ask for more, each builds one of its groups and the same fraction of the rest
// of what it asks (the groups past it are refused), and each batch that is cut says so once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "IClientScene.h"
#include "IMaterial.h"
#include "core/RenderList.h"
#include "foundation/math/Color.h"
#include "foundation/math/Matrix.h"
#include "vertex.h"

namespace client::pflow {

// Vertex and index arrays for one frame's batch, with 16-bit indices relative to the part
// (surface) they belong to.
class QuadBatch {
public:
    static constexpr int kMaxVertices = 16384;
    static constexpr int kMaxIndices = 32768;
    // What the batches of one frame draw at most together: a quarter of the frame's vertex pool.
    // Looks at their bound, however many, must leave the rest of the frame (the scene drawn after
    // them, the interface) room in the pool, which would otherwise refuse everything filed after
    // them; a bound per batch alone would let four of them fill it.
    static constexpr std::size_t kPoolShare = 4;
    static constexpr std::size_t kMaxBatchVertices = RenderLists::PoolCeiling / kPoolShare / sizeof(vertex_t);

    // Empties the arrays (keeping their memory) and reserves room for the vertices and indices,
    // as far as the batch's part of kMaxBatchVertices goes; `group` is the most vertices one of
    // its groups takes. The batch draws from the share of the target's frame (counted with its
    // render lists); a target without render lists gives the batch the whole share to itself.
    void Begin(std::size_t vertices, std::size_t indices, std::size_t group, IClientScene* target);
    // The same, drawing from the frame's count given.
    void Begin(std::size_t vertices, std::size_t indices, std::size_t group, RenderLists::ParticleCount& frame);
    void End();
    bool IsOpen() const { return open; }

    // Makes room for a group of up to the given counts in one surface, starting a new part
    // when the current one would pass the renderer's limits; gives the number of the group's
    // first vertex within its part, or -1 when the batch has built its part of the frame's share.
    int OpenGroup(int vertices, int indices);
    vertex_t& AddVertex() { return vertex_array.emplace_back(); }
    void AddIndex(int index) { index_array.push_back(static_cast<std::uint16_t>(index)); }
    // A quad of four vertices centred on c, at c - v - u, c - v + u, c + v - u and c + v + u, with
    // the indices b, b+1, b+2, b+2, b+1, b+3. Its front, the side a material culling back faces
    // shows, is the side u x v points away from (both triangles turn clockwise seen from there):
    // the camera's side of a sprite's square, the free side of a plane's light spot.
    void AddQuad(const math::Vector3& c, const math::Vector3& u, const math::Vector3& v,
                 math::Color colour);

    // One surface per part through target->Draw, each with the material, matrix and flags.
    // Gives the number of surfaces drawn. A batch with refused groups says so once, naming the
    // owner and what its groups are (see SaysCut).
    int Submit(IClientScene* target, const std::shared_ptr<const IMaterial>& material,
               const math::Matrix* world, int flags, const std::string& owner, const char* what);

    std::size_t VertexCount() const { return vertex_array.size(); }
    std::size_t IndexCount() const { return index_array.size(); }
    const std::vector<vertex_t>& Vertices() const { return vertex_array; }

private:
    struct Part {
        std::size_t first_vertex, first_index;
    };
    // Counts the vertices asked for in the frame and answers how many of them the batch may build.
    std::size_t Share(std::size_t vertices, std::size_t group);
    // Whether this frame's cut is the one the line tells, counting the cuts it did not.
    bool SaysCut();

    std::vector<vertex_t> vertex_array;
    std::vector<std::uint16_t> index_array;
    std::vector<Part> parts;
    std::size_t groups = 0;   // asked for in this batch
    std::size_t refused = 0;  // of them, past the batch's share
    std::size_t share = 0;    // vertices the batch may build this frame
    std::size_t taken = 0;    // and has built
    // The frame's count for a target without render lists.
    RenderLists::ParticleCount own_count;
    RenderLists::ParticleCount* frame = &own_count;
    bool settled = false;     // the share knew what the frame's looks ask together
    int unsaid_cuts = 0;      // frames cut before the line was said
    bool open = false;
    bool cut_logged = false;
};

}  // namespace client::pflow

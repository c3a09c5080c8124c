// Effect files (EFCT): a mesh flip-book. Every mesh stores complete vertex frames one after
// the other; the effect entity blends two neighbouring frames. Read once per name into the
// resource cache and shared by every effect that plays it; read-only afterwards.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "foundation/blockformat.h"
#include "render/ModelFile.h"
#include "vertex.h"

namespace client {
namespace io {

class EffectFile : public shared::FormatFile {
public:
    static const shared::BlockFormat kFormat;

    // The effect interpolates into an array of this many vertices: a mesh with more vertices
    // a frame is left out when the file is read.
    static constexpr int kMaxFrameVertices = 2048;
    // The on-disk vertex record: position, normal, colour, two texture coordinate pairs.
    static constexpr std::size_t kVertexRecordSize = 44;

    struct Mesh {
        std::shared_ptr<const IMaterial> material;  // empty without a valid TXID
        std::vector<vertex_t> vertices;             // all frames, frame after frame
        std::vector<face_t> triangles;              // index into one frame's vertices
        std::string name;
        std::int32_t frames = 1;                    // the file's frame count when MESH was read

        // Vertices per frame.
        int FrameVertices() const { return static_cast<int>(vertices.size() / static_cast<std::size_t>(frames)); }
    };

    // Opens and reads the file: a missing file throws "File not found " + name, a damaged block
    // structure the block file's error. Another root than EFCT logs "%s is not an effect file"
    // and leaves the file empty. Data the effect could not play safely (no frames, a mesh too
    // large to interpolate, triangles naming vertices past a frame) is mended or left out and
    // logged once per kind with the file name.
    explicit EffectFile(const std::string& name);

    std::vector<Mesh> meshes;
    std::vector<std::shared_ptr<const IMaterial>> materials;
    std::int32_t frames = 1;
    std::int32_t rate = 30;

private:
    void ReadMesh(const Block& block);
};

// Find-or-create in the resource cache. A name cached as another kind of resource logs
// "%s is not an effect file" and gives an empty pointer; a missing file throws.
std::shared_ptr<EffectFile> LoadEffectFile(const std::string& name);

}  // namespace io
}  // namespace client

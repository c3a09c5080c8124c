/*
 * Reads an EFCT block file into meshes and materials. The root's children are handled in file
 * order, so SIZE must come before the MESH blocks that copy its frame count, and a TXTR before any
 * TXID that names its index. ReadMesh checks each mesh against kMaxFrameVertices and its own frame
 * size and records faults, which the constructor logs together after every block is read.
 */
#include "render/EffectFile.h"
#include <algorithm>
#include "Manager.h"
#include "foundation/framework.h"
#include "foundation/records.h"
#include "foundation/strings.h"
#include "render/BlockMaterial.h"

namespace client {
namespace io {

namespace {

using shared::BlockTag;
using namespace shared::records;

// A 44-byte record (kVertexRecordSize) with the position at 0, normal at 12, colour at 24, uv0 at
// 28 and uv1 at 36; weights and bones aren't stored, so they are filled in here.
void ReadVertex(const unsigned char* p, vertex_t& v) {
    v = vertex_t();
    v.position = {ReadF32(p), ReadF32(p + 4), ReadF32(p + 8)};
    v.normal = {ReadF32(p + 12), ReadF32(p + 16), ReadF32(p + 20)};
    v.colour = ReadU32(p + 24);
    v.uv0 = {ReadF32(p + 28), ReadF32(p + 32)};
    v.uv1 = {ReadF32(p + 36), ReadF32(p + 40)};
    v.weights = {0, 0, 0, 0};
    for (std::uint8_t& b : v.bones)
        b = 0xFF;
}

// Three 16-bit indices at offsets 0, 2 and 4.
void ReadFace(const unsigned char* p, face_t& f) {
    f.index[0] = ReadU16(p);
    f.index[1] = ReadU16(p + 2);
    f.index[2] = ReadU16(p + 4);
}

}  // namespace

const shared::BlockFormat EffectFile::kFormat = {BlockTag("EFCT"), "%s is not an effect file",
                                                 "Effect file %s has invalid data: %s",
                                                 shared::BlockFormat::EveryFault};

EffectFile::EffectFile(const std::string& name) : shared::FormatFile(name, kFormat) {
    // Another root keeps the defaults: no meshes, one frame and a rate of 30.
    if (!IsOfFormat())
        return;
    const Block& root = GetRoot();
    const std::string base = shared::StripExtension(name);
    for (const Block& child : root.children) {
        const std::uint32_t tag = child.GetTag();
        if (tag == BlockTag("RATE")) {
            rate = child.ReadInt();
        } else if (tag == BlockTag("SIZE")) {
            frames = child.ReadInt();
            // No frames (or a count of another width, read as -1) would divide by zero
            // wherever a frame is found: the effect has one frame instead.
            if (frames <= 0) {
                Fault("a frame count of " + std::to_string(frames) + ", played as one frame");
                frames = 1;
            }
        } else if (tag == BlockTag("TXTR")) {
            // Light-mapped lookup: a TXTR with only a name is found in kTextureFolder.
            materials.push_back(LoadBlockMaterial(base, child, true));
        } else if (tag == BlockTag("MESH")) {
            ReadMesh(child);
        }
    }
    LogFaults();
}

void EffectFile::ReadMesh(const Block& block) {
    Mesh mesh;
    // A SIZE read after this mesh leaves its count unchanged.
    mesh.frames = frames;
    for (const Block& child : block.children) {
        const std::uint32_t tag = child.GetTag();
        if (tag == BlockTag("TXID")) {
            const std::int32_t index =
                child.IsLeaf() && child.data.size() >= 4 ? ReadI32(child.data.data()) : -1;
            if (index >= 0 && static_cast<std::size_t>(index) < materials.size())
                mesh.material = materials[static_cast<std::size_t>(index)];
            else
                mesh.material.reset();
        } else if (tag == BlockTag("FACE")) {
            ReadArray(child, face_t::kRecordSize, mesh.triangles, &ReadFace);
        } else if (tag == BlockTag("NAME")) {
            child.ReadString(mesh.name);
        } else if (tag == BlockTag("VRTX")) {
            ReadArray(child, kVertexRecordSize, mesh.vertices, &ReadVertex);
        }
    }

    // Integer division: 100 vertices over 3 frames give 33 per frame, and the remaining vertex
    // goes unused.
    const int per_frame = mesh.FrameVertices();
    if (per_frame > kMaxFrameVertices) {
        Fault("a mesh of more than " + std::to_string(kMaxFrameVertices) + " vertices a frame, left out");
        mesh.vertices.clear();
        mesh.triangles.clear();
    }
    for (const face_t& face : mesh.triangles) {
        // With 33 vertices per frame, index 33 already lies in the next frame, and it drops every
        // triangle of the mesh.
        if (face.index[0] >= per_frame || face.index[1] >= per_frame || face.index[2] >= per_frame) {
            Fault("a triangle naming a vertex past its frame, the mesh's triangles left out");
            mesh.triangles.clear();
            break;
        }
    }
    // An emptied mesh is still kept.
    meshes.push_back(std::move(mesh));
}

std::shared_ptr<EffectFile> LoadEffectFile(const std::string& name) {
    return shared::LoadBlockFile<EffectFile>(name);
}

}  // namespace io
}  // namespace client

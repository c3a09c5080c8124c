// Any bytes as an effect file: a clear exception or a file every effect can play: at least one
// frame, at most 2048 vertices a frame, every triangle inside its frame (each frame's vertices
// are read back whole, as the effect's drawing reads them), never a crash, hang or huge
// allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "render/EffectFile.h"
#include "render/RendererObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    static bool textures = [&] {
        // The light-mapped fallback material a file may name.
        const unsigned char tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0};
        files.Add("textures/ring.tga", std::vector<unsigned char>(tga, tga + sizeof tga));
        return true;
    }();
    (void)textures;
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    FuzzFramework().renderer_objects.reset(CreateRendererObjectManager());
    files.Add("effects/fuzz.efc", std::vector<unsigned char>(data, data + size));
    try {
        std::shared_ptr<client::io::EffectFile> file = client::io::LoadEffectFile("effects/fuzz.efc");
        if (file->frames < 1)
            __builtin_trap();
        volatile float sum = 0;
        for (const auto& mesh : file->meshes) {
            const int v = mesh.FrameVertices();
            if (mesh.frames < 1 || v > client::io::EffectFile::kMaxFrameVertices)
                __builtin_trap();
            for (int k = 0; k < mesh.frames && v > 0; ++k)
                for (int i = 0; i < v; ++i)
                    sum = sum + mesh.vertices.at(static_cast<std::size_t>(k) * v + i).position.x;
            for (const auto& face : mesh.triangles)
                for (std::uint16_t index : face.index)
                    if (index >= v)
                        __builtin_trap();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}

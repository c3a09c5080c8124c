// Any bytes as a static mesh file: a clear exception or a file whose every triangle names
// vertices the mesh has (read back whole), never a crash, hang or huge allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "render/RendererObjectManager.h"
#include "render/StaticMeshFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    static bool textures = [&] {
        // The light-mapped materials a file may name.
        const unsigned char tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0};
        files.Add("textures/stone.tga", std::vector<unsigned char>(tga, tga + sizeof tga));
        return true;
    }();
    (void)textures;
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    FuzzFramework().renderer_objects.reset(CreateRendererObjectManager());
    files.Add("level/fuzz.stm", std::vector<unsigned char>(data, data + size));
    try {
        std::shared_ptr<client::io::StaticMeshFile> file = client::io::LoadStaticMeshFile("level/fuzz.stm");
        volatile float sum = 0;
        for (const auto& geometry : file->geometries)
            for (const auto& mesh : geometry.meshes) {
                if (mesh.matrices.empty())
                    __builtin_trap();
                for (const auto& t : mesh.triangles)
                    for (std::uint16_t index : t.index) {
                        if (index >= mesh.vertices.size())
                            __builtin_trap();
                        sum = sum + mesh.vertices[index].position.x;
                    }
            }
    } catch (const std::runtime_error&) {
    }
    return 0;
}

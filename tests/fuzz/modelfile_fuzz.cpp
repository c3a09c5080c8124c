// Any bytes as a model file: a clear exception or a file whose every index stays inside its
// arrays (the baked buffers are read back whole), never a crash, hang or huge allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "render/ModelFile.h"
#include "render/RendererObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    static bool textures = [&] {
        // The fallback materials a file may name beside it.
        const unsigned char tga[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0};
        files.Add("models/skin.tga", std::vector<unsigned char>(tga, tga + sizeof tga));
        return true;
    }();
    (void)textures;
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    FuzzFramework().renderer_objects.reset(CreateRendererObjectManager());
    files.Add("models/fuzz.mdl", std::vector<unsigned char>(data, data + size));
    try {
        std::shared_ptr<client::io::ModelFile> file = client::io::LoadModelFile("models/fuzz.mdl");
        volatile unsigned sum = 0;
        for (const auto& mesh : file->meshes) {
            for (IRendererBuffer* buffer : {mesh.vertex_buffer.get(), mesh.index_buffer.get()}) {
                if (!buffer)
                    continue;
                const auto* bytes = static_cast<const unsigned char*>(buffer->GetData());
                for (int i = 0; i < buffer->GetSize(); ++i)
                    sum = sum + bytes[i];
            }
            for (const auto& face : mesh.triangles)
                for (std::uint16_t index : face.index)
                    if (index >= mesh.vertices.size())
                        __builtin_trap();
        }
        if (file->bind.size() != file->bones.size() || file->inverse_bind.size() != file->bones.size())
            __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}

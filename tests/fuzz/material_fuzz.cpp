// Any bytes as the material list: materials named by its patterns built with their states,
// shader and texture layers (animation speed, repeated maps, reserved layer types), each layer
// asked for its frames and size. A clear exception or a finished material, never a crash, hang
// or huge allocation.
#include <cstdint>
#include <stdexcept>
#include <vector>
#include "Manager.h"
#include "fuzz_support.h"
#include "render/Material.h"
#include "render/RendererObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFileSystem& files = FuzzFiles();
    static bool textures = [&] {
        // A few textures the list may name: a one-texel image and an image-less header.
        const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0, 1, 2, 3, 4};
        for (const char* name : {"textures/stone.tga", "textures/a.tga", "fuzz.tga"})
            files.Add(name, std::vector<unsigned char>(tga, tga + sizeof tga));
        files.Add("textures/empty.tga", std::vector<unsigned char>(tga, tga + 18));
        return true;
    }();
    (void)textures;
    FuzzFramework().resources = std::make_shared<Manager<IResource>>();
    FuzzFramework().renderer_objects.reset(CreateRendererObjectManager());
    files.Add("materials/materials.xml", std::vector<unsigned char>(data, data + size));
    for (const char* name : {"textures/stone", "fuzz", "a/b\\c", "$BLANK"}) {
        try {
            client::Material material(name);
            volatile int sum = material.width() + material.height();
            for (int i = -1; i <= material.GetLayerCount(); ++i) {
                ILayer* layer = material.GetLayer(i);
                if (!layer)
                    continue;
                sum = sum + layer->GetWidth() + layer->GetHeight() + layer->GetTextureCount();
                for (int frame : {0, 1, 7, -3, 1 << 30})
                    layer->GetTexture(frame);
            }
            if (material.GetLayerCount() > 0) {
                material.CopyLayer(0);
                material.CopyLayer(material.GetLayerCount());
            }
        } catch (const std::runtime_error&) {
            // "Error loading material ...": no definition and no texture of that name.
        }
    }
    return 0;
}

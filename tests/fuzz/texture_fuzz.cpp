// Any bytes as a texture file: the engine's reading of a TGA header, then the device layer's
// decoding as it fills a texture. An image or a refusal, never a crash or an allocation for
// more than a texture can hold.
#include <cstdint>
#include <vector>
#include "fuzz_support.h"
#include "platform/D3DXTexture.h"
#include "render/RendererObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzFiles().Add("textures/fuzz.tga", std::vector<unsigned char>(data, data + size));
    client::RendererObjectManager objects;
    std::shared_ptr<ITexture> texture = objects.GetTexture("textures/fuzz.tga");
    if (!texture || texture->width < 0 || texture->height < 0)
        __builtin_trap();  // the header's sizes are 16-bit and unsigned

    D3DXIMAGE_INFO info;
    DecodedImage image;
    if (SUCCEEDED(DecodeImageInMemory(data, UINT(size), &info, image))) {
        if (!image.rgba || image.width == 0 || image.height == 0 || image.width > 16384 ||
            image.height > 16384)
            __builtin_trap();  // an image the layer could not make a texture of
        // Every texel is there to be read (the sanitizer checks the last one's bytes).
        volatile unsigned char last = image.rgba[(std::size_t(image.width) * image.height - 1) * 4 + 3];
        (void)last;
    }
    return 0;
}

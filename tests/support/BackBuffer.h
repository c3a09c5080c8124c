// Reading back what the real renderer drew.
#pragma once
#include <cstdint>
#include <vector>
#include "renderer/Renderer.h"

namespace test {

// The back buffer's pixels, 0xAARRGGBB, rows top first; empty when the device has none.
inline std::vector<std::uint32_t> ReadBackBuffer(Renderer& renderer) {
    std::vector<std::uint32_t> pixels;
    Direct3DSurface9* back = nullptr;
    if (SUCCEEDED(renderer.GetDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        back->ReadPixels(pixels);
        back->Release();
    }
    return pixels;
}

}  // namespace test

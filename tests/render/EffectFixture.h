// The registry the effect and primitive tests run on (files in memory, a fresh resource cache)
// and a scene that keeps a copy of everything drawn into it, as the real scene does at Draw.
#pragma once
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IMaterial.h"
#include "ISurface.h"
#include "foundation/math/Matrix.h"
#include "support/BlockWriter.h"
#include "render/RenderFixture.h"
#include "support/CopyingScene.h"

class EffectFixture : public RenderFixture {
public:
    using RenderFixture::Tga;

protected:
    void AddFile(const std::string& name, const test::Block& root) { files->Add(name, root.Write()); }

    int ErrorLines() const {
        int n = 0;
        for (const auto& line : framework.lines)
            n += line.level == 2;
        return n;
    }

    test::CopyingScene scene;
};

namespace test {

// One 44-byte effect vertex record.
inline Pack EffectVertex(float x, float y, float z, std::uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0,
                         float nx = 0, float ny = 0, float nz = 1, float u1 = 0, float v1 = 0) {
    return Pack().F3(x, y, z).F3(nx, ny, nz).U32(colour).F32(u).F32(v).F32(u1).F32(v1);
}

// count records; record r at (r, 2r, 3r) with colour alpha 0xFF and red r, uv (r, -r).
inline Pack NumberedVertices(int count) {
    Pack p;
    for (int r = 0; r < count; ++r)
        p.Raw(EffectVertex(static_cast<float>(r), 2.0f * r, 3.0f * r, 0xFF000000u | static_cast<std::uint32_t>(r) << 16,
                           static_cast<float>(r), -static_cast<float>(r)));
    return p;
}

inline Pack Faces(std::initializer_list<int> indices) {
    Pack p;
    for (int i : indices)
        p.U16(static_cast<std::uint16_t>(i));
    return p;
}

}  // namespace test

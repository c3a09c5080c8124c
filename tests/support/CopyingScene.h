// A scene stand-in that keeps a copy of every surface it is asked to draw, taken at the call as
// the real scene copies into its pools (the drawer may reuse its arrays right after).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "IMaterial.h"
#include "ISurface.h"
#include "foundation/math/Matrix.h"
#include "support/RecordingScene.h"

namespace test {

class CopyingScene : public RecordingScene {
public:
    // What one Draw handed over.
    struct Drawn {
        std::vector<vertex_t> vertices;
        std::vector<std::uint16_t> indices;
        const IMaterial* material = nullptr;
        ITexture* lightmap = nullptr;
        math::Matrix world;
        bool has_world = false;
        float3_t centre{0, 0, 0};
        std::uint32_t colour = 0;
        int flags = 0;
        float depth = 0;
    };

    std::vector<Drawn> drawn;

    void Draw(ISurface* surface, const IMaterial*) override {
        Drawn d;
        if (const vertex_t* v = surface->GetVertices())
            d.vertices.assign(v, v + surface->GetVertexCount());
        if (const std::uint16_t* i = surface->GetIndices())
            d.indices.assign(i, i + surface->GetIndexCount());
        d.material = surface->GetMaterial();
        d.lightmap = surface->GetLightmap();
        if (const math::Matrix* m = surface->GetWorldMatrix()) {
            d.world = *m;
            d.has_world = true;
        }
        d.centre = surface->centre;
        d.colour = surface->colour;
        d.flags = surface->flags;
        d.depth = surface->depth;
        drawn.push_back(std::move(d));
    }
};

}  // namespace test

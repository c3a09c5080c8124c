// Scene doubles: a stub that does nothing of a scene but hold the camera the test sets and a
// light, for doubles that only take what is drawn; and on it a scene that keeps a copy of every
// surface it is asked to draw, taken at the call as the real scene copies into its pools (the
// drawer may reuse its arrays right after).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "IClientScene.h"
#include "IMaterial.h"
#include "ISurface.h"
#include "foundation/math/Light.h"
#include "foundation/math/Matrix.h"

namespace test {

class SceneStub : public IClientScene {
public:
    std::shared_ptr<ICamera> camera;
    math::Light light;

    void OnInput(int, int) override {}
    math::Vector2 GetMouse() override { return math::Vector2(); }
    std::shared_ptr<ICamera> GetCamera() override { return camera; }
    void SetCamera(std::shared_ptr<ICamera> c) override { camera = std::move(c); }
    bool IsPaused() override { return false; }
    bool IsActive() override { return true; }
    std::shared_ptr<INavigation> GetNavigation() override { return nullptr; }
    void SetNavigation(std::shared_ptr<INavigation>) override {}
    std::string Run() override { return ""; }
    math::Light& GetLight() override { return light; }
    void Render(IRenderer*) override {}
    void OnCommand(const std::string&) override {}
    void DrawLoading(IRenderer*) override {}
};

class CopyingScene : public SceneStub {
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

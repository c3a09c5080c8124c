// Stand-ins for the scene's tests: a material, a surface over its own arrays, a camera whose
// calls are recorded, and a renderer that records what it is asked to draw.
#pragma once
#include <algorithm>
#include <string>
#include <vector>
#include "IClientScene.h"
#include "IMaterial.h"
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "ISurface.h"
#include "foundation/math/Box.h"
#include "foundation/math/Line.h"
#include "foundation/math/Matrix.h"
#include "foundation/math/Vector.h"
#include "support/NullRenderer.h"

// Sets the base's name and pass; GetLayerCount reports `layers` although GetLayer answers null for
// each index, and width and height answer w and h.
struct FakeMaterial : IMaterial {
    int layers = 1;
    int w = 64, h = 64;
    explicit FakeMaterial(const std::string& n = "m", int p = Solid) { name = n; pass = p; }
    IShader* GetShader() const override { return nullptr; }
    ILayer* GetLayer(int) const override { return nullptr; }
    int GetLayerCount() const override { return layers; }
    int width() const override { return w; }
    int height() const override { return h; }
};

// Claims to be created but holds nothing: no data and size 0.
struct FakeBuffer : IRendererBuffer {
    bool Create(IRenderer*) override { return true; }
    void Release(IRenderer*) override {}
    bool IsCreated() const override { return true; }
    const void* GetData() const override { return nullptr; }
    int GetSize() const override { return 0; }
};

// A quad (four vertices, six indices) unless told otherwise.
struct FakeSurface : ISurface {
    std::vector<vertex_t> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<shader_constant_t> constants;
    const IMaterial* material = nullptr;
    IRendererBuffer* vertex_buffer = nullptr;
    IRendererBuffer* index_buffer = nullptr;
    bool has_matrix = false;
    math::Matrix world;

    // With the defaults the vertices sit at (0,0,0), (1,10,0), (2,20,0), (3,30,0) and the indices
    // make two triangles, 0 1 2 and 0 2 3, naming vertices 0 to 3; unindexed leaves the index list
    // empty.
    explicit FakeSurface(const IMaterial* m, int nv = 4, bool indexed = true) : material(m) {
        vertices.resize(nv);
        for (int i = 0; i < nv; ++i) vertices[i].position = {float(i), float(i) * 10, 0};
        if (indexed) indices = {0, 1, 2, 0, 2, 3};
    }
    // Until this is called GetWorldMatrix answers null.
    void SetWorld(const math::Matrix& m) { world = m; has_matrix = true; }

    int GetShaderConstantCount() const override { return int(constants.size()); }
    // An empty list answers null rather than the data pointer of an empty vector.
    const shader_constant_t* GetShaderConstants() const override {
        return constants.empty() ? nullptr : constants.data();
    }
    // The interface hands out writable vertices from a const method, hence the cast.
    vertex_t* GetVertices() const override { return const_cast<vertex_t*>(vertices.data()); }
    // Null when unindexed; RecordingRenderer::Draw then copies no indices.
    const std::uint16_t* GetIndices() const override {
        return indices.empty() ? nullptr : indices.data();
    }
    IRendererBuffer* GetVertexBuffer() const override { return vertex_buffer; }
    IRendererBuffer* GetIndexBuffer() const override { return index_buffer; }
    int GetVertexCount() const override { return int(vertices.size()); }
    int GetIndexCount() const override { return int(indices.size()); }
    const IMaterial* GetMaterial() const override { return material; }
    ITexture* GetLightmap() const override { return nullptr; }
    const math::Matrix* GetWorldMatrix() const override { return has_matrix ? &world : nullptr; }
};

// Records "apply <mode> <mask>" lines into a shared log, and answers a fixed size and eye.
struct FakeCamera : ICamera {
    // With no log the camera records nothing, but commits still counts.
    std::vector<std::string>* log = nullptr;
    std::string name = "camera";
    int width = 1024, height = 768;
    int mode = 1;
    math::Vector3 eye{0, 0, 0};
    point_t offset{0, 0};
    rect_t viewport{0, 0, 1024, 768};
    int commits = 0;

    void LookAt(const math::Vector3&, const math::Vector3&, const math::Vector3&) override {}
    void SetFov(float) override {}
    // The mode is kept so GetApplyMode answers the last one; Apply(2, r, 3) logs "camera apply 2
    // 3".
    void Apply(int m, IRenderer*, int mask) override {
        mode = m;
        if (log) log->push_back(name + " apply " + std::to_string(m) + " " + std::to_string(mask));
    }
    int GetApplyMode() override { return mode; }
    math::Vector2 GetScreenCoords(const math::Vector3&) override { return {}; }
    math::Vector3 GetEye() override { return eye; }
    math::Vector3 GetDirection() override { return {0, 0, 1}; }
    math::Vector3 GetYaw() override { return {0, 0, 1}; }
    float GetFov() override { return 45; }
    float GetZFar() override { return 1000; }
    float GetZNear() override { return 1; }
    math::Line GetMouseRay() override { return {}; }
    math::Line GetRay(point_t) override { return {}; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    math::Quaternion GetOrientation() override { return {}; }
    bool IsInFrustum(const math::Box3&, const math::Matrix&) override { return true; }
    float GetScaleAt(const math::Vector3&) override { return 1; }
    Projection GetProjection() override { return Perspective; }
    void SetProjection(Projection) override {}
    void CommitViewport() override {
        ++commits;
        if (log) log->push_back(name + " commit");
    }
    // Distance from `eye`, so moving eye changes every answer.
    float GetDistance(const math::Vector3& p) override { return (p - eye).length(); }
    const point_t& GetOffset() override { return offset; }
    const rect_t& GetViewport() override { return viewport; }
};

// Every call that matters to the render pass becomes a line; every drawn surface is copied.
struct RecordingRenderer : NullRenderer {
    // A copy of what a surface held at Draw, unaffected by later changes to the surface.
    struct Drawn {
        std::string material;  // "" without one
        std::vector<vertex_t> vertices;
        std::vector<std::uint16_t> indices;
        uint32 colour;
        int flags;
    };
    // Points at own_log unless a test aims it at a log shared with other fakes, so that their
    // lines interleave in call order.
    std::vector<std::string>* log = nullptr;
    std::vector<std::string> own_log;
    std::vector<Drawn> drawn;
    RendererInfo info{};
    int screenshots = 0;
    bool record = true;  // off: only count, so that a frame can be shown to allocate nothing
    int draws = 0;
    // Counted in every case: the frame's triangles (as the renderer counts a triangle list) and
    // the largest draw, which the renderer refuses beyond 16 384 vertices or 32 768 indices.
    long frame_triangles = 0;
    int largest_vertices = 0, largest_indices = 0;

    // Line writes through `log`, which must stay valid while the renderer records.
    RecordingRenderer() : log(&own_log) {}
    void Line(const std::string& s) { log->push_back(s); }

    void Screenshot() override { ++screenshots; Line("screenshot"); }
    rect_t GetViewport() override { return {0, 0, 1024, 768}; }
    void Draw(ISurface* s) override {
        // The counters are updated before the record check so they hold with recording off.
        ++draws;
        const int nv = s->GetVertexCount(), ni = s->GetIndexCount();
        // Six indices give 2 triangles; an unindexed 4-vertex surface gives 4 / 3 = 1, the
        // remainder dropped.
        frame_triangles += (ni > 0 ? ni : nv) / 3;
        largest_vertices = std::max(largest_vertices, nv);
        largest_indices = std::max(largest_indices, ni);
        if (!record) return;
        Drawn d;
        const IMaterial* m = s->GetMaterial();
        d.material = m ? m->name : "";
        d.vertices.assign(s->GetVertices(), s->GetVertices() + s->GetVertexCount());
        // A surface with null indices leaves d.indices empty.
        if (s->GetIndices()) d.indices.assign(s->GetIndices(), s->GetIndices() + s->GetIndexCount());
        d.colour = s->colour;
        d.flags = s->flags;
        drawn.push_back(d);
        Line("draw " + d.material);
    }
    void BeginFrame() override {
        // Only the triangle count restarts each frame; largest_vertices and largest_indices keep
        // the maximum across frames.
        frame_triangles = 0;
        if (record) Line("begin");
    }
    void EndFrame() override { if (record) Line("end"); }
    // Answers true where NullRenderer answers false.
    bool SetFullscreen(bool) override { return true; }
    RendererInfo* GetInfo() override { return &info; }
};

// A renderer without a device for the renderables' tests: it records every call that creates,
// releases or draws, answers as told, and keeps a copy of what each Draw saw.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "IMaterial.h"
#include "IRenderer.h"
#include "IRendererObjects.h"
#include "ISurface.h"

// Create calls mark an object as made by pointing its render_info at the object itself, so any
// non-null render_info means "created here"; the Release calls null it again, and LockTexture
// depends on that mark.
class RecordingRenderer : public IRenderer {
public:
    // A snapshot taken inside Draw: the arrays and the material's depth states are copied at the
    // moment of the call, so a test still sees them after the surface or material changes; only
    // the material itself is kept by pointer.
    struct DrawCall {
        std::vector<vertex_t> vertices;
        std::vector<std::uint16_t> indices;
        const IMaterial* material;
        int primitive;
        int depth_func;   // the material's, at the time of the call (-1 without material)
        bool depth_write;
        bool has_matrix;
        // Filled only when has_matrix is true; otherwise it stays all zeros from the
        // value-initialised DrawCall in Draw.
        float matrix[16];
    };

    // Kept in call order, one entry per call, so a test can check both the sequence and the
    // counts.
    std::vector<std::string> calls;  // "CreateTexture", "ReleaseBuffer", ...
    std::vector<DrawCall> draws;
    // When false, CreateBuffer, CreateTexture and CreateTextureFromMemory report failure and leave
    // render_info null; the shader Create calls also return it, but they still record their
    // source.
    bool answer = true;              // what the Create calls report
    int display_format = 22;         // X8R8G8B8
    // One shared block of 65536 bytes, handed out by LockTexture to every created texture.
    std::vector<unsigned char> texels = std::vector<unsigned char>(1 << 16);
    RendererInfo info{0, 0, 0, 0, 0, 0, 1, 1.0f, true, "direct3d9", ".hlsl", ".hlsl"};
    std::vector<std::string> shader_sources;
    std::vector<unsigned char> texture_bytes;  // the image of the last CreateTextureFromMemory

    // Counts exact name matches: after CreateTexture, ReleaseTexture, CreateTexture,
    // Count("CreateTexture") is 2.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    bool Init(IWindow*) override { return true; }
    void SetFlag(bool) override {}
    void Screenshot() override {}
    void SetViewport(const rect_t&) override {}
    rect_t GetViewport() override { return {0, 0, 640, 480}; }
    void SetTransform(int, const float*) override {}
    void GetTransform(int, float*) override {}
    // A null vertex or index array leaves that vector empty instead of failing; the vertex count
    // is read once and used for the copy.
    void Draw(ISurface* surface) override {
        calls.push_back("Draw");
        DrawCall call{};
        const int n = surface->GetVertexCount();
        if (surface->GetVertices())
            call.vertices.assign(surface->GetVertices(), surface->GetVertices() + n);
        if (surface->GetIndices())
            call.indices.assign(surface->GetIndices(),
                                surface->GetIndices() + surface->GetIndexCount());
        call.material = surface->GetMaterial();
        call.primitive = surface->primitive;
        // Without a material these are -1 and false, which no real material state is expected to
        // look like.
        call.depth_func = call.material ? call.material->depth_func : -1;
        call.depth_write = call.material ? call.material->depth_write : false;
        call.has_matrix = surface->GetWorldMatrix() != nullptr;
        if (call.has_matrix)
            std::memcpy(call.matrix, surface->GetWorldMatrix(), sizeof call.matrix);
        draws.push_back(call);
    }
    bool CreateBuffer(IRendererBuffer* buffer) override {
        calls.push_back("CreateBuffer");
        if (answer)
            buffer->render_info = buffer;
        return answer;
    }
    // Clears the mark whether or not the buffer was ever created.
    void ReleaseBuffer(IRendererBuffer* buffer) override {
        calls.push_back("ReleaseBuffer");
        buffer->render_info = nullptr;
    }
    bool CreateTexture(ITexture* texture) override {
        calls.push_back("CreateTexture");
        if (answer)
            texture->render_info = texture;
        return answer;
    }
    // Returns whether the texture was created, so releasing twice gives true and then false.
    bool ReleaseTexture(ITexture* texture) override {
        calls.push_back("ReleaseTexture");
        const bool had = texture->render_info != nullptr;
        texture->render_info = nullptr;
        return had;
    }
    // The bytes are copied even when answer is false; null data or a size of zero or less records
    // an empty image.
    bool CreateTextureFromMemory(ITexture* texture, const void* data, int size) override {
        calls.push_back("CreateTextureFromMemory");
        const auto* bytes = static_cast<const unsigned char*>(data);
        texture_bytes.assign(bytes, bytes + (bytes && size > 0 ? size : 0));
        if (answer)
            texture->render_info = texture;
        return answer;
    }
    // A texture that was never created, whose creation failed, or that was released gets null, so
    // a lock only succeeds after a successful Create.
    void* LockTexture(ITexture* texture) override {
        calls.push_back("LockTexture");
        return texture->render_info ? texels.data() : nullptr;
    }
    void UnlockTexture(ITexture*) override { calls.push_back("UnlockTexture"); }
    bool CheckShader(IShader*) override { return true; }
    // Keeps exactly size bytes as the source string, whatever answer says.
    bool CreateVertexShader(IShader*, const char* source, int size) override {
        calls.push_back("CreateVertexShader");
        shader_sources.emplace_back(source, size);
        return answer;
    }
    bool CreatePixelShader(IShader*, const char* source, int size) override {
        calls.push_back("CreatePixelShader");
        shader_sources.emplace_back(source, size);
        return answer;
    }
    bool ReleaseShader(IShader*) override {
        calls.push_back("ReleaseShader");
        return true;
    }
    int GetDisplayFormat() override { return display_format; }
    dim_t GetVideoMode() override { return {640, 480}; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void Clear(int, uint32, float, int) override {}
    bool SetFullscreen(bool) override { return false; }
    bool IsFullscreen() override { return false; }
    RendererInfo* GetInfo() override { return &info; }
    void SetScissor(const rect_t*, bool) override {}
    rect_t GetScissor() override { return {0, 0, 640, 480}; }
};

// Placeholder renderer that answers its getters and draws nothing; stands until the real
// renderer lands.
#include "renderer/Renderer.h"
#include <cstring>
#include <new>
#include "IWindow.h"
#include "launcher/Registry.h"

namespace {
class NullRenderer : public IRenderer {
public:
    NullRenderer() { info_ = RendererInfo{0, 0, 0, 0, 0, 0, 1, 1.0f, false, "null", "", ""}; }

    bool Init(IWindow* window) override {
        fullscreen_ = window && window->IsFullscreen();
        told_ = true;
        return true;
    }
    void SetFlag(bool) override {}
    void Screenshot() override {}
    void SetViewport(const rect_t& rect) override { viewport_ = rect; }
    rect_t GetViewport() override { return viewport_; }
    void SetTransform(int, const float*) override {}
    void GetTransform(int, float* matrix) override {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        if (matrix)
            std::memcpy(matrix, kIdentity, sizeof kIdentity);
    }
    void Draw(ISurface*) override {}
    bool CreateBuffer(IRendererBuffer*) override { return true; }
    void ReleaseBuffer(IRendererBuffer*) override {}
    bool CreateTexture(ITexture*) override { return true; }
    bool ReleaseTexture(ITexture*) override { return true; }
    bool CreateTextureFromMemory(ITexture*, const void*, int) override { return false; }
    void* LockTexture(ITexture*) override { return nullptr; }
    void UnlockTexture(ITexture*) override {}
    bool CheckShader(IShader*) override { return false; }
    bool CreateVertexShader(IShader*, const char*, int) override { return false; }
    bool CreatePixelShader(IShader*, const char*, int) override { return false; }
    bool ReleaseShader(IShader*) override { return true; }
    int GetDisplayFormat() override { return 0; }
    dim_t GetVideoMode() override { return {1024, 768}; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void Clear(int, uint32, float, int) override {}
    bool SetFullscreen(bool on) override {
        fullscreen_ = on;
        told_ = true;
        return true;
    }
    // Until it is told otherwise, the window's flag is the answer.
    bool IsFullscreen() override {
        if (told_)
            return fullscreen_;
        IClientFramework* registry = GetLauncherFramework();
        std::shared_ptr<IWindow> window = registry ? registry->GetWindow() : nullptr;
        return window && window->IsFullscreen();
    }
    RendererInfo* GetInfo() override { return &info_; }
    void SetScissor(const rect_t* rect, bool) override {
        if (rect)
            scissor_ = *rect;
    }
    rect_t GetScissor() override { return scissor_; }

private:
    bool fullscreen_ = false;
    bool told_ = false;
    rect_t viewport_{0, 0, 1024, 768};
    rect_t scissor_{0, 0, 1024, 768};
    RendererInfo info_;
};
}  // namespace

IRenderer* CreateRenderer() { return new (std::nothrow) NullRenderer(); }

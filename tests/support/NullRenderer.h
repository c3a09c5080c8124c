// A renderer for tests and benchmarks that takes every call and does nothing: creation
// succeeds, nothing is locked, the display is a 1024 by 768 window in X8R8G8B8. Fakes that
// record or answer something derive from it and override only those calls.
#pragma once
#include "IRenderer.h"

class NullRenderer : public IRenderer {
public:
    bool Init(IWindow*) override { return true; }
    void SetFlag(bool) override {}
    void Screenshot() override {}
    void SetViewport(const rect_t&) override {}
    rect_t GetViewport() override { return {}; }
    void SetTransform(int, const float*) override {}
    void GetTransform(int, float*) override {}
    void Draw(ISurface*) override {}
    bool CreateBuffer(IRendererBuffer*) override { return true; }
    void ReleaseBuffer(IRendererBuffer*) override {}
    bool CreateTexture(ITexture*) override { return true; }
    bool ReleaseTexture(ITexture*) override { return true; }
    bool CreateTextureFromMemory(ITexture*, const void*, int) override { return true; }
    void* LockTexture(ITexture*) override { return nullptr; }
    void UnlockTexture(ITexture*) override {}
    bool CheckShader(IShader*) override { return true; }
    bool CreateVertexShader(IShader*, const char*, int) override { return true; }
    bool CreatePixelShader(IShader*, const char*, int) override { return true; }
    bool ReleaseShader(IShader*) override { return true; }
    int GetDisplayFormat() override { return 22; }
    dim_t GetVideoMode() override { return {1024, 768}; }
    void BeginFrame() override {}
    void EndFrame() override {}
    void Clear(int, uint32, float, int) override {}
    bool SetFullscreen(bool) override { return false; }
    bool IsFullscreen() override { return false; }
    RendererInfo* GetInfo() override { return nullptr; }
    void SetScissor(const rect_t*, bool) override {}
    rect_t GetScissor() override { return {}; }
};

// The renderer as the engine sees it.
#pragma once
#include <string>
#include "IObject.h"
#include "types.h"

struct IWindow;
struct ISurface;
struct IRendererBuffer;
struct ITexture;
struct IShader;

// The record GetInfo hands out; clear_colour, clear_depth and clear_stencil have the types of
// Clear's colour, depth and stencil arguments.
struct RendererInfo {
    int frame_count;
    int triangle_count;
    int draw_count;
    int vram_bytes;
    int clear_stencil;
    uint32 clear_colour;
    int bone_index_scale;
    float clear_depth;
    bool half_pixel_offset;
    std::string name;
    std::string pixel_shader_extension;
    std::string vertex_shader_extension;
};

struct IRenderer : IObject {
    // SetTransform's and GetTransform's kinds; any other kind is the projection too.
    enum TransformKind { TransformProjection = 0, TransformView = 1, TransformTexture0 = 2 };
    // Clear's flags.
    enum ClearFlags { ClearStencil = 1, ClearDepth = 2, ClearColour = 4 };

    virtual bool Init(IWindow* window) = 0;
    virtual void SetFlag(bool value) = 0;
    virtual void Screenshot() = 0;
    // A rect_t's right and bottom are exclusive, so a viewport over the whole logical 1024 x 768
    // window is {0, 0, 1024, 768}.
    virtual void SetViewport(const rect_t& rect) = 0;
    virtual rect_t GetViewport() = 0;
    // kind: TransformKind.
    virtual void SetTransform(int kind, const float* matrix) = 0;
    virtual void GetTransform(int kind, float* matrix) = 0;
    // The renderer reads the surface's data members and its material's render-state members
    // directly, which is why ISurface and IMaterial fix the order of those members.
    virtual void Draw(ISurface* surface) = 0;
    // Creates the native buffer from the record's GetData and GetSize bytes, as vertex_t records
    // or 16-bit indices by its type, and writes the native handle into its render_info.
    virtual bool CreateBuffer(IRendererBuffer* buffer) = 0;
    virtual void ReleaseBuffer(IRendererBuffer* buffer) = 0;
    // Builds the native texture from the record's width, height, mip levels (0 for a full chain),
    // format (0 for the display format), pool and usage, and writes it into render_info.
    virtual bool CreateTexture(ITexture* texture) = 0;
    virtual bool ReleaseTexture(ITexture* texture) = 0;
    virtual bool CreateTextureFromMemory(ITexture* texture, const void* data, int size) = 0;
    virtual void* LockTexture(ITexture* texture) = 0;
    virtual void UnlockTexture(ITexture* texture) = 0;
    virtual bool CheckShader(IShader* shader) = 0;
    virtual bool CreateVertexShader(IShader* shader, const char* source, int size) = 0;
    virtual bool CreatePixelShader(IShader* shader, const char* source, int size) = 0;
    virtual bool ReleaseShader(IShader* shader) = 0;
    virtual int GetDisplayFormat() = 0;
    virtual dim_t GetVideoMode() = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // flags: ClearFlags.
    virtual void Clear(int flags, uint32 colour, float depth, int stencil) = 0;
    virtual bool SetFullscreen(bool on) = 0;
    virtual bool IsFullscreen() = 0;
    virtual RendererInfo* GetInfo() = 0;
    virtual void SetScissor(const rect_t* rect, bool enable) = 0;
    virtual rect_t GetScissor() = 0;
};

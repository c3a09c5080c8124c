// The renderer over the Direct3D 9 device layer: the device and its recovery, frames,
// viewport, transforms, scissor, full screen and screenshots (Renderer.cpp), drawing of
// surfaces (RendererDraw.cpp) and the engine's textures, shaders and buffers
// (RendererObjects.cpp).
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include "IRenderer.h"
#include "platform/D3DX.h"
#include "platform/DXErr.h"
#include "platform/Direct3D9.h"
#include "platform/Direct3DDevice9.h"

struct IClientFramework;
struct ILayer;
struct IMaterial;
class D3DXConstantTable;

// Bits per pixel of a Direct3D format, for the video-memory accounting (0 for formats the
// table does not know).
int TextureBitsPerPixel(DWORD format);

// Makes the launcher's one renderer (no device yet) and fills RendererInfo. The renderer logs
// through the framework given here, and asks it for the window until its device starts; the
// framework outlives the renderer (null: no log, no window).
IRenderer* CreateRenderer(IClientFramework* framework);

// The renderer CreateRenderer made, until it is deleted (null otherwise). The window asks
// it for the full-screen state and switches it with Alt+Enter.
IRenderer* GetLauncherRenderer();

// A log line through the framework CreateRenderer was given (nothing when there is none).
void RendererLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Logs a failed device-layer call as "%s returned %s at %s(%d)" (level 2) and hands the
// result back, so work can go on after it: hr = RENDERER_CHECK(device->Reset(&present));
HRESULT CheckResult(HRESULT hr, const char* call, const char* file, int line);
#define RENDERER_CHECK(call) CheckResult((call), #call, __FILE__, __LINE__)
// The same, logging only when loud is true.
#define RENDERER_CHECK_IF(loud, call) \
    ((loud) ? CheckResult((call), #call, __FILE__, __LINE__) : (call))

class Renderer : public IRenderer {
public:
    Renderer() = default;
    ~Renderer() override;

    bool Init(IWindow* window) override;
    void SetFlag(bool) override {}
    void Screenshot() override;
    void SetViewport(const rect_t& rect) override;
    rect_t GetViewport() override;
    void SetTransform(int kind, const float* matrix) override;
    void GetTransform(int kind, float* matrix) override;
    int GetDisplayFormat() override;
    dim_t GetVideoMode() override;
    void BeginFrame() override;
    void EndFrame() override;
    void Clear(int flags, uint32 colour, float depth, int stencil) override;
    bool SetFullscreen(bool on) override;
    bool IsFullscreen() override;
    RendererInfo* GetInfo() override;
    void SetScissor(const rect_t* rect, bool enable) override;
    rect_t GetScissor() override;

    // Drawing and renderer objects (RendererDraw.cpp, RendererObjects.cpp).
    void Draw(ISurface* surface) override;
    bool CreateBuffer(IRendererBuffer* buffer) override;
    void ReleaseBuffer(IRendererBuffer* buffer) override;
    bool CreateTexture(ITexture* texture) override;
    bool ReleaseTexture(ITexture* texture) override;
    bool CreateTextureFromMemory(ITexture* texture, const void* data, int size) override;
    void* LockTexture(ITexture* texture) override;
    void UnlockTexture(ITexture* texture) override;
    bool CheckShader(IShader* shader) override;
    bool CreateVertexShader(IShader* shader, const char* source, int size) override;
    bool CreatePixelShader(IShader* shader, const char* source, int size) override;
    bool ReleaseShader(IShader* shader) override;

    // The layer's objects, for tests and the drawing half.
    Direct3DDevice9* GetDevice() const { return device; }
    DWORD GetBehaviourFlags() const { return behaviour; }
    bool HasPixelShader20() const { return pixel_shader_20; }
    // The dynamic vertex ring: the next free vertex, and the locks taken so far (discard
    // true: the discarding ones).
    int GetNextVertex() const { return next_vertex; }
    int GetVertexLocks(bool discard) const { return vertex_locks[discard ? 1 : 0]; }
    static constexpr int kDynamicVertices = 16384;
    static constexpr int kDynamicIndices = 32768;

private:
    // Device creation with its fallbacks and log lines; false when no device was made.
    bool CreateDevice();
    // The back buffer and the drawing half's frame resources.
    void CreateFrameResources();
    void ReleaseFrameResources();
    // After a lost device and every full-screen switch.
    bool ResetDevice();

    // The engine offers a texture that could not be made again at every frame: its failure
    // is logged the first time only. A texture is known by its object and the bytes it was
    // made from (null for a raw texture), so an object offered other bytes is logged anew.
    bool IsRepeatedFailure(const ITexture* texture, const void* data) const;
    void NoteTextureResult(const ITexture* texture, const void* data, bool made);

    // The drawing half's part of the frame resources (dynamic vertex and index buffers,
    // vertex declaration) and of its state (stream and buffer cursors), RendererDraw.cpp.
    void CreateDrawResources();
    void ReleaseDrawResources();
    void ResetDrawState();

    D3DPRESENT_PARAMETERS present = {};
    rect_t window_rect = {};       // the window's rectangle when Init ran
    bool window_bordered = true;   // its style when Init ran
    void* window = nullptr;        // the device window (SDL_Window*)
    int frame_count = 0;
    int draw_count = 0;
    int triangle_count = 0;
    int vram_bytes = 0;
    // The textures whose creation failed, with their bytes. The engine does not say when it
    // drops one that never came to life, so the record is bounded: past kFailuresKept it
    // starts again, and each failing texture may then be logged once more.
    std::unordered_map<const ITexture*, const void*> failed_textures;
    static constexpr std::size_t kFailuresKept = 65536;

    Direct3D9* d3d = nullptr;
    Direct3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS created_present = {};  // of the last successful creation
    dim_t screen_size = {};
    dim_t client_size = {};
    // Hardware vertex processing until a fallback switches to software for good.
    DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    bool pixel_shader_20 = false;
    Direct3DSurface9* back_buffer = nullptr;

    // --- The drawing half's frame resources and draw state go here. ------------------------------
    bool SetSurfaceLight(const ISurface* surface);
    void SetConstants(const ISurface* surface, D3DXConstantTable* table, float captured[4]);
    void SetShader(const ISurface* surface, const IMaterial* material);
    void SetMaterialStates(const ISurface* surface, const IMaterial* material);
    void SetBlending(const ISurface* surface, const ILayer* layer);
    void SetStage(DWORD stage, const ILayer* layer, const ISurface* surface, bool lit);
    void UploadGeometry(const ISurface* surface, int vertices, int indices);
    void DrawCall(const ISurface* surface, int vertices, int indices);

    Direct3DVertexBuffer9* dynamic_vertices = nullptr;
    Direct3DIndexBuffer9* dynamic_indices = nullptr;
    Direct3DVertexDeclaration9* vertex_declaration = nullptr;
    bool stream_bound = false;
    bool indices_bound = false;
    std::uint16_t next_vertex = 0;
    std::uint16_t base_vertex = 0;
    bool team_colour_seen = false;
    bool overlay_colour_seen = false;
    int vertex_locks[2] = {0, 0};  // no-overwrite, discard
};

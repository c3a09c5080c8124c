// The device: Direct3D 9's drawing interface over the OpenGL 3.3 core context of an SDL
// window, with Direct3D's conventions (depth 0..1, viewport and scissor in back-buffer pixels
// from the top-left).
//
// The back buffer is the window's own framebuffer when the window can be one: the same size,
// 8 bits of alpha, a 24-bit depth buffer with 8 stencil bits, no multisampling, and a
// swap that leaves the presented picture in the back buffer (probed once), so that a
// screenshot taken after Present reads exactly what was drawn. Drawing then goes straight to
// the window, bottom-up rows (the lower-left clip origin, viewport and scissor rows counted
// from the bottom, reads turned over), and Present only swaps. Otherwise the back buffer is an
// offscreen framebuffer (colour RGBA8, depth-stencil D24S8, upper-left clip origin, so its row
// 0 is the top) that Present blits to the window, flipped to the window's bottom-up rows, and
// keeps. A software rasteriser finishes a whole frame before anything reads its target, so
// the window's own framebuffer saves the blit's wait and its copy: about half a frame.
//
// State is stored the Direct3D way (render states in an array indexed by the render-state
// number, transforms by the transform-state number) and turned into OpenGL state only where
// it is used. Viewport and scissor rectangle go to OpenGL at once (glViewport, glDepthRange,
// glScissor); every other render state, the transforms and the vertex format are applied by
// the drawing operations, just before each draw, from the stored values. The *_changed bits
// say which values changed since the drawing half last applied them.
//
// Every operation expects the device's OpenGL context to be current (one window, one
// context, one thread).
#pragma once
#include <SDL.h>
#include <array>
#include <bitset>
#include "platform/Direct3DSurface9.h"
#include "platform/Direct3DUnknown.h"
#include "platform/d3d9types.h"

class D3DXBuffer;
class DrawPipeline;
class Direct3DTexture9;
class Direct3DVertexBuffer9;
class Direct3DIndexBuffer9;
class Direct3DVertexDeclaration9;
class Direct3DVertexShader9;
class Direct3DPixelShader9;

class Direct3DDevice9 : public Direct3DUnknown {
public:
    // Called by Direct3D9::CreateDevice, which has checked the adapter, type and flags.
    static HRESULT Create(const D3DDEVICE_CREATION_PARAMETERS& creation, const D3DCAPS9& caps,
                          D3DPRESENT_PARAMETERS* present, Direct3DDevice9** device);

    // --- Device, frames and presentation (Direct3DDevice9.cpp) -----------------------------------
    HRESULT TestCooperativeLevel();
    // Direct3D's rule: every reference to the back buffer taken with GetBackBuffer must have
    // been released, else D3DERR_INVALIDCALL. Returns every state to its default.
    HRESULT Reset(D3DPRESENT_PARAMETERS* present);
    HRESULT BeginScene();
    HRESULT EndScene();
    // All arguments must be null (the whole back buffer to the whole window).
    HRESULT Present(const RECT* source = nullptr, const RECT* dest = nullptr,
                    void* override_window = nullptr, const void* dirty_region = nullptr);
    HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type,
                          Direct3DSurface9** surface);
    HRESULT GetDeviceCaps(D3DCAPS9* caps);
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters);
    HRESULT GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode);

    // Clears the viewport (and, with the scissor test on, only inside the scissor rectangle;
    // with rects, only inside them). Direct3D's Clear ignores the colour and depth write
    // masks, so they are opened around glClear.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                  DWORD stencil);

    // --- Viewport, scissor, render states, transforms, vertex format (DeviceState.cpp) -----------
    HRESULT SetViewport(const D3DVIEWPORT9* viewport);
    HRESULT GetViewport(D3DVIEWPORT9* viewport);
    HRESULT SetScissorRect(const RECT* rect);
    HRESULT GetScissorRect(RECT* rect);
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix);
    HRESULT SetFVF(DWORD fvf);
    HRESULT GetFVF(DWORD* fvf);

    // --- Drawing ---------------------------------------------------------------------------------
    // Textures, vertex and index buffers, vertex declarations, shaders and
    // their constants, SetTexture, SetSamplerState, SetTextureStageState, SetMaterial,
    // SetLight/LightEnable, SetStreamSource/SetIndices, DrawPrimitive/DrawIndexedPrimitive
    // (and the UP forms) and the fixed-function emulation. Declared here, defined in the
    // drawing half's own source files. Their state joins the members below; its defaults
    // go into ResetState and its OpenGL objects are freed in the destructor.

    // (Direct3DDevice9Draw.cpp.)
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, Direct3DTexture9** texture, void* shared = nullptr);
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               Direct3DVertexBuffer9** buffer, void* shared = nullptr);
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              Direct3DIndexBuffer9** buffer, void* shared = nullptr);
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    Direct3DVertexDeclaration9** declaration);
    HRESULT SetVertexDeclaration(Direct3DVertexDeclaration9* declaration);
    // code: what D3DXCompileShader made (the layer's stand-in for Direct3D's byte code).
    HRESULT CreateVertexShader(const D3DXBuffer* code, Direct3DVertexShader9** shader);
    HRESULT CreatePixelShader(const D3DXBuffer* code, Direct3DPixelShader9** shader);
    HRESULT SetVertexShader(Direct3DVertexShader9* shader);
    HRESULT SetPixelShader(Direct3DPixelShader9* shader);
    HRESULT SetVertexShaderConstantF(UINT start, const float* values, UINT count);
    HRESULT SetPixelShaderConstantF(UINT start, const float* values, UINT count);
    HRESULT SetTexture(DWORD stage, Direct3DTexture9* texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value);
    HRESULT SetMaterial(const D3DMATERIAL9* material);
    HRESULT GetMaterial(D3DMATERIAL9* material);
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light);
    HRESULT GetLight(DWORD index, D3DLIGHT9* light);
    HRESULT LightEnable(DWORD index, BOOL enable);
    HRESULT GetLightEnable(DWORD index, BOOL* enable);
    HRESULT SetStreamSource(UINT stream, Direct3DVertexBuffer9* buffer, UINT offset, UINT stride);
    HRESULT SetIndices(Direct3DIndexBuffer9* buffer);
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitives);
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int base_vertex, UINT min_index,
                                 UINT vertices, UINT start_index, UINT primitives);
    // The drawing half itself (constant tables write its registers).
    DrawPipeline& GetDrawPipeline();

    // The layer's own.
    SDL_Window* GetWindow() const { return window; }
    const D3DPRESENT_PARAMETERS& GetPresentParameters() const { return present; }
    // The back buffer's framebuffer object (draws go to it): 0 when it is the window's own.
    unsigned GetBackBufferFramebuffer() const { return framebuffer; }
    // Whether draws go straight to the window (see above).
    bool DrawsIntoWindow() const { return window_target; }

private:
    Direct3DDevice9() = default;
    ~Direct3DDevice9() override;

    // Window mode, back-buffer size and format of *present, completed from the window.
    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS* present);
    bool CreateBackBuffer(UINT width, UINT height);
    // The offscreen framebuffer as the back buffer (false when OpenGL refuses it).
    bool CreateOffscreenTarget(UINT width, UINT height);
    // Whether the window's own framebuffer can serve as a back buffer of this size.
    bool WindowCanBeBackBuffer(UINT width, UINT height);
    // Whether a swap leaves the presented picture in the window's back buffer (asked once).
    bool WindowKeepsPictureThroughSwap();
    void ReleaseBackBuffer();
    // The back buffer leaves a window that no longer fits it for an offscreen framebuffer.
    void MoveBackBufferOffscreen();
    // A back-buffer row range as OpenGL's window rows: bottom-up for the window's own.
    int GlRow(LONG top, LONG height) const {
        return window_target ? static_cast<int>(present.BackBufferHeight) - top - height : top;
    }
    // Direct3D's defaults for every state (after creation and after Reset).
    void ResetState();
    // Turns viewport and scissor rectangle into OpenGL state.
    void ApplyViewport();
    void ApplyScissorRect();
    // The depth-stencil buffer is attached to the back buffer only while draws need it: a
    // software rasteriser then neither clears nor carries it through frames that draw
    // without depth or stencil tests. A whole-area clear of it waits, as `pending_clear`,
    // for the first draw that tests depth or stencil (or for a clear it cannot merge with).
    void AttachDepthStencil();
    void ClearInside(unsigned bits, const RECT& area, DWORD count, const D3DRECT* rects);

    D3DDEVICE_CREATION_PARAMETERS creation = {};
    D3DCAPS9 caps = {};
    D3DPRESENT_PARAMETERS present = {};
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool owns_context = false;

    // Back buffer: the window's own framebuffer (`window_target`, framebuffer 0), or a
    // framebuffer with colour and depth-stencil renderbuffers.
    bool window_target = false;
    int window_keeps_picture = -1;  // -1 not asked yet, else 0 / 1
    unsigned framebuffer = 0;
    unsigned colour_buffer = 0;
    unsigned depth_buffer = 0;
    bool depth_attached = true;
    struct PendingClear {
        unsigned bits = 0;  // OpenGL clear bits; 0: none
        float z = 1.0f;
        DWORD stencil = 0;
        RECT area = {};
    } pending_clear;
    Direct3DSurface9* back_buffer = nullptr;  // the device's own reference; null: none

    bool in_scene = false;
    bool lost = false;
    int presents = 0;   // counted against the "lost=N" setting
    int lost_wait = 0;  // TestCooperativeLevel answers left before the device may be reset

    // Stored state. Render states are indexed by the Direct3D render-state number,
    // transforms by the transform-state number (VIEW 2, PROJECTION 3, TEXTURE0..7 16..23,
    // WORLD 256 and the world matrices after it).
    std::array<DWORD, D3DRS_MAX> render_states = {};
    std::bitset<D3DRS_MAX> render_states_changed;
    std::array<D3DMATRIX, D3DTS_MAX> transforms = {};
    std::bitset<D3DTS_MAX> transforms_changed;
    D3DVIEWPORT9 viewport = {};
    RECT scissor = {};
    DWORD fvf = 0;
    bool fvf_changed = false;

    // --- Drawing half's state goes here. ---------------------------------------------------------
    DrawPipeline* draw = nullptr;  // made with the context's first drawing call
    void ResetDrawState();
    void ReleaseDrawState();
};

/*
 * Provides the single-adapter Direct3D object on top of SDL and OpenGL. Direct3DCreate9 starts
 * SDL's video subsystem. GetDeviceCaps reports fixed capabilities, with the shader versions and
 * constant count taken from DeviceSettings. CreateDevice checks its arguments, fetches those caps
 * and passes them with the creation parameters to Direct3DDevice9::Create.
 */
#include "platform/Direct3D9.h"
#include <SDL.h>
#include <epoxy/gl.h>
#include "platform/DeviceSettings.h"
#include "platform/Direct3DDevice9.h"

Direct3D9* Direct3DCreate9(UINT sdk_version) {
    if (sdk_version != D3D_SDK_VERSION || GetDeviceSettings().no_d3d)
        return nullptr;
    // The video subsystem is started only if it is not already running; if starting fails the
    // result is null.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new Direct3D9();
}

HRESULT Direct3D9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter != D3DADAPTER_DEFAULT || !mode)
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode current;
    // Always reads display 0 and always reports X8R8G8B8, whatever the screen's real depth.
    if (SDL_GetCurrentDisplayMode(0, &current) != 0)
        return D3DERR_NOTAVAILABLE;
    mode->Width = current.w;
    mode->Height = current.h;
    mode->RefreshRate = current.refresh_rate;
    mode->Format = D3DFMT_X8R8G8B8;
    return D3D_OK;
}

HRESULT Direct3D9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (adapter != D3DADAPTER_DEFAULT || !caps)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)
        return D3DERR_NOTAVAILABLE;
    const DeviceSettings& settings = GetDeviceSettings();
    *caps = D3DCAPS9{};
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    // With an OpenGL context current the limit comes from GL_MAX_TEXTURE_SIZE; with none current
    // it is 4096. The same number is used as the aspect-ratio limit.
    GLint texture_size = 4096;
    if (SDL_GL_GetCurrentContext())
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture_size);
    caps->MaxTextureWidth = caps->MaxTextureHeight = texture_size;
    caps->MaxTextureAspectRatio = texture_size;
    caps->MaxAnisotropy = 16;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxActiveLights = 8;
    caps->MaxUserClipPlanes = 6;
    caps->MaxVertexBlendMatrices = 4;
    caps->MaxVertexBlendMatrixIndex = 0;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 16;
    caps->MaxStreamStride = 255;
    // "novs11" reports version 0.0 and "nops20" reports 1.4; without them both shader versions are
    // 3.0.
    caps->VertexShaderVersion = settings.no_vs11 ? D3DVS_VERSION(0, 0) : D3DVS_VERSION(3, 0);
    caps->MaxVertexShaderConst = settings.vs_constants;
    caps->PixelShaderVersion = settings.no_ps20 ? D3DPS_VERSION(1, 4) : D3DPS_VERSION(3, 0);
    caps->PixelShader1xMaxValue = 65504.0f;
    caps->NumSimultaneousRTs = 1;
    return D3D_OK;
}

HRESULT Direct3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, void* focus_window,
                                DWORD behaviour, D3DPRESENT_PARAMETERS* present,
                                Direct3DDevice9** device) {
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    DeviceSettings& settings = GetDeviceSettings();
    // The post-increment counts every call, including calls that would have failed their argument
    // checks. With failcreate=2 the first two calls return D3DERR_NOTAVAILABLE and the third goes
    // on.
    if (settings.create_attempts++ < settings.fail_create)
        return D3DERR_NOTAVAILABLE;
    if (adapter != D3DADAPTER_DEFAULT || !present)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)
        return D3DERR_NOTAVAILABLE;

    // Exactly one processing flag must be set. No flag gives 0, and two flags, such as
    // SOFTWARE|HARDWARE, match none of the three, so both cases are refused.
    const DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                          D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;

    D3DDEVICE_CREATION_PARAMETERS creation;
    creation.AdapterOrdinal = adapter;
    creation.DeviceType = type;
    creation.hFocusWindow = focus_window;
    creation.BehaviorFlags = behaviour;

    D3DCAPS9 caps;
    // The device stores these caps, so they reflect the settings at the time of creation.
    HRESULT hr = GetDeviceCaps(adapter, type, &caps);
    if (FAILED(hr))
        return hr;
    return Direct3DDevice9::Create(creation, caps, present, device);
}

// The Direct3D object: the one adapter (the SDL display the window is on), its display
// mode and capabilities, and the creation of devices on a window.
#pragma once
#include "platform/Direct3DUnknown.h"

class Direct3DDevice9;

class Direct3D9 : public Direct3DUnknown {
public:
    UINT GetAdapterCount() { return 1; }
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    // The capabilities as the device layer's settings shape them (DeviceSettings.h).
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps);
    // focus_window and present->hDeviceWindow are SDL_Window*. The device draws with the
    // window's current OpenGL context, or makes its own when the window has none current.
    // Fills zero back-buffer sizes and an unknown format in *present, as Direct3D does.
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focus_window, DWORD behaviour,
                         D3DPRESENT_PARAMETERS* present, Direct3DDevice9** device);

private:
    friend Direct3D9* Direct3DCreate9(UINT sdk_version);
    Direct3D9() = default;
};

// Null when the SDK version is not 32, the video subsystem cannot start, or the settings
// say "nod3d".
Direct3D9* Direct3DCreate9(UINT sdk_version);

// What the device layer pretends about the machine. Read once from the environment variable
// LM_D3D_CAPS, a comma-separated list, so that every fallback path of the renderer can be
// driven on a machine that has none of those limits:
//   novs11         vertex shader version 0.0 (below 1.1)
//   nops20         pixel shader version 1.4 (below 2.0)
//   vsconst=N      N vertex shader constants (default 256)
//   failcreate=N   the first N CreateDevice calls of the process fail (D3DERR_NOTAVAILABLE)
//   nofullscreen   a full-screen CreateDevice or Reset fails (D3DERR_NOTAVAILABLE)
//   nod3d          Direct3DCreate9 fails
//   lost=N         the N-th Present of a device reports the device lost; lostonce is lost=2,
//                  the first Present after the one a renderer makes while starting
//   lostwait=N     a lost device answers TestCooperativeLevel with D3DERR_DEVICELOST N
//                  times before it may be reset (D3DERR_DEVICENOTRESET)
//   failreset      every Reset fails (D3DERR_INVALIDCALL) and the device stays lost
//   offscreen      the back buffer is always an offscreen framebuffer, never the window's own
// Unknown words are ignored.
#pragma once
#include <string>

struct DeviceSettings {
    bool no_vs11 = false;
    bool no_ps20 = false;
    int vs_constants = 256;
    int fail_create = 0;
    bool no_fullscreen = false;
    bool no_d3d = false;
    int lost_at_present = 0;  // 0: never
    int lost_wait = 0;
    bool fail_reset = false;
    bool offscreen_back_buffer = false;

    // CreateDevice calls so far, counted against fail_create.
    int create_attempts = 0;

    static DeviceSettings Parse(const std::string& text);
};

// The process's settings, read from LM_D3D_CAPS on first use.
DeviceSettings& GetDeviceSettings();

// Reads LM_D3D_CAPS again and restarts the counters (for tests that change the variable).
void ReloadDeviceSettings();

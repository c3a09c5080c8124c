// The render states a Direct3D 9 device starts with, shared by the device's reset and by
// anything that drives the draw pipeline without a device.
#pragma once
#include "platform/d3d9types.h"

// Fills `states` (D3DRS_MAX entries) with Direct3D 9's documented initial render states.
// `depth_stencil` says whether the device was made with an automatic depth buffer, which
// decides whether depth testing starts enabled.
void SetDefaultRenderStates(DWORD* states, bool depth_stencil);

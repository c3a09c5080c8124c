// Names of Direct3D and D3DX result codes, as the renderer's log lines print them.
#pragma once
#include "platform/d3d9types.h"

// The code's symbolic name ("D3DERR_INVALIDCALL"); "Unknown" for a code we have no name for.
const char* DXGetErrorString9(HRESULT hr);

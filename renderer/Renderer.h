// The renderer. Placeholder that draws nothing: stands until the real renderer lands.
#pragma once
#include "IRenderer.h"

IRenderer* CreateRenderer();

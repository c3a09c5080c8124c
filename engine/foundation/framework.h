// The engine's one way to the launcher: the framework handed to CreateClient.
#pragma once
#include "IFramework.h"

// The framework given to CreateClient (null before it, and in tests that set none).
IClientFramework* GetFramework();

// Set once by CreateClient, before anything else of the engine runs; tests set their own.
void SetFramework(IClientFramework* framework);

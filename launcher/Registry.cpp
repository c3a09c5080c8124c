#include "launcher/Registry.h"

namespace {
IClientFramework* g_registry = nullptr;
}

IClientFramework* GetLauncherFramework() { return g_registry; }

void SetLauncherFramework(IClientFramework* framework) { g_registry = framework; }

/*
 * Stores the framework pointer: null until SetFramework, then returned by GetFramework.
 */
#include "foundation/framework.h"

namespace {
IClientFramework* g_framework = nullptr;
}

IClientFramework* GetFramework() { return g_framework; }

void SetFramework(IClientFramework* framework) { g_framework = framework; }

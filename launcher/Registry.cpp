/*
 * Keeps the launcher's framework and client pointers for the whole process; each getter returns
 * null until its setter has run.
 */
#include "launcher/Registry.h"

namespace {
IClientFramework* g_registry = nullptr;
IClient* g_client = nullptr;
}

IClientFramework* GetLauncherFramework() { return g_registry; }

void SetLauncherFramework(IClientFramework* framework) { g_registry = framework; }

IClient* GetLauncherClient() { return g_client; }

void SetLauncherClient(IClient* client) { g_client = client; }
